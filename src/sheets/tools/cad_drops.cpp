// Library items dragged from the pane onto the sheet and files, pictures and
// captions dropped from other programs: a part file becomes a copy of its
// elements on the page, a picture an image element at its natural size.
#include <cmath>
#include <cstdint>

#include <QFile>
#include <QImageReader>

#include "elements/fittings/sumbnail_control.h"
#include "plan/geometry/plan_geometry.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/images.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/drag.h"
#include "platform/ui/ole_drop.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/cad_tools.h"

using namespace CADModule;

namespace {

// The overlay shape that shows where a library item will land. Drag-over places and shows it;
// leaving the page and dropping both hide it.
const QString kOutline = QStringLiteral("Shape1");

// A picture file's natural size in twips, from its header and the resolution
// it states; false when it cannot be read as a picture.
bool pictureFileTwips(const QString& file, double& w, double& h)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The resolution is looked for in these first 64 KB; when none is found there, 96 dpi stands
    // in.
    const QByteArray head = f.read(64 * 1024);
    f.close();
    QImageReader reader(file);
    // The content decides the format, so a picture with the wrong extension still gives its size.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid())
        return false;
    double dx = 96, dy = 96;
    // The defaults are set again on failure, so nothing the call may have left in dx and dy is
    // used.
    if (!platform::StoredResolution(head, dx, dy))
        dx = dy = 96;
    // 2540 hundredths of a millimetre make an inch: 1920 pixels at 96 dpi give 1920 * 2540 / 96 =
    // 50800.
    const double hw = size.width() * 2540.0 / dx, hh = size.height() * 2540.0 / dy;
    // Tested in this negated form, NaN and infinity fail as well as sizes too large for the
    // conversion to 32 bits below.
    if (!(hw < INT32_MAX && hh < INT32_MAX))
        return false;
    // The outputs are written on success alone; after a failure the caller keeps the values it
    // passed in.
    w = platform::HimetricToTwips(vb::CLng(hw));
    h = platform::HimetricToTwips(vb::CLng(hh));
    return true;
}

// Releases the temporary part whatever way the drop ends.
struct TempPart {
    int16_t part = CreateTempPart();
    ~TempPart() { ReleasePart(part); }
};

// Element counts are 16-bit, so the sum is made in 32 bits: 32000 on the page and 1000 in the
// source give 33000, above 32767, and the drop is refused before anything changes.
bool roomFor(int16_t source)
{
    return int32_t(GetPartElementCount(GetCurrentPart())) + GetPartElementCount(source) <= INT16_MAX;
}

} // namespace

// Loads the file into a temporary part, copies its elements to the current page and moves them so
// that the top-left corner of their extent lands on (left, top). Returns true once they are
// placed. Runtime errors pass through to the two drop handlers, which catch them.
bool CADForm::dropPartFile(const QString& file, double left, double top)
{
    TempPart t;
    int16_t fileNo = 0;
    if (!LoadPartFile(file, t.part, fileNo)) {
        vb::MsgBox(LastPartFileError(), vb::vbCritical, gAppTitle);
        return false;
    }
    // A part emptied since it was listed adds nothing and leaves the undo
    // page as it was.
    if (!roomFor(t.part) || GetPartElementCount(t.part) <= 0)
        return false;
    // Taken after the last refusal, so a drop that adds nothing does not replace the undo page.
    SaveUndo();
    // MoveSelection below shifts whatever is selected; elements still selected on the page would
    // travel with the new ones.
    ClearCurrentSelection();
    // DropMin and DropMax outlive this call, so the bounds of an earlier drop are cleared before
    // the extent is taken.
    CommonModule::ResetBounds(DropMin, DropMax);
    GetPartExtent(t.part, DropMin, DropMax);
    // Selected at the source so that the copies arrive selected, which the move needs to find
    // them.
    SelectAllElements(t.part);
    CopyPartElements(t.part, GetCurrentPart(), 0);
    // The shift is target minus present corner: an extent starting at x = 200 dropped at left =
    // 1500 moves by 1300.
    MoveSelection(float(left - DropMin.x), float(top - DropMin.y), -1);
    RemakeSelectMark();
    return true;
}

