// Cutting flush part-object faces out of the faces in their plane: covered,
// split, inside, other planes; the keys and settings of split pieces across
// builds; the offset copy behind a face.
#include <gtest/gtest.h>

#include "model3d/builders/coplanar_cut.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/store_fixture.h"
#include "model3d/support/test_house.h"
#include "program/change_stamps.h"

namespace {

// Lays rectangles in vertical planes of constant y, runs the cutter over the global face store and
// reads the result back from gTDFace and gFaceMarks. The mark (owner, type, serial) ties a face to
// its settings, and the owner also decides whether a face may be cut. Faces are appended, so tests
// find a split-off piece as the last face while the wall keeps its first index. Model and marks
// are separate global state: emptying the model alone imitates a rebuild, while clearing the marks
// too gives a fresh start.
class CoplanarCutTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
        TDMarkModule::ClearMarks();
        TDModule::InitModel();
    }
    void TearDown() override
    {
        TDMarkModule::ClearMarks();
        StoreTest::TearDown();
    }
    // A vertical face in the plane y (x0..x1, h0..h1), marked (owner, type, serial).
    int32_t face(int32_t x0, int32_t x1, int32_t h0, int32_t h1, int32_t y, int16_t owner, int16_t type,
                 int16_t serial, bool reversed = false)
    {
        // The array size is the highest index, so 3 gives room for four corners.
        vb::Array<TDVertex> p(3);
        p[0] = {x0, h0, y};
        p[1] = {x1, h0, y};
        p[2] = {x1, h1, y};
        p[3] = {x0, h1, y};
        // Listing the same corners backwards turns the plane's normal round without moving the
        // face.
        const int32_t f = reversed ? TDModule::AddQuadFace(p, 3, 2, 1, 0, 0, 0) : TDModule::AddQuadFace(p, 0, 1, 2, 3, 0, 0);
        TDMarkModule::ApplyFaceMark(owner, type, serial, f);
        return f;
    }
    // One "build": a wall face split in two by a part-object face.
    void buildSplitWall()
    {
        // The marks are deliberately not cleared along with the model: settings stored under a key
        // have to outlive the faces of the previous build. The used flags are reset so that this
        // build can take the same keys again.
        TDModule::InitModel();
        TDMarkModule::CompactMarks();
        TDMarkModule::ResetMarkUsedFlags();
        wallFace = face(0, 4000, 0, 2000, 0, 5, 6, 1);
        // The part face overshoots the wall by 100 above and below, so it cuts right through and
        // leaves 0..1500 and 2500..4000.
        face(1500, 2500, -100, 2100, 0, 9, 20, 1);
        Geom3Module::CutPartObjectFaces();
    }
    int32_t liveFaces() const
    {
        int32_t n = 0;
        // A face that was cut away keeps its place in the store with zero corners, so the face
        // count alone would be too high.
        for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f)
            n += gTDFace[f].VertexMax > 0;
        return n;
    }

    // Set by each buildSplitWall; the serial expected for the split-off piece is worked out from
    // this index.
    int32_t wallFace = -1;
};

TEST_F(CoplanarCutTest, CoveredInsideAndOtherPlanes)
{
    struct Case {
        const char* name;
        int32_t x0, x1, h0, h1, y;
        bool reversed;
        int16_t wallVertices;   // -1: unchanged (4)
    };
    // The wall is 0..4000 by 0..2000 at y = 0. The pair at 4 and 5 mm brackets the distance up to
    // which two planes count as one, and the reversed case shows that the normals must agree as
    // well.
    const Case cases[] = {
        {"covered whole", -100, 4100, -100, 2100, 0, false, 0},
        {"inside without touching", 1000, 2000, 500, 1500, 0, false, 4},
        {"5 mm away", -100, 4100, -100, 2100, 5, false, 4},
        {"4 mm away", -100, 4100, -100, 2100, 4, false, 0},
        {"facing the other way", -100, 4100, -100, 2100, 0, true, 4},
        {"overlapping one edge", 3000, 5000, -100, 2100, 0, false, 4},
    };
    // Model and marks are emptied for each case, since a wall cut in one case would spoil the
    // next.
    for (const Case& c : cases) {
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        const int32_t w = face(0, 4000, 0, 2000, 0, 5, 6, 1);
        face(c.x0, c.x1, c.h0, c.h1, c.y, 9, 20, 1, c.reversed);
        Geom3Module::CutPartObjectFaces();
        EXPECT_EQ(gTDFace[w].VertexMax, c.wallVertices) << c.name;
    }
    // Cut at one edge: the wall keeps its index and the part outside.
    int32_t maxX = 0;
    // This reads the model left by the last case, 3000..5000 over the wall's end, so that case has
    // to stay last in the table. The remainder 0..3000 is again a rectangle, which is why its
    // corner count is still 4.
    for (int k = 0; k < gTDFace[gTDRenderFirst].VertexMax; ++k)
        maxX = std::max(maxX, gTDVertex[gTDFace[gTDRenderFirst].Vertex[k]].X);
    EXPECT_EQ(maxX, 3000);
}

