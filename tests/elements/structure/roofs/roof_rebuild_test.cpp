// Roofs made by the derived-object rebuild from the rooms of the storeys:
// the planes tile the eaves polygon and rise at the pitch from its edges.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "roof_fixture.h"
#include "plan/derived/perimeter_join.h"
#include "plan/geometry/outline_loops.h"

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
        checkRoof(storey, std::vector<Poly>{eavesPoly}, base, slope);
    }
    // Euclidean distance from p to the outline's sides.
    static double euclid(const Poly& poly, double px, double py)
    {
        double best = 1e18;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const PlanPoint a = poly[i], b = poly[(i + 1) % poly.size()];
            const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
            const double t = std::clamp(((px - a.x) * dx + (py - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            best = std::min(best, std::hypot(px - a.x - t * dx, py - a.y - t * dy));
        }
        return best;
    }
    // The same for eaves round courtyards: loops[0] the outer eaves, the
    // others the courtyards' (running the other way); no plane lies over a
    // courtyard's eaves. Sides off the axes (square false) bound the
    // heights only: a point lies at most slope x its distance from the
    // nearest eave high, and no lower than where a right-angled corner's
    // valley would put it.
    void checkRoof(int16_t storey, const std::vector<Poly>& loops, double base, double slope, bool square = true)
    {
        const Poly& eavesPoly = loops.front();
        double eavesArea = 0;
        for (const Poly& l : loops)
            eavesArea += area(l);
        auto inEaves = [&](double x, double y) {
            if (!inside(eavesPoly, x, y))
                return false;
            for (std::size_t c = 1; c < loops.size(); ++c)
                if (inside(loops[c], x, y))
                    return false;
            return true;
        };
        auto toOutside = [&](double x, double y) {
            double d = 1e18;
            for (const Poly& l : loops)
                d = std::min(d, linf(l, x, y));
            return d;
        };
        const auto planes = nodes(10, ObjKind::YanePlane, storey);
        ASSERT_FALSE(planes.empty());
        double sum = 0;
        for (int16_t p : planes)
            sum += area(pointsOf(p));
        EXPECT_NEAR(sum, eavesArea, eavesArea * 1e-4);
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
                if (!inEaves(x, y)) {
                    if (inside(eavesPoly, x, y))
                        EXPECT_EQ(FindUpperYaneAt({x, y}, storey), -1) << "a plane over " << PlanPoint{x, y};
                    continue;
                }
                const int16_t p = FindUpperYaneAt({x, y}, storey);
                ASSERT_NE(p, -1) << "no plane over " << PlanPoint{x, y};
                if (square) {
                    const double want = base + slope * toOutside(x, y);
                    EXPECT_NEAR(GetYanePlaneHeightAt(p, {x, y}), want, 5) << PlanPoint{x, y};
                } else {
                    double d = 1e18;
                    for (const Poly& l : loops)
                        d = std::min(d, euclid(l, x, y));
                    const int32_t h = GetYanePlaneHeightAt(p, {x, y});
                    EXPECT_LE(h, base + slope * d + 5) << PlanPoint{x, y};
                    EXPECT_GE(h, base + slope * d * std::sqrt(0.5) - 5) << PlanPoint{x, y};
                }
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

// Rooms drawn round courtyards: the ring of rooms is roofed, each courtyard
// stays open with the eaves overhanging into it, the ring's planes meet in
// hips at its outer corners and in valleys at the courtyards' corners, and
// every point lies the pitch times its distance from the nearest eave high.
TEST_F(RoofRebuild, RoomsRoundACourtyardLeaveItOpenToTheSky)
{
    struct Case {
        const char* what;
        std::vector<Poly> rooms;
        Poly outer;                    // the wall line round the rooms
        std::vector<Poly> courtyards;  // each running the other way round
    };
    auto hole = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return Poly{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}; };
    const std::vector<Case> cases = {
        {"a ring as wide all round",
         {rect(0, 0, 9100, 2730), rect(0, 6370, 9100, 9100), rect(0, 2730, 2730, 6370), rect(6370, 2730, 9100, 6370)},
         rect(0, 0, 9100, 9100), {hole(2730, 2730, 6370, 6370)}},
        {"a narrower front wing",
         {rect(0, 0, 10920, 1820), rect(0, 5460, 10920, 9100), rect(0, 1820, 3640, 5460), rect(7280, 1820, 10920, 5460)},
         rect(0, 0, 10920, 9100), {hole(3640, 1820, 7280, 5460)}},
        {"two courtyards",
         {rect(0, 0, 14560, 2730), rect(0, 6370, 14560, 9100), rect(0, 2730, 2730, 6370), rect(5460, 2730, 9100, 6370),
          rect(11830, 2730, 14560, 6370)},
         rect(0, 0, 14560, 9100), {hole(2730, 2730, 5460, 6370), hole(9100, 2730, 11830, 6370)}},
        {"an L round a courtyard",
         {rect(0, 0, 12740, 2730), rect(0, 2730, 2730, 12740), rect(10010, 2730, 12740, 7280), rect(2730, 5460, 10010, 7280),
          rect(2730, 7280, 6370, 12740)},
         {{0, 0}, {12740, 0}, {12740, 7280}, {6370, 7280}, {6370, 12740}, {0, 12740}}, {hole(2730, 2730, 10010, 5460)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileIOModule::InitDrawingData();
        for (const Poly& r : c.rooms)
            room(1, r);
        CommonVozurModule::RebuildDerivedObjects();
        std::vector<Poly> eavesLoops{grown(c.outer, 600)};
        for (const Poly& h : c.courtyards)
            eavesLoops.push_back(grown(h, 600));
        const double level = CommonETCModule::GetFloorLevel(1);
        checkRoof(1, eavesLoops, level - 240, 0.4);
        for (const Poly& h : c.courtyards) {
            const PlanPoint centre{(h[0].x + h[2].x) / 2, (h[0].y + h[2].y) / 2};
            EXPECT_EQ(FindUpperYaneAt(centre, 1), -1) << "over the courtyard at " << centre;
        }
    }
}

// Rooms round a courtyard off the axes: a diamond courtyard in a square
// house is roofed by eight planes, none over the courtyard.
TEST_F(RoofRebuild, ADiamondCourtyardIsRoofedRoundToo)
{
    room(1, {{0, 0}, {6000, 0}, {6000, 3000}, {3000, 6000}, {0, 6000}});
    room(1, {{6000, 0}, {12000, 0}, {12000, 6000}, {9000, 6000}, {6000, 3000}});
    room(1, {{9000, 6000}, {12000, 6000}, {12000, 12000}, {6000, 12000}, {6000, 9000}});
    room(1, {{0, 6000}, {3000, 6000}, {6000, 9000}, {6000, 12000}, {0, 12000}});
    CommonVozurModule::RebuildDerivedObjects();
    EXPECT_EQ(nodes(10, ObjKind::YanePlane, 1).size(), 8u);
    const Poly diamond{{6000, 3000}, {3000, 6000}, {6000, 9000}, {9000, 6000}};
    checkRoof(1, {grown(rect(0, 0, 12000, 12000), 600), grown(diamond, 600)}, CommonETCModule::GetFloorLevel(1) - 240,
              0.4, false);
    EXPECT_EQ(FindUpperYaneAt({6000, 6000}, 1), -1);
}

// Buildings of 1820 squares with notches cut from their sides and one or
// two courtyards, with no overhang, the default one and a wide one: the
// planes tile the eaves round the courtyards and rise at the pitch from
// the nearest eave.
TEST_F(RoofRebuild, RandomCourtyardHousesRiseAtThePitch)
{
    constexpr int kCell = 1820;
    for (float overhang : {0.0f, 600.0f, 800.0f}) {
        gGaiyou.Siyou[1] = overhang;
        std::mt19937 rng(unsigned(overhang) + 3);
        int checked = 0;
        for (int round = 0; checked < 10; ++round) {
            ASSERT_LT(round, 200);
            const int W = 4 + int(rng() % 5), H = 4 + int(rng() % 5);
            std::vector<std::vector<int>> cell(std::size_t(H), std::vector<int>(std::size_t(W), 1));   // 1 room, 0 open, 2 courtyard
            for (int k = int(rng() % 3); k > 0; --k) {
                const int w = 1 + int(rng() % 2), h = 1 + int(rng() % 2);
                const int x = rng() % 2 ? 0 : W - w, y = int(rng() % unsigned(H - h + 1));
                for (int yy = y; yy < y + h; ++yy)
                    for (int xx = x; xx < x + w; ++xx)
                        cell[std::size_t(yy)][std::size_t(xx)] = 0;
            }
            int courtyards = 0;
            for (int k = 1 + int(rng() % 2); k > 0; --k) {
                const int w = 1 + int(rng() % 3), h = 1 + int(rng() % 3);
                if (W - w < 3 || H - h < 3)
                    continue;
                const int x = 1 + int(rng() % unsigned(W - w - 1)), y = 1 + int(rng() % unsigned(H - h - 1));
                bool free = true;   // rooms all round it
                for (int yy = y - 1; yy <= y + h; ++yy)
                    for (int xx = x - 1; xx <= x + w; ++xx)
                        free = free && cell[std::size_t(yy)][std::size_t(xx)] == 1;
                if (!free)
                    continue;
                for (int yy = y; yy < y + h; ++yy)
                    for (int xx = x; xx < x + w; ++xx)
                        cell[std::size_t(yy)][std::size_t(xx)] = 2;
                ++courtyards;
            }
            // Rooms meeting only at a corner pinch the outline: not drawn.
            bool pinched = false;
            for (int y = 0; y + 1 < H; ++y)
                for (int x = 0; x + 1 < W; ++x) {
                    auto r = [&](int dx, int dy) { return cell[std::size_t(y + dy)][std::size_t(x + dx)] == 1; };
                    pinched = pinched || (r(0, 0) && r(1, 1) && !r(1, 0) && !r(0, 1))
                              || (r(1, 0) && r(0, 1) && !r(0, 0) && !r(1, 1));
                }
            if (pinched || courtyards == 0)
                continue;
            FileIOModule::InitDrawingData();
            std::string plan;
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    plan += ".#o"[cell[std::size_t(y)][std::size_t(x)]];
                    if (cell[std::size_t(y)][std::size_t(x)] == 1)
                        room(1, rect(kCell * x, kCell * y, kCell * (x + 1), kCell * (y + 1)));
                }
                plan += '\n';
            }
            CommonVozurModule::RebuildDerivedObjects();
            const auto eaves = nodes(10, ObjKind::AutoNoki, 1);
            if (eaves.size() != 1)
                continue;   // the notches cut the house in two
            SCOPED_TRACE("overhang " + std::to_string(int(overhang)) + "\n" + plan);
            const Poly all = pointsOf(eaves[0]);
            std::vector<Poly> loops;
            for (const auto& l : OutlineLoops::Split(all))
                loops.emplace_back(l.begin(), l.end());
            ASSERT_EQ(int(loops.size()), 1 + courtyards);
            checkRoof(1, loops, CommonETCModule::GetFloorLevel(1) - overhang * 0.4, 0.4);
            ++checked;
        }
    }
}

// A flat roof (pitch 0) round a courtyard is laid in pieces without holes,
// at the eaves height; gable roofs by the roof type give the courtyard's
// sides their gables. The courtyard stays open in each, and every point of
// the rooms is under the roof.
TEST_F(RoofRebuild, FlatAndGabledRoofsKeepTheCourtyardOpen)
{
    struct Case {
        const char* what;
        float pitch;
        int16_t roofType;
    };
    for (const Case& c : {Case{"flat", 0, 1}, Case{"gables across", 4, 2}, Case{"gables along", 4, 3},
                          Case{"gables inside too", 4, 4}}) {
        SCOPED_TRACE(c.what);
        FileIOModule::InitDrawingData();
        gGaiyou.Siyou[0] = c.pitch;
        gAutoYane = c.roofType;
        for (const Poly& r : {rect(0, 0, 9100, 2730), rect(0, 6370, 9100, 9100), rect(0, 2730, 2730, 6370),
                              rect(6370, 2730, 9100, 6370)})
            room(1, r);
        CommonVozurModule::RebuildDerivedObjects();
        const auto planes = nodes(10, ObjKind::YanePlane, 1);
        ASSERT_FALSE(planes.empty());
        for (int16_t p : planes)
            EXPECT_GT(area(pointsOf(p)), 0);
        const int32_t level = CommonETCModule::GetFloorLevel(1);
        for (int32_t y = 37; y < 9100; y += 311)
            for (int32_t x = 53; x < 9100; x += 307) {
                const bool open = x > 3330 && x < 5770 && y > 3330 && y < 5770;
                const int16_t p = FindUpperYaneAt({x, y}, 1);
                if (open) {
                    EXPECT_EQ(p, -1) << "a plane over " << PlanPoint{x, y};
                } else if (!(x > 2730 && x < 6370 && y > 2730 && y < 6370)) {
                    ASSERT_NE(p, -1) << "no plane over " << PlanPoint{x, y};
                    if (c.pitch == 0)
                        EXPECT_EQ(GetYanePlaneHeightAt(p, {x, y}), level);
                }
            }
        if (c.pitch == 0) {
            double sum = 0;
            for (int16_t p : planes)
                sum += area(pointsOf(p));
            EXPECT_NEAR(sum, 10300.0 * 10300.0 - 2440.0 * 2440.0, 1);
        }
    }
}

// A courtyard narrower than its eaves on both sides is a light well under
// the roof: roofed over with the rest, as before courtyards kept theirs.
TEST_F(RoofRebuild, ACourtyardTooSmallForItsEavesIsRoofedOver)
{
    for (const Poly& r : {rect(0, 0, 5460, 1820), rect(0, 2730, 5460, 4550), rect(0, 1820, 2275, 2730),
                          rect(3185, 1820, 5460, 2730)})
        room(1, r);
    CommonVozurModule::RebuildDerivedObjects();
    const auto eaves = nodes(10, ObjKind::AutoNoki, 1);
    ASSERT_EQ(eaves.size(), 1u);
    EXPECT_FALSE(OutlineLoops::HasSeveral(pointsOf(eaves[0])));
    checkRoof(1, grown(rect(0, 0, 5460, 4550), 600), CommonETCModule::GetFloorLevel(1) - 240, 0.4);
}

} // namespace
