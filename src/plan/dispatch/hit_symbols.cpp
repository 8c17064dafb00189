/*
 * Finds which drawn symbol lies under a plan point and returns its node index, or -1 when none
 * does. Each pick walks a chain of draw nodes, drops those of the wrong kind, layer or storey, and
 * tests the point against the symbol's outline. Fixtures and part objects get a four-corner
 * outline from BihinModule, while roof items are reduced to a base segment with a width and a
 * depth. The picks read the shared node and record stores and write to neither directly.
 */
#include "plan/dispatch/hit_symbols.h"

#include <cmath>

#include "elements/fixtures/bihin_module.h"
#include "elements/structure/roofs/yane_module.h"
#include "plan/hit/hit_test.h"
#include "plan/hit/hit_test_detail.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"

using namespace HitTestDetail;

namespace {


// Only the first four corners are tested; an outline with fewer is a miss, so a symbol whose
// outline could not be built is not picked.
bool inOutline(const PointArray& outline, PlanPoint p)
{
    return outline.size() >= 4 && PointInOutline(outline, 4, p.x, p.y);
}

} // namespace

namespace CommonVozurModule {

// The category range is half open: with lowestCategory 2 and categoryLimit 5, categories 2, 3 and
// 4 can be hit.
int16_t HitTestFixture(PlanPoint p, int16_t list, int16_t lowestCategory, int16_t categoryLimit, int16_t layer)
{
    int16_t found = -1;
    WalkFrom(FirstOf(list), [&](int16_t n, const DrawNode& node) {
        if (!PassesLayer(n, layer) || !IsKindOf(node, ObjKind::Bihin) || node.PointCount < 2 ||
            !node.Points.inRange(1))
            return false;
        const int16_t cat = BihinModule::GetBihinDefCategory(node.Code);
        if (cat < lowestCategory || cat >= categoryLimit)
            return false;
        int32_t w = 0, d = 0;
        BihinModule::GetObjectSizePair(n, w, d);
        // A fixture without an entry here is outlined with side value 0.
        const int16_t* side = gBihinSub.find(node.RecIndex);
        const PointArray outline =
            BihinModule::BuildBihinOutline(node.Code, node.Points[0], node.Points[1], w, d, side ? *side : 0);
        if (inOutline(outline, p)) {
            found = n;
            return true;
        }
        return false;
    });
    return found;
}

int16_t HitTestPartObject(PlanPoint p, int16_t storey, int16_t layer)
{
    int16_t found = -1;
    WalkFrom(FirstOf(11), [&](int16_t n, const DrawNode& node) {
        if (!IsKindOf(node, ObjKind::Buhin))
            return false;
        // The storey filter applies only when both storey and layer are given; -1 in either one
        // lets part objects of any storey through.
        if (storey != -1 && layer != -1) {
            // A fresh copy for each node, so nothing written to it can carry over to the next
            // node's test.
            int16_t l = layer;
            if (!IsPartObjectOnStorey(n, storey, l))
                return false;
        }
        if (inOutline(BihinModule::BuildObjectOutline(n), p)) {
            found = n;
            return true;
        }
        return false;
    });
    return found;
}

// Each kind supplies its own width and depth, and one shared region test then decides. The chain
// may start at any node, and nodes of other kinds are passed over.
int16_t HitTestRoofItemChain(PlanPoint p, int16_t startNode, int16_t storey)
{
    int16_t found = -1;
    WalkFrom(startNode, [&](int16_t n, const DrawNode& node) {
        if (node.PointCount < 2 || !node.Points.inRange(1))
            return false;
        const PlanPoint a = node.Points[0], b = node.Points[1];
        const double L = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
        int32_t width = 0, depth = 0;
        if (IsKindOf(node, ObjKind::Bihin)) {
            // Fixtures look their storey up through YaneModule; the other three kinds keep it in
            // the node's Code.
            if (YaneModule::GetBihinFloorNo(n) != storey)
                return false;
            const BihinRec* r = gBihinRec.find(node.RecIndex);
            if (!r || node.RecIndex < 0)
                return false;
            // A width of 0 means the base length for this test only: a pick
            // never writes the record.
            width = r->Width;
            depth = r->Depth;
        } else if (IsKindOf(node, ObjKind::Douma)) {
            if (node.Code != storey)
                return false;
            const DoumaRec* r = gDoumaRec.find(node.RecIndex);
            if (!r || node.RecIndex < 0)
                return false;
            const double slope = r->Single1, pitch = r->Single2;
            // With Value3 3640, pitch 4 and Value2 300 the rise is 3640 / 2 * 4 / 10 + 300 = 1028.
            // A slope of 0.4 then gives a depth of 2570, and a slope of 0 takes the rise itself to
            // avoid dividing by zero.
            const double rise = double(RoundToLong(double(r->Value3) / 2.0 * pitch / 10.0)) + r->Value2;
            depth = slope == 0 ? RoundToLong(rise) : RoundToLong(rise / slope);
            width = RoundToLong(L);
        } else if (IsKindOf(node, ObjKind::Entotu)) {
            if (node.Code != storey)
                return false;
            const EntotuRec* r = gEntotuRec.find(node.RecIndex);
            if (!r || node.RecIndex < 0)
                return false;
            width = r->Size;
            depth = r->Size;
        } else if (IsKindOf(node, ObjKind::RoofWind)) {
            if (node.Code != storey)
                return false;
            const RoofWindRec* r = gRoofWindRec.find(node.RecIndex);
            if (!r || node.RecIndex < 0)
                return false;
            const double slope = r->Single1;
            // A slope of 0.75 gives a divisor of 1.25, so a Value2 of 2000 covers 1600 in plan.
            depth = RoundToLong(double(r->Value2) / std::sqrt(slope * slope + 1.0));   // length along the slope
            width = RoundToLong(L);
            const RoofWindTextRec* t = gRoofWindText.find(node.RecIndex);
            // An item whose text record holds 2 cannot be picked; one without a text record can.
            if (t && t->Value1 == 2)
                return false;
        } else {
            return false;
        }
        if (PointInQuadRegion(p, a, b, width, depth)) {
            found = n;
            return true;
        }
        return false;
    });
    return found;
}

int16_t HitTestList12(PlanPoint p, int16_t storey) { return HitTestRoofItemChain(p, FirstOf(12), storey); }

} // namespace CommonVozurModule
