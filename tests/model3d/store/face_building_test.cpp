// Faces: planes, the adders, point-list texture axes, sub-faces and the
// texture placement of a face.
#include "store_fixture.h"

#include <cmath>
#include <vector>

namespace {

// The array runs from 0 to size - 1 with no spare entry, and the adders pick its points by index.
vb::Array<TDVertex> pointsOf(std::initializer_list<TDVertex> list)
{
    vb::Array<TDVertex> a(int32_t(list.size()) - 1);
    int32_t i = 0;
    for (const TDVertex& v : list)
        a[i++] = v;
    return a;
}

// Registers each point as a vertex and collects the indexes, as CalcFacePlane works on vertex
// indexes and not on coordinates. The array has one entry more than the ring, so the vertex count
// must be passed along separately.
vb::Array<int32_t> ringOf(std::initializer_list<TDVertex> list)
{
    vb::Array<int32_t> ring(int32_t(list.size()));
    int32_t i = 0;
    for (const TDVertex& v : list)
        ring[i++] = TDModule::AddVertex(v);
    return ring;
}

} // namespace

class FaceBuilding : public StoreTest {
protected:
    // A map entry of the given pixel size and real size (0 x 0: unknown).
    int16_t map(int16_t w, int16_t h, int32_t sizeX = 0, int32_t sizeY = 0, int16_t sizeKnown = 1)
    {
        // The sizes are written straight into the table entry, so the scale tests can choose any
        // combination without a picture file.
        const int16_t t = TDModule::RegisterTextureMap(QStringLiteral("map.bmp"), QString(), -1);
        TextureMapRec& m = gTDTextureMap[t];
        m.width = w;
        m.height = h;
        m.sizeX = sizeX;
        m.sizeY = sizeY;
        m.sizeKnown = sizeKnown;
        return t;
    }
    // A 3000 x 3000 wall in the plane Y = 0. Its first edge runs upwards from the origin. Repeated
    // calls make separate faces over the same four merged vertices.
    int32_t square(int16_t texture = 0)
    {
        const auto pts = pointsOf({{0, 0, 0}, {0, 3000, 0}, {3000, 3000, 0}, {3000, 0, 0}});
        return TDModule::AddQuadFace(pts, 0, 1, 2, 3, texture, 0);
    }
};

TEST_F(FaceBuilding, PlaneOfARingFollowsItsOrder)
{
    struct Case {
        const char* what;
        std::initializer_list<TDVertex> ring;
        int16_t n;
        double plane[4];
    };
    // The four numbers are the factors of X, Height and Y and the constant, whose sum is 0 on the
    // plane: for X = 500 that is 1 x 500 - 500. Reversing the ring flips every sign. A collinear
    // ring sets the count to 0, while a ring of two vertices keeps its count and just gets a zero
    // plane.
    const Case cases[] = {
        {"floor, looking up", {{0, 0, 0}, {0, 0, 1000}, {1000, 0, 1000}, {1000, 0, 0}}, 4, {0, 1, 0, 0}},
        {"floor reversed", {{1000, 0, 0}, {1000, 0, 1000}, {0, 0, 1000}, {0, 0, 0}}, 4, {0, -1, 0, 0}},
        {"wall in X = 500", {{500, 0, 0}, {500, 1000, 0}, {500, 1000, 1000}, {500, 0, 1000}}, 4, {1, 0, 0, -500}},
        {"the same reversed", {{500, 0, 1000}, {500, 1000, 1000}, {500, 1000, 0}, {500, 0, 0}}, 4, {-1, 0, 0, 500}},
        {"collinear", {{0, 0, 0}, {1000, 0, 0}, {2000, 0, 0}}, 0, {0, 0, 0, 0}},
        {"two vertices", {{0, 0, 0}, {1000, 0, 0}}, 2, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vb::Array<int32_t> ring = ringOf(c.ring);
        int16_t n = int16_t(c.ring.size());
        // The plane starts with nines so that the zeros expected for degenerate rings must really
        // have been written.
        double plane[4] = {9, 9, 9, 9};
        TDModule::CalcFacePlane(ring, n, plane);
        EXPECT_EQ(n, c.n);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(plane[k], c.plane[k]) << k;   // exact: 1 and 0 are snapped
    }
    // A tilted roof plane is a unit normal through the first vertex.
    const vb::Array<int32_t> roof = ringOf({{0, 0, 0}, {0, 2000, 4000}, {5000, 2000, 4000}, {5000, 0, 0}});
    int16_t n = 4;
    double p[4];
    TDModule::CalcFacePlane(roof, n, p);
    EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0, 1e-12);
    // The roof rises 2000 over a depth of 4000, so its normal is (0, 4000, -2000) divided by about
    // 4472, roughly (0, 0.894, -0.447). The constant is 0 because the first vertex is the origin.
    EXPECT_NEAR(p[1], 4000 / std::hypot(4000.0, 2000.0), 1e-12);
    EXPECT_NEAR(p[2], -2000 / std::hypot(4000.0, 2000.0), 1e-12);
    EXPECT_EQ(p[3], 0);
}

