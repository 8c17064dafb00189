// Expanding a placed view into editable elements: the texts of the symbol
// fixtures with their leaders, and the figures or pictures of the fittings.
#include <cmath>
#include <numbers>

#include <QFileInfo>
#include <QHash>
#include <QImage>

#include "elements/fixtures/bihin_module.h"
#include "elements/fixtures/shitazu_module.h"
#include "model3d/builders/fitting_textures.h"
#include "model3d/store/texture_maps.h"
#include "plan/derived/perimeter.h"
#include "plan/geometry/layer_codes.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_extents.h"
#include "plan/model/storeys.h"
#include "plan/polygons/regions.h"
#include "platform/io/folders.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/view_codes.h"
#include "sheets/editor/cad_form.h"

namespace {

// Turns selected view rectangles into ordinary page elements: one command adds fixture texts with
// leader lines, the other adds fitting figures or pictures. Each handler first gathers its views
// into ExpandView records, saves one undo state if there are any, then expands them one by one and
// redraws. Gathering comes first because the fitting expansion clears the selection it was read
// from. Both expansions place a plan point by subtracting the minimum corner of the storey's
// extent, scaling, and adding the rectangle's left and top.
float factorOfField(int16_t field)
{
    bool known = false;
    // Fields 8 to 15 are folded to -8 to -1 first: 15 becomes -1 and gives 1/50, while 2 stays 2
    // and gives 1/200. A field with no known scale falls back to 1/100.
    const float f = CADModule::ScaleFactorOfCode(int16_t(field >= 8 ? field - 16 : field), known);
    return known ? f : 0.01f;
}

// The figure or picture file of a fitting: its model name, else its
// picture in the texture folder, folder and name, when that file exists.
// The picture element keeps that whole name, so a print form saved from the
// page finds the picture again.
QString fittingFigureFile(int16_t node)
{
    // Runs before the model and texture lookups below, so these do not work from what was held
    // earlier.
    Make3DModule::ForgetTateguMasterTextures();
    const QString model = Make3DModule::GetTateguModelFile(node);
    if (!model.isEmpty())
        return model;
    const TextureMapRec* map = gTDTextureMap.find(Make3DModule::GetTateguTextureId(node));
    if (!map || map->name.isEmpty())
        return QString();
    const std::optional<QString> path = platform::resolveInFolder(gTextFolder, map->name);
    return path && QFileInfo(*path).isFile() ? *path : QString();
}

// One selected view, reduced to what its expansion needs, so the element itself need not be looked
// up again.
struct ExpandView {
    // Index into gCadRect, not the element number.
    int32_t rect;
    // Counts from 1; the extent tables count from 0, hence the storey - 1 at their uses.
    int16_t storey;
    int16_t layer;
    // The raw four-bit scale field, used for texts; fitting views leave it 0.
    int16_t scale;
    // Ten times the scale's denominator, used for fittings; text views leave it 0.
    int32_t tenths;
};

} // namespace

// The answer comes back through level; the return value is 0 in every case. Kinds that match
// neither branch keep level 0.
int16_t CADForm::GetViewLevel(int16_t code, int16_t& level)
{
    const int16_t kind = int16_t(code & 0x101F);
    // The unsigned copy lets bit 15, the sign bit of code, be tested like the other bits.
    const uint16_t u = uint16_t(code);
    level = 0;
    if (kind == 10 || kind == 11 || kind == 12 || kind == 18)
        level = kind == 18 ? 2 : (u & 0x8000u) ? 1 : 0;
    else if (kind >= 4115 && kind <= 4117)
        level = (u & 0x4000u) ? 2 : (u & 0x8000u) ? 1 : 0;
    return 0;
}

