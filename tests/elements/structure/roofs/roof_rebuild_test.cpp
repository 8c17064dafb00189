// Roofs made by the derived-object rebuild from the rooms of the storeys:
// the planes tile the eaves polygon and rise at the pitch from its edges.
#include <cmath>
#include <random>

#include "roof_fixture.h"
#include "plan/derived/perimeter_join.h"

using namespace YaneModule;

namespace {

class RoofRebuild : public RoofTest {
protected:
    // L-infinity distance from p to the outline (p inside it).
    static double linf(const Poly& poly, double px, double py)
    {
        double best = 1e18;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const PlanPoint a = poly[i], b = poly[(i + 1) % poly.size()];
            const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
            const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
            const double dx = std::max({0.0, x0 - px, px - x1});
            const double dy = std::max({0.0, y0 - py, py - y1});
            best = std::min(best, std::max(dx, dy));
        }
        return best;
    }
    static double area(const Poly& p)
    {
        double s = 0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const PlanPoint a = p[i], b = p[(i + 1) % p.size()];
            s += double(a.x) * b.y - double(b.x) * a.y;
        }
        return s / 2;
    }
    static bool inside(const Poly& poly, double px, double py)
    {
        bool in = false;
        for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                in = !in;
        }
        return in;
    }
    // Checks the storey's generated roof against the eaves polygon: the
    // planes tile it, agree on shared edges, and every sample point lies
    // base + slope x its L-infinity distance to outside high.
    void checkRoof(int16_t storey, const Poly& eavesPoly, double base, double slope)
    {
        const auto planes = nodes(10, ObjKind::YanePlane, storey);
        ASSERT_FALSE(planes.empty());
        double sum = 0;
        for (int16_t p : planes)
            sum += area(pointsOf(p));
        EXPECT_NEAR(sum, area(eavesPoly), area(eavesPoly) * 1e-4);
        for (int16_t p : planes) {
            const Poly pts = pointsOf(p);
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const PlanPoint a = pts[i], b = pts[(i + 1) % pts.size()];
                const PlanPoint m{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
                const int32_t h = GetYanePlaneHeightAt(p, m);
                for (int16_t o = Make3DModule::FindYaneAtPoint(Drawlinks[10].First, m, storey, -5, 0); o != -1;
                     o = Make3DModule::FindYaneAtPoint(gDrawNode[o].Next, m, storey, -5, 0))
                    if (o != p)
                        EXPECT_LE(std::abs(GetYanePlaneHeightAt(o, m) - h), 2) << "edge " << a << b;
            }
        }
        int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
        for (PlanPoint q : eavesPoly) {
            minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
        }
        int checked = 0;
        for (int32_t y = minY + 37; y < maxY; y += 311)
            for (int32_t x = minX + 53; x < maxX; x += 307) {
                if (!inside(eavesPoly, x, y))
                    continue;
                const int16_t p = FindUpperYaneAt({x, y}, storey);
                ASSERT_NE(p, -1) << "no plane over " << PlanPoint{x, y};
                const double want = base + slope * linf(eavesPoly, x, y);
                EXPECT_NEAR(GetYanePlaneHeightAt(p, {x, y}), want, 5) << PlanPoint{x, y};
                ++checked;
            }
        EXPECT_GT(checked, 50);
    }
    static bool hasVertex(PlanPoint v)
    {
        for (int16_t p : nodes(10, ObjKind::YanePlane))
            for (PlanPoint q : pointsOf(p))
                if (std::abs(q.x - v.x) <= 2 && std::abs(q.y - v.y) <= 2)
                    return true;
        return false;
    }
};

const Poly kT{{0, 0}, {12000, 0}, {12000, 4000}, {8000, 4000}, {8000, 10000}, {4000, 10000}, {4000, 4000}, {0, 4000}};
const Poly kU{{0, 0}, {12000, 0}, {12000, 10000}, {8000, 10000}, {8000, 4000}, {4000, 4000}, {4000, 10000}, {0, 10000}};

