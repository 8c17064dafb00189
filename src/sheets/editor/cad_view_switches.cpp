// A placed view's scale and display switches from the edit menu, and the
// buttons of the view panel.
#include <cmath>

#include "elements/fixtures/shitazu_module.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "plan/hit/hit_test.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_extents.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "platform/vb/numeric.h"
#include "print/printer_module.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/view_codes.h"
#include "sheets/editor/cad_form.h"

namespace {

// The factor of a signed scale code; a code outside the table reads as 1/100.
float factorOf(int32_t signedCode)
{
    bool known = false;
    const float f = CADModule::ScaleFactorOfCode(int16_t(std::clamp(signedCode, -16, 16)), known);
    return known ? f : 0.01f;
}

bool planView(int16_t c)
{
    const int16_t k = int16_t(c & 0x1F);
    return k == 10 || k == 11 || k == 12 || k == 18;
}

bool planOrFittingPlan(int16_t c)
{
    const int16_t k = int16_t(c & 0x101F);
    return k == 10 || k == 11 || k == 12 || k == 18 || (k >= 4109 && k <= 4111);
}

} // namespace

void CADForm::SelectScaleMenu(int16_t code)
{
    const char* name = nullptr;
    switch (code) {
    case 0: name = "mnuChange100"; break;
    case 1: name = "mnuChange150"; break;
    case 2: name = "mnuChange200"; break;
    case 3: name = "mnuChange250"; break;
    case 15: name = "mnuChange50"; break;
    default: return;
    }
    mnu(QString::fromLatin1(name)).setChecked(true);
}

void CADForm::ChangeScale(int32_t n)
{
    const float newFactor = factorOf(n);
    int16_t start = CADModule::FindFirstSelectedElement();
    if (start >= 0) {
        const int16_t rect = CADModule::FindNextSelectedOfType(7, start);
        if (rect >= 0) {
            const int16_t code = CADModule::GetElementGroup(rect);
            const float oldFactor = factorOf(CADModule::SignedScaleCode(code));
            // A perspective has no scale: nothing at all happens.
            if ((code & 0x1F) == 17)
                return;
            const CADModule::CadRectRec& r = CADModule::gCadRect[CADModule::GetElementRecord(rect)];
            const int32_t cx = vb::CLng((double(r.Left) + double(r.Right)) / 2);
            const int32_t cy = vb::CLng((double(r.Top) + double(r.Bottom)) / 2);
            CADModule::SetElementGroup(rect, CADModule::WithScaleCode(code, int16_t(n)));
            if (CADModule::IsGroupStart(rect))
                CADModule::ScaleGroupOfElement(rect, cx, cy, newFactor / oldFactor, newFactor / oldFactor);
            AllHandleClear();
            MakePickHandle();
        }
    }

    start = CADModule::FindFirstSelectedElement();
    if (start >= 0) {
        const int16_t pic = CADModule::FindNextSelectedOfType(8, start);
        const int32_t rec = pic >= 0 ? CADModule::GetElementRecord(pic) : -1;
        if (rec >= 0 && CADModule::IsFieldImage(rec)) {
            QStringList fields = CADModule::SplitFieldImageName(rec);
            if (fields.size() >= 2 && fields[0] == QStringLiteral("見附")) {
                // A scale that does not read as a number leaves the picture
                // as it is: there is nothing to scale from.
                const float old = vb::IsNumeric(fields[1]) ? float(vb::Val(fields[1])) : 0.0f;
                if (old != 0 && std::isfinite(old)) {
                    fields[1] = QString::number(double(newFactor), 'g', 7);
                    CADModule::CadImageRec& im = CADModule::gCadImage[rec];
                    // The split appends commas; the stored text keeps its own fields.
                    const int kept = int(im.FileName.mid(1).split(QLatin1Char(',')).size());
                    im.FileName = QChar(1) + fields.mid(0, std::max(kept, 2)).join(QLatin1Char(','));
                    const int32_t cx = vb::CLng((double(im.x) + double(im.x) + double(im.Width)) / 2);
                    const int32_t cy = vb::CLng((double(im.y) + double(im.y) + double(im.Height)) / 2);
                    if (CADModule::IsGroupStart(pic))
                        CADModule::ScaleGroupOfElement(pic, cx, cy, newFactor / old, newFactor / old);
                }
            }
        }
    }
    AllHandleClear();
    MakePickHandle();
    AllDraw();
}

void CADForm::toggleViewSwitch(platform::MenuItem& item, uint16_t bit, uint16_t setMask, bool (*qualifies)(int16_t))
{
    const int16_t first = CADModule::FindFirstSelectedElement();
    if (first >= 0) {
        item.setChecked(!item.Checked());
        const bool on = item.Checked();
        int16_t start = first;
        for (int16_t e = CADModule::FindNextSelectedOfType(7, start); e >= 0;
             e = CADModule::FindNextSelectedOfType(7, start)) {
            const int16_t c = CADModule::GetElementGroup(e);
            if (!qualifies(c))
                continue;
            const uint16_t u = uint16_t(c);
            const uint16_t w = on ? uint16_t(u | setMask) : uint16_t((u & uint16_t(~bit)) | 0x200u);
            CADModule::SetElementGroup(e, int16_t(w));
        }
    }
    AllDraw();
}

void CADForm::OnMnuDispGaikouClick() { toggleViewSwitch(mnu(QStringLiteral("mnuDispGaikou")), 0x400, 0x600, planView); }
void CADForm::OnMnuDispHasiraClick() { toggleViewSwitch(mnu(QStringLiteral("mnuDispHasira")), 0x4000, 0x4200, planView); }
void CADForm::OnMnuDispSunpouClick()
{
    toggleViewSwitch(mnu(QStringLiteral("mnuDispSunpou")), 0x800, 0xA00, planOrFittingPlan);
}
void CADForm::OnMnuDispToorisinClick()
{
    toggleViewSwitch(mnu(QStringLiteral("mnuDispToorisin")), 0x2000, 0x2200, planView);
}
void CADForm::OnMnuSkipFloorClick() { toggleViewSwitch(mnu(QStringLiteral("mnuSkipFloor")), 0x8000, 0x8200, planView); }

void CADForm::OnCommand2Click()
{
    if (!CommonVozurModule::HasAnyRoom())
        return;
    gTDFaceCount = 0;
    g3Ddata = std::make_shared<TDClass>();
    PrinterModule::SetTDClass(g3Ddata);
    int16_t all = 0;
    PrinterModule::EnsureModel3D(all);
    g3Ddata.reset();
    PrinterModule::SetTDClass(nullptr);
    AllDraw();
}

void CADForm::OnCommand4Click()
{
    static const std::pair<const char16_t*, const char16_t*> steps[] = {
        {u"普通", u"平面画"}, {u"平面画", u"下画像"}, {u"下画像", u"下＋普"}, {u"下＋普", u"普通"}};
    const QString caption = Command4->Caption();
    for (int i = 0; i < 4; ++i)
        if (caption == QString::fromUtf16(steps[i].first)) {
            Command4->setCaption(QString::fromUtf16(steps[i].second));
            Command4->Tag = QString::number((i + 1) % 4 + 1);
            break;
        }
    const bool underlay = Command4->Caption() == QStringLiteral("下画像");
    for (int k = 0; k < 3; ++k) {
        bool on = (gStoreyMask >> k) & 1;
        if (underlay)
            on = on && ShitazuModule::ExistShitazu(int16_t(k + 1), 0);
        Toolbar3->Buttons(QStringLiteral("k%1F").arg(k + 1)).setEnabled(on);
    }
}
