// Stairs in the 3D model: faces in order with their keys, levels, turning
// parts, constructions, free sides and the ways a stair is left out.
#include <cmath>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "elements/structure/stairs/kaidan_module.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/builders/stair_pieces_3d.h"
#include "model3d/builders/stairs_3d.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/store_fixture.h"
#include "model3d/store/texture_maps.h"
#include "model3d/support/rail_reader.h"
#include "model3d/support/stair_fixture.h"
#include "plan/derived/perimeter.h"
#include "platform/vb/error.h"

namespace {

using namespace StairFixture;

constexpr int16_t kWidth = 910;

class Stairs3DTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
        // Storey 1 lies below a storey with a perimeter, so its stairs are built.
        TestHouse::room(1, 0, 0, 7280, 5460);
        TestHouse::room(2, 0, 0, 7280, 5460);
        CommonVozurModule::RebuildDerivedObjects();
        ASSERT_GE(GaisyuModule::FindStoreyPerimeter(1), 0);
        ASSERT_GE(GaisyuModule::FindStoreyPerimeter(2), 0);
    }
    static KaidanRec& rec(int16_t n) { return gKaidanRec[gDrawNode[n].RecIndex]; }
    static void build()
    {
        TDModule::InitModel();
        KaidanModule::MakeKaidan3D();
    }
    static int32_t height(int32_t face, int corner) { return Corners(face)[std::size_t(corner)].Height; }
};

TEST_F(Stairs3DTest, StraightFlightFacesInOrderWithRunningSerials)
{
    const int16_t part = Straight(1, {1000, 1000}, 2400, 12, kWidth);
    Ring({part});
    rec(part).EndHeight = 2600;
    const int32_t b = KaidanModule::GetKaidanBottomLevel(1, part);
    build();

    const auto stair = FacesOf(part, 28);
    ASSERT_EQ(stair.size(), 26u);   // 12 risers and treads, end face, underside
    for (int32_t i = 0; i < 12; ++i) {
        const int32_t x = 1000 + 200 * i, h0 = b + 200 * i, h1 = h0 + 200;
        EXPECT_EQ(Corners(stair[std::size_t(2 * i)]),
                  (std::vector<TDVertex>{{x, h0, 1000}, {x, h0, 1910}, {x, h1, 1910}, {x, h1, 1000}}))
            << "riser " << i;
    }
    EXPECT_EQ(Corners(stair[23]), (std::vector<TDVertex>{{3200, b + 2400, 1000}, {3200, b + 2400, 1910},
                                                         {3430, b + 2400, 1910}, {3430, b + 2400, 1000}}));
    EXPECT_EQ(Corners(stair[25]), (std::vector<TDVertex>{{3400, b + 2200, 1000}, {3400, b + 2200, 1910},
                                                         {1000, b - 200, 1910}, {1000, b - 200, 1000}}));
    // Side walls on both free sides and the two bottom extensions: three bands of five faces each.
    EXPECT_EQ(FacesOf(part, 29).size(), 60u);
    const auto keys = Keys();
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], (Key{part, i < 26 ? 28 : 29, int(i) + 1}));
    EXPECT_EQ(gDrawNode[part].Kind & 0x180, 0);

    // A rebuild, also with the code bits that do not change the build, gives the same keys.
    gDrawNode[part].Code = int16_t(gDrawNode[part].Code | KaidanModule::WallOffset);
    build();
    EXPECT_EQ(Keys(), keys);
}

TEST_F(Stairs3DTest, LandingLiesAtTheLastTreadAndTheNextFlightStartsThere)
{
    const int16_t a = Straight(1, {1000, 1000}, 1200, 6, kWidth);
    const int16_t l = Straight(1, {2200, 1000}, 910, 0, kWidth, 0, 0, KaidanModule::Landing);
    const int16_t c = Straight(1, {3110, 1000}, 1200, 6, kWidth, 0, 0, KaidanModule::StraightExit);
    Ring({a, l, c});
    rec(a).EndHeight = 3000;
    const int32_t b = KaidanModule::GetKaidanBottomLevel(1, a);
    build();
    const float R = 3000.0f / 13;
    const auto first = FacesOf(a, 28), landing = FacesOf(l, 28), second = FacesOf(c, 28);
    ASSERT_EQ(first.size(), 14u);
    ASSERT_EQ(landing.size(), 4u);
    ASSERT_EQ(second.size(), 14u);
    const int32_t lastTread = height(first[11], 0), landingTread = height(landing[1], 0);
    EXPECT_NEAR(lastTread, b + 6 * R, 1);
    EXPECT_NEAR(landingTread, lastTread, 1);
    EXPECT_NEAR(height(second[0], 0), landingTread, 1);
    EXPECT_NEAR(height(second[11], 0), b + 12 * R, 2);
}