TEST_F(CoplanarCutTest, FittingFacesStayWhenCovered)
{
    // The cutter is the rectangle that removes a wall completely in the covered case above; only
    // the owner of the covered face differs, here the node of a fitting.
    const int16_t fitting = TestHouse::element(4, ObjKind::Tategu, {{0, 0}, {900, 0}});
    const int32_t w = face(0, 4000, 0, 2000, 0, fitting, 6, 1);
    face(-100, 4100, -100, 2100, 0, 9, 20, 1);
    Geom3Module::CutPartObjectFaces();
    EXPECT_EQ(gTDFace[w].VertexMax, 4);
}

TEST_F(CoplanarCutTest, SplitPiecesGetTheSameKeysOnEveryBuildAndKeepUserSettings)
{
    // The value is compared with its own start, because the setup may already have changed it.
    const int32_t base = CommonModule::IsModifiedSinceSave();
    buildSplitWall();
    ASSERT_EQ(liveFaces(), 3) << "two wall pieces and the part face";
    // The wall and the part face were added first, so the piece made by the cut is the last face.
    const int32_t piece = gTDFaceCount - 1;
    const FaceMarkRec first = gFaceMarks[gTDFace[piece].Mark];
    EXPECT_EQ(first.owner, 5);
    EXPECT_EQ(first.markType, 6);
    // The remainder keeps the serial within 10000..32000, which fits 16 bits. A wall at index 3
    // would give 10000 + 25 = 10025.
    EXPECT_EQ(first.serial, 10000 + (wallFace * 8 + 1) % 22001);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), base) << "a build does not modify the drawing";

    // The user puts a texture offset on the piece; the next build brings it back.
    gTDFace[piece].TextureOffsetU = 123;
    // The next build throws the face away, so the offset must go into the mark to be found again
    // under the same key.
    TDMarkModule::StoreFaceMark(piece);
    buildSplitWall();
    const int32_t again = gTDFaceCount - 1;
    EXPECT_EQ(gFaceMarks[gTDFace[again].Mark].serial, first.serial);
    EXPECT_EQ(gTDFace[again].TextureOffsetU, 123);
}

TEST_F(CoplanarCutTest, SerialsOfUsedKeysAreSkipped)
{
    // A key this build already used is passed over.
    TDModule::InitModel();
    TDMarkModule::ResetMarkUsedFlags();
    const int32_t w = face(0, 4000, 0, 2000, 0, 5, 6, 1);
    // This is the serial the piece would get first, worked out from the wall's index as in the
    // test above.
    const int16_t taken = int16_t(10000 + (w * 8 + 1) % 22001);
    // The face that takes the key lies at y = 3000, outside the cutting plane, so it occupies the
    // serial without being cut itself.
    face(0, 100, 0, 100, 3000, 5, 6, taken);
    face(1500, 2500, -100, 2100, 0, 9, 20, 1);
    Geom3Module::CutPartObjectFaces();
    EXPECT_EQ(gFaceMarks[gTDFace[gTDFaceCount - 1].Mark].serial, taken + 1);
}

TEST_F(CoplanarCutTest, AttachModeHangsAnOpeningOnTheFaceHoldingIt)
{
    const int32_t wall = face(0, 4000, 0, 2000, 0, 5, 6, 1);
    // This face shares the plane but starts at x = 6000, so sharing a plane is not enough to
    // become the parent.
    const int32_t other = face(6000, 8000, 0, 2000, 0, 6, 6, 1);
    const int32_t opening = face(1000, 2000, 500, 1500, 0, 9, 30, 1);
    int16_t attach = -1;
    // With attach at -1 the opening is linked below the wall as a hole instead of cutting it.
    Geom3Module::CutCoplanarFaces(opening, attach, 0, 0);
    EXPECT_EQ(gTDFace[opening].ParentIndex, wall);
    EXPECT_NE(gTDFace[opening].Flags & kFaceHole, 0);
    EXPECT_EQ(gTDFace[wall].NextSub, opening);
    EXPECT_EQ(gTDFace[other].NextSub, -1) << "never hung on a face it does not overlap";
    EXPECT_EQ(gTDFace[wall].VertexMax, 4) << "the wall itself is not cut";

    // Horizontal mode: a vertical cutter does nothing.
    attach = -1;
    const int32_t second = face(2500, 3000, 500, 1500, 0, 9, 30, 2);
    Geom3Module::CutCoplanarFaces(second, attach, -1, 0);
    // A face without a parent names itself as its parent.
    EXPECT_EQ(gTDFace[second].ParentIndex, second);
}