// storeyIndex counts from 0. For a layer with storey bits, when such objects exist, the bounds
// start empty and are grown by AddShitazuExtent, which is given the storey counted from 1.
// Otherwise the stored storey extent is used, with the index clamped to 0..2.
void CADForm::GetViewExtents(int16_t storeyIndex, int16_t layer, PlanPoint& mn, PlanPoint& mx)
{
    const int16_t bits = CommonVozurModule::GetLayerStorey(layer);
    if (ShitazuModule::ExistShitazu(-1, 0) && bits != 0) {
        CommonModule::ResetBounds(mn, mx);
        ShitazuModule::AddShitazuExtent(int16_t(storeyIndex + 1), mn, mx, bits);
        return;
    }
    const StoreyExtent& e = gStoreyExtents[std::size_t(std::clamp<int16_t>(storeyIndex, 0, 2))];
    mn = {e.MinX, e.MinY};
    mx = {e.MaxX, e.MaxY};
}

// Adds one text for each matching fixture on the storey's list, plus a leader if the fixture has a
// third point. A fixture lacking a direction, a four-cornered outline or a text in its figure is
// skipped.
void CADForm::ExpandViewTexts(int32_t rect, int16_t storey, int16_t layer, int16_t scaleCode)
{
    const float f = factorOfField(scaleCode);
    const CADModule::CadRectRec& r = CADModule::gCadRect[rect];
    const double x0 = r.Left, y0 = r.Top;
    PlanPoint mn, mx;
    GetViewExtents(int16_t(storey - 1), layer, mn, mx);
    const double a = mn.x, b = mn.y;
    auto map = [&](PlanPoint p) {
        // At a factor of 0.01, a point 1000 plan units from the minimum corner lands 567 sheet
        // units from the rectangle's edge.
        return PlanPoint{vb::CLng(x0 + double(f * float(p.x - a)) * 56.7), vb::CLng(y0 + double(f * float(p.y - b)) * 56.7)};
    };
    const int16_t list = storey == 1 ? 1 : storey == 2 ? 2 : 3;
    // The node numbers are copied out first, so the list walk has ended before elements are added.
    std::vector<int16_t> nodes;
    ForEachOnList(list, [&](int16_t n) { nodes.push_back(n); });
    for (const int16_t n : nodes) {
        const DrawNode& node = gDrawNode[n];
        if (!gNodeLayer.inRange(n) || gNodeLayer[n] != layer || !IsKindOf(node, ObjKind::Bihin) ||
            BihinModule::GetBihinDefCategory(node.Code) != 1004 || node.PointCount < 2 || !node.Points.inRange(1))
            continue;
        const float dx = float(node.Points[1].x - node.Points[0].x), dy = float(node.Points[1].y - node.Points[0].y);
        const float d = std::sqrt(dx * dx + dy * dy);
        // Coinciding placement points give the text no direction.
        if (!(d > 0))
            continue;
        // The unit vector from the first placement point to the second, used below to turn the
        // text box and to find its angle.
        const float ux = dx / d, uy = dy / d;
        int32_t w = 0, depth = 0;
        BihinModule::GetObjectSizePair(n, w, depth);
        const int16_t* side = gBihinSub.find(node.RecIndex);
        // A fixture without an entry in gBihinSub is outlined with 0 for its side value.
        const PointArray outline =
            BihinModule::BuildBihinOutline(node.Code, node.Points[0], node.Points[1], w, depth, side ? *side : int16_t(0));
        if (outline.ubound() < 3)
            continue;

        // The first text of the fixture's sheet figure.
        const int16_t def = BihinModule::FindBihinDef(node.Code);
        PlanPoint p1, p2;
        const int16_t figure = def >= 0 ? BihinModule::GetBihinPartOrigin(def, p1, p2) : int16_t(-1);
        bool found = false;
        CADModule::CadTextRec text;
        int16_t word = 0;
        if (figure >= 0) {
            // The figure's part is made current just for the search and the previous part is put
            // back before anything is added, so new elements do not go into the figure.
            const int16_t previous = CADModule::SelectPart(figure);
            const int16_t count = CADModule::GetPartElementCount(figure);
            for (int16_t i = 0; i < count && !found; ++i) {
                int16_t type = 0, flags = 0, part = figure;
                int32_t rec = 0;
                const int16_t g = CADModule::GetElementEntry(i, type, rec, flags, part);
                if (type == CADModule::kCadEntryText && CADModule::IsRecordInTable(type, rec)) {
                    text = CADModule::gCadText[rec];
                    // The group word of the figure's text is kept and given to the new element
                    // below.
                    word = g;
                    found = true;
                }
            }
            CADModule::SelectPart(previous);
        }
        if (!found)
            continue;

        std::array<PlanPoint, 4> c;
        for (int i = 0; i < 4; ++i)
            c[std::size_t(i)] = map(outline[i]);
        CADModule::CadFont font;
        // A font index outside the table leaves the name blank; the size and style flags still
        // apply.
        font.Name = CADModule::gCadFont.inRange(text.Font) ? CADModule::gCadFont[text.Font] : QString();
        font.Size = text.Size;
        font.Bold = text.Bold != 0;
        font.Italic = text.Italic != 0;
        font.Strikethrough = text.Strikethrough != 0;
        font.Underline = text.Underline != 0;
        // The outline may be turned, but the text element takes an upright box plus an angle. The
        // diagonal from corner 0 to corner 2 is therefore turned back about corner 0. With
        // direction (0, 1) and diagonal (-200, 1000), the far corner lies at (1000, 200) from
        // corner 0.
        const double ex = double(c[2].x) - c[0].x, ey = double(c[2].y) - c[0].y;
        const PlanPoint far{vb::CLng(c[0].x + (ux * ex + uy * ey)), vb::CLng(c[0].y + (-uy * ex + ux * ey))};
        const float angle = float(CommonETCModule::Atan2(ux, uy) * 180 / std::numbers::pi);
        const int16_t e =
            CADModule::AddTextElement(c[0], far, text.Text, font, text.Color, text.Align, angle);
        if (e >= 0)
            CADModule::SetElementGroup(e, word);

        // The third placement point is where the leader begins; fixtures with just two points get
        // no leader.
        if (node.PointCount > 2 && node.Points.inRange(2)) {
            const PlanPoint t = map(node.Points[2]);
            // The leader goes from the third point to one end of the edge between corners 2 and 3,
            // then along that edge. With corners 0 and 1 at x 1000 and 1400 the middle is 1200: a
            // point at 900 reaches corner 3 first, one at 1500 reaches corner 2 first.
            const double m = (double(c[0].x) + c[1].x) / 2;
            vb::Array<PlanPoint> leader(2);
            leader[0] = t;
            leader[1] = m > t.x ? c[3] : c[2];
            leader[2] = m > t.x ? c[2] : c[3];
            const int16_t l = CADModule::AddPolylineElement(leader, 3, 0, 0, 1, 0);
            if (l >= 0) {
                const int32_t rec = CADModule::GetElementRecord(l);
                if (CADModule::gCadPolyPts.inRange(rec)) {
                    // The start of the polyline is the fixture's third point, so these settings
                    // act at that end and not at the text.
                    CADModule::gCadPolyPts[rec].StartType = -1;
                    CADModule::gCadPolyPts[rec].StartRatio = 1000;
                }
            }
        }
    }
}