TEST_F(Stairs3DTest, TurningParts)
{
    struct Case {
        const char* name;
        int16_t shape, steps;
        bool top;
        std::size_t stairFaces;   // mark 28 of the turning part
    };
    const Case cases[] = {
        {"left turn of 3 between flights", KaidanModule::LeftTurn, 3, false, 7},
        {"turn of 4 on top", KaidanModule::LeftTurn, 4, true, 3},
        {"left turn of 2 on top", KaidanModule::LeftTurn, 2, true, 6},
        {"right turn of 3 on top", KaidanModule::RightTurn, 3, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileIOModule::InitDrawingData();
        TestHouse::room(1, 0, 0, 7280, 5460);
        TestHouse::room(2, 0, 0, 7280, 5460);
        CommonVozurModule::RebuildDerivedObjects();
        // The flight runs along +x; the turn's entry edge goes from P0 on the
        // climber's right to P1, its forward axis along +x.
        const int16_t a = Straight(1, {1000, 3000}, 1200, 6, kWidth);
        const int16_t t = Part(1, {PlanPoint{2200, 3910}, {2200, 3000}, {3110, 3000}, {3110, 3910}}, c.shape, c.steps,
                               kWidth);
        if (c.top) {
            Ring({a, t});
        } else {
            const int16_t e = Part(1, {PlanPoint{2200, 3000}, {2200, 1800}, {3110, 1800}, {3110, 3000}},
                                   KaidanModule::StraightExit, 6, kWidth);
            Ring({a, t, e});
        }
        rec(a).EndHeight = 3000;
        build();
        const auto faces = FacesOf(t, 28);
        ASSERT_EQ(faces.size(), c.stairFaces);
        const auto a28 = FacesOf(a, 28);
        const int32_t L = height(a28[13], 0) + 200;   // the first flight's underside ends at its top level - 200
        const float R = float(3000.0 / (6 + c.steps + (c.top ? 0 : 6) + 1));
        // Entry riser along the entry edge, from the turn's level up one riser.
        EXPECT_EQ(Corners(faces[0])[0], (TDVertex{2200, L, 3000}));
        EXPECT_NEAR(height(faces[0], 2), L + R, 1);
        if (c.shape == KaidanModule::LeftTurn && c.steps == 3) {
            // Fan risers from P1 to the mid-points of P0-P3, then of P3-P2 (u = d/2, v = w).
            const TDVertex w1 = Corners(faces[3])[1], w2 = Corners(faces[5])[1];
            EXPECT_EQ(std::pair(w1.X, w1.Y), std::pair(2655, 3910));
            EXPECT_NEAR(w1.Height, L + R, 1);
            EXPECT_EQ(std::pair(w2.X, w2.Y), std::pair(3110, 3455));
            EXPECT_NEAR(w2.Height, L + 2 * R, 1);
        }
        if (c.shape == KaidanModule::LeftTurn && c.steps == 2) {
            // The final riser half a wall plus 1 mm inside the exit edge, L + R to L + 3R.
            const auto f = Corners(faces.back());
            EXPECT_EQ(f[0].X, 2200 + 60);
            EXPECT_EQ(f[0].Y, 3910 - (kWidth - 61));
            EXPECT_NEAR(f[0].Height, L + R, 1);
            EXPECT_NEAR(f[2].Height, L + 3 * R, 1);
        }
    }
}

TEST_F(Stairs3DTest, ConstructionsAndFreeSides)
{
    struct Case {
        const char* name;
        PlanPoint at;
        int16_t construction;
        std::size_t stairFaces, wallFaces;
    };
    const Case cases[] = {
        // 24 steps + end face; stringers of six faces on both sides; no underside.
        {"open", {1000, 1000}, 2, 25 + 12, 0},
        // Stepped walls on both sides, four faces each.
        {"stepped", {1000, 1000}, 1, 26, 8},
        // Its left side on the outer wall line: walls on the right only.
        {"along the outer wall", {1000, 0}, 0, 26, 30},
        {"plain, both sides free", {1000, 1000}, 3, 26, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDModule::InitModel();
        const int16_t part = Straight(1, c.at, 2400, 12, kWidth, 0, c.construction);
        Ring({part});
        rec(part).EndHeight = 2600;
        KaidanModule::MakeKaidan3D();
        EXPECT_EQ(FacesOf(part, 28).size(), c.stairFaces);
        EXPECT_EQ(FacesOf(part, 29).size(), c.wallFaces);
        if (c.construction == 0) {
            // Every wall stands on the right: v from 910 - 50 to 910 + 50.
            for (int32_t f : FacesOf(part, 29))
                for (const TDVertex& v : Corners(f))
                    EXPECT_GE(v.Y, c.at.y + kWidth - 50);
        }
        CommonETCModule::DeleteDrawObject(part);
    }
}

TEST_F(Stairs3DTest, OutsideStairTakesExteriorTexturesAndNoWallAgainstTheHouse)
{
    for (const char* name : {"階段.bmp", "外壁.bmp"})
        ASSERT_TRUE(QFile::copy(path("dummy.bmp"), path(name)));
    gTextureTable.redimPreserve(std::max(gTextureTable.ubound(), 23));
    gTextureTable[23] = QStringLiteral("階段.bmp");
    gTextureTable[3] = QStringLiteral("外壁.bmp");
    // Its left side runs along the house's back wall.
    const int16_t part = Straight(1, {1000, 5460}, 2400, 12, kWidth);
    Ring({part});
    rec(part).EndHeight = 2600;
    build();
    EXPECT_EQ(KaidanModule::gKaidanInside, 0);
    const int16_t stairTex = TDModule::RegisterTextureMap(QStringLiteral("階段.bmp"), QString(), 0);
    const int16_t wallTex = TDModule::RegisterTextureMap(QStringLiteral("外壁.bmp"), QString(), 0);
    ASSERT_NE(stairTex, wallTex);
    const auto stair = FacesOf(part, 28);
    ASSERT_EQ(stair.size(), 26u);
    EXPECT_EQ(gTDFace[stair[0]].Texture, stairTex);
    EXPECT_EQ(gTDFace[stair[25]].Texture, wallTex);
    const auto walls = FacesOf(part, 29);
    ASSERT_EQ(walls.size(), 30u);
    for (int32_t f : walls) {
        EXPECT_EQ(gTDFace[f].Texture, wallTex);
        for (const TDVertex& v : Corners(f))
            EXPECT_GE(v.Y, 5460 + kWidth - 50);
    }
}

TEST_F(Stairs3DTest, LevelsFromTheRecord)
{
    struct Case {
        const char* name;
        int32_t start, end;
        bool inside;
        int32_t top;   // 0: no faces
    };
    const Case cases[] = {
        {"inside, rise above the bottom", 400, 2800, true, 3200},
        {"outside, absolute top", 400, 2800, false, 2800},
        {"no 3D", -1, -1, true, 0},
        {"from -1", -1, 2600, true, 2599},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDModule::InitModel();
        const int16_t part = Straight(1, c.inside ? PlanPoint{1000, 1000} : PlanPoint{9000, 1000}, 2400, 12, kWidth);
        Ring({part});
        rec(part).StartHeight = c.start;
        rec(part).EndHeight = c.end;
        KaidanModule::gKaidanInside = c.inside ? -1 : 0;
        KaidanModule::MakeKaidanElement3D(part, 1);
        EXPECT_NE(gDrawNode[part].Kind & KindFlag::Mark1, 0) << "the stair is done";
        const auto stair = FacesOf(part, 28);
        if (c.top == 0) {
            EXPECT_EQ(gTDFaceCount, gTDRenderFirst);
        } else {
            ASSERT_EQ(stair.size(), 26u);
            EXPECT_EQ(height(stair[0], 0), c.start);
            // The end face's upper edge lies 200 below the top.
            EXPECT_NEAR(height(stair[24], 0) + 200, c.top, 1);
        }
        CommonModule::ClearMarkBits(1);
        CommonETCModule::DeleteDrawObject(part);
    }
}

TEST_F(Stairs3DTest, DamagedStairsBuildSafely)
{
    // Negative steps count as none: one step of the full rise, no division by zero.
    const int16_t part = Straight(1, {1000, 1000}, 2400, -5, kWidth);
    Ring({part});
    rec(part).StartHeight = 100;
    rec(part).EndHeight = 1000;
    build();
    const auto stair = FacesOf(part, 28);
    ASSERT_EQ(stair.size(), 4u);
    EXPECT_EQ(height(stair[0], 0), 100 - 1000);   // a landing starts one riser (1000) down
    // An open ring (the top part links nowhere) builds nothing and the walk ends.
    const int16_t a = Straight(1, {1000, 3000}, 1200, 6, kWidth);
    const int16_t b = Straight(1, {2200, 3000}, 1200, 6, kWidth);
    Ring({a, b});
    gDrawNode[b].GroupNext = -1;
    build();
    EXPECT_TRUE(FacesOf(a, 28).empty());
    EXPECT_TRUE(FacesOf(b, 28).empty());
    EXPECT_EQ(gDrawNode[a].Kind & 0x180, 0);
}

TEST_F(Stairs3DTest, RailReaderErrorReachesTheCallerWithTheMarksCleared)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("手摺")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/手摺/手摺.tdd"), path("手摺/手摺.tdd")));
    RailReader::Readers readers;
    readers.throwing = true;
    const int16_t part = Straight(1, {1000, 1000}, 2400, 12, kWidth, KaidanModule::RailLeft);
    Ring({part});
    TDModule::InitModel();
    EXPECT_THROW(KaidanModule::MakeKaidan3D(), vb::RuntimeError);
    EXPECT_EQ(gDrawNode[part].Kind & 0x180, 0);

    // Rails on both sides: the model is read once, its faces keyed 0, 1, 2 ... across the part's rails.
    readers.throwing = false;
    rec(part).Flags = KaidanModule::RailLeft | KaidanModule::RailRight;
    build();
    EXPECT_EQ(readers.loads, 2);   // once per build
    const auto rails = FacesOf(part, 27);
    ASSERT_EQ(rails.size(), 2u * RailReader::kRailFaces);
    for (std::size_t i = 0; i < rails.size(); ++i)
        EXPECT_EQ(KeyOf(rails[i]), (Key{part, 27, int(i)}));
}

} // namespace
