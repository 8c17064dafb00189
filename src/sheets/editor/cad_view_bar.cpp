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
#include "print/plan_views.h"
#include "print/printer_module.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/page_room.h"
#include "sheets/document/printer_access.h"
#include "sheets/document/sheet_settings.h"
#include "sheets/document/view_codes.h"
#include "sheets/editor/cad_form.h"

namespace {

// The window and the view bar come back on every way out of a click, a
// failure included, so the window never stays dead.
class BarLock {
public:
    // The constructor shuts the window first and the bar second, and the destructor opens them in
    // reverse. Copying is deleted because a second holder would open the window as soon as it went
    // out of scope, while the first was still working.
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

// Turns house millimetres into twips on paper: the factor brings them to paper millimetres, ScaleX
// to twips, CLng to a whole number. At 1/100, 9100 mm become 91 mm on paper and then 5159 twips.
int32_t CADForm::mmToPageTwips(float factor, int32_t mm) const
{
    return vb::CLng(Picture1->ScaleX(double(factor * float(mm)), platform::vbMillimeters, platform::vbTwips));
}

// Gives the usable area of the page and fills taken with the boxes already occupied, which is what
// FindFreeCorner needs. The paper frame's part is looked up only if the form style shows it and
// the user has it switched on; -1 stands for no frame.
CADModule::PageBox CADForm::pageRoom(std::vector<CADModule::PageBox>& taken) const
{
    float l = 0, t = 0, r = 0, b = 0;
    PrinterModule::GetPrintableArea(l, t, r, b);
    const bool frame = StyleShowsPaperFrame(FormStyle) && gUsePaperFrame;
    const CADModule::PageBox room =
        CADModule::PageRoom(r - l, b - t, frame ? CADModule::FindPart(QStringLiteral("用紙枠")) : int16_t(-1), taken);
    CADModule::AddViewBoxes(CADModule::GetCurrentPart(), taken,
                            [this](int16_t code, const CADModule::PageBox& frame, CADModule::PageBox& box) {
                                // A plan's dimension lines run outside its stored frame, so each
                                // box is widened before it counts as occupied. Without this a new
                                // view could land on another view's dimensions.
                                widenByViewReach(code, frame, box);
                            });
    return room;
}

void CADForm::widenByViewReach(int16_t code, const CADModule::PageBox& frame, CADModule::PageBox& box) const
{
    // Only plans have such a reach: kinds 10 to 12 are storeys 1 to 3, and 18 is the other plan of
    // storey 1. Elevations and the perspective keep their box as it is.
    const int16_t kind = CADModule::ViewKind(code);
    if (!(kind >= 10 && kind <= 12) && kind != 18)
        return;
    // A view with its own switches says whether it shows dimensions.
    const bool own = (code & CADModule::kViewOwnSwitches) != 0;
    // A view without its own switches follows the current global display settings, so its reach
    // changes when the user changes those.
    const bool dimensions = own ? (code & CADModule::kViewDimensions) != 0 : gDispSunpou != 0;
    const bool gridLines = own ? (code & CADModule::kViewGridLines) != 0 : gDispToorisin != 0;
    const int16_t storey = kind == 18 ? 1 : int16_t(kind - 9);
    const StoreyExtent& e = gStoreyExtents[std::size_t(storey - 1)];
    // Extents whose maximum lies below the minimum belong to a storey with nothing in it, and
    // there is no reach to add.
    if (!dimensions || e.MaxX < e.MinX || e.MaxY < e.MinY)
        return;
    PlanPoint mn{e.MinX, e.MinY}, mx{e.MaxX, e.MaxY};
    PrinterModule::AddPlanDimensionReach(storey, gridLines, mn, mx);
    bool known = false;
    float factor = CADModule::ScaleFactorOfCode(CADModule::SignedScaleCode(code), known);
    // A gSheetPlanScale of 1000 gives 10 / 1000 = 0.01, that is 1/100. Zero or less falls back to
    // 1/100 as well, which also avoids the division by zero.
    if (!known)   // drawn at the plan scale then (tenths of the denominator)
        factor = gSheetPlanScale > 0 ? 10.0f / float(gSheetPlanScale) : 0.01f;
    // The frame's corner is the rooms' box's.
    const auto twips = [&](int64_t mm) { return int32_t(std::ceil(double(factor) * double(mm) * 1440.0 / 25.4)); };
    // The reach is measured from the frame and not from the box, which may already include a
    // title. With min and max the box can only grow, and title and dimensions are not added on top
    // of each other.
    box.x1 = std::min(box.x1, frame.x1 - twips(int64_t(e.MinX) - mn.x));
    box.y1 = std::min(box.y1, frame.y1 - twips(int64_t(e.MinY) - mn.y));
    box.x2 = std::max(box.x2, frame.x2 + twips(int64_t(mx.x) - e.MaxX));
    box.y2 = std::max(box.y2, frame.y2 + twips(int64_t(mx.y) - e.MaxY));
}

// The corners are put in order here, as p1 need not be the upper left one. The title sits below
// the frame, so it can widen the box to the left, right and bottom but not upwards.
CADModule::PageBox CADForm::ViewGroupLayout::box() const
{
    CADModule::PageBox b{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
    if (titled) {
        b.x1 = std::min(b.x1, t1.x);
        b.x2 = std::max(b.x2, t2.x);
        b.y2 = std::max(b.y2, t2.y);
    }
    return b;
}

void CADForm::ViewGroupLayout::moveTo(PlanPoint corner)
{
    // The size must be taken before p1 is overwritten. It keeps its sign, so a frame drawn from
    // another corner stays that way round after the move.
    const int64_t w = int64_t(p2.x) - p1.x, h = int64_t(p2.y) - p1.y;
    p1 = corner;
    p2 = {vb::CLng(double(p1.x) + double(w)), vb::CLng(double(p1.y) + double(h))};
    // Centred under the frame, half a text height (or the title's gap) below it.
    const int32_t x1 = std::min(p1.x, p2.x), x2 = std::max(p1.x, p2.x), y2 = std::max(p1.y, p2.y);
    // For a frame from x 1000 to 5000 with its bottom at 4000, a title 1000 wide and 240 high with
    // a gap of 0.5 starts at x 2500 and y 4120, and ends at 3500 and 4360.
    t1.x = vb::CLng((double(x1) + double(x2) - titleWidth) / 2);
    t1.y = vb::CLng(titleHeight * titleGap + double(y2));
    t2.x = vb::CLng(titleWidth + double(t1.x));
    t2.y = vb::CLng(titleHeight + double(t1.y));
}

// Works out frame and title without adding anything to the page, so PlaceAllElevations can also
// use it to try out scales. Of the code only the scale is used here. The result lies where the
// scaled house coordinates fall; placeViewGroup may move it afterwards.
CADForm::ViewGroupLayout CADForm::layOutViewGroup(const StoreyExtent& boxMm, int16_t code, const ViewTitle& title)
{
    // The rectangle follows the code's scale, so view and frame agree even
    // when the page's own scale is none of the view scales.
    bool known = false;
    float factor = CADModule::ScaleFactorOfCode(CADModule::SignedScaleCode(code), known);
    if (!known)   // drawn at the plan scale then (tenths of the denominator)
        factor = gSheetPlanScale > 0 ? 10.0f / float(gSheetPlanScale) : 0.01f;
    ViewGroupLayout g;
    g.p1 = {mmToPageTwips(factor, boxMm.MinX), mmToPageTwips(factor, boxMm.MinY)};
    g.p2 = {mmToPageTwips(factor, boxMm.MaxX), mmToPageTwips(factor, boxMm.MaxY)};
    g.titled = title.on;
    if (title.on) {
        platform::StdFont f;
        f.Name = vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), title.fontKey,
                            QStringLiteral("ＭＳ ゴシック"));
        const QString size =
            vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), title.sizeKey, QStringLiteral("12"));
        // The setting is free text: anything that is not a number, and any size of zero or less,
        // becomes 12 points.
        f.Size = vb::IsNumeric(size) ? double(float(vb::Val(size))) : 12.0;
        if (!(f.Size > 0))
            f.Size = 12.0;
        tempPicture->setFont(f);
        // The width is that of the expanded text, since centring depends on what the reader sees,
        // while g.text keeps the field codes themselves.
        g.titleWidth = tempPicture->TextWidth(FormStringModule::ExpandFieldCodes(title.text));
        g.titleHeight = tempPicture->TextHeight(title.text);
        g.titleGap = title.gap;
        g.font = CADModule::ToCadFont(tempPicture->Font());
        g.text = title.text;
    }
    g.moveTo(g.p1);
    return g;
}

