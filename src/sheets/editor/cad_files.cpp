// Print forms: sheet pages kept in part files of their own, opened into and
// saved from the sheet window; paths inside the data folder are stored
// relative to it.
#include "elements/fixtures/buhin_select_form.h"
#include "plan/model/gaiyo.h"
#include "platform/io/folders.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "program/settings_files.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"

using namespace CADModule;

namespace {

// Returned by open and save when a caught error carries no number of its own, so that the failure
// is not read as 0, which means nothing was opened or saved, or as -1, which means success.
constexpr int kCancelError = 32755;
// A control character in front of a stored name says that the rest is relative to the data folder.
// GetRelPathFile leaves a name without it as it is.
const QChar kRelMark = QChar(7);

QString withoutExtension(const QString& name) { return name.isEmpty() ? name : Gaiyo::PathRemoveExt(name); }

// Styles 1 and 5 are turned off to the parts branch before this test; 4 and 12 fail it, and
// CadFileSaveAs lets 12 in by number. So a style 12 sheet can be saved but not opened here.
bool isFormStyle(int16_t style) { return style == 0 || style == 2 || style == 3 || (style >= 6 && style <= 11); }

} // namespace

// The name tested and cut is the one in CommonDialog1; the argument comes back when that name lies
// outside the data folder or no folder is set. Call it while the dialog still holds the chosen
// file. With the folder "C:/Data", "C:/Data/forms/a.qsp" becomes the mark followed by
// "\forms\a.qsp".
QString CADForm::SetRelPathFile(const QString& path)
{
    const QString f = CommonDialog1.FileName;
    const QString& d = gDataFolder;
    if (d.isEmpty() || !f.startsWith(d))
        return path;
    // The folder itself, or a name inside it: "Data2" is not inside "Data".
    if (f.size() > d.size() && f[d.size()] != QLatin1Char('/') && f[d.size()] != QLatin1Char('\\'))
        return path;
    QString rest = f.mid(d.size());
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return kRelMark + rest;
}

QString CADForm::GetRelPathFile(const QString& name)
{
    if (name.isEmpty() || name[0] != kRelMark)
        return name;
    const QString rest = name.mid(1);
    QString relative = rest;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The stored name keeps the separator that followed the folder, so it is cut here before the
    // name is looked up or joined with a slash. A name with nothing left was the folder itself.
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    if (relative.isEmpty())
        return gDataFolder;
    if (const auto found = FindDataFile(relative))
        return *found;
    // A file that FindDataFile does not find still gets a full path, so the save dialog can
    // propose it.
    return gDataFolder + QLatin1Char('/') + relative;
}

void CADForm::setCaptionFromFile() { setCaption(CaptionBase + QStringLiteral(" - ") + FormFileName); }

int32_t CADForm::reportUnreadable(const QString& f)
{
    const QString why = LastPartFileError();
    vb::MsgBox(QStringLiteral("「%1」を読み込めませんでした。").arg(f) +
                   (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why),
               vb::vbExclamation);
    AllDraw();
    PageButton();
    return 0;
}

// Common end of the two ways in which CadFileOpen succeeds. It renames WorkLayer's page, so
// WorkLayer has to be the page just read by the time this is called. The books get the stored name
// k, the caption and FormFileName the full path f.
int32_t CADForm::opened(const QString& f, const QString& k, int16_t mode)
{
    if (mode == -1 || FormStyle == 9)
        CADSubModule::RenamePageInBooks(WorkLayer, k);
    FormFileName = f;
    setCaptionFromFile();
    AllDraw();
    PageButton();
    return -1;
}

