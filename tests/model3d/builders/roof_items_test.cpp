// Dormers, chimneys and roof windows in the 3D model: faces, keys, sub-faces,
// the part-file dormer's placement and the items left out.
#include <cmath>

#include <gtest/gtest.h>

#include "elements/structure/roofs/yane_module.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/builders/roof_items_3d.h"
#include "model3d/store/face_building.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/store_fixture.h"
#include "model3d/store/texture_maps.h"
#include "model3d/support/rail_reader.h"
#include "model3d/support/stair_fixture.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/storey_levels.h"

namespace {

using StairFixture::Corners;
using StairFixture::Key;
using StairFixture::KeyOf;

class RoofItemsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
        TDModule::InitModel();   // a new drawing drops the model
        savedAbo = gNoTateguModel;
        gNoTateguModel = 0;
        // A roof plane over (0,0)-(6000,4000) on storey 1 rising toward +y at 4/10.
        PointArray poly(3);
        poly[0] = {0, 0};
        poly[1] = {6000, 0};
        poly[2] = {6000, 4000};
        poly[3] = {0, 4000};
        plane = YaneModule::AddYanePlane(1, poly, 4, CommonETCModule::GetFloorLevel(1) + 2400, 4.0, 0, {0, 0},
                                         {0, -1000});
        ASSERT_GE(plane, 0);
        ASSERT_TRUE(IsKindOf(gDrawNode[plane], ObjKind::YanePlane));
        ASSERT_GT(YaneModule::GetYanePlaneHeightAt(plane, {100, 3000}),
                  YaneModule::GetYanePlaneHeightAt(plane, {100, 1000}));
        // The roof plane's own face.
        vb::Array<TDVertex> p(3);
        p[0] = {0, 0, 0};
        p[1] = {6000, 0, 0};
        p[2] = {6000, 1600, 4000};
        p[3] = {0, 1600, 4000};
        roofFace = TDModule::AddQuadFace(p, 0, 1, 2, 3, 0, 0);
        planeRec().Value4 = int16_t(roofFace);   // Face3D
        first = gTDFaceCount;
    }
    void TearDown() override
    {
        gNoTateguModel = savedAbo;
        StoreTest::TearDown();
    }
    YanePlaneRec& planeRec() { return gYaneRec[gDrawNode[plane].RecIndex]; }
    int16_t item(int16_t kind, PlanPoint a, PlanPoint b)
    {
        const int16_t n = TestHouse::element(12, kind, {a, b, PlanPoint{b.x, b.y + 500}, PlanPoint{a.x, a.y + 500}}, 1);
        Make3DModule::SetMarkOwner(n, 0);
        return n;
    }
    int16_t dormer(float pitch, int32_t height, int16_t type = 0)
    {
        const int16_t n = item(ObjKind::Douma, {1000, 2000}, {1910, 2000});
        DoumaRec& r = gDoumaRec[gDrawNode[n].RecIndex];
        r.DoumaType = type;
        r.Value1 = plane;        // YaneNode
        r.Single1 = pitch;       // YaneKoubai
        r.Single2 = 4;           // DoumaKoubai
        r.Value2 = height;       // DoumaHeight
        r.Value3 = 910;          // DoumaWidth
        return n;
    }
    std::vector<Key> keys() { return StairFixture::Keys(first); }
    bool isSubFaceOf(int32_t parent, int32_t face)
    {
        int32_t s = gTDFace[parent].NextSub;
        for (int guard = 0; s >= 0 && guard < gTDFaceCount; ++guard, s = gTDFace[s].NextSub)
            if (s == face)
                return true;
        return false;
    }
    int16_t plane = -1, savedAbo = 0;
    int32_t roofFace = 0, first = 0;
};