Poly grown(const Poly& p, int32_t d)
{
    PointArray a;
    a.redim(int32_t(p.size()) - 1);
    vb::Array<int32_t> dist;
    dist.redim(int32_t(p.size()) - 1);
    for (std::size_t i = 0; i < p.size(); ++i) {
        a[int32_t(i)] = p[i];
        dist[int32_t(i)] = -d;
    }
    CommonETCModule::OffsetPolygon(a, int16_t(p.size()), dist);
    return Poly(a.data(), a.data() + p.size());
}

TEST_F(RoofRebuild, TAndUStoreysTileTheEavesAndRiseAtThePitch)
{
    for (const Poly* shape : {&kT, &kU}) {
        SCOPED_TRACE(shape == &kT ? "T" : "U");
        FileIOModule::InitDrawingData();
        room(1, *shape);
        CommonVozurModule::RebuildDerivedObjects();
        const double level = CommonETCModule::GetFloorLevel(1);
        checkRoof(1, grown(*shape, 600), level - 240, 0.4);
        // Ridges on each wing's centre line, 800 above the storey level.
        if (shape == &kT) {
            EXPECT_EQ(GetYanePlaneHeightAt(FindUpperYaneAt({6000, 7000}, 1), {6000, 7000}), level + 800);
            EXPECT_EQ(GetYanePlaneHeightAt(FindUpperYaneAt({3000, 2000}, 1), {3000, 2000}), level + 800);
            EXPECT_TRUE(hasVertex({3400, 4600}));
            EXPECT_TRUE(hasVertex({8600, 4600}));
            EXPECT_TRUE(hasVertex({6000, 2000}));
        } else {
            EXPECT_EQ(GetYanePlaneHeightAt(FindUpperYaneAt({2000, 7000}, 1), {2000, 7000}), level + 800);
            EXPECT_EQ(GetYanePlaneHeightAt(FindUpperYaneAt({10000, 7000}, 1), {10000, 7000}), level + 800);
        }
    }
}

TEST_F(RoofRebuild, RandomOrthogonalStoreysRiseAtThePitch)
{
    gGaiyou.Siyou[1] = 0;   // no overhang: the eaves polygon is the room outline
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        FileIOModule::InitDrawingData();
        // A comb of columns 3000 wide hanging from y = 0, depths in steps of 1500.
        const int cols = 2 + int(rng() % 4);
        Poly p{{0, 0}, {3000 * cols, 0}};
        for (int c = cols - 1; c >= 0; --c) {
            const int32_t depth = 3000 + 1500 * int32_t(rng() % 4);
            const int32_t x1 = 3000 * (c + 1), x0 = 3000 * c;
            if (p.back().x == x1 && p.back().y == depth)
                p.back() = {x0, depth};
            else {
                p.push_back({x1, depth});
                p.push_back({x0, depth});
            }
        }
        // Drop points where the outline runs straight on.
        Poly q;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const PlanPoint a = p[(i + p.size() - 1) % p.size()], b = p[i], c = p[(i + 1) % p.size()];
            if (!((a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y)))
                q.push_back(b);
        }
        room(1, q);
        CommonVozurModule::RebuildDerivedObjects();
        checkRoof(1, q, CommonETCModule::GetFloorLevel(1), 0.4);
    }
}