void CADForm::OnPicture1DragOver(QWidget* source, float x, float y, int16_t state)
{
    platform::OverlayShape& outline = Picture1->Shape(kOutline);
    if (state == platform::vbLeave) {
        Picture1->unsetCursor();
        outline.Visible = false;
        // Forgetting the name makes the next drag read the picture's size afresh.
        dragSizeFile_.clear();
        Picture1->Refresh();
        return;
    }
    Picture1->setCursor(Qt::CrossCursor);
    // Null for a source that is no library pane; then the cursor changes but no outline is drawn.
    auto* thumbs = dynamic_cast<SumbnailControl*>(source);
    if (!thumbs)
        return;
    double w = 0, h = 0;
    if (thumbs->FileType() == 1) {
        w = thumbs->GetWidth();
        h = thumbs->GetHeight();
    } else if (thumbs->FileType() == 0) {
        const QString file = thumbs->GetFileName();
        // Drag-over comes again with each pointer move, so the file is read when its name changes
        // and the size is kept in between.
        if (file != dragSizeFile_) {
            dragSizeFile_ = file;
            // Zeroed first because a failed read leaves its outputs alone; otherwise an unreadable
            // file would show the size of the one before.
            dragSizeW_ = dragSizeH_ = 0;
            pictureFileTwips(file, dragSizeW_, dragSizeH_);
        }
        w = dragSizeW_;
        h = dragSizeH_;
    } else {
        // Other kinds have no size to offer here: the outline appears with the place and size it
        // last had.
        outline.Visible = true;
        Picture1->Refresh();
        return;
    }
    // Centred on the pointer: x = 3000 with w = 1000 puts the left edge at 2500. The drop uses the
    // same halves, so the item lands where the outline stood.
    outline.Left = x - w / 2;
    outline.Top = y - h / 2;
    outline.Width = w;
    outline.Height = h;
    outline.Visible = true;
    Picture1->Refresh();
}

void CADForm::OnPicture1DragDrop(QWidget* source, float x, float y)
{
    // Done before any return or failure below, so no outline stays behind after a drop.
    Picture1->Shape(kOutline).Visible = false;
    dragSizeFile_.clear();
    auto* thumbs = dynamic_cast<SumbnailControl*>(source);
    if (!thumbs) {
        AllDraw();
        return;
    }
    try {
        const QString file = thumbs->GetFileName();
        if (thumbs->FileType() == 0) {
            const QImage picture = thumbs->GetPicture();
            double w = 0, h = 0;
            // A file deleted since the list was drawn adds nothing.
            if (!picture.isNull() && pictureFileTwips(file, w, h) && w >= 0.5 && h >= 0.5
                && GetPartElementCount(GetCurrentPart()) < INT16_MAX) {
                SaveUndo();
                ClearCurrentSelection();
                const int16_t e = AddImageElement({vb::CLng(x - w / 2), vb::CLng(y - h / 2)}, vb::CLng(w),
                                                  vb::CLng(h), file, &picture);
                // A negative index means nothing was added, and there is nothing to select.
                if (e >= 0)
                    SetElementSelected(e, 1);
                RemakeSelectMark();
            }
        } else if (thumbs->FileType() == 1) {
            // dropPartFile takes a top-left corner, so half the item's size is taken off the
            // pointer position.
            dropPartFile(file, x - thumbs->GetWidth() / 2, y - thumbs->GetHeight() / 2);
        }
    } catch (const vb::RuntimeError&) {
        // What was staged stays; the page is redrawn as it is.
    }
    AllDraw();
}

void CADForm::OnPicture1OLEDragOver(const platform::DataObject&, int&, int16_t, int16_t, float, float, int16_t) {}