void CADForm::ExpandViewFittings(int32_t rect, int16_t storey, int32_t tenths)
{
    // tenths is a divisor below and storey - 1 indexes the extents, so both are checked before
    // use.
    if (tenths <= 0 || storey < 1 || storey > 3)
        return;
    const CADModule::CadRectRec& r = CADModule::gCadRect[rect];
    const double x0 = r.Left, y0 = r.Top;
    const StoreyExtent& box = gStoreyExtents[std::size_t(storey - 1)];
    const double a = box.MinX, b = box.MinY;
    const PlanRegion region = GaisyuModule::CreateStoreyPerimeterRgn(storey, int16_t(gKabeAtu[0] / 2));
    const double q = tenths;
    // Each figure file is read once per expansion.
    QHash<QString, int16_t> figures;
    // Frees the temporary parts however the function is left, by exception too. It refers to
    // figures, which is declared earlier and so outlives it; entries of -1 hold no part.
    struct Release {
        QHash<QString, int16_t>& parts;
        ~Release()
        {
            for (const int16_t p : parts)
                if (p >= 0)
                    CADModule::ReleasePart(p);
        }
    } release{figures};

    std::vector<int16_t> nodes;
    ForEachOnList(CommonETCModule::GetTateguListOfStorey(storey), [&](int16_t n) { nodes.push_back(n); });
    for (const int16_t n : nodes) {
        const DrawNode& node = gDrawNode[n];
        const TateguRec* rec = gTateguRec.find(node.RecIndex);
        if (!IsKindOf(node, ObjKind::Tategu) || !rec || node.PointCount < 2 || !node.Points.inRange(1))
            continue;
        const int16_t type = rec->TypeCode;
        // Types 4 and 5 are expanded wherever they stand and type 11 is not expanded; other types
        // count only if the midpoint of their two points lies inside the perimeter region.
        bool expand = type == 4 || type == 5;
        if (type != 11 && !expand)
            expand = PtInRegion(region, int32_t(vb::Fix((double(node.Points[0].x) + node.Points[1].x) / 2)),
                                              int32_t(vb::Fix((double(node.Points[0].y) + node.Points[1].y) / 2)));
        if (!expand)
            continue;
        const QString file = fittingFigureFile(n);
        if (file.isEmpty())
            continue;
        // Size on the sheet: at 1:100 q is 1000, so a width of 1650 becomes about 935.6. Since q
        // is a double, no fraction is lost to integer division.
        const float w = float(rec->Width / q * 567), h = float(rec->Height / q * 567);
        const PlanPoint mid = CommonModule::Midpoint(node.Points[0], node.Points[1]);
        // The centre of the fitting on the sheet, which both the figure and the picture branch
        // build on.
        const double mx = vb::CLng(x0 + (mid.x - a) / q * 567), my = vb::CLng(y0 + (mid.y - b) / q * 567);
        const QString lower = file.right(4).toLower();
        if (lower == QLatin1String(".tdd")) {
            // The drawing is taken from a file of the same name with another ending: "a.tdd" leads
            // to "a.qsp" in the texture folder.
            const QString name = file.left(file.size() - 3) + QStringLiteral("qsp");
            const std::optional<QString> path = platform::resolveInFolder(gTextFolder, name);
            if (!path || !QFileInfo(*path).isFile())
                continue;
            auto it = figures.find(*path);
            // A failed load is stored as -1, so later fittings with the same file skip it without
            // trying again.
            if (it == figures.end()) {
                int16_t part = CADModule::CreateTempPart();
                int16_t fileNo = 0;
                if (part >= 0 && !CADModule::LoadPartFile(*path, part, fileNo)) {
                    CADModule::ReleasePart(part);
                    part = -1;
                }
                it = figures.insert(*path, part);
            }
            const int16_t part = *it;
            if (part < 0)
                continue;
            PlanPoint p1, p2;
            CADModule::GetPartExtent(part, p1, p2);
            // A figure without width or height has nothing to fit.
            if (p2.x <= p1.x || p2.y <= p1.y)
                continue;
            // The move, scale and group calls act on the selection, so it is emptied first and
            // must then hold only the copied figure.
            CADModule::ClearCurrentSelection();
            CADModule::SelectAllElements(part);
            CADModule::CopyPartElements(part, CADModule::GetCurrentPart(), -1);
            CADModule::ClearPartSelection(part);
            // The figure's centre is brought to the origin before scaling about (0, 0); otherwise
            // its distance from the origin would be scaled as well.
            CADModule::MoveSelection(float(-(double(p1.x) + p2.x) / 2), float(-(double(p1.y) + p2.y) / 2), -1);
            // Width and height have their own factors, so the figure fills the fitting exactly
            // even if its proportions change: 567 over an extent of 2000 gives 0.2835.
            CADModule::ScaleSelection(0, 0, float(w / (double(p2.x) - p1.x)), float(h / (double(p2.y) - p1.y)), -1);
            CADModule::MoveSelection(float(mx), float(my), -1);
            // Each fitting becomes a group of its own, and the selection is cleared again for the
            // next one.
            CADModule::GroupSelected();
            CADModule::ClearCurrentSelection();
        } else if (lower == QLatin1String(".jpg") || lower == QLatin1String(".bmp")) {
            const QImage picture(file);
            if (picture.isNull())
                continue;
            // The element takes its top left corner, so half the size is taken off the centre.
            CADModule::AddImageElement({vb::CLng(mx - w / 2), vb::CLng(my - h / 2)}, vb::CLng(w), vb::CLng(h), file,
                                       &picture);
        }
    }
}

