// The view bar: plan, elevation, section and perspective views of the house
// placed on the page as view groups, the site keys and the options.
#include <algorithm>
#include <cmath>

#include "elements/fixtures/shikichi_module.h"
#include "estimate/fields/form_string_module.h"
#include "estimate/formula/field_codes.h"
#include "model3d/store/td_class.h"
#include "plan/hit/hit_test.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/storey_extents.h"
#include "platform/draw/picturebox.h"
#include "platform/io/registry.h"
#include "platform/ui/comctl.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "print/model_views.h"
#include "print/printer_module.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/printer_access.h"
#include "sheets/document/sheet_settings.h"
#include "sheets/document/view_codes.h"
#include "sheets/editor/cad_form.h"

namespace {

// The window and the view bar come back on every way out of a click, a
// failure included, so the window never stays dead.
class BarLock {
public:
    explicit BarLock(CADForm& f) : f_(f)
    {
        f_.setEnabled(false);
        f_.Toolbar3->setEnabled(false);
    }
    ~BarLock()
    {
        f_.Toolbar3->setEnabled(true);
        f_.setEnabled(true);
    }
    BarLock(const BarLock&) = delete;
    BarLock& operator=(const BarLock&) = delete;

private:
    CADForm& f_;
};

} // namespace

int32_t CADForm::mmToPageTwips(float factor, int32_t mm) const
{
    return vb::CLng(Picture1->ScaleX(double(factor * float(mm)), platform::vbMillimeters, platform::vbTwips));
}

int16_t CADForm::placeViewGroup(const StoreyExtent& boxMm, std::optional<PlanPoint> moveTo, int16_t code,
                                const ViewTitle& title)
{
    // The rectangle follows the code's scale, so view and frame agree even
    // when the page's own scale is none of the view scales.
    bool known = false;
    float factor = CADModule::ScaleFactorOfCode(CADModule::SignedScaleCode(code), known);
    if (!known)
        factor = 0.01f;
    PlanPoint p1{mmToPageTwips(factor, boxMm.MinX), mmToPageTwips(factor, boxMm.MinY)};
    PlanPoint p2{mmToPageTwips(factor, boxMm.MaxX), mmToPageTwips(factor, boxMm.MaxY)};
    if (moveTo) {
        const int64_t w = int64_t(p2.x) - p1.x, h = int64_t(p2.y) - p1.y;
        p1 = *moveTo;
        p2 = {vb::CLng(double(p1.x) + double(w)), vb::CLng(double(p1.y) + double(h))};
    }
    // A refused rectangle leaves the page and the undo record alone.
    if (p1 == p2)
        return -1;

    // The title box is worked out before any group opens, so a failure
    // cannot leave a group open.
    PlanPoint t1, t2;
    QString stored;
    CADModule::CadFont font;
    if (title.on) {
        platform::StdFont f;
        f.Name = vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), title.fontKey,
                            QStringLiteral("ＭＳ ゴシック"));
        const QString size =
            vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), title.sizeKey, QStringLiteral("12"));
        f.Size = vb::IsNumeric(size) ? double(float(vb::Val(size))) : 12.0;
        if (!(f.Size > 0))
            f.Size = 12.0;
        tempPicture->setFont(f);
        const double w = tempPicture->TextWidth(FormStringModule::ExpandFieldCodes(title.text));
        const double h = tempPicture->TextHeight(title.text);
        const int32_t x1 = std::min(p1.x, p2.x), x2 = std::max(p1.x, p2.x), y2 = std::max(p1.y, p2.y);
        t1.x = vb::CLng((double(x1) + double(x2) - w) / 2);
        t1.y = vb::CLng(h * title.gap + double(y2));
        t2.x = vb::CLng(w + double(t1.x));
        t2.y = vb::CLng(h + double(t1.y));
        font = CADModule::ToCadFont(tempPicture->Font());
        stored = title.text;
    }

    CADModule::SaveUndo();
    CADModule::PushElementGroup();
    const int16_t inner = CADModule::PushElementGroup();
    CADModule::SetElementGroup(inner, 8);
    CADModule::SetElementMark(inner, -1);
    const int16_t rect = CADModule::AddRectElement(p1, p2);
    if (rect != -1)
        CADModule::SetElementGroup(rect, code);
    CADModule::PopElementGroup();
    if (rect != -1 && title.on)
        CADModule::AddTextElement(t1, t2, stored, font, CurTextColor, CurTextAlign, 0);
    CADModule::PopElementGroup();
    return rect;
}

void CADForm::PlacePlanView(int16_t storey, int8_t scaleCode, int16_t level)
{
    if (storey < 1 || storey > 3 || !((gStoreyMask >> (storey - 1)) & 1))
        return;
    const int16_t kind = storey == 1 && level == 2 ? 18 : int16_t(9 + storey);
    uint16_t code = uint16_t(kind) | uint16_t((scaleCode & 15) * 32) | 0x200u;
    if (gDispSunpou)
        code |= 0x800u;
    if (gDispToorisin)
        code |= 0x2000u;
    if (gDispHasira)
        code |= 0x4000u;
    if (level == 1)
        code |= 0x8000u;
    if (storey == 1 && level == 0)
        code |= 0x400u;
    static const char16_t* names[] = {u"１Ｆ", u"２Ｆ", u"３Ｆ"};
    const ViewTitle title{gDispKai != 0, QString::fromUtf16(names[storey - 1]), QStringLiteral("HeimenFont"),
                          QStringLiteral("HeimenFontSize"), 0.5f};
    placeViewGroup(gStoreyExtents[std::size_t(storey - 1)], PlanPoint{PlaceX, PlaceY}, int16_t(code), title);
    AllDraw();

    PlaceX += 500;
    PlaceY += 500;
    float w = 0, h = 0;
    PrinterModule::GetPaperSize(w, h);
    if (w / 2 < float(PlaceX))
        PlaceX = 0;
    if (h / 2 < float(PlaceY))
        PlaceY = 0;
}

