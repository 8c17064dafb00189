// Faces into edges and the edges from row to row.
#include "render_fixture.h"
#include "model3d/render/active_lists.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Projected points as the face preparation sees them; returns their ring.
vb::Array<int32_t> projectedRing(std::initializer_list<std::pair<float, float>> pts)
{
    vb::Array<int32_t> ring(int32_t(pts.size()));
    int32_t i = 0;
    for (auto [x, y] : pts) {
        gTDViewVertex.push_back(TDViewVertexRec{x, y, 10});
        ring[i++] = int32_t(gTDViewVertex.size()) - 1;
    }
    gTDViewVertexCount = gTDViewVertexCapacity = int32_t(gTDViewVertex.size());
    return ring;
}

int32_t newFace()
{
    TDModule::ReserveFaces(1);
    const int32_t f = gTDFaceCount++;
    gTDFace[f].ParentIndex = f;
    gTDFace[f].Texture = -1;
    gTDFace[f].Shade = 1024;
    return f;
}

std::vector<int32_t> edgesOf(int32_t face)
{
    std::vector<int32_t> e;
    for (int32_t i = gTDViewport.y2; i < gTDEdgeCount; ++i)
        if (gTDEdge[i].Face == face)
            e.push_back(i);
    return e;
}

bool linked(int32_t edge)
{
    TDModule::LinkRowBuckets();
    const int32_t y = int32_t(gTDEdge[edge].UpY);
    for (int32_t e = gTDEdge[y].BucketNext, n = 0; e != y && n < 1000; e = gTDEdge[e].BucketNext, ++n)
        if (e == edge)
            return true;
    return false;
}

} // namespace

class ScanTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        gTDViewport = TDViewport{0, 10, 100, 100};
        gTDRenderView = TDRenderViewRec{0, 10, 100, 100, 50, 50, 100};
        TDModule::ResetEdgeTable();
    }
    void walkRows(int16_t from, int16_t to)
    {
        for (int32_t i = 0; i < gTDRenderFirst; ++i)
            gTDFace[i].ActiveNext = gTDFace[i].ActivePrev = i;
        for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
            gTDFace[i].FirstEdge = -1;
            gTDFace[i].EdgeCount = 0;
        }
        for (int16_t y = from; y <= to; ++y)
            TDModule::NextScanLine(y);
    }
};

TEST_F(ScanTest, EdgeTableStartsWithOneHeadPerRow)
{
    EXPECT_EQ(gTDEdgeCount, 100);
    EXPECT_EQ(gTDEdge[7].Face, -1);
    EXPECT_EQ(gTDEdge[7].BucketNext, 7);
    EXPECT_EQ(gTDEdge[7].ActivePrev, 7);
    EXPECT_EQ(gTDEdge[7].DnXRound, INT32_MAX);
}

TEST_F(ScanTest, FacesBecomeEdgesCutAndRejectedAtTheViewport)
{
    // All three corners on one scan line: no edge.
    const int32_t flat = newFace();
    TDModule::BuildFaceEdges(projectedRing({{10, 20.1f}, {40, 20.3f}, {20, 19.8f}}), 3, flat, flat, false, {});
    EXPECT_TRUE(edgesOf(flat).empty());

    // Above the top row: cut there, starting from the values at row 10.
    const int32_t high = newFace();
    TDModule::BuildFaceEdges(projectedRing({{20, 0}, {40, 40}, {0, 40}}), 3, high, high, false, {});
    const auto cut = edgesOf(high);
    ASSERT_EQ(cut.size(), 2u);
    for (int32_t e : cut) {
        EXPECT_EQ(gTDEdge[e].UpY, 10.0f);
        EXPECT_EQ(gTDEdge[e].RowCount, 30);
        EXPECT_TRUE(linked(e));
    }
    // x at the centre of row 10: half a row below the cut at y = 10.
    EXPECT_NEAR(gTDEdge[cut[0]].CurX, 20 - 10.5 * 0.5, 1e-3);
    EXPECT_EQ(gTDFace[high].TopRow, 10);

    // Left and right of the viewport: edges made, none linked.
    for (float x0 : {-60.0f, 120.0f}) {
        const int32_t off = newFace();
        TDModule::BuildFaceEdges(projectedRing({{x0, 20}, {x0 + 30, 60}, {x0, 60}}), 3, off, off, false, {});
        ASSERT_FALSE(edgesOf(off).empty());
        for (int32_t e : edgesOf(off))
            EXPECT_FALSE(linked(e)) << x0;
    }
}