TEST_F(RoofItemsTest, DormerBySize)
{
    YaneModule::MakeDouma3D(dormer(0.0f, 1000));
    EXPECT_EQ(gTDFaceCount, first) << "on a flat plane: nothing";

    const int16_t low = dormer(0.4f, 0);
    YaneModule::MakeDouma3D(low);
    ASSERT_EQ(keys(), (std::vector<Key>{{low, 15, 0}, {low, 15, 1}, {low, 18, 2}, {low, 18, 3}}));
    EXPECT_TRUE(isSubFaceOf(first + 2, first + 3));

    first = gTDFaceCount;
    const int16_t high = dormer(0.4f, 1000);
    YaneModule::MakeDouma3D(high);
    ASSERT_EQ(keys(), (std::vector<Key>{{high, 18, 0}, {high, 15, 1}, {high, 18, 2}, {high, 15, 3}, {high, 18, 4},
                                        {high, 18, 5}}));
    EXPECT_TRUE(isSubFaceOf(first + 4, first + 5));
    // R = 455 x 0.4 = 182, D = 1182 / 0.4 = 2955, k = 2.5: the side walls meet the roof 2500 up-slope.
    const auto side = Corners(first);   // (P6, P5, P1)
    EXPECT_EQ(side[0].X, 1000);
    EXPECT_EQ(side[0].Y, 2000 + 2500);
    EXPECT_EQ(side[1].Y, 2000);
    EXPECT_EQ(side[0].Height, side[1].Height);
    const int32_t base = side[2].Height;
    EXPECT_EQ(side[1].Height - base, 1000);
    const double thickness = gYaneAtumi / std::sqrt(0.4 * 0.4 + 1);
    EXPECT_NEAR(base, YaneModule::GetYanePlaneHeightAt(plane, {1455, 2000}) + thickness, 1);
}

TEST_F(RoofItemsTest, DormerFromThePartFile)
{
    const int16_t n = dormer(0.4f, 1000, 2);
    {
        TDXModule::ScopedShapeReaders none;
        YaneModule::MakeDouma3D(n);
        EXPECT_EQ(gTDFaceCount, first) << "no part reader";
    }
    RailReader::Readers readers;
    readers.partFails = true;
    YaneModule::MakeDouma3D(n);
    EXPECT_EQ(gTDFaceCount, first) << "unreadable part";
    readers.partFails = false;
    YaneModule::MakeDouma3D(n);
    ASSERT_EQ(readers.partCalls, 2);
    EXPECT_EQ(readers.partOwner, n);
    EXPECT_EQ(readers.partMarkType, 18);
    EXPECT_EQ(readers.openingsGiven.size(), 1u);
    // The part's max-x end lands on the base line's first point, its max-y
    // face 35 mm down-slope, lifted to the roof at the midpoint.
    const auto& m = readers.partMatrix;
    auto at = [&](double x, double h, double y) {
        return std::array<double, 3>{x * m[0][0] + h * m[1][0] + y * m[2][0] + m[3][0],
                                     x * m[0][1] + h * m[1][1] + y * m[2][1] + m[3][1],
                                     x * m[0][2] + h * m[1][2] + y * m[2][2] + m[3][2]};
    };
    const auto corner = at(950, 0, 365);
    EXPECT_NEAR(corner[0], 1000, 1e-6);
    EXPECT_NEAR(corner[2], 2000 - 35, 1e-6);
    EXPECT_NEAR(corner[1], YaneModule::GetYanePlaneHeightAt(plane, {1455, 2000}), 1e-6);
    const auto along = at(-50, 0, 365);   // the min-x end runs along the base line
    EXPECT_NEAR(along[0], 2000, 1e-6);
    EXPECT_NEAR(along[2], 2000 - 35, 1e-6);
}