// Adds one view to the page as a group of frame and title and returns the frame's element, or -1
// if there is none. SaveUndo is called here, so callers need not do it; redrawing is left to them.
int16_t CADForm::placeViewGroup(const StoreyExtent& boxMm, ViewPlace place, int16_t code, const ViewTitle& title)
{
    // The whole layout is worked out before any group opens, so a failure
    // cannot leave a group open.
    ViewGroupLayout g = layOutViewGroup(boxMm, code, title);
    if (place.mode == ViewPlace::Corner) {
        g.moveTo(place.corner);
    } else if (place.mode == ViewPlace::FreeRoom) {
        // The whole group, title and all, goes where the page has room.
        std::vector<CADModule::PageBox> taken;
        const CADModule::PageBox room = pageRoom(taken);
        // The room is sought for the box with title and dimension reach, but moveTo wants the
        // frame's corner, so the offset between the two is added back. With the frame at 1000, the
        // box at 400 and room found at 200, the frame goes to 800.
        CADModule::PageBox b = g.box();
        widenByViewReach(code, CADModule::PageBox{std::min(g.p1.x, g.p2.x), std::min(g.p1.y, g.p2.y),
                                                  std::max(g.p1.x, g.p2.x), std::max(g.p1.y, g.p2.y)},
                         b);
        PlanPoint at;
        // A full page does not stop the placing. The flag is kept until tellIfPageFull reports it
        // once the work is done.
        if (!CADModule::FindFreeCorner(b.x2 - b.x1, b.y2 - b.y1, room, taken, at))
            pageFull_ = true;
        g.moveTo({vb::CLng(double(at.x) + double(g.p1.x) - b.x1), vb::CLng(double(at.y) + double(g.p1.y) - b.y1)});
    }
    // A refused rectangle leaves the page and the undo record alone.
    if (g.p1 == g.p2)
        return -1;

    CADModule::SaveUndo();
    CADModule::PushElementGroup();
    // Two nested groups: the inner one holds the frame alone, the outer one frame and title. The
    // inner group must be closed before the text is added, or the title would become part of the
    // view itself.
    const int16_t inner = CADModule::PushElementGroup();
    CADModule::SetElementGroup(inner, 8);
    CADModule::SetElementMark(inner, -1);
    const int16_t rect = CADModule::AddRectElement(g.p1, g.p2);
    // The view's code is stored on the rectangle, and it is what tells kind, scale and switches
    // later on.
    if (rect != -1)
        CADModule::SetElementGroup(rect, code);
    CADModule::PopElementGroup();
    if (rect != -1 && g.titled)
        CADModule::AddTextElement(g.t1, g.t2, g.text, g.font, CurTextColor, CurTextAlign, 0);
    // Both groups are closed even when the rectangle was refused, so opens and closes stay paired.
    CADModule::PopElementGroup();
    return rect;
}