TEST_F(RoofRebuild, HipRoofOfOneStoreyGetsPiecesNoEdgeLinesAndDropsDormersOffTheRoof)
{
    room(1, rect(0, 0, 8000, 5000));
    const int16_t on = element(12, ObjKind::Douma, 1, {{3000, 4000}, {5000, 4000}});
    gDrawNode[on].RecIndex = FileIOModule::AllocDoumaRec();
    const int16_t off = element(12, ObjKind::Douma, 1, {{20000, 4000}, {22000, 4000}});
    gDrawNode[off].RecIndex = FileIOModule::AllocDoumaRec();
    const int16_t win = element(12, ObjKind::RoofWind, 1, {{20000, 0}, {21000, 0}});
    gDrawNode[win].RecIndex = FileIOModule::AllocRoofWindRec();
    const int16_t chimney = element(12, ObjKind::Entotu, 1, {{20000, 0}, {20600, 0}});
    gDrawNode[chimney].RecIndex = FileIOModule::AllocEntotuRec();
    // The user's selection: a drawn roof line and the chimney.
    const int16_t userLine = gable(1, {0, 0}, {1000, 0}, 0, 3);
    for (int16_t n : {userLine, chimney}) {
        gDrawNode[n].Kind = int16_t(gDrawNode[n].Kind | KindFlag::Selected);
        CommonETCModule::AddToSelection(n);
    }

    CommonVozurModule::RebuildDerivedObjects();
    EXPECT_EQ(nodes(10, ObjKind::YanePlane, 1).size(), 4u);
    EXPECT_EQ(nodes(13, ObjKind::YanePlane, 1).size(), 4u);
    for (int16_t v : nodes(13, ObjKind::YanePlane, 1)) {
        EXPECT_EQ(gDrawNode[v].Generated, -1);
        EXPECT_TRUE(IsKindOf(gDrawNode[gDrawNode[v].QueryLink], ObjKind::YanePlane));
    }
    EXPECT_TRUE(nodes(10, ObjKind::YaneEdge).empty());
    EXPECT_EQ(nodes(12, ObjKind::Douma), std::vector<int16_t>{on});
    EXPECT_TRUE(nodes(12, ObjKind::RoofWind).empty());
    const DoumaRec& d = gDoumaRec[gDrawNode[on].RecIndex];
    EXPECT_EQ(d.Value1, FindUpperYaneAt({4000, 4000}, 1));
    EXPECT_FLOAT_EQ(d.Single1, 0.4f);
    EXPECT_EQ(nodes(10, ObjKind::YaneLine, 1), std::vector<int16_t>{userLine});
    EXPECT_EQ(nodes(12, ObjKind::Entotu), std::vector<int16_t>{chimney});
    EXPECT_EQ(gSelectChain[10].Count, 1);
    EXPECT_EQ(gSelectChain[12].Count, 1);

    // Again: the same roof, nothing doubled.
    CommonVozurModule::RebuildDerivedObjects();
    EXPECT_EQ(nodes(10, ObjKind::YanePlane, 1).size(), 4u);
    EXPECT_EQ(nodes(13, ObjKind::YanePlane, 1).size(), 4u);
    EXPECT_EQ(nodes(10, ObjKind::AutoNoki).size(), 1u);
}

TEST_F(RoofRebuild, TwoStoreysGetTheirOwnRoofsAndTheLowerPiecesStopAtTheUpperStorey)
{
    room(1, rect(0, 0, 10000, 6000));
    room(2, rect(0, 0, 6000, 6000));
    CommonVozurModule::RebuildDerivedObjects();
    EXPECT_FALSE(nodes(10, ObjKind::YanePlane, 1).empty());
    EXPECT_EQ(nodes(10, ObjKind::YanePlane, 2).size(), 4u);
    // Storey 1's roof is cut by storey 2 in its visible pieces.
    for (int16_t v : nodes(13, ObjKind::YanePlane, 1))
        for (PlanPoint q : pointsOf(v))
            EXPECT_FALSE(q.x < 6000 && q.y > 0 && q.y < 6000) << q;
    // Storey 2's roof lies higher than storey 1's.
    const int16_t up = FindUpperYaneAt({3000, 3000}, 2);
    ASSERT_NE(up, -1);
    EXPECT_GT(GetYanePlaneHeightAt(up, {3000, 3000}), CommonETCModule::GetFloorLevel(2));
}

} // namespace