void CADForm::OnToolbar4ButtonClick(platform::ToolbarButton& button) { OnToolbar3ButtonClick(button); }

void CADForm::OnToolbar3ButtonClick(platform::ToolbarButton& button)
{
    const QString key = button.Key();
    if (key == QLatin1String("kTouei"))
        return;
    BarLock lock(*this);
    try {
        runViewBarKey(button);
    } catch (const vb::RuntimeError&) {
        // The modules called report their own failures; the bar stays usable.
    }
}

void CADForm::runViewBarKey(platform::ToolbarButton& button)
{
    const QString key = button.Key();
    if (key == QLatin1String("kRituDan")) {
        button.setImage(button.ImageKey() == QLatin1String("kRitu") ? QStringLiteral("kDan") : QStringLiteral("kRitu"));
        button.setCaption({});   // the picture says it now
        return;
    }
    static const QStringList planKeys = {QStringLiteral("k1F"), QStringLiteral("k2F"), QStringLiteral("k3F"),
                                         QStringLiteral("k05F"), QStringLiteral("k15F"), QStringLiteral("k25F"),
                                         QStringLiteral("k35F")};
    static const QStringList modelKeys = {QStringLiteral("kEast"), QStringLiteral("kWest"), QStringLiteral("kSouth"),
                                          QStringLiteral("kNorth"), QStringLiteral("kPers")};
    int16_t angle = 0, quadrant = 0;
    if (planKeys.contains(key)) {
        PrinterModule::CalcStoreyExtents();
    } else if (modelKeys.contains(key)) {
        bool known = false;
        const int16_t s = CADModule::PageScaleCode(CurScale);
        const float factor = CADModule::ScaleFactorOfCode(CADModule::SignedScaleCode(s), known);
        gRitumenScaleMm = vb::CLng(10.0 / double(known ? factor : 0.01f));
        g3Ddata = std::make_shared<TDClass>();
        PrinterModule::SetTDClass(g3Ddata);
        if (!PrinterModule::ResetViewBitsAndCamera() && CommonVozurModule::HasAnyRoom()) {
            int16_t all = 0;
            PrinterModule::EnsureModel3D(all);
        }
        g3Ddata.reset();
        PrinterModule::SetTDClass(nullptr);
        int32_t direction = 0;
        if (key == QLatin1String("kNorth"))
            direction = 180;
        else if (key == QLatin1String("kEast"))
            direction = 270;
        else if (key == QLatin1String("kWest"))
            direction = 90;
        angle = int16_t(vb::CLng(double(direction) + double(gNorthAngle)) % 360);
        quadrant = int16_t(vb::CInt(double(angle) / 90) & 3);
    }
    const int16_t s = CADModule::PageScaleCode(CurScale);

    if (key == QLatin1String("k1F"))
        PlacePlanView(1, int8_t(s), 0);
    else if (key == QLatin1String("k2F"))
        PlacePlanView(2, int8_t(s), 0);
    else if (key == QLatin1String("k3F"))
        PlacePlanView(3, int8_t(s), 0);
    else if (key == QLatin1String("k05F"))
        PlacePlanView(1, int8_t(s), 2);
    else if (key == QLatin1String("k15F"))
        PlacePlanView(1, int8_t(s), 1);
    else if (key == QLatin1String("k25F"))
        PlacePlanView(2, int8_t(s), 1);
    else if (key == QLatin1String("k35F"))
        PlacePlanView(3, int8_t(s), 1);
    else if (key == QLatin1String("kPers")) {
        const auto& r = gViewRects[4];
        const PlanPoint p1{r.X1, r.Y1}, p2{r.X2, r.Y2};
        // Before any perspective was drawn its frame is empty: nothing to
        // place, and the last undo stays.
        if (!(p1 == p2)) {
            CADModule::SaveUndo();
            const int16_t e = CADModule::AddRectElement(p1, p2);
            if (e != -1)
                CADModule::SetElementGroup(e, 17);
        }
        AllDraw();
    } else if (modelKeys.contains(key)) {
        const bool section = Toolbar3->Buttons(QStringLiteral("kRituDan")).ImageKey() == QLatin1String("kDan");
        const int16_t code = int16_t((13 + quadrant) | (s & 15) * 32 | (section ? 0x200 : 0));
        const QString text = section ? FormStringModule::GetDirectionName(angle, QStringLiteral("側断面図"))
                                     : QStringLiteral("??n%1;").arg(angle);
        const ViewTitle title{gDispRitumen != 0, text, QStringLiteral("RitumenFont"),
                              QStringLiteral("RitumenFontSize"), 0.5f};
        const auto& e = gElevExtents[std::size_t(quadrant)];
        placeViewGroup(StoreyExtent{e.X1, e.Y1, e.X2, e.Y2}, PlanPoint{0, 0}, code, title);
        AllDraw();
    } else if (key == QLatin1String("kShikichiMenseki")) {
        CADModule::SaveUndo();
        MakeKyuusekiHyou();
        AllDraw();
    } else if (key == QLatin1String("kShikichi")) {
        CADModule::SaveUndo();
        ShikichiModule::CopyShikichiToSheet(CADModule::GetCurrentPart());
        AllDraw();
    } else if (key == QLatin1String("kGaiheki")) {
        CADModule::SaveUndo();
        ShikichiModule::DrawGaihekiOnSheet(CADModule::GetCurrentPart());
        AllDraw();
    } else if (key == QLatin1String("kOption")) {
        RunViewBarOptions();
    }
}