// Packs the view into a 16-bit code: kind in the low five bits, scale code in the next four,
// switches above. Storey 2 at scale code 1 with dimensions alone is 11 + 32 + 0x200 + 0x800 =
// 0xA2B. The frame comes from gStoreyExtents, which the caller must have brought up to date with
// CalcStoreyExtents.
void CADForm::PlacePlanView(int16_t storey, int8_t scaleCode, int16_t level)
{
    // Bit storey - 1 of the mask says that the storey exists: a mask of 3 allows storeys 1 and 2
    // and refuses 3.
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
    // This is the sign bit of the stored int16_t, so the code is built unsigned and such a view's
    // code is negative. Test it with masks, not by comparing sizes.
    if (level == 1)
        code |= 0x8000u;
    if (storey == 1 && level == 0)
        code |= 0x400u;
    static const char16_t* names[] = {u"１Ｆ", u"２Ｆ", u"３Ｆ"};
    const ViewTitle title{gDispKai != 0, QString::fromUtf16(names[storey - 1]), QStringLiteral("HeimenFont"),
                          QStringLiteral("HeimenFontSize"), 0.5f};
    placeViewGroup(gStoreyExtents[std::size_t(storey - 1)], ViewPlace{}, int16_t(code), title);
    AllDraw();
}