TEST_F(ScanTest, HoleOutlineGoesToTheHoleAndToItsParent)
{
    const int32_t parent = newFace();
    const int32_t hole = newFace();
    gTDFace[hole].ParentIndex = parent;
    const auto ring = projectedRing({{30, 30}, {60, 30}, {60, 60}, {30, 60}});
    TDModule::BuildFaceEdges(ring, 4, hole, parent, true, {});
    const auto own = edgesOf(hole), inherited = edgesOf(parent);
    ASSERT_EQ(own.size(), 2u);
    ASSERT_EQ(inherited.size(), 2u);
    EXPECT_EQ(gTDEdge[own[0]].List, 0);        // a sub-face
    EXPECT_EQ(gTDEdge[inherited[0]].List, 1);  // the parent's own list
}

TEST_F(ScanTest, RowsActivateSortAndRetireEdges)
{
    // A triangle whose left edge lies right of its right edge in the ring.
    const int32_t f = newFace();
    TDModule::BuildFaceEdges(projectedRing({{50, 20}, {80, 40}, {20, 40}}), 3, f, f, false, {});
    walkRows(10, 20);
    ASSERT_EQ(gTDFace[f].EdgeCount, 2);
    const int32_t left = gTDFace[f].FirstEdge, right = gTDEdge[left].ActiveNext;
    EXPECT_LT(gTDEdge[left].CurX, gTDEdge[right].CurX);
    EXPECT_EQ(gTDFace[1].ActiveNext, f);   // in list 1
    // Steps of one row move x by the slope.
    const float x = gTDEdge[left].CurX;
    TDModule::NextScanLine(21);
    EXPECT_NEAR(gTDEdge[left].CurX, x - 1.5f, 1e-3);
    // After its last row the face leaves the list.
    for (int16_t y = 22; y <= 40; ++y)
        TDModule::NextScanLine(y);
    EXPECT_EQ(gTDFace[f].FirstEdge, -1);
    EXPECT_EQ(gTDFace[1].ActiveNext, 1);
}

TEST_F(ScanTest, EdgeOfOneRowIsDrawnOnThatRowOnly)
{
    const int32_t f = newFace();
    TDModule::BuildFaceEdges(projectedRing({{20, 29.4f}, {40, 30.4f}, {60, 29.4f}}), 3, f, f, false, {});
    const auto e = edgesOf(f);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(gTDEdge[e[0]].RowCount, 1);
    walkRows(10, 29);
    EXPECT_EQ(gTDFace[f].EdgeCount, 2);
    TDModule::NextScanLine(30);
    EXPECT_EQ(gTDFace[f].EdgeCount, 0);
}

TEST_F(ScanTest, ManyEdgesOfOneFaceAreSortedWithoutLoss)
{
    // A comb of 30 teeth: 60 edges cross row 50.
    std::vector<std::pair<float, float>> pts;
    for (int k = 0; k < 30; ++k) {
        pts.push_back({float(3 * k), 80});
        pts.push_back({float(3 * k) + 1, 20});
    }
    pts.push_back({90, 90});
    pts.push_back({0, 90});
    vb::Array<int32_t> ring(int32_t(pts.size()));
    for (std::size_t i = 0; i < pts.size(); ++i) {
        gTDViewVertex.push_back(TDViewVertexRec{pts[i].first, pts[i].second, 10});
        ring[int32_t(i)] = int32_t(gTDViewVertex.size()) - 1;
    }
    gTDViewVertexCount = gTDViewVertexCapacity = int32_t(gTDViewVertex.size());
    const int32_t f = newFace();
    TDModule::BuildFaceEdges(ring, int32_t(pts.size()), f, f, false, {});
    walkRows(10, 50);
    ASSERT_EQ(gTDFace[f].EdgeCount, 60);
    std::vector<float> xs;
    int32_t e = gTDFace[f].FirstEdge;
    for (int k = 0; k < 60; ++k, e = gTDEdge[e].ActiveNext)
        xs.push_back(gTDEdge[e].CurX);
    EXPECT_EQ(e, gTDFace[f].FirstEdge);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
}

