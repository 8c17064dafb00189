// Faces into edges and the edges from row to row.
#include "render_fixture.h"

#include <algorithm>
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