// Takes rectangles of plan kinds only; other selected views are passed over.
void CADForm::OnMnuExpandMojiClick()
{
    std::vector<ExpandView> views;
    int16_t start = CADModule::FindFirstSelectedElement();
    if (start >= 0)
        for (int16_t e = CADModule::FindNextSelectedOfType(7, start); e >= 0;
             e = CADModule::FindNextSelectedOfType(7, start)) {
            const int16_t code = CADModule::GetElementGroup(e);
            const int16_t kind = int16_t(code & 0x101F);
            const uint16_t u = uint16_t(code);
            const int16_t field = CADModule::ViewScaleCode(code);
            const int32_t rec = CADModule::GetElementRecord(e);
            // The kind also carries the storey, and each range below covers storeys 1 to 3 in
            // order. Kind 4113 has 17 in its low five bits, and 17 - 15 is storey 2.
            if (kind >= 10 && kind <= 12)
                views.push_back({rec, int16_t(kind - 9), int16_t((u & 0x8000u) ? 1 : 0), field, 0});
            else if (kind == 18)
                views.push_back({rec, 1, 2, field, 0});
            else if (kind >= 4106 && kind <= 4108)
                views.push_back({rec, int16_t((kind & 0x1F) - 9), 0, field, 0});
            else if (kind >= 4112 && kind <= 4114)
                views.push_back({rec, int16_t((kind & 0x1F) - 15), 10, field, 0});
            else if (kind >= 4115 && kind <= 4117) {
                // Bit 14 is tested first, so level 2 wins when both bits are set.
                const int16_t level = (u & 0x4000u) ? 2 : (u & 0x8000u) ? 1 : 0;
                views.push_back(
                    {rec, int16_t((kind & 0x1F) - 18), CommonVozurModule::MakeLayerCode(11, level), field, 0});
            }
        }
    // One undo takes the expansion back alone, not the edit before it.
    if (!views.empty())
        CADModule::SaveUndo();
    for (const ExpandView& v : views)
        ExpandViewTexts(v.rect, v.storey, v.layer, v.scale);
    RemakeSelectMark();
    AllDraw();
}