TEST_F(RoofItemsTest, Chimney)
{
    struct Case {
        const char* name;
        bool abo;
        PlanPoint at;
        int32_t size;
        std::size_t faces;
    };
    const Case cases[] = {
        {"from the ground", false, {2000, 1000}, 600, 6},
        {"size 7", false, {2000, 1000}, 7, 6},
        {"on the roof", true, {2000, 1000}, 600, 6},
        {"off the roof", true, {8000, 1000}, 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDModule::InitModel();
        first = gTDFaceCount;
        gNoTateguModel = c.abo ? -1 : 0;
        const int16_t n = item(ObjKind::Entotu, c.at, {c.at.x + c.size, c.at.y});
        EntotuRec& r = gEntotuRec[gDrawNode[n].RecIndex];
        r.Size = c.size;
        r.Height = 9500;
        YaneModule::MakeEntotu3D(n);
        ASSERT_EQ(std::size_t(gTDFaceCount - first), c.faces);
        if (c.faces == 0)
            continue;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(KeyOf(first + i), (Key{n, 19, i}));
        EXPECT_TRUE(isSubFaceOf(first + 4, first + 5));
        const auto wall = Corners(first);   // (P5, P4, P0, P1)
        EXPECT_EQ(wall[0].Height, 9500);
        const PlanPoint p0{wall[2].X, wall[2].Y};
        const int32_t bottom = c.abo ? int32_t(std::lround(gYaneAtumi * std::sqrt(0.4 * 0.4 + 1) +
                                                           CommonETCModule::GetRoofHeightAt(p0, plane)))
                                     : 0;
        EXPECT_NEAR(wall[2].Height, bottom, 1);
        if (c.size == 7) {
            const auto flue = Corners(first + 5);
            EXPECT_EQ(std::pair(flue[0].X - c.at.x, flue[0].Y - c.at.y), std::pair(1, 1));
            EXPECT_EQ(std::pair(flue[2].X - c.at.x, flue[2].Y - c.at.y), std::pair(6, 6));
        }
    }
}

TEST_F(RoofItemsTest, RoofWindow)
{
    // A visible roof piece stands for its plane.
    const int16_t piece = TestHouse::element(13, ObjKind::YanePlane, {{0, 0}, {6000, 0}, {6000, 4000}, {0, 4000}}, 1);
    gDrawNode[piece].QueryLink = plane;
    struct Case {
        const char* name;
        int16_t textType, yaneNode, face3D;
        bool built;
    };
    const int32_t beyond = first + 50;
    const Case cases[] = {
        {"on its plane", 0, plane, int16_t(roofFace), true},
        {"through the visible piece", 1, piece, int16_t(roofFace), true},
        {"text type 2", 2, plane, int16_t(roofFace), false},
        {"no roof plane", 0, int16_t(piece + 100), int16_t(roofFace), false},
        {"plane without a face", 0, plane, -1, false},
        {"face of an earlier build", 0, plane, int16_t(beyond), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first = gTDFaceCount;
        planeRec().Value4 = c.face3D;
        const int16_t n = item(ObjKind::RoofWind, {1000, 1000}, {1910, 1000});
        const int16_t r = gDrawNode[n].RecIndex;
        RoofWindRec& rec = gRoofWindRec[r];
        rec.Value1 = 910;        // MadoWidth
        rec.Value2 = 1820;       // MadoLength
        rec.Value3 = c.yaneNode; // YaneNode
        rec.Single1 = 0.4f;      // YaneKoubai
        gRoofWindText.redimPreserve(std::max<int32_t>(gRoofWindText.ubound(), r));
        gRoofWindText[r].Value1 = c.textType;
        YaneModule::MakeRoofWindow3D(n);
        if (!c.built) {
            EXPECT_EQ(gTDFaceCount, first);
            continue;
        }
        ASSERT_EQ(gTDFaceCount, first + 1);
        EXPECT_EQ(KeyOf(first), (Key{n, 20, 0}));
        EXPECT_NE(gTDFace[first].Flags & kFaceHole, 0);
        EXPECT_TRUE(isSubFaceOf(roofFace, first));
        // It rises along the slope: 1820 / 1.077 deep in plan, 0.4 of that high.
        const auto w = Corners(first);   // (P3, P0, P1, P2)
        EXPECT_EQ(w[2].Y - w[1].Y, 1690);
        EXPECT_EQ(w[2].Height - w[1].Height, 676);
    }
}

} // namespace