// Returns -1 when a form was read, 0 when none was, and otherwise the number of the error that
// stopped it, a cancelled dialog included. The parts branch returns 0 even after it has copied a
// part.
int32_t CADForm::CadFileOpen(int16_t mode)
{
    if (FormStyle == 1 || FormStyle == 5) {
        BuhinSelectForm& picker = BuhinSelectForm::instance();
        if (FormStyle == 1)
            picker.SetMode(0, gDataFolder + QStringLiteral("/備品"));
        else
            picker.SetMode(2, gDataFolder + QStringLiteral("/外構部品"));
        picker.showModal();
        if (picker.OK()) {
            SelectAllElements(picker.BuhinLayer());
            CopyPartElements(picker.BuhinLayer(), GetCurrentPart(), 0);
            RemakeSelectMark();
            FormFileName = picker.GetFileName();
            setCaptionFromFile();
            AllDraw();
        }
        BuhinSelectForm::unload();
        return 0;
    }
    if (!isFormStyle(FormStyle))
        return 0;

    const int16_t previousWork = WorkLayer;
    const int16_t previousCurrent = GetCurrentPart();
    // Stays -1 until a page has been made for the file; both failure paths look at it to decide
    // whether a page has to be taken back and the earlier selection restored.
    int16_t newPart = -1;
    try {
        CommonDialog1.FileName = withoutExtension(CommonDialog1.FileName);
        CommonDialog1.Filter = QStringLiteral("印刷ﾌｫｰﾑ (*.qsp)|*.qsp");
        CommonDialog1.Flags = 12;
        // Makes Cancel raise a runtime error, so the lines after ShowOpen run with a chosen file
        // and a cancelled dialog leaves through the catch below.
        CommonDialog1.CancelError = true;
        CommonDialog1.ShowOpen();
        const QString f = CommonDialog1.FileName;
        const QString k = SetRelPathFile(f);

        const int16_t existing = FindPart(k);
        if (existing >= 0) {
            if (vb::MsgBox(QStringLiteral("すでに読み込まれています。置き換えますか。"), vb::vbOKCancel | vb::vbExclamation) ==
                vb::vbCancel)
                return 0;
            // Read into a scratch part first: a file that cannot be read
            // leaves the page as it was.
            const int16_t scratch = CreateTempPart();
            gCadPart[scratch].Scale = gCadPart[existing].Scale;
            int16_t fileNo = 0;
            bool ok = false;
            try {
                ok = LoadPartFile(f, scratch, fileNo);
            } catch (const vb::RuntimeError&) {
                ReleasePart(scratch);
                throw;
            }
            if (!ok) {
                ReleasePart(scratch);
                return reportUnreadable(f);
            }
            if (!IsBookPage(CurBook, existing)) {
                FindOrAddBookPage(CurBook, existing);
                ++gCadPart[existing].UseCount;
            }
            if (existing != WorkLayer)
                ResetUndoPart();   // another page: its snapshot is not this one's
            // Set after the comparison above, which would otherwise find the two equal and keep
            // another page's undo snapshot.
            WorkLayer = existing;
            SelectPart(existing);
            SetPartFlag4(existing, -1);
            SetPartHoldFlag(existing);
            CopyPart(scratch, existing, 0);
            ReleasePart(scratch);
            return opened(f, k, mode);
        }
        // Outside style 9, mode 0 reads the file straight into the page in work; the other cases
        // get a new page, which must be WorkLayer before LoadPartFile runs below.
        if (FormStyle == 9 || mode != 0) {
            newPart = CreateTempPart();
            FindOrAddBookPage(CurBook, newPart);
            WorkLayer = newPart;
            SelectPart(newPart);
            SetPartFlag4(newPart, -1);
            SetPartHoldFlag(newPart);
            ResetUndoPart();
        }

        int16_t fileNo = 0;
        const bool ok = LoadPartFile(f, WorkLayer, fileNo);
        if (!ok) {
            if (newPart >= 0) {
                // A page that got nothing leaves the book again.
                RemovePageFromBook(CurBook, newPart);
                ReleasePart(newPart);
                WorkLayer = previousWork;
                SelectPart(previousCurrent);
            }
            return reportUnreadable(f);
        }
        return opened(f, k, mode);
    } catch (const vb::RuntimeError& e) {
        if (newPart >= 0) {
            // The new page could not be put into the book: nothing of it stays.
            try {
                // The error may have come before the page was in the book, so a failure of the
                // removal is swallowed and the part is still released.
                RemovePageFromBook(CurBook, newPart);
            } catch (const vb::RuntimeError&) {
            }
            ReleasePart(newPart);
            WorkLayer = previousWork;
            SelectPart(previousCurrent);
        }
        return e.number() ? e.number() : kCancelError;
    }
}

int32_t CADForm::CadFileSaveAs()
{
    if (FormStyle == 1 || FormStyle == 5) {
        SelectAllElements(GetCurrentPart());
        CadSaveParts();
        ClearCurrentSelection();
        RemakeSelectMark();
        AllDraw();
        setCaptionFromFile();
        return 0;
    }
    if (FormStyle == 4 || !(isFormStyle(FormStyle) || FormStyle == 12))
        return 0;
    try {
        // A page stored relative to the data folder proposes its full path; for another name the
        // dialog keeps the file name it had.
        const CadPartRec* current = gCadPart.find(GetCurrentPart());
        if (current && current->Name.startsWith(kRelMark))
            CommonDialog1.FileName = GetRelPathFile(current->Name);
        CommonDialog1.FileName = withoutExtension(CommonDialog1.FileName);
        CommonDialog1.Filter = QStringLiteral("図面データ (*.qsp)|*.qsp");
        // A name typed without an extension is saved as a form, so that
        // 印刷ﾌｫｰﾑを開く lists it.
        CommonDialog1.DefaultExt = QStringLiteral("qsp");
        CommonDialog1.Flags = 14;
        CommonDialog1.CancelError = true;
        CommonDialog1.ShowSave();
        const QString f = CommonDialog1.FileName;
        const bool ok = SavePartFile(f, WorkLayer);
        if (!ok) {
            const QString why = LastPartFileError();
            vb::MsgBox(QStringLiteral("「%1」を保存できませんでした。").arg(f) +
                           (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why),
                       vb::vbExclamation);
            return 0;
        }
        // Only the print-form editor's pages are forms: elsewhere the saved
        // file is a copy and the page keeps its place and name in its book.
        if (FormStyle == 9)
            CADSubModule::RenamePageInBooks(WorkLayer, SetRelPathFile(f));
        ClearCurrentSelection();
        RemakeSelectMark();
        FormFileName = f;
        AllDraw();
        setCaptionFromFile();
        return -1;
    } catch (const vb::RuntimeError& e) {
        return e.number() ? e.number() : kCancelError;
    }
}

void CADForm::OnMnuLoadNewPageClick()
{
    const int16_t temp = CreateTempPart();
    const int16_t previous = SelectPart(temp);
    const int16_t b = FindBookOfPart(previous);
    int32_t result = 0;
    try {
        result = CadFileOpen(0);
    } catch (const vb::RuntimeError&) {
        result = 0;
    }
    if (result == -1 && b != -1) {
        CADSubModule::RenamePageInBooks(temp, gCadBook[b].Name + QStringLiteral("?") + FormFileName);
        FindOrAddBookPage(b, temp);
        WorkLayer = temp;
        SetPartFlag4(temp, -1);
        SetPartHoldFlag(temp);
        ResetUndoPart();
        PageButton();
    } else if (result != -1) {
        // Select the earlier part before releasing the temporary one, which may still be the
        // current part.
        SelectPart(previous);
        ReleasePart(temp);
    }
    AllDraw();
}