namespace {

// The spans of a list on the shared tables, as the ring walk pairs them.
std::vector<TDModule::RowSpan> sharedSpans(int32_t list)
{
    std::vector<TDModule::RowSpan> out;
    for (int32_t f = gTDFace[list].ActiveNext, n = 0; f != list && n < 10000; f = gTDFace[f].ActiveNext, ++n) {
        const TDFace& F = gTDFace[f];
        if (F.FirstEdge == -1 || F.EdgeCount <= 1)
            continue;
        const bool smooth = F.NormalFlag != 0;
        int32_t e = F.FirstEdge;
        for (int32_t guard = F.EdgeCount + 1; guard > 0; --guard) {
            const int32_t e2 = gTDEdge[e].ActiveNext;
            if (e2 == e)
                break;
            out.push_back({f, e, e2, gTDEdge[e].CurX, gTDEdge[e2].CurX, F.Texture, F.NormalFlag, F.Shade,
                           smooth ? gTDEdgeShade[e].Shade : int16_t(0), smooth ? gTDEdgeShade[e2].Shade : int16_t(0)});
            e = gTDEdge[e2].ActiveNext;
            if (F.FirstEdge == e2 || F.FirstEdge == e)
                break;
        }
    }
    return out;
}

std::string describe(const std::vector<TDModule::RowSpan>& spans)
{
    std::string s;
    for (const TDModule::RowSpan& p : spans)
        s += std::to_string(p.face) + ":" + std::to_string(p.left) + "-" + std::to_string(p.right) + "@" +
             std::to_string(p.leftX) + "," + std::to_string(p.rightX) + "/" + std::to_string(p.leftShade) + "," +
             std::to_string(p.rightShade) + " ";
    return s;
}

} // namespace

