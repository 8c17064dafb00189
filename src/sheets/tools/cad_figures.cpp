// Figures of the sheet window registered in the part libraries, and the
// fixture figure edited for the fixture settings.
#include <QDir>

#include "platform/ui/comctl.h"
#include "platform/ui/form.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/buhin_set_form.h"

using namespace CADModule;

namespace {

// A temporary part holding copies of the selected elements of the current
// page at its scale; released whatever way the registration ends.
struct SelectionCopy {
    int16_t part = CreateTempPart();
    SelectionCopy()
    {
        const int16_t current = GetCurrentPart();
        CopyPartElements(current, part, -1);
        if (gCadPart.find(part) && gCadPart.find(current))
            gCadPart[part].Scale = gCadPart[current].Scale;
    }
    ~SelectionCopy() { ReleasePart(part); }
    SelectionCopy(const SelectionCopy&) = delete;
    SelectionCopy& operator=(const SelectionCopy&) = delete;
};

// The register dialog goes back to its design state after each use.
struct UnloadRegisterDialog {
    ~UnloadRegisterDialog() { BuhinSetForm::unload(); }
};

} // namespace

int16_t CADForm::CadSaveParts()
{
    if (CountSelectedElements() == 0)
        return 0;
    int16_t mode = 1;
    QString preset;
    if (FormStyle == 1 || FormStyle == 5) {
        mode = FormStyle == 1 ? 0 : 2;
        preset = FormFileName;
    } else if (FormStyle == 4 || FormStyle >= 12 || FormStyle < 0) {
        return 0;
    } else if (gDebug) {
        if (const platform::StatusPanel* p = StatusBar1->findPanel(1))
            preset = p->Text();
    }
    SelectionCopy copy;
    UnloadRegisterDialog unloadLater;
    BuhinSetForm& d = BuhinSetForm::instance();
    d.SetLayer(copy.part);
    d.SetMode(mode);
    d.SetFileName(preset);
    d.showModal();
    if (mode != 1 && !d.GetFileName().isEmpty())
        FormFileName = d.GetFileName();
    return 0;
}

bool CADForm::SaveBihin()
{
    SelectAllElements(GetCurrentPart());
    if (CountSelectedElements() == 0)
        return false;
    bool saved = false;
    {
        SelectionCopy copy;
        UnloadRegisterDialog unloadLater;
        BuhinSetForm& d = BuhinSetForm::instance();
        d.SetLayer(copy.part);
        d.SetMode(0);
        // The shipped default pattern is never overwritten from here.
        d.SetFileName(FormFileName.startsWith(QStringLiteral("初期.")) ? QString() : FormFileName);
        d.showModal();
        saved = d.OK();
        if (saved && !d.GetFileName().isEmpty())
            FormFileName = d.GetFileName();
    }
    ClearCurrentSelection();
    RemakeSelectMark();
    return saved;
}

int16_t CADForm::GetBihinLayer() { return FindOrAddPart(QStringLiteral("備品図"), 0.05f); }

void CADForm::InitFile(const QString& folder, const QString& file, bool isNew)
{
    // A name read from the catalogue stays inside the folder it names.
    const QString clean = QDir::cleanPath(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const bool inside = !clean.isEmpty() && !QDir::isAbsolutePath(clean) && clean != QStringLiteral("..")
                        && !clean.startsWith(QStringLiteral("../"));
    if (inside) {
        int16_t fileNo = 0;
        QString base = folder;
        if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
            base += QLatin1Char('/');
        LoadPartFile(base + clean, GetCurrentPart(), fileNo);
    }
    CommonDialog1.InitDir = folder;
    CommonDialog1.FileName = isNew ? QString() : file;
    FormFileName = isNew ? QString() : file;
    setCaption(CaptionBase + QStringLiteral(" - ") + file);
}