void CADForm::OnPicture1OLEDragDrop(const platform::DataObject& data, int& effect, int16_t, int16_t, float x,
                                    float y)
{
    // Stays at none until something has been added, so the refusals below report that nothing was
    // taken.
    effect = platform::vbDropEffectNone;
    const QStringList files = data.Files();
    QImage picture;
    platform::PictureExtent extent;
    QString error;
    try {
        // Image data goes before a file list; when both come, the first file merely names the
        // element.
        if (data.GetFormat(platform::vbCFBitmap) || data.GetFormat(platform::vbCFDIB)) {
            if (!data.GetPicture(picture, extent, &error)) {
                vb::MsgBox(error, vb::vbCritical, gAppTitle);
                return;
            }
        } else if (data.GetFormat(platform::vbCFFiles)) {
            // Of several files the first alone is used.
            const QString file = files.front();
            const int dot = file.lastIndexOf(QLatin1Char('.'));
            if (dot < 0)
                return;
            // Lower case lets PLAN.JPG pass as jpg.
            const QString ext = file.mid(dot + 1).toLower();
            if (ext == QStringLiteral("bmp") || ext == QStringLiteral("jpg") || ext == QStringLiteral("jpeg")) {
                if (!platform::LoadPicture(file, picture, extent, &error)) {
                    vb::MsgBox(error, vb::vbCritical, gAppTitle);
                    return;
                }
            } else if (ext == QStringLiteral("qsp")) {
                // A part's corner goes on the drop point itself, not its centre. dropPartFile
                // takes its own undo snapshot, so this branch ends here.
                if (dropPartFile(file, x, y))
                    effect = platform::vbDropEffectCopy;
                AllDraw();
                return;
            } else {
                return;
            }
        } else {
            return;
        }
        // The picture, not centred: its top-left on the drop point.
        const double w = platform::HimetricToTwips(extent.Width);
        const double h = platform::HimetricToTwips(extent.Height);
        // Room is kept for two elements, picture and caption: a page holding 32765 is accepted,
        // one holding 32766 is not.
        if (vb::CLng(w) <= 0 || vb::CLng(h) <= 0 || GetPartElementCount(GetCurrentPart()) >= INT16_MAX - 1)
            return;
        const QString name = files.isEmpty() ? QString() : files.front();
        SaveUndo();
        if (AddImageElement({vb::CLng(x), vb::CLng(y)}, vb::CLng(w), vb::CLng(h), name, &picture) >= 0)
            effect = platform::vbDropEffectCopy;
        if (data.GetFormat(platform::vbCFText)) {
            const QString text = data.Text();
            double tw = 0, th = 0;
            // Without a font chosen so far, the default one becomes the current font and stays so
            // for later texts.
            if (!CurFontSet) {
                CurFont = platform::StdFont{};
                CurFontSet = true;
            }
            sheettools::measureText(text, CurFont, tw, th);
            // The caption is centred under the picture: x = 1000, w = 3000 and tw = 1000 start it
            // at 2000. Both points share one y, so the frame begins without height and
            // ModifyString opens it to fit the text.
            const PlanPoint p1{vb::CLng(x + (w - tw) / 2), vb::CLng(y + h)};
            const PlanPoint p2{int32_t(int64_t(p1.x) + vb::CLng(tw)), p1.y};
            const int16_t e = AddTextElement(p1, p2, text, ToCadFont(CurFont), CurTextColor, CurTextAlign, 0.0f);
            int16_t type = 0, flags = 0;
            int32_t record = -1;
            if (e >= 0) {
                // ModifyString wants the text's record number, not the element index that
                // AddTextElement returns.
                GetElementEntry(e, type, record, flags, int16_t(-1));
                if (type == kCadEntryText)
                    ModifyString(record);
            }
        }
        AllDraw();
    } catch (const vb::RuntimeError& e) {
        vb::MsgBox(e.description(), vb::vbCritical, gAppTitle);
        AllDraw();
    }
}
