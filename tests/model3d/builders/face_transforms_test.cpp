// Moving a run of faces by one matrix: new vertices, planes, texture axes,
// corner order and corner normals.
#include <gtest/gtest.h>

#include "model3d/builders/face_transforms.h"
#include "model3d/store/face_building.h"
#include "model3d/store/store_fixture.h"

namespace {

// Applies one 5 by 5 matrix, stored row by row, to a run of faces and compares corners, planes,
// texture axes and normals before and after. The first three rows give the new x, height and y,
// and the fourth column holds the shift. Faces refer to shared vertices by index, so a move has to
// give them other vertices instead of changing the old ones. The run goes from its first index up
// to, but not including, its end.
TransformMatrix identity()
{
    TransformMatrix m{};
    for (int i = 0; i < 5; ++i)
        m[5 * i + i] = 1;
    return m;
}

TransformMatrix moveBy(double dx, double dh, double dy)
{
    TransformMatrix m = identity();
    // Column 3 of rows 0, 1 and 2 lies at 5 * row + 3, that is 3, 8 and 13.
    m[3] = dx;
    m[8] = dh;
    m[13] = dy;
    return m;
}

class FaceTransformsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        p.redim(3);
        p[0] = {0, 0, 0};
        p[1] = {1000, 0, 0};
        p[2] = {1000, 1000, 0};
        p[3] = {0, 1000, 0};
        // The quad is added first and the triangle directly after it, so the run from quad to
        // gTDFaceCount takes in both. They are built from the same corner points.
        quad = TDModule::AddQuadFace(p, 0, 1, 2, 3, 0, 0);
        tri = TDModule::AddTriangleFace(p, 0, 1, 2, 0);
    }
    std::vector<TDVertex> corners(int32_t f)
    {
        std::vector<TDVertex> out;
        for (int32_t j = 0; j < gTDFace[f].VertexMax; ++j)
            out.push_back(gTDVertex[gTDFace[f].Vertex[j]]);
        return out;
    }
    vb::Array<TDVertex> p;
    int32_t quad = 0, tri = 0;
};

TEST_F(FaceTransformsTest, IdentityFindsTheSameVerticesAgain)
{
    // A copy, not a reference, because the call rewrites the face in place.
    const TDFace before = gTDFace[quad];
    const int32_t vertices = gTDVertexCount;
    Make3DModule::TransformFaces(quad, gTDFaceCount, identity(), 0);
    const TDFace& after = gTDFace[quad];
    // Corners that land on existing positions must reuse those vertices, so the count may not
    // grow.
    EXPECT_EQ(gTDVertexCount, vertices);
    for (int32_t j = 0; j < 4; ++j)
        EXPECT_EQ(after.Vertex[j], before.Vertex[j]);
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(after.Plane[k], before.Plane[k]);
    EXPECT_EQ(after.TextureSp, before.TextureSp);
    EXPECT_EQ(after.TextureEp, before.TextureEp);
}

TEST_F(FaceTransformsTest, MovesCornersAndAxisReversesOnRequestAndLeavesSharedVerticesInPlace)
{
    const int32_t keptIndex = gTDFace[quad].Vertex[0];
    Make3DModule::TransformFaces(quad, gTDFaceCount, moveBy(100, 200, 300), -1);
    // Reversal starts from the old last corner: (0, 1000, 0) becomes (100, 1200, 300).
    EXPECT_EQ(corners(quad), (std::vector<TDVertex>{{100, 1200, 300}, {1100, 1200, 300}, {1100, 200, 300},
                                                    {100, 200, 300}}));
    EXPECT_EQ(corners(tri), (std::vector<TDVertex>{{1100, 1200, 300}, {1100, 200, 300}, {100, 200, 300}}));
    EXPECT_EQ(gTDVertex[keptIndex], (TDVertex{0, 0, 0}));
    // The texture axis moves along but is not swapped: it still starts at the first original
    // corner and ends at the second.
    EXPECT_EQ(gTDVertex[gTDFace[quad].TextureSp], (TDVertex{100, 200, 300}));
    EXPECT_EQ(gTDVertex[gTDFace[quad].TextureEp], (TDVertex{1100, 200, 300}));
    // Reversed: the plane turns round.
    EXPECT_NEAR(gTDFace[quad].Plane[2], -1.0, 1e-9);
}

TEST_F(FaceTransformsTest, TwoCornerFaceUntouchedAndNormalsOnlyWhereCarried)
{
    gTDFace[quad].NormalFlag = 1;
    const int32_t line = gTDFaceCount;
    // Room is reserved before the entry is filled, and the count is raised only once the face is
    // complete.
    TDModule::ReserveFaces(1);
    gTDFace[line].VertexMax = 2;
    gTDFace[line].Vertex.redim(2);
    gTDFace[line].Vertex[0] = gTDFace[quad].Vertex[0];
    gTDFace[line].Vertex[1] = gTDFace[quad].Vertex[1];
    ++gTDFaceCount;
    // Turn a quarter round the height axis: x' = -y, y' = x.
    TransformMatrix m = identity();
    m[0] = 0;
    m[2] = -1;
    m[10] = 1;
    m[12] = 0;
    Make3DModule::TransformFaces(quad, gTDFaceCount, m, 0);
    // Had the line been turned, this corner would be at (0, 0, 1000).
    EXPECT_EQ(gTDVertex[gTDFace[line].Vertex[1]], (TDVertex{1000, 0, 0}));
    ASSERT_EQ(gTDFace[quad].Normal.ubound(), 4);
    // The quad now faces -x.
    EXPECT_EQ(gTDFace[quad].Normal[0].x, -1000);
    // The triangle did not have NormalFlag set, so it gets no corner normals.
    EXPECT_TRUE(gTDFace[tri].Normal.empty());
    for (int32_t f = quad; f < gTDFaceCount; ++f)
        EXPECT_EQ(gTDFace[f].Flags & 8, 0) << f;
}

} // namespace