TEST_F(CoplanarCutTest, WindowsStayOnThePieceThatHoldsThem)
{
    const int32_t wall = face(0, 4000, 0, 2000, 0, 5, 6, 1);
    const int32_t left = face(300, 1000, 500, 1500, 0, 5, 99, 2);
    const int32_t right = face(3000, 3700, 500, 1500, 0, 5, 99, 3);
    // The windows hang on the whole wall before the cut, so the cut has to hand each one to the
    // piece around it: 300..1000 lies in 0..1500, and 3000..3700 in 2500..4000.
    TDModule::AttachSubFace(wall, left);
    TDModule::AttachSubFace(wall, right);
    gTDFace[left].Flags |= kFaceHole;
    gTDFace[right].Flags |= kFaceHole;
    face(1500, 2500, -100, 2100, 0, 9, 20, 1);
    Geom3Module::CutPartObjectFaces();
    // Five faces: the wall, two windows, the part face and one new piece.
    ASSERT_EQ(gTDFaceCount, gTDRenderFirst + 5);
    const int32_t piece = gTDFaceCount - 1;
    auto maxX = [](int32_t f) {
        int32_t x = INT32_MIN;
        for (int k = 0; k < gTDFace[f].VertexMax; ++k)
            x = std::max(x, gTDVertex[gTDFace[f].Vertex[k]].X);
        return x;
    };
    // Either piece may keep the wall's index, so the right-hand end of the wall tells which one is
    // on the left.
    const int32_t leftPiece = maxX(wall) <= 1500 ? wall : piece, rightPiece = leftPiece == wall ? piece : wall;
    EXPECT_EQ(gTDFace[left].ParentIndex, leftPiece);
    EXPECT_EQ(gTDFace[right].ParentIndex, rightPiece);
    EXPECT_NE(gTDFace[right].Flags & kFaceHole, 0);
}

TEST_F(CoplanarCutTest, HelpersOfThePlaneFrame)
{
    // b differs from a by 0.0009 in the normal and 4.9 in the distance, both still within
    // tolerance. c is a with all signs turned, so it holds the same points but faces the other
    // way.
    const double a[4] = {0, 0, 1, -10}, b[4] = {0.0009, 0, 1, -14.9}, c[4] = {0, 0, -1, 10};
    EXPECT_EQ(Geom3Module::PlanesEqual(a, b), -1);
    EXPECT_EQ(Geom3Module::PlanesEqual(a, c), 0) << "opposite normals";
    const PlanPoint mn1{0, 0}, mx1{10, 10};
    // A gap of 3 still counts as overlap with a margin of 3; a gap of 4 does not.
    EXPECT_EQ(Make3D3Module::RectsOverlap(mn1, mx1, {13, 0}, {20, 10}, 3), -1);
    EXPECT_EQ(Make3D3Module::RectsOverlap(mn1, mx1, {14, 0}, {20, 10}, 3), 0);

    const int32_t f = face(100, 900, 0, 700, 250, 5, 6, 1);
    PointArray out(3);
    // The face serves as its own plane frame, so projecting and unprojecting must return the
    // stored whole-number corners exactly.
    Geom3Module::ProjectFaceOutline(f, f, out);
    std::vector<TDVertex> back;
    Geom3Module::UnprojectPlanePoints(f, out, back, 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(back[std::size_t(k)], gTDVertex[gTDFace[f].Vertex[k]]) << k;

    // A chain that loops back on itself ends.
    gTDFace[f].NextSub = f;
    EXPECT_LE(int32_t(Geom3Module::CollectSubFaceChain(f).size()), gTDFaceCount);
}

TEST_F(CoplanarCutTest, OffsetCopiesAreNumberedPerOwnerAndBuild)
{
    // The marks stay between the two rounds and only their used flags are reset, so the serials
    // must start at 1 again instead of going on to 3 and 4.
    for (int build = 0; build < 2; ++build) {
        TDModule::InitModel();
        TDMarkModule::ResetMarkUsedFlags();
        const int32_t f = face(0, 1000, 0, 1000, 0, 5, 6, 1);
        Make3D3Module::AddOffsetFaceCopy(7, f, 0);
        Make3D3Module::AddOffsetFaceCopy(7, f, -1);
        ASSERT_EQ(gTDFaceCount, gTDRenderFirst + 3);
        EXPECT_EQ(gFaceMarks[gTDFace[gTDRenderFirst + 1].Mark].serial, 1) << build;
        EXPECT_EQ(gFaceMarks[gTDFace[gTDRenderFirst + 2].Mark].serial, 2) << build;
        EXPECT_EQ(gFaceMarks[gTDFace[gTDRenderFirst + 2].Mark].markType, 43);
        const TDVertex moved = gTDVertex[gTDFace[gTDRenderFirst + 1].Vertex[0]];
        // The source face lies at y = 0, so the size of Y is the whole displacement; its sign is
        // left open.
        EXPECT_EQ(std::abs(moved.Y), 20) << "20 mm behind the face";
    }
}

} // namespace
