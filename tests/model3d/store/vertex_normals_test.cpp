// Corner normals averaged over the marked faces that share a vertex.
#include <gtest/gtest.h>

#include "model3d/store/face_building.h"
#include "model3d/store/store_fixture.h"
#include "model3d/store/vertex_normals.h"

namespace {

// Checks TDX2Module::CalcVertexNormals on two squares meeting at a right angle along one edge.
// SetUp adds both faces to the global store; a test then sets flag 8 on those that should take
// part, runs the calculation and compares the normals of corners looked up by position. The flags
// and gTDRenderFirst must be set before the call, since they decide which faces count.
class VertexNormalsTest : public StoreTest {
protected:
    // A 1000 mm square in the plane x = 0 (normal +x) and one in the plane
    // height = 0 (normal +height); they share the edge from (0,0,0) to (0,0,1000).
    void SetUp() override
    {
        StoreTest::SetUp();
        // The bound is the highest index, so this holds six points.
        vb::Array<TDVertex> p(5);
        p[0] = {0, 0, 0};
        p[1] = {0, 0, 1000};
        p[2] = {0, 1000, 1000};
        p[3] = {0, 1000, 0};
        p[4] = {-1000, 0, 1000};
        p[5] = {-1000, 0, 0};
        wall = TDModule::AddQuadFace(p, 3, 2, 1, 0, 0, 0);
        floor = TDModule::AddQuadFace(p, 0, 5, 4, 1, 0, 0);
        // A fatal failure in SetUp skips the test body, so a wrong winding shows here and not as a
        // wrong average.
        ASSERT_GT(gTDFace[wall].Plane[0], 0.99);
        ASSERT_GT(gTDFace[floor].Plane[1], 0.99);
    }
    TDNormal at(int32_t face, int32_t corner) { return gTDFace[face].Normal[corner]; }
    int32_t cornerOf(int32_t face, TDVertex v)
    {
        for (int32_t j = 0; j < gTDFace[face].VertexMax; ++j)
            if (gTDVertex[gTDFace[face].Vertex[j]] == v)
                return j;
        return -1;
    }
    int32_t wall = 0, floor = 0;
};

bool operator==(const TDNormal& a, const TDNormal& b) { return a.x == b.x && a.h == b.h && a.y == b.y; }

TEST_F(VertexNormalsTest, SharedEdgeAveragesWithoutNormalising)
{
    gTDFace[wall].Flags |= 8;
    gTDFace[floor].Flags |= 8;
    TDX2Module::CalcVertexNormals();
    for (int32_t f : {wall, floor}) {
        EXPECT_EQ(gTDFace[f].NormalFlag & 1, 1);
        ASSERT_EQ(gTDFace[f].Normal.ubound(), gTDFace[f].VertexMax);
    }
    // (1000, 0, 0) and (0, 1000, 0) average to this, about 707 long; normalised to 1000 it would
    // be about (707, 707, 0).
    const TDNormal shared{500, 500, 0};
    EXPECT_TRUE(at(wall, cornerOf(wall, {0, 0, 0})) == shared);
    EXPECT_TRUE(at(floor, cornerOf(floor, {0, 0, 1000})) == shared);
    EXPECT_TRUE(at(wall, cornerOf(wall, {0, 1000, 0})) == (TDNormal{1000, 0, 0}));
    EXPECT_TRUE(at(floor, cornerOf(floor, {-1000, 0, 0})) == (TDNormal{0, 1000, 0}));
}

TEST_F(VertexNormalsTest, UnmarkedAndEarlierFacesNeitherGiveNorTake)
{
    gTDFace[wall].Flags |= 8;
    TDX2Module::CalcVertexNormals();
    EXPECT_TRUE(at(wall, cornerOf(wall, {0, 0, 0})) == (TDNormal{1000, 0, 0}));
    EXPECT_EQ(gTDFace[floor].NormalFlag, 0);
    EXPECT_TRUE(gTDFace[floor].Normal.empty());

    // A marked face before the first model face is not the model's.
    gTDFace[wall].Normal.redim(-1);
    gTDFace[wall].NormalFlag = 0;
    // The wall still carries flag 8 from above, so only its place before the first model face
    // keeps it out.
    gTDRenderFirst = int16_t(wall + 1);
    TDX2Module::CalcVertexNormals();
    EXPECT_EQ(gTDFace[wall].NormalFlag, 0);
    EXPECT_TRUE(gTDFace[wall].Normal.empty());
}

} // namespace
