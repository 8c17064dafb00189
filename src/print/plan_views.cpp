/*
 * Paints one storey's floor plan by walking the drawing lists in a fixed order, so that what a
 * later pass draws lies over the earlier ones. The storey index picks the lists of rooms, fittings
 * and walls; small visitors walk them and hand the matching nodes to CommonVozurModule, which does
 * the painting. Pen style, colour and font live on the canvas and carry over from pass to pass, so
 * moving a pass can change how it looks. The plan and view scales must be set first, since the
 * size factor for texts is worked out from those globals.
 */
#include "print/plan_views.h"

#include <cmath>

#include "elements/fixtures/bihin_module.h"
#include "elements/fixtures/shitazu_module.h"
#include "elements/structure/dimensions/sunpou_chains.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "plan/dispatch/draw_object.h"
#include "plan/draw/columns.h"
#include "plan/draw/labels.h"
#include "plan/geometry/view_mapping.h"
#include "plan/hit/hit_test.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storeys.h"
#include "plan/model/wall_class.h"
#include "platform/draw/canvas.h"
#include "platform/vb/error.h"
#include "sheets/document/sheet_settings.h"

namespace PrinterModule {

std::function<void(int16_t, int16_t)> gDrawPlanTrace;

namespace {

// The drawing lists that belong to one storey. Storey 3, for instance, has its rooms on list 3,
// fittings on 6, walls on 9 and the walls of the storey below on 8. Lists 10 and 11 are shared by
// the storeys and so have no place here.
struct StoreyLists {
    int16_t rooms, fittings, walls, wallsBelow;   // wallsBelow 0: none
};

StoreyLists listsOf(int16_t storeyIndex)
{
    switch (storeyIndex) {
    case 0: return {1, 4, 7, 0};
    case 1: return {2, 5, 8, 7};
    default: return {3, 6, 9, 8};
    }
}

void trace(int16_t step, int16_t node)
{
    // An empty std::function throws when called, so the unset hook has to be tested first.
    if (gDrawPlanTrace)
        gDrawPlanTrace(step, node);
}

// A step that fails is skipped; the next one follows.
template <typename F>
void skipFailure(F&& step)
{
    // Just vb::RuntimeError is swallowed; another kind of exception passes on to the caller.
    try {
        step();
    } catch (const vb::RuntimeError&) {
    }
}

// The kind without the bits outside TestMask, so that those bits do not decide which pass takes a
// node.
int16_t kindOf(const DrawNode& d) { return int16_t(d.Kind & KindFlag::TestMask); }

bool passesLayer(int16_t n, int16_t layer)
{
    if (layer == -1)
        return true;
    // A node without a layer entry fails for each single layer, layer 0 included; it appears only
    // when layer is -1.
    const int16_t* l = gNodeLayer.find(n);
    return l && *l == layer;
}

// Visits a list from its first node; a broken link cannot loop forever.
template <typename F>
void forward(int16_t list, F&& visit)
{
    // The guard sits inside the walk, so a node that fails costs just itself and the rest of the
    // list is still drawn.
    ForEachOnList(list, [&](int16_t n) { skipFailure([&] { visit(n, gDrawNode[n]); }); });
}

// Visits a list from its last node backwards along the previous links.
template <typename F>
void backward(int16_t list, F&& visit)
{
    const DrawLink* head = Drawlinks.find(list);
    if (!head)
        return;
    int32_t n = CommonVozurModule::GetLastInChain(head->First);
    for (int32_t steps = 0; IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
        // The link is read before the visit, so the walk does not depend on what the visit does to
        // the node. Links that form a ring end the loop after as many steps as there are nodes.
        const int32_t prev = gDrawNode[n].Prev;
        skipFailure([&] { visit(int16_t(n), gDrawNode[n]); });
        n = prev;
    }
}

void drawNode(platform::Canvas& t, int16_t step, int16_t n)
{
    // Traced before it is drawn, so a node whose drawing fails still shows up in the trace.
    trace(step, n);
    CommonVozurModule::DrawObject(t, n, -1);
}

// Pens and texts keep their size on paper whatever the scale.
double sizeFactor(const platform::Canvas& t, float ratio)
{
    // With gViewScaleX 2 and gPlanScale 1000 the factor is 2 / 1 = 2; a picture magnified 4 times
    // gets 2 / 4 = 0.5, while the printer keeps 2. A ratio of 0 is left out of the division.
    double f = gViewScaleX / (double(gPlanScale) / 1000.0);
    if (!t.isPrinter() && ratio != 0.0f)
        f /= ratio;
    return f;
}

int32_t roundedFactor(double f)
{
    // A plan scale of 0 makes the factor infinite or not a number, and converting such a value or
    // one beyond int32_t is undefined, so these become 0. Halves go to the even number in the
    // default rounding mode: 2.5 gives 2.
    if (!std::isfinite(f) || std::fabs(f) > 2147483647.0)
        return 0;
    return int32_t(std::nearbyint(f));
}

// Holds the plan drawing mode for a scope and puts the previous one back in the destructor, also
// when an exception leaves the scope. Copying is deleted because a copy would restore the mode a
// second time.
class HighlightMode {
public:
    explicit HighlightMode(int16_t mode) : previous_(CommonModule::SetHighlightAllMode(mode)) {}
    ~HighlightMode() { CommonModule::SetHighlightAllMode(previous_); }
    HighlightMode(const HighlightMode&) = delete;
    HighlightMode& operator=(const HighlightMode&) = delete;

private:
    int16_t previous_;
};

// The three steps are guarded one by one, so failing labels do not cost the dimension chains or
// the names. The layer filters labels and names but not the chains. The step numbers come from the
// caller so that a trace can tell DrawPlan (20-22) from DrawSunpou (40-42).
void labelsChainsNames(platform::Canvas& t, int16_t storeyIndex, const StoreyLists& l, int32_t f, int16_t layer,
                       int16_t labelStep, int16_t chainStep, int16_t nameStep)
{
    skipFailure([&] {
        t.Font().Name = QStringLiteral("ＭＳ Ｐゴシック");
        trace(labelStep, -1);
        CommonVozurModule::DrawObjectLabel(t, l.rooms, 0, 0xFFFFFF, f, layer);
    });
    skipFailure([&] {
        if (gDispSunpou == 0)
            return;
        const int16_t storey = int16_t(storeyIndex + 1);
        if (gDispToorisin != 0) {
            trace(chainStep, -2);
            SunpouModule::DrawHojyoSunpou(t, storey);
        } else {
            trace(chainStep, -1);
            SunpouModule::DrawRoomSunpou(t, storey);
        }
    });
    skipFailure([&] {
        trace(nameStep, -1);
        CommonVozurModule::DrawTateguNames(t, l.fittings, 0, 0xFFFFFF, f, layer);
    });
}

} // namespace

// Makes the same choice between grid line and room chains as labelsChainsNames, but from the
// argument: neither gDispToorisin nor gDispSunpou is read here, so the caller must pass what will
// really be drawn.
void AddPlanDimensionReach(int16_t storey, bool gridLines, PlanPoint& mn, PlanPoint& mx)
{
    if (gridLines)
        SunpouModule::AddHojyoSunpouExtent(storey, mn, mx);
    else
        SunpouModule::AddRoomSunpouExtent(storey, mn, mx);
}

void DrawPlan(platform::Canvas& t, int16_t storeyIndex, float ratio, int16_t layer)
{
    const StoreyLists l = listsOf(storeyIndex);
    const int16_t storey = int16_t(storeyIndex + 1);
    const double f = sizeFactor(t, ratio);
    HighlightMode mode(2);
    skipFailure([&] { BihinModule::LoadBihinDrawWidth(t); });
    skipFailure([&] {
        if (gDispToorisin == 0)
            return;
        trace(3, -1);
        HojyoModule::DrawHojyoLines(t, storey, float(f));
    });
    if (gDispYanesen != 0) {
        skipFailure([&] { t.setDrawStyle(2); });
        // List 10 holds the roof planes of several storeys; Code tells them apart by storey index,
        // not by storey number.
        forward(10, [&](int16_t n, const DrawNode& d) {
            if (kindOf(d) == ObjKind::YanePlane && d.Code == storeyIndex)
                drawNode(t, 4, n);
        });
        if (l.wallsBelow != 0 && (storeyIndex == 1 || storeyIndex == 2)) {
            skipFailure([&] { t.setForeColor(0); });
            forward(l.wallsBelow, [&](int16_t n, const DrawNode& d) {
                if (kindOf(d) == ObjKind::Gaisyu)
                    drawNode(t, 4, n);
            });
        }
    }
    // The roof pass may have left draw style 2 on the canvas, so style and mode are set before the
    // rooms are drawn.
    skipFailure([&] {
        t.setDrawStyle(0);
        t.setDrawMode(13);
        trace(5, -1);
        CommonVozurModule::DrawDrawList(t, l.rooms, layer);
    });
    skipFailure([&] {
        t.setDrawMode(13);
        t.setDrawStyle(0);
        t.setForeColor(0);
    });
    // -1 stands for a wall without a record. Both passes below leave it out: the first takes types
    // 0 and 4, the second the remaining ones, so a wall of type 2 is painted over one of type 0
    // wherever they meet.
    auto lineType = [](const DrawNode& d) {
        const KabeRec* r = gKabeRec.find(d.RecIndex);
        return r ? r->LineType : int16_t(-1);
    };
    forward(l.walls, [&](int16_t n, const DrawNode& d) {
        if (kindOf(d) != ObjKind::Kabe || d.Code != 0 || !passesLayer(n, layer))
            return;
        const int16_t type = lineType(d);
        if (type == 0 || type == 4)
            drawNode(t, 7, n);
    });
    forward(l.walls, [&](int16_t n, const DrawNode& d) {
        if (kindOf(d) != ObjKind::Kabe || d.Code != 0 || !passesLayer(n, layer))
            return;
        const int16_t type = lineType(d);
        if (type != 0 && type != 4 && type != -1)
            drawNode(t, 8, n);
    });
    // Marked walls come after the plain ones to lie on top. Code is not tested here, unlike in the
    // two passes above.
    forward(CommonETCModule::GetKabeListOfStorey(storey), [&](int16_t n, const DrawNode& d) {
        if (kindOf(d) == ObjKind::Kabe && passesLayer(n, layer) && KabeModule::IsKabeMarked2(n)
            && KabeModule::IsKabe(d.RecIndex))
            drawNode(t, 9, n);
    });
    skipFailure([&] { t.setDrawStyle(0); });
    // Bit 0x80 of a room's Code suppresses its outline: Code 0x81 is skipped, 0x01 is drawn.
    forward(l.rooms, [&](int16_t n, const DrawNode& d) {
        if (kindOf(d) == ObjKind::Room && passesLayer(n, layer) && !(d.Code & 0x80)) {
            trace(10, n);
            CommonVozurModule::DrawObjectOutline(t, n, 0);
        }
    });
    // Flagged rooms get their outline once more, so that it is not covered by a neighbour's
    // outline from the pass above.
    if (gRemodelMode != 0) {
        forward(l.rooms, [&](int16_t n, const DrawNode& d) {
            if (kindOf(d) == ObjKind::Room && passesLayer(n, layer) && !(d.Code & 0x80)
                && CommonVozurModule::GetObjectRecordFlag(n)) {
                trace(11, n);
                CommonVozurModule::DrawObjectOutline(t, n, 0);
            }
        });
    }
    skipFailure([&] { t.setForeColor(0); });
    forward(l.fittings, [&](int16_t n, const DrawNode&) {
        if (passesLayer(n, layer))
            drawNode(t, 12, n);
    });
    forward(l.rooms, [&](int16_t n, const DrawNode& d) {
        if (kindOf(d) == ObjKind::Kaidan && passesLayer(n, layer))
            drawNode(t, 13, n);
    });
    skipFailure([&] {
        trace(14, -1);
        CommonVozurModule::DrawFixtureList(t, l.rooms, -1, layer);
    });
    skipFailure([&] { t.setForeColor(0); });
    // Fittings were already drawn in step 12; those with a type other than 11 are repeated here to
    // lie over the Kaidan nodes and fixtures drawn since.
    forward(l.fittings, [&](int16_t n, const DrawNode& d) {
        if (kindOf(d) != ObjKind::Tategu || !passesLayer(n, layer))
            return;
        const TateguRec* r = gTateguRec.find(d.RecIndex);
        if (r && r->TypeCode != 11)
            drawNode(t, 15, n);
    });
    skipFailure([&] {
        trace(16, -1);
        // The argument is 0 just when gDispHasira is -1; both 0 and 1 pass -1.
        GeomModule::DrawStoreyColumns(t, storey, int16_t(gDispHasira != -1 ? -1 : 0));
    });
    if (gDispGaikou != 0) {
        skipFailure([&] {
            trace(17, -1);
            CommonVozurModule::DrawFixtureList(t, 11, 0, -1);
        });
        // List 11 is walked from its end, so its first node is painted last and lies on top. The
        // layer argument has no effect on this list.
        backward(11, [&](int16_t n, const DrawNode& d) {
            const int16_t k = kindOf(d);
            if ((k == ObjKind::Buhin && d.Code != 1) || k == ObjKind::Site)
                drawNode(t, 17, n);
        });
    }
    forward(l.rooms, [&](int16_t n, const DrawNode& d) {
        const int16_t k = kindOf(d);
        if ((k == ObjKind::Polygon || k == ObjKind::Sunpou) && passesLayer(n, layer))
            drawNode(t, 18, n);
    });
    skipFailure([&] { t.setDrawStyle(0); });
    if (layer != 0 && layer != -1) {
        forward(l.rooms, [&](int16_t n, const DrawNode&) {
            if (passesLayer(n, layer) && BihinModule::IsCategory4000Fixture(n))
                drawNode(t, 19, n);
        });
    }
    labelsChainsNames(t, storeyIndex, l, roundedFactor(f), layer, 20, 21, 22);
}

void DrawSunpou(platform::Canvas& t, int16_t storeyIndex, float ratio, int16_t layer)
{
    labelsChainsNames(t, storeyIndex, listsOf(storeyIndex), roundedFactor(sizeFactor(t, ratio)), layer,
                      kTraceSunpouLabels, kTraceSunpouChains, kTraceSunpouNames);
}

void DrawSiteObjects(platform::Canvas& t)
{
    backward(11, [&](int16_t n, const DrawNode& d) {
        if (kindOf(d) == ObjKind::Site)
            drawNode(t, kTraceSiteObjects, n);
    });
}

// The layer filters just the storey's fixtures, not the nodes of list 11. A storey of 0 or less
// leaves the storey's fixtures out.
void DrawPartObjects(platform::Canvas& t, float /*ratio*/, int16_t storey, int16_t skipParts, int16_t layer,
                     int16_t enabled)
{
    if (enabled == 0)
        return;
    HighlightMode mode(2);
    skipFailure([&] { t.setDrawStyle(0); });
    skipFailure([&] {
        trace(kTracePartFixtures, -1);
        CommonVozurModule::DrawFixtureList(t, 11, 0, -1);
    });
    if (skipParts == 0) {
        backward(11, [&](int16_t n, const DrawNode& d) {
            if (kindOf(d) == ObjKind::Buhin && d.Code != 1)
                drawNode(t, kTracePartObjects, n);
        });
    }
    if (storey > 0) {
        // The clamped storey number serves directly as the list number, since the rooms of storeys
        // 1-3 are on lists 1-3.
        backward(CommonETCModule::ClampStorey(storey), [&](int16_t n, const DrawNode& d) {
            if (kindOf(d) != ObjKind::Bihin || !passesLayer(n, layer))
                return;
            const int16_t category = BihinModule::GetBihinDefCategory(d.Code);
            if (category >= 2000 && category <= 2999)
                drawNode(t, kTraceStoreyFixtures, n);
        });
    }
    skipFailure([&] { t.setDrawStyle(0); });
}

void DrawShitazuItem(platform::Canvas& t, int32_t storey, int32_t extra)
{
    // Tested before the number is narrowed to int16_t: 65537 would otherwise turn into storey 1.
    if (storey < 1 || storey > 3)
        return;
    if (ShitazuModule::ExistShitazu(int16_t(storey), 0))
        ShitazuModule::DrawShitazuForPrint(t, int16_t(storey), int16_t(extra));
}

} // namespace PrinterModule
