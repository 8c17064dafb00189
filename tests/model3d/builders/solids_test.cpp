// The ready-made solids: faces, heights, textures and the keys of their marks.
#include <gtest/gtest.h>

#include "model3d/builders/mark_owner.h"
#include "model3d/builders/solids.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/store_fixture.h"
#include "model3d/support/test_house.h"
#include "plan/model/storey_levels.h"
#include "program/program_globals.h"

namespace {

// Checks the faces, heights and mark keys that the TDModule solids append to the shared model
// tables. SetUp clears the drawing, model and marks, then makes a room and names it as owner of
// the marks that follow. The tests read faces in the order they were added, starting at
// gTDRenderFirst, and reach corners and keys through the indexes stored in the face. Where one
// test builds several solids for separate counts, it calls InitModel in between.
class SolidsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        gNoTateguModel = 0;
        // The room has to be made after InitDrawingData, which would otherwise drop the node that
        // SetMarkOwner is given.
        owner = TestHouse::room(1, 0, 0, 3640, 2730);
        Make3DModule::SetMarkOwner(owner, 0);
    }
    void TearDown() override
    {
        // This global outlives the fixture, so a value of -1 left by a test would change the slabs
        // of later ones.
        gNoTateguModel = 0;
        TDMarkModule::ClearMarks();
        StoreTest::TearDown();
    }
    int32_t added() const { return gTDFaceCount - gTDRenderFirst; }
    TDVertex vertex(int32_t face, int k) const { return gTDVertex[gTDFace[face].Vertex[k]]; }
    // Starting from INT32_MAX lets the first corner replace it; a face without corners would
    // return INT32_MAX and fail the height checks.
    int32_t minHeight(int32_t face) const
    {
        int32_t h = INT32_MAX;
        for (int k = 0; k < gTDFace[face].VertexMax; ++k)
            h = std::min(h, vertex(face, k).Height);
        return h;
    }
    int32_t maxHeight(int32_t face) const
    {
        int32_t h = INT32_MIN;
        for (int k = 0; k < gTDFace[face].VertexMax; ++k)
            h = std::max(h, vertex(face, k).Height);
        return h;
    }
    const FaceMarkRec& markOf(int32_t face) const { return gFaceMarks[gTDFace[face].Mark]; }

    int16_t owner = 0;
};

TEST_F(SolidsTest, GroundReachesBeyondTheModelAndFacesUp)
{
    TDModule::AddGroundPlane();
    EXPECT_EQ(added(), 0) << "nothing built yet";

    TDModule::ExtendModelBounds(0, 0, 0);
    // The bounds are now 0 to 9000 by 0 to 7000. The plane reaches 1500 further on each side:
    // -1500 to 10500 and -1500 to 8500.
    TDModule::ExtendModelBounds(9000, 0, 7000);
    TDModule::AddGroundPlane();
    ASSERT_EQ(added(), 1);
    const int32_t f = gTDRenderFirst;
    const TDVertex want[4] = {{-1500, 0, -1500}, {-1500, 0, 8500}, {10500, 0, 8500}, {10500, 0, -1500}};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(vertex(f, k), want[k]) << k;
    EXPECT_NEAR(gTDFace[f].Plane[1], 1.0, 1e-9);
    EXPECT_EQ(gTDFace[f].TextureOffsetV, 10000);
    // The ground belongs to no element, so its key ignores the owner named in SetUp.
    EXPECT_EQ(markOf(f).owner, -1);
    EXPECT_EQ(markOf(f).markType, 0);
    EXPECT_EQ(markOf(f).serial, 0);
    // The plane's own corners enter the model bounds, so bounds read afterwards include the
    // margin.
    EXPECT_EQ(gTDBounds.MinX, -1500);
    EXPECT_EQ(gTDBounds.MaxY, 8500);
}

TEST_F(SolidsTest, BoxHasFourSidesOnTruncatedHalves)
{
    TDModule::AddBoxAt({1000, 2000}, 111, 200, 100, 900, 3);
    ASSERT_EQ(added(), 4);
    // The four sides share their corners: 8 vertices rather than 16.
    EXPECT_EQ(gTDVertexCount, 8);
    int32_t minX = INT32_MAX, maxX = INT32_MIN;
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
        for (int k = 0; k < 4; ++k) {
            minX = std::min(minX, vertex(f, k).X);
            maxX = std::max(maxX, vertex(f, k).X);
        }
        EXPECT_EQ(markOf(f).markType, 1);
        EXPECT_EQ(markOf(f).owner, owner);
        EXPECT_EQ(markOf(f).serial, f - gTDRenderFirst + 1);
    }
    // Half of 111 is cut to 55, giving 1000 - 55 = 945 and 1000 + 55 = 1055, a box 110 wide.
    EXPECT_EQ(minX, 945);
    EXPECT_EQ(maxX, 1055);
}