// Tells whether there is a model to show. It first tries with what is there, and only if that
// fails and the house has a room does it build the model and try again.
bool CADForm::PrepareModelViews()
{
    bool known = false;
    const int16_t s = CADModule::PageScaleCode(CurScale);
    const float factor = CADModule::ScaleFactorOfCode(CADModule::SignedScaleCode(s), known);
    // Ten times the scale's denominator: 1/100 gives 10 / 0.01 = 1000. A scale that is not in the
    // list counts as 1/100.
    gRitumenScaleMm = vb::CLng(10.0 / double(known ? factor : 0.01f));
    g3Ddata = std::make_shared<TDClass>();
    PrinterModule::SetTDClass(g3Ddata);
    // Drops the model data on every return and also when a call throws, so PrinterModule is not
    // left pointing at it.
    struct Released {
        CADForm& f;
        ~Released()
        {
            f.g3Ddata.reset();
            PrinterModule::SetTDClass(nullptr);
        }
    } released{*this};
    if (PrinterModule::ResetViewBitsAndCamera())
        return true;
    if (!CommonVozurModule::HasAnyRoom())
        return false;
    int16_t all = 0;
    PrinterModule::EnsureModel3D(all);
    return PrinterModule::ResetViewBitsAndCamera();
}

CADForm::ViewTitle CADForm::elevationTitle(int16_t angle, bool section)
{
    const QString text = section ? FormStringModule::GetDirectionName(angle, QStringLiteral("側断面図"))
                                 : QStringLiteral("??n%1;").arg(angle);
    return ViewTitle{gDispRitumen != 0, text, QStringLiteral("RitumenFont"), QStringLiteral("RitumenFontSize"), 0.5f};
}

int16_t CADForm::elevationAngle(int32_t direction)
{
    // The compass direction is turned by the house's north angle and brought back into one turn:
    // 270 + 120 = 390 becomes 30.
    return int16_t(vb::CLng(double(direction) + double(gNorthAngle)) % 360);
}

StoreyExtent CADForm::elevationBox(int16_t angle)
{
    // Rounds to the nearest quarter turn, and & 3 wraps the result: 350 / 90 is about 4, which is
    // quadrant 0 again.
    const auto& e = gElevExtents[std::size_t(vb::CInt(double(angle) / 90) & 3)];
    return StoreyExtent{e.X1, e.Y1, e.X2, e.Y2};
}

int16_t CADForm::PlaceElevationView(int32_t direction, bool section)
{
    const int16_t angle = elevationAngle(direction);
    const int16_t quadrant = int16_t(vb::CInt(double(angle) / 90) & 3);
    const int16_t s = CADModule::PageScaleCode(CurScale);
    // Kinds 13 to 16 are the four quadrants. Angle 270 at scale code 2 as a section gives 16 + 64
    // + 0x200 = 592. Both callers run PrepareModelViews first.
    const int16_t code = int16_t((13 + quadrant) | (s & 15) * 32 | (section ? 0x200 : 0));
    return placeViewGroup(elevationBox(angle), ViewPlace{}, code, elevationTitle(angle, section));
}

void CADForm::PlaceAllElevations()
{
    // South, east, north, west: the order of a set of drawings.
    static constexpr int32_t kDirections[] = {0, 270, 180, 90};
    BarLock lock(*this);
    try {
        if (!PrepareModelViews())
            return;
        // The page's scale when the four fit on the paper at it, else the
        // first listed smaller one at which they do.
        const int32_t own = vb::CLng(1.0 / double(CurScale));
        // The page's own scale comes first, then only coarser ones: a page at 1/150 tries 150, 200
        // and 250.
        std::vector<int32_t> scales{own};
        for (const int32_t d : {100, 150, 200, 250})
            if (d > own)
                scales.push_back(d);
        for (const int32_t d : scales) {
            const int16_t s = CADModule::PageScaleCode(1.0f / float(d));
            // Each scale starts again from what is really on the page; the four trial boxes are
            // added to this copy only. Every box that found a corner counts as taken for the next
            // one, as it will when the views are placed.
            std::vector<CADModule::PageBox> taken;
            const CADModule::PageBox room = pageRoom(taken);
            bool fit = true;
            for (const int32_t direction : kDirections) {
                const int16_t angle = elevationAngle(direction);
                const CADModule::PageBox b =
                    layOutViewGroup(elevationBox(angle), int16_t(13 | (s & 15) * 32), elevationTitle(angle, false))
                        .box();
                PlanPoint at;
                if (!CADModule::FindFreeCorner(b.x2 - b.x1, b.y2 - b.y1, room, taken, at)) {
                    fit = false;
                    break;
                }
                taken.push_back({at.x, at.y, at.x + (b.x2 - b.x1), at.y + (b.y2 - b.y1)});
            }
            if (fit) {
                // CurScale must be changed before the placing loop, since PlaceElevationView reads
                // it. If no scale fits, the loop ends without touching it and the views are placed
                // at the page's own scale.
                if (d != own) {
                    CurScale = 1.0f / float(d);
                    selectScale();
                }
                break;
            }
        }
        for (const int32_t direction : kDirections)
            PlaceElevationView(direction, false);
    } catch (const vb::RuntimeError&) {
        // The modules called report their own failures.
    }
    // The layout sets the window up: the user has nothing to undo yet.
    CADModule::ResetUndoPart();
    AllDraw();
    tellIfPageFull();
}

