/*
 * Turns a segment and a box size into the four corners of a plan rectangle, and reports the two
 * stored sizes of a fixture. Both outline builders rely on MakeRectAlongSegment and answer input
 * they can't use with an empty array, so a caller has to test for that before reading corners. The
 * symbol routines draw nothing here and just pass canvas and colour to NotifySymbolHandOver.
 */
#include "plan/geometry/draw_bihin_module.h"

#include <cstdlib>

#include "plan/geometry/draw_handover.h"
#include "plan/geometry/hit_test.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"

namespace BihinModule {

void DrawBihinSymbol(platform::Canvas& canvas, int16_t&, int32_t, int32_t, int32_t, int32_t, int32_t& colour,
                     int32_t&, int32_t&, int16_t&)
{
    NotifySymbolHandOver("BihinModule::DrawBihinSymbol", canvas, colour);
}

void DrawBihinLineSymbol(platform::Canvas& canvas, PlanPoint&, PlanPoint&, BuhinRec&, int32_t& colour)
{
    NotifySymbolHandOver("BihinModule::DrawBihinLineSymbol", canvas, colour);
}

PointArray BuildBihinOutline(int16_t, PlanPoint p1, PlanPoint p2, int32_t width, int32_t depth, int16_t refSide)
{
    PointArray out(3);
    const int32_t h = (refSide & 4) ? -depth : depth;
    if (!CommonVozurModule::MakeRectAlongSegment(p1, p2, std::abs(width), h, out))
        return PointArray();
    // The rectangle was built with the width's magnitude; swapping slots 1 and 3 turns the corner
    // order 0, 1, 2, 3 into 0, 3, 2, 1 with the same first corner.
    if (width < 0)
        std::swap(out[1], out[3]);
    return out;
}

PointArray BuildObjectOutline(int16_t node)
{
    if (!IsNodeIndex(node))
        return PointArray();
    const DrawNode& n = gDrawNode[node];
    const BuhinRec* r = gBuhinRec.find(n.RecIndex);
    if (!r || n.PointCount < 2 || !n.Points.inRange(1))
        return PointArray();
    PointArray out(3);
    // Subtracted in 64 bits: from -2,000,000,000 to 2,000,000,000 is 4,000,000,000, which the
    // range test below turns away.
    const int64_t w = int64_t(r->Point2.x) - r->Point1.x;
    const int64_t h = int64_t(r->Point2.y) - r->Point1.y;
    if (w < INT32_MIN || w > INT32_MAX || h < INT32_MIN || h > INT32_MAX)
        return PointArray();
    if (!CommonVozurModule::MakeRectAlongSegment(n.Points[0], n.Points[1], int32_t(w), int32_t(h), out))
        return PointArray();
    return out;
}

void GetObjectHeightPair(int16_t node, int32_t& a, int32_t& b)
{
    a = 0;
    b = 0;
    if (!IsNodeIndex(node))
        return;
    const DrawNode& n = gDrawNode[node];
    if (IsKindOf(n, ObjKind::Bihin)) {
        if (const BihinRec* r = gBihinRec.find(n.RecIndex)) {
            a = r->Width;
            b = r->Depth;
        }
    }
    // Which two fields of a fitting record answer here is the fitting
    // subsystem's to say; until then a fitting gives (0, 0).
}

} // namespace BihinModule