TEST_F(FaceBuilding, IndexedAddersCommitEveryFaceWithDefaultScales)
{
    const int16_t t = map(256, 256, 0, 0, 0);
    const auto pts = pointsOf({{0, 0, 0}, {0, 0, 1000}, {1000, 0, 1000}, {1000, 0, 0}, {1500, 0, 500}, {2000, 0, 0}});
    const int32_t tri = TDModule::AddTriangleFace(pts, 0, 1, 2, t);
    const int32_t quad = TDModule::AddQuadFace(pts, 0, 1, 2, 3, t, -1);
    // The order is 2, 4, 3 because point 4 at (1500, 0, 500) lies between points 2 and 3 on the
    // outline.
    const int32_t pent = TDModule::AddPentagonFace(pts, 0, 1, 2, 4, 3, t);
    const int32_t flat = TDModule::AddTriangleFace(pts, 0, 3, 5, t);   // no area: still committed
    // The first face added here gets index 4, and each adder returns the index of the face it
    // committed.
    EXPECT_EQ(tri, 4);
    EXPECT_EQ(quad, 5);
    EXPECT_EQ(pent, 6);
    EXPECT_EQ(flat, 7);
    EXPECT_EQ(gTDFaceCount, 8);
    for (int32_t f : {tri, quad, pent}) {
        const TDFace& face = gTDFace[f];
        // A face without a parent names itself as its parent, and -1 ends its chain of sub-faces.
        EXPECT_EQ(face.ParentIndex, f);
        EXPECT_EQ(face.NextSub, -1);
        EXPECT_EQ(face.Texture, t);
        // The texture axis of these adders is simply the first edge, unlike AddPointListFace,
        // which searches for a suitable one.
        EXPECT_EQ(face.TextureSp, face.Vertex[0]);
        EXPECT_EQ(face.TextureEp, face.Vertex[1]);
        EXPECT_EQ(face.TextureScaleU, 131072);
        EXPECT_EQ(face.TextureScaleV, 131072);
        EXPECT_EQ(face.Mark, -1);
        EXPECT_EQ(face.Plane[1], 1);
    }
    EXPECT_EQ(gTDFace[pent].VertexMax, 5);
    EXPECT_EQ(gTDFace[pent].Vertex.ubound(), 5);   // one spare entry
    EXPECT_EQ(gTDFace[flat].VertexMax, 3);
    // The four faces use 3 + 4 + 5 + 3 = 15 corners, but only six different points were given.
    EXPECT_EQ(gTDVertexCount, 6);   // shared corners merged
}