// Works like the text command but takes another set of kinds and carries the scale as tenths of a
// denominator.
void CADForm::OnMnuExpandTateguClick()
{
    std::vector<ExpandView> views;
    int16_t start = CADModule::FindFirstSelectedElement();
    if (start >= 0)
        for (int16_t e = CADModule::FindNextSelectedOfType(7, start); e >= 0;
             e = CADModule::FindNextSelectedOfType(7, start)) {
            const int16_t code = CADModule::GetElementGroup(e);
            const int16_t kind = int16_t(code & 0x101F);
            int32_t tenths = 0;
            // A view without a known scale is treated as 1:100, matching the fallback of
            // factorOfField.
            if (!CADModule::ScaleTenths(CADModule::ViewScaleCode(code), tenths))
                tenths = 1000;
            const int32_t rec = CADModule::GetElementRecord(e);
            // Both ranges map to storeys 1 to 3: kind 4104 has 8 in its low five bits, and 8 - 6
            // is storey 2.
            if (kind >= 10 && kind <= 12)
                views.push_back({rec, int16_t(kind - 9), 0, 0, tenths});
            else if (kind >= 4103 && kind <= 4105)
                views.push_back({rec, int16_t((kind & 0x1F) - 6), 0, 0, tenths});
        }
    if (!views.empty())
        CADModule::SaveUndo();
    // The views are already gathered, so the selection can go before the expansion uses it for its
    // own copies.
    CADModule::ClearCurrentSelection();
    for (const ExpandView& v : views)
        ExpandViewFittings(v.rect, v.storey, v.tenths);
    RemakeSelectMark();
    AllDraw();
}

void CADForm::OnMnuExpandFigClick() {}