void CADForm::tellIfPageFull()
{
    if (!pageFull_)
        return;
    // Cleared before the message, so several views without room in one run lead to a single
    // message.
    pageFull_ = false;
    CADModule::TellPageFull();
}

void CADForm::OnToolbar4ButtonClick(platform::ToolbarButton& button) { OnToolbar3ButtonClick(button); }

void CADForm::OnToolbar3ButtonClick(platform::ToolbarButton& button)
{
    const QString key = button.Key();
    if (key == QLatin1String("kTouei"))
        return;
    {
        // The inner block ends the lock before tellIfPageFull, so the window is usable again when
        // the message appears.
        BarLock lock(*this);
        try {
            runViewBarKey(button);
        } catch (const vb::RuntimeError&) {
            // The modules called report their own failures; the bar stays usable.
        }
    }
    tellIfPageFull();
}

void CADForm::runViewBarKey(platform::ToolbarButton& button)
{
    const QString key = button.Key();
    if (key == QLatin1String("kRituDan")) {
        // The picture on the button is the only record of the choice between elevation and
        // section; the direction keys read it back below.
        button.setImage(button.ImageKey() == QLatin1String("kRitu") ? QStringLiteral("kDan") : QStringLiteral("kRitu"));
        button.setCaption({});   // the picture says it now
        return;
    }
    static const QStringList planKeys = {QStringLiteral("k1F"), QStringLiteral("k2F"), QStringLiteral("k3F"),
                                         QStringLiteral("k05F"), QStringLiteral("k15F"), QStringLiteral("k25F"),
                                         QStringLiteral("k35F")};
    static const QStringList modelKeys = {QStringLiteral("kEast"), QStringLiteral("kWest"), QStringLiteral("kSouth"),
                                          QStringLiteral("kNorth"), QStringLiteral("kPers")};
    int32_t direction = 0;
    // The extents and the model are refreshed on each click, as the house may have changed since
    // the last view was placed. South keeps direction 0.
    if (planKeys.contains(key)) {
        PrinterModule::CalcStoreyExtents();
    } else if (modelKeys.contains(key)) {
        PrepareModelViews();
        if (key == QLatin1String("kNorth"))
            direction = 180;
        else if (key == QLatin1String("kEast"))
            direction = 270;
        else if (key == QLatin1String("kWest"))
            direction = 90;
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
        // Before any perspective was drawn its frame is empty: nothing to
        // place, and the last undo stays.
        if (!(r.X1 == r.X2 && r.Y1 == r.Y2)) {
            std::vector<CADModule::PageBox> taken;
            const CADModule::PageBox room = pageRoom(taken);
            PlanPoint p1;
            if (!CADModule::FindFreeCorner(r.X2 - r.X1, r.Y2 - r.Y1, room, taken, p1))
                pageFull_ = true;
            // Adding in double from left to right keeps the frame's width and height from
            // overflowing on the way; CLng then checks the result.
            const PlanPoint p2{vb::CLng(double(p1.x) + r.X2 - r.X1), vb::CLng(double(p1.y) + r.Y2 - r.Y1)};
            CADModule::SaveUndo();
            const int16_t e = CADModule::AddRectElement(p1, p2);
            // Kind 17 follows the four elevation kinds. The perspective carries no scale code, as
            // its frame is already in page units.
            if (e != -1)
                CADModule::SetElementGroup(e, 17);
        }
        AllDraw();
    } else if (modelKeys.contains(key)) {
        const bool section = Toolbar3->Buttons(QStringLiteral("kRituDan")).ImageKey() == QLatin1String("kDan");
        PlaceElevationView(direction, section);
        AllDraw();
    } else if (key == QLatin1String("kShikichiMenseki")) {
        // The undo record has to be taken before the helper changes the page; the two keys after
        // this one keep the same order.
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