TEST_F(SolidsTest, ColumnStandsOnItsPierUpToStoreyOne)
{
    TDModule::AddColumnAt({500, 500});
    ASSERT_EQ(added(), 8);
    const int32_t pier = CommonETCModule::GetStoreyHeight(0);
    EXPECT_EQ(pier, 400);
    // The first four faces are the pier, from 0 to 400; the next four stand on it and end 20 above
    // the floor level of storey 1.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(minHeight(gTDRenderFirst + i), 0);
        EXPECT_EQ(maxHeight(gTDRenderFirst + i), pier);
        EXPECT_EQ(minHeight(gTDRenderFirst + 4 + i), pier);
        EXPECT_EQ(maxHeight(gTDRenderFirst + 4 + i), CommonETCModule::GetFloorLevel(1) + 20);
    }
}

TEST_F(SolidsTest, SlabCases)
{
    // The argument is the upper bound, so the array holds indexes 0 to 3; the number of points is
    // passed separately.
    PointArray outline(3);
    outline[0] = {0, 0};
    outline[1] = {3640, 0};
    outline[2] = {3640, 2730};
    outline[3] = {0, 2730};

    TDModule::AddExtrudedOutline(outline, 4, 300, 200, QString(), -1, -1);
    EXPECT_EQ(added(), 6) << "four sides, a top and a bottom";
    // The sides come first, then the top at 300 + 200 = 500 and the bottom at 300.
    const int32_t top = gTDRenderFirst + 4, bottom = top + 1;
    EXPECT_EQ(markOf(top).markType, 3);
    EXPECT_EQ(minHeight(top), 500);
    EXPECT_EQ(markOf(bottom).markType, 4);
    EXPECT_EQ(maxHeight(bottom), 300);
    // Heights alone would not show a reversed corner order, so the normals are checked too.
    EXPECT_GT(gTDFace[top].Plane[1], 0.99) << "the top looks up";
    EXPECT_LT(gTDFace[bottom].Plane[1], -0.99) << "the bottom looks down";

    TDModule::InitModel();
    gNoTateguModel = -1;
    TDModule::AddExtrudedOutline(outline, 4, 300, 200, QString(), -1, -1);
    EXPECT_EQ(added(), 2) << "-abo: a top and a bottom";
    // Without sides the slab has no thickness: both faces lie at 300.
    EXPECT_EQ(minHeight(gTDRenderFirst), 300);
    EXPECT_EQ(maxHeight(gTDRenderFirst + 1), 300);

    TDModule::InitModel();
    // Back to 0, so that the empty result below comes from the owner's bit and not from this
    // switch.
    gNoTateguModel = 0;
    gDrawNode[owner].Code |= 0x200;
    TDModule::AddExtrudedOutline(outline, 4, 300, 200, QString(), -1, -1);
    EXPECT_EQ(added(), 0) << "an owner with &H200 gets no slab";
}

TEST_F(SolidsTest, FoundationCases)
{
    PointArray line(1);
    line[0] = {0, 0};
    line[1] = {3640, 0};
    TDModule::AddFoundation(line, 2, -1);
    EXPECT_EQ(added(), 4);
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
        EXPECT_EQ(markOf(f).markType, 5);
        EXPECT_EQ(maxHeight(f), CommonETCModule::GetStoreyHeight(0));
    }
    // Half a wall less 5 beyond the end, -55 rounded by adding a half.
    EXPECT_EQ(gTDBounds.MinX, -54);

    TDModule::InitModel();
    // A single point has no length to build along.
    TDModule::AddFoundation(line, 1, -1);
    EXPECT_EQ(added(), 0);
}

TEST_F(SolidsTest, BoxAfterFortyThousandVerticesKeepsItsIndexes)
{
    // These push the box's vertex indexes past 32767, where a 16-bit index would turn negative.
    // They all have X of 0 or more, so a wrong index cannot hit the expected corner at -5000 - 100
    // = -5100.
    for (int32_t i = 0; i < 40000; ++i)
        TDModule::AddVertexPlain(i, 0, 0);
    TDModule::AddBoxAt({-5000, -5000}, 200, 200, 0, 1000, 3);
    ASSERT_EQ(added(), 4);
    EXPECT_EQ(vertex(gTDRenderFirst, 0), (TDVertex{-5100, 0, -5100}));
    EXPECT_GT(gTDFace[gTDRenderFirst].Vertex[0], 32767);
}

} // namespace
