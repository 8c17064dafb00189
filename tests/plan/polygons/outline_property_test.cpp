// Property: on random orthogonal storeys (one piece, no holes), the storey
// perimeter and the rooms outline enclose exactly the area of the union of
// the rooms as the Clipper library computes it.
#include <gtest/gtest.h>

#include <cmath>

#include <polyclipping/clipper.hpp>

#include "plan/geometry/layer_codes.h"
#include "plan/derived/perimeter.h"
#include "plan/geometry/polygon_math.h"
#include "plan/model/object_store.h"
#include "room_layouts.h"

namespace {

// Clipper's Area is signed, with outer loops and holes of opposite sign, so the plain sum is
// already the net area and fabs drops the overall sign. The loop counts go back through the
// reference arguments for the caller to check.
double clipperUnionArea(const room_layouts::Layout& l, int& outers, int& holes)
{
    ClipperLib::Paths rooms;
    for (const auto& room : l.rooms) {
        ClipperLib::Path p;
        for (const PlanPoint& q : room)
            p.push_back({q.x, q.y});
        rooms.push_back(p);
    }
    ClipperLib::Clipper c;
    c.AddPaths(rooms, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    // Non-zero filling counts ground covered by several rooms once, provided those rooms wind the
    // same way.
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0;
    outers = holes = 0;
    for (const auto& p : out) {
        area += ClipperLib::Area(p);
        (ClipperLib::Orientation(p) ? outers : holes) += 1;
    }
    return std::fabs(area);
}

void loadStorey(const room_layouts::Layout& l)
{
    ResetObjectStore();
    gCurLayer = 1;
    for (const auto& room : l.rooms) {
        const int16_t n = CommonETCModule::AddDrawLink(1);
        // A fatal failure here leaves loadStorey only; the calling test goes on.
        ASSERT_NE(n, -1);
        DrawNode& node = gDrawNode[n];
        node.Kind = ObjKind::Room;
        // redim takes the highest index, so four corners need redim(3).
        node.Points.redim(int32_t(room.size()) - 1);
        for (size_t i = 0; i < room.size(); ++i)
            node.Points[int32_t(i)] = room[i];
        node.PointCount = int16_t(room.size());
    }
}

double area(const PlanPoint* p, int n) { return std::fabs(GaisyuMath::PolygonArea2(p, n)) / 2; }

} // namespace

TEST(OutlineProperty, StoreyOutlineAreaEqualsClipperUnion)
{
    for (uint32_t seed = 1; seed <= 80; ++seed) {
        // Grid sizes run from 2 to 12 each way, and the factor 7 varies ny differently from nx:
        // seed 1 gives 3 by 9, seed 11 gives 2 by 2.
        const int nx = 2 + int(seed % 11), ny = 2 + int((seed * 7) % 11);
        const auto layout = room_layouts::makeLayout(seed, nx, ny, 0.5, 0.1);
        int outers = 0, holes = 0;
        const double want = clipperUnionArea(layout, outers, holes);
        ASSERT_EQ(outers, 1) << seed; // the generator makes one piece without holes
        ASSERT_EQ(holes, 0) << seed;

        loadStorey(layout);
        GaisyuModule::MakeStoreyPerimeter(1, 7);
        const int16_t e = GaisyuModule::FindStoreyPerimeter(1);
        ASSERT_NE(e, -1) << seed;
        const DrawNode& node = gDrawNode[e];
        // Exact equality works because the corners are whole numbers: twice the area is an
        // integer, which a double holds exactly below 2^53.
        EXPECT_EQ(area(node.Points.data(), node.PointCount), want) << "perimeter, seed " << seed;
        EXPECT_GT(GaisyuMath::PolygonArea2(node.Points.data(), node.PointCount), 0) << seed;

        vb::Array<PlanPoint> P;
        int16_t n = 0;
        GaisyuModule::GetRoomsOutlineAll(1, P, n);
        EXPECT_EQ(area(P.data(), n), want) << "outline, seed " << seed;
    }
}