// The band driver's lists are arrays; the pickers walk the linked lists on
// the shared tables. Both must give the same spans in the same order (the
// order decides which of two faces at one depth is drawn), each with its
// face's span terms, also for lists started from a copy part-way down.
TEST_F(ScanTest, ArrayListsGiveTheSpansOfTheSharedWalkRowByRow)
{
    std::vector<int32_t> faces;
    auto add = [&](std::vector<std::pair<float, float>> pts, int32_t parent = -1, bool hole = false,
                   int16_t flags = 0) {
        const int32_t f = newFace();
        if (parent >= 0)
            gTDFace[f].ParentIndex = parent;
        gTDFace[f].Flags = int16_t(gTDFace[f].Flags | flags);
        vb::Array<int32_t> ring(int32_t(pts.size()));
        for (std::size_t i = 0; i < pts.size(); ++i) {
            gTDViewVertex.push_back(TDViewVertexRec{pts[i].first, pts[i].second, 10});
            ring[int32_t(i)] = int32_t(gTDViewVertex.size()) - 1;
        }
        gTDViewVertexCount = gTDViewVertexCapacity = int32_t(gTDViewVertex.size());
        TDModule::BuildFaceEdges(ring, int32_t(pts.size()), f, parent >= 0 ? parent : f, hole, {});
        faces.push_back(f);
        return f;
    };
    // Both upper edges end on the row both lower ones start: the face leaves
    // its list and comes back at the front.
    add({{40, 12}, {60, 30}, {40, 50}, {20, 30}});
    // Edges added to a face still on its list, and a face crossing it.
    add({{30, 15}, {70, 20}, {50, 60}, {35, 45}});
    // A face with a hole: the hole's outline goes to list 0 and to the
    // parent's own list.
    const int32_t parent = add({{10, 20}, {90, 20}, {90, 80}, {10, 80}});
    add({{30, 40}, {60, 40}, {60, 60}, {30, 60}}, parent, true);
    // A comb: many edges on a row, ties in x with the hole's sides.
    std::vector<std::pair<float, float>> comb;
    for (int k = 0; k < 12; ++k) {
        comb.push_back({float(5 * k + 2), 70});
        comb.push_back({float(5 * k + 4.5f), 25});
    }
    comb.push_back({62, 90});
    comb.push_back({2, 90});
    add(comb);
    // A concave face with an odd count of edges on some rows, smooth shaded
    // with shades that step.
    const int32_t smooth = add({{15, 18}, {55, 35}, {85, 18}, {70, 75}, {50, 45}, {25, 85}});
    gTDFace[smooth].NormalFlag = -1;
    for (int32_t e : edgesOf(smooth)) {
        gTDEdgeShade[e].ShadeFixed = 512 * 32768 + e * 1000;
        gTDEdgeShade[e].Shade = int16_t(gTDEdgeShade[e].ShadeFixed / 32768);
        gTDEdgeShade[e].ShadeStep = (e % 5 - 2) * 40000;
    }
    // A face starting below where the first one ends: it takes the place
    // that one's terms had.
    add({{20, 60}, {45, 62}, {30, 95}});
    // A twisted face of two edges that cross half-way down: their order
    // changes between two rows with no edge joining or leaving.
    add({{40, 30}, {80, 30}, {40, 70}, {80, 70}});
    // A two-sided face (list 3, never drawn) among the others.
    const int32_t twoSided = add({{20, 22}, {80, 28}, {50, 70}}, -1, false, kFaceTwoSided);
    for (int32_t e : edgesOf(twoSided))
        ASSERT_EQ(gTDEdge[e].List, 3);

    for (int32_t i = 0; i < gTDRenderFirst; ++i)
        gTDFace[i].ActiveNext = gTDFace[i].ActivePrev = i;
    for (int32_t f : faces) {
        gTDFace[f].FirstEdge = -1;
        gTDFace[f].EdgeCount = 0;
        // Terms told apart by face, for the spans' copies of them.
        gTDFace[f].TexTerms.depthNum = 1000 + f;
        gTDFace[f].TexTerms.uGrad[2] = 0.5f * float(f);
        gTDFace[f].TextureScaleV = 7 * f;
        gTDFace[f].ViewPlane[3] = f % 2 ? -1 : 1;
    }
    auto termsOf = [](const TDModule::RowSpan& s) {
        return s.terms ? std::to_string(s.terms->depthNum) + "/" + std::to_string(s.terms->uGrad2) + "/" +
                             std::to_string(s.terms->scaleV) + "/" + std::to_string(s.terms->backSeen)
                       : std::string("none");
    };
    auto termsWanted = [](int32_t f) {
        const TDModule::SpanTerms T = TDModule::SpanTerms::of(gTDFace[f]);
        return std::to_string(T.depthNum) + "/" + std::to_string(T.uGrad2) + "/" + std::to_string(T.scaleV) + "/" +
               std::to_string(T.backSeen);
    };
    TDModule::ActiveLists lists, resumed;
    TDModule::ActiveLists::Snapshot copy;
    lists.reset();
    std::vector<TDModule::RowSpan> got;
    int32_t spans = 0;
    bool reactivated = false;
    for (int16_t y = 10; y < 100; ++y) {
        // Ours first: the shared walk unlinks the row's bucket as it goes.
        lists.nextRow(y);
        if (y == 45)
            lists.snapshot(copy);
        if (y == 46)
            resumed.restore(copy);
        if (y >= 46)
            resumed.nextRow(y);
        const int32_t before = gTDFace[1].ActiveNext;
        TDModule::NextScanLine(y);
        reactivated = reactivated || (y == 30 && gTDFace[1].ActiveNext == faces[0] && before != faces[0]);
        for (int32_t list = 0; list <= 2; ++list) {
            const std::vector<TDModule::RowSpan> want = sharedSpans(list);
            lists.spans(list, got);
            ASSERT_EQ(describe(got), describe(want)) << "row " << y << " list " << list;
            for (const TDModule::RowSpan& s : got)
                ASSERT_EQ(termsOf(s), termsWanted(s.face)) << "row " << y;
            if (y >= 46) {
                resumed.spans(list, got);
                ASSERT_EQ(describe(got), describe(want)) << "resumed, row " << y << " list " << list;
                for (const TDModule::RowSpan& s : got)
                    ASSERT_EQ(termsOf(s), termsWanted(s.face)) << "resumed, row " << y;
            }
            spans += int32_t(want.size());
        }
    }
    EXPECT_TRUE(reactivated);
    EXPECT_GT(spans, 300);
}