TEST_F(FaceBuilding, PolygonFaceCollapsesRepeatsAndCommitsOnlyARealFace)
{
    const auto pts = pointsOf({{0, 0, 0}, {0, 0, 1000}, {1000, 0, 1000}});
    auto indexes = [](std::initializer_list<int16_t> list) {
        vb::Array<int16_t> a(int32_t(list.size()) - 1);
        int32_t i = 0;
        for (int16_t v : list)
            a[i++] = v;
        return a;
    };
    // The doubled 0 at the start is a repeat of its neighbour and the last 0 only closes the ring,
    // so five indexes leave three corners.
    const int32_t f = TDModule::AddPolygonFace(pts, indexes({0, 0, 1, 2, 0}), 5, 3);
    EXPECT_EQ(f, 4);
    EXPECT_EQ(gTDFaceCount, 5);
    const TDFace& face = gTDFace[f];
    EXPECT_EQ(face.VertexMax, 3);
    EXPECT_EQ(face.Vertex[0], TDModule::FindVertex(0, 0, 0));
    EXPECT_EQ(face.Vertex[1], TDModule::FindVertex(0, 0, 1000));
    EXPECT_EQ(face.Vertex[2], TDModule::FindVertex(1000, 0, 1000));
    EXPECT_EQ(face.Plane[1], 1);
    EXPECT_EQ(face.Texture, 3);

    // Only two different corners remain. The return value is the index the face would have had, so
    // a caller can tell success from failure only by the face count.
    EXPECT_EQ(TDModule::AddPolygonFace(pts, indexes({0, 1, 0}), 3, 0), 5);
    EXPECT_EQ(gTDFaceCount, 5);   // not committed: the next face takes 5
    // The count that is passed decides, not the array: three usable indexes with a count of 0
    // still make no face.
    EXPECT_EQ(TDModule::AddPolygonFace(pts, indexes({0, 1, 2}), 0, 0), 5);
    EXPECT_EQ(gTDFaceCount, 5);
    // A proper triangle now takes index 5, so the rejected attempts left nothing behind that
    // hinders the next face.
    EXPECT_EQ(TDModule::AddPolygonFace(pts, indexes({1, 2, 0}), 3, 0), 5);
    EXPECT_EQ(gTDFaceCount, 6);
}

TEST_F(FaceBuilding, PointListFaceTakesTheLowerEdgeAtTheLowestPointAsTextureAxis)
{
    struct Case {
        const char* what;
        std::initializer_list<TDVertex> pts;
        TDVertex sp, ep;
    };
    // Of the two edges that meet at the lowest point, the one with the lower far end wins: 1500
    // beats 2000 in the triangle. The axis keeps the ring's direction, so the same edge runs
    // towards the origin in one order and away from it in the other.
    const Case cases[] = {
        {"wall rectangle", {{0, 0, 0}, {3000, 0, 0}, {3000, 2400, 0}, {0, 2400, 0}}, {0, 0, 0}, {3000, 0, 0}},
        {"wall from the top", {{0, 2400, 0}, {0, 0, 0}, {3000, 0, 0}, {3000, 2400, 0}}, {0, 0, 0}, {3000, 0, 0}},
        {"triangle on a corner", {{0, 0, 0}, {-1000, 2000, 0}, {1000, 1500, 0}}, {1000, 1500, 0}, {0, 0, 0}},
        {"the other way round", {{0, 0, 0}, {1000, 1500, 0}, {-1000, 2000, 0}}, {0, 0, 0}, {1000, 1500, 0}},
    };
    // 1024 mm over 256 pixels is 4 mm a texel, and scales are stored times 32768, hence 131072.
    const int16_t t = map(256, 256, 1024, 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pts = pointsOf(c.pts);
        int16_t n = int16_t(c.pts.size());
        const int32_t f = TDModule::AddPointListFace(pts, n, -1, t, 3000, 2400, 0);
        const TDFace& face = gTDFace[f];
        EXPECT_EQ(n, int16_t(c.pts.size()));
        EXPECT_EQ(face.ParentIndex, f);
        EXPECT_EQ(face.TextureSp, TDModule::FindVertex(c.sp.X, c.sp.Height, c.sp.Y));
        EXPECT_EQ(face.TextureEp, TDModule::FindVertex(c.ep.X, c.ep.Height, c.ep.Y));
        EXPECT_EQ(face.TextureOffsetU, 0);
        EXPECT_EQ(face.TextureOffsetV, 2400);
        EXPECT_EQ(face.TextureScaleU, 131072);   // the map's real size: 4 mm a texel
        EXPECT_EQ(face.Flags, 0);
    }
}

TEST_F(FaceBuilding, PointListFaceScalesByModeAndMap)
{
    // The upper edge leans back by 500, so the normal has two non-zero parts and the projection
    // vector is tested with more than a plain axis.
    const auto pts = pointsOf({{0, 0, 0}, {3000, 0, 0}, {3000, 2400, 500}, {0, 2400, 500}});
    struct Case {
        const char* what;
        int16_t w, h;
        int32_t sizeX, sizeY;
        int16_t sizeKnown, mode;
        int32_t scaleU, scaleV;
        bool projected;
    };
    // In mode 0 a known size counts per axis: U is 1280 x 32768 / 256 = 163840, while V has no
    // size and takes the face's 2400 over 128 pixels = 614400. With no size at all, both axes get
    // that V value and flag 0x20. Mode 1 stretches the picture over 3000 x 2400. Without pixel
    // sizes the default 131072 is used.
    const Case cases[] = {
        {"mode 0, real size", 256, 128, 1280, 0, 1, 0, 163840, int32_t(std::lround(2400.0 * 32768 / 128)), false},
        {"mode 0, size unknown", 256, 128, 0, 0, 0, 0, 614400, 614400, true},
        {"mode 1", 256, 100, 0, 0, 1, 1, 3000 * 32768 / 256, 2400 * 32768 / 100, false},
        {"mode 2 leaves them", 256, 128, 0, 0, 1, 2, 777, 888, false},
        {"no pixel size", 0, 0, 0, 0, 1, 0, 131072, 131072, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int16_t t = map(c.w, c.h, c.sizeX, c.sizeY, c.sizeKnown);
        // The next face is built in the slot at gTDFaceCount, so that slot must exist before it
        // can be filled. The odd values show whether a mode writes the scales or leaves what was
        // there.
        TDModule::ReserveFaces(1);
        gTDFace[gTDFaceCount].TextureScaleU = 777;   // what the record held before
        gTDFace[gTDFaceCount].TextureScaleV = 888;
        int16_t n = 4;
        const int32_t f = TDModule::AddPointListFace(pts, n, -1, t, 3000, 2400, c.mode);
        const TDFace& face = gTDFace[f];
        EXPECT_EQ(face.TextureScaleU, c.scaleU);
        EXPECT_EQ(face.TextureScaleV, c.scaleV);
        EXPECT_EQ((face.Flags & 0x20) != 0, c.projected);
        if (c.projected)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(face.ProjVector[k], float(face.Plane[k])) << k;
    }
    // Without a plane the caller's n becomes 0, the face is still committed.
    const auto line = pointsOf({{0, 0, 0}, {1000, 0, 0}, {2000, 0, 0}});
    // The count is passed by reference and comes back as 0, yet the face keeps its three vertices.
    // A caller that goes on using n must expect this.
    int16_t n = 3;
    const int32_t before = gTDFaceCount;
    const int32_t f = TDModule::AddPointListFace(line, n, -1, 0, 1000, 1000, 2);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(gTDFace[f].VertexMax, 3);
    EXPECT_EQ(gTDFaceCount, before + 1);
}

TEST_F(FaceBuilding, PointListFaceWithAParentBecomesItsFirstSubFace)
{
    const int32_t wall = square();
    const auto window = pointsOf({{1000, 1000, 0}, {1000, 2000, 0}, {2000, 2000, 0}, {2000, 1000, 0}});
    int16_t n = 4;
    // Each new sub-face is put in front: after both calls the chain reads wall, b, a, -1, and the
    // wall stays the parent of a.
    const int32_t a = TDModule::AddPointListFace(window, n, wall, 0, 1000, 1000, 2);
    const int32_t b = TDModule::AddPointListFace(window, n, wall, 0, 1000, 1000, 2);
    EXPECT_EQ(gTDFace[wall].NextSub, b);
    EXPECT_EQ(gTDFace[b].NextSub, a);
    EXPECT_EQ(gTDFace[a].NextSub, -1);
    EXPECT_EQ(gTDFace[a].ParentIndex, wall);
}

TEST_F(FaceBuilding, TexturePlacementFollowsTheMapsSize)
{
    const int32_t f = square(map(256, 256));
    // Fitting by height sets both scales from the one length, so the picture is not distorted. It
    // divides by 255, the steps between 256 texels.
    TDModule::FitFaceTextureY(f, 2400);
    EXPECT_EQ(gTDFace[f].TextureOffsetV, 2400);
    EXPECT_EQ(gTDFace[f].TextureScaleU, 308405);   // 2400 x 32768 / 255 = 308404.7
    EXPECT_EQ(gTDFace[f].TextureScaleV, 308405);
    // Fitting by width puts the U offset back to 0 and works out the U scale from the width.
    TDModule::FitFaceTextureX(f, 1000);
    EXPECT_EQ(gTDFace[f].TextureOffsetU, 0);
    EXPECT_EQ(gTDFace[f].TextureScaleU, 128502);   // 1000 x 32768 / 255 = 128501.96
    // Setting a size divides by the full 256 pixels and not by 255: 1000 x 32768 / 256 = 128000
    // and 3000 x 32768 / 256 = 384000. The height also becomes the V offset.
    TDModule::SetFaceTextureSize(f, 1000, 3000);
    EXPECT_EQ(gTDFace[f].TextureScaleU, 128000);
    EXPECT_EQ(gTDFace[f].TextureScaleV, 384000);
    EXPECT_EQ(gTDFace[f].TextureOffsetV, 3000);
    // Here the scales are given in mm a texel, so 2.5 is stored as 2.5 x 32768 = 81920 and the
    // getter turns it back.
    TDModule::SetFaceTextureScale(f, 2.5f, 5.0f);
    int32_t offU = -1, offV = -1;
    float su = 0, sv = 0;
    TDModule::GetFaceTextureParams(f, offU, offV, su, sv);
    EXPECT_EQ(gTDFace[f].TextureScaleU, 81920);
    EXPECT_EQ(offU, 0);
    EXPECT_EQ(offV, 3000);
    EXPECT_FLOAT_EQ(su, 2.5f);
    EXPECT_FLOAT_EQ(sv, 5.0f);

    // A map of known real size overrides the raw scales.
    const int32_t g = square(map(256, 128, 1280, 640));
    TDModule::SetFaceTextureScaleRaw(g, 1, 2);
    EXPECT_EQ(gTDFace[g].TextureScaleU, 163840);
    EXPECT_EQ(gTDFace[g].TextureScaleV, 163840);
    // The override works per axis: with no real width the raw U scale of 1 is kept, while V still
    // follows the map.
    const int32_t h = square(map(256, 128, 0, 640));
    TDModule::SetFaceTextureScaleRaw(h, 1, 2);
    EXPECT_EQ(gTDFace[h].TextureScaleU, 1);
    EXPECT_EQ(gTDFace[h].TextureScaleV, 163840);
}

TEST_F(FaceBuilding, LongWallsAndFarOffsetsKeepTheirPlacement)
{
    const int32_t f = square(map(256, 256));
    // 65.5 m: the scale no longer fits 32 bits times 32768, the offset not 16.
    ASSERT_NO_THROW(TDModule::FitFaceTextureY(f, 65536));
    const TDFace& face = gTDFace[f];
    EXPECT_EQ(face.TextureScaleV, int32_t(std::lround(65536.0 * 32768 / 255)));
    // The picture repeats, so offsets that differ by whole pictures look the same. The remainder
    // is the distance to the nearest whole repeat, and one unit is allowed for rounding.
    auto samePlacement = [](int32_t offset, int32_t wanted, double repeat) {
        const double d = std::remainder(double(offset) - wanted, repeat);
        return std::fabs(d) <= 1.0;
    };
    // The length of one picture on the face: 256 texels times the scale, here about 65793 because
    // the fit divides by 255.
    double repeat = 256.0 * face.TextureScaleV / 32768;
    EXPECT_TRUE(samePlacement(face.TextureOffsetV, 65536, repeat)) << face.TextureOffsetV;

    ASSERT_NO_THROW(TDModule::SetFaceTextureSize(f, 1000, 40000));
    repeat = 256.0 * face.TextureScaleV / 32768;   // one picture is 40 m
    EXPECT_NEAR(repeat, 40000, 1);
    EXPECT_TRUE(samePlacement(face.TextureOffsetV, 40000, repeat)) << face.TextureOffsetV;

    // A map of 64 pixels gives a larger scale for the same length: 40000 is divided by 63, so one
    // picture covers about 40635.
    const int32_t g = square(map(64, 64));
    TDModule::SetFaceTextureSize(g, 1000, 1000);
    ASSERT_NO_THROW(TDModule::FitFaceTextureY(g, 40000));
    repeat = 64.0 * gTDFace[g].TextureScaleV / 32768;
    EXPECT_TRUE(samePlacement(gTDFace[g].TextureOffsetV, 40000, repeat)) << gTDFace[g].TextureOffsetV;
}

TEST_F(FaceBuilding, FacesWithoutAUsableMapKeepTheirRawScales)
{
    struct Case {
        const char* what;
        int16_t texture;
    };
    const int16_t listed = map(0, 0);   // listed by a drawing, not loaded
    const int16_t thin = map(1, 1);
    // The one-texel map has pixel sizes, but fitting divides by the size less one, which would be
    // 0 here.
    const Case cases[] = {{"outside the table", 999}, {"negative", -3}, {"no pixel size", listed}, {"one texel", thin}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t f = square(c.texture);
        EXPECT_EQ(gTDFace[f].TextureScaleU, 131072);
        TDModule::SetFaceTextureScaleRaw(f, 5000, 6000);
        EXPECT_NO_THROW(TDModule::FitFaceTextureX(f, 1000));
        EXPECT_NO_THROW(TDModule::FitFaceTextureY(f, 2000));
        EXPECT_EQ(gTDFace[f].TextureScaleU, 5000);
        // The offset is still taken over, since it needs no map. Only the scale is left at its raw
        // value.
        EXPECT_EQ(gTDFace[f].TextureOffsetV, 2000);
    }
}

TEST_F(FaceBuilding, SubFacesAttachOnceAndDetachOnlyWhenInTheChain)
{
    // All four faces cover the same square, so the chain checks depend on face indexes alone and
    // not on geometry.
    const int32_t p = square(), s = square(), t = square(), other = square();
    TDModule::AttachSubFace(p, s);
    TDModule::AttachSubFace(p, t);
    // s is already behind t in the chain. It has to be unlinked before it goes to the front, or s
    // and t would point at each other and a walk along the chain would never end.
    TDModule::AttachSubFace(p, s);   // again: moved to the front, once
    EXPECT_EQ(gTDFace[p].NextSub, s);
    EXPECT_EQ(gTDFace[s].NextSub, t);
    EXPECT_EQ(gTDFace[t].NextSub, -1);
    EXPECT_EQ(gTDFace[s].ParentIndex, p);
    // A face linked to itself would close the chain into a loop, so the call changes nothing.
    TDModule::AttachSubFace(p, p);   // nothing
    EXPECT_EQ(gTDFace[p].NextSub, s);

    // Neither face is in the chain, so both calls return false and the links stay as they were.
    EXPECT_FALSE(Make3D3Module::DetachSubFace(p, other));
    EXPECT_FALSE(Make3D3Module::DetachSubFace(p, p));
    EXPECT_EQ(gTDFace[p].NextSub, s);
    EXPECT_EQ(gTDFace[s].NextSub, t);
    // Removing the last sub-face makes s the new end of the chain, and the detached face becomes
    // its own parent again.
    EXPECT_TRUE(Make3D3Module::DetachSubFace(p, t));
    EXPECT_EQ(gTDFace[s].NextSub, -1);
    EXPECT_EQ(gTDFace[t].ParentIndex, t);
    // Now the first sub-face goes, so the parent's own link has to change. With none left it is
    // -1.
    EXPECT_TRUE(Make3D3Module::DetachSubFace(p, s));
    EXPECT_EQ(gTDFace[p].NextSub, -1);
    EXPECT_EQ(gTDFace[s].ParentIndex, s);
}
