// The test house with sloped roofs built in full through the build driver
// and checked as a whole model: every face sound, the square-cut roof slabs
// and the walls closed solids, tops up, undersides down, skins facing out.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model3d/builders/build_driver.h"
#include "model3d/builders/wall_fixture.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/td_class.h"
#include "model3d/support/model_check.h"
#include "model3d/support/test_house.h"
#include "plan/model/kind_records.h"
#include "platform/draw/picturebox.h"
#include "support/golden.h"

namespace {

using ModelCheck::Text;

class HouseRoofsCheckTest : public WallTest {
protected:
    void SetUp() override
    {
        WallTest::SetUp();
        Make3DModule::InstallBuildDriver();
    }
    void TearDown() override
    {
        gNaikanExists = 0;
        WallTest::TearDown();
    }
    // The house with its roofs sloped at 4 in 10 in the given soffit mode,
    // built as the exterior-and-interior build does.
    void build(int16_t mode, int tiles = 1)
    {
        TestHouse::Build(tiles);
        TestHouse::SlopeRoofs(4.0, mode);
        TDClass driver;
        int16_t all = 0;
        driver.Make3DAllData(all);
    }
    static std::vector<int16_t> roofs()
    {
        std::vector<int16_t> out;
        ForEachOnList(10, [&](int16_t n) {
            if (IsKindOf(gDrawNode[n], ObjKind::YanePlane) && gYaneRec.find(gDrawNode[n].RecIndex))
                out.push_back(n);
        });
        return out;
    }
    // Every wall-family element of the storey, whatever its line type.
    static std::vector<int16_t> walls(int16_t storey)
    {
        std::vector<int16_t> out;
        ForEachOnList(int16_t(storey + 6), [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            if (IsKindOf(d, ObjKind::Kabe) && gKabeRec.find(d.RecIndex))
                out.push_back(n);
        });
        return out;
    }
    static int16_t lineType(int16_t wall) { return gKabeRec[gDrawNode[wall].RecIndex].LineType; }
    // The solids built for a wall: the exterior build's (walls, hanging
    // walls, columns) and the interior build's (its sides and the cap made
    // after them), each to be closed on its own but for one flat loop where
    // it stands on the floor or hangs from the ceiling.
    struct WallSolids {
        std::vector<int32_t> outer, inside;
    };
    static WallSolids solidsOf(int16_t wall)
    {
        const std::vector<int32_t> all = ModelCheck::FacesOf(wall, {1, 6, 13, 7, 8, 9, 44, 52});
        const std::vector<int32_t> inner = ModelCheck::FacesOf(wall, {52});
        const int32_t split = inner.empty() ? gTDFaceCount : inner.front();
        WallSolids out;
        for (int32_t f : all)
            (f < split ? out.outer : out.inside).push_back(f);
        return out;
    }
    // What is wrong with one solid: open beyond one loop or wound inwards;
    // and for the interior build's, whose open loop is its foot on the
    // floor or a hanging wall's top at the ceiling, a loop that is not level
    // (a top cut by a roof and left uncapped). An outside hanging wall's
    // open top follows the soffit it hangs from.
    static std::string solidProblems(const std::vector<int32_t>& faces, bool levelLoop)
    {
        std::vector<ModelCheck::detail::P> loop;
        std::string out = Text(ModelCheck::CheckClosedSolid(faces, true, &loop));
        for (const auto& p : loop)
            if (levelLoop && std::get<1>(p) != std::get<1>(loop.front())) {
                out += "the open loop is not level\n";
                break;
            }
        return out;
    }
    // Checks every solid of every wall of the three storeys; what the model
    // leaves without a solid (a handrail's panel, a column of side faces
    // open at both ends, a column built as nothing) is listed, printed and
    // returned.
    static std::vector<std::string> checkWallSolids(int* solidCount = nullptr, int* piercedCount = nullptr)
    {
        std::vector<std::string> without;
        int solids = 0, pierced = 0;
        for (int16_t s = 1; s <= 3; ++s) {
            const std::vector<int16_t> ws = walls(s);
            EXPECT_FALSE(ws.empty()) << "storey " << s;
            for (int16_t w : ws) {
                const WallSolids built = solidsOf(w);
                const std::string name = "storey " + std::to_string(s) + ", wall " + std::to_string(w) +
                                         " (line type " + std::to_string(lineType(w)) + ")";
                if (lineType(w) == 3) {
                    // Upright sides from the ground to the eaves, nothing else.
                    for (int32_t f : built.outer)
                        EXPECT_LT(std::fabs(gTDFace[f].Plane[1]), 0.01) << name << ", face " << f;
                    without.push_back(name + (built.outer.empty() ? ": builds nothing"
                                                                  : ": a column of sides open at both ends"));
                    continue;
                }
                if (built.outer.empty() && built.inside.empty()) {
                    without.push_back(name + (ModelCheck::FacesOf(w, {25}).empty() ? ": builds nothing"
                                                                                   : ": a panel of no thickness"));
                    continue;
                }
                // An outer wall is the exterior build's; the interior build
                // makes only the walls inside the perimeter.
                EXPECT_TRUE(built.outer.empty() || built.inside.empty()) << name << " is built twice";
                for (const std::vector<int32_t>* faces : {&built.outer, &built.inside}) {
                    if (faces->empty())
                        continue;
                    ++solids;
                    if (holdsOpenings(*faces))
                        ++pierced;
                    EXPECT_EQ(solidProblems(*faces, faces == &built.inside), "")
                        << name << (faces == &built.inside ? ", inside" : ", outside");
                }
            }
            EXPECT_EQ(Text(ModelCheck::CheckSkinsFaceOut(s)), "") << "storey " << s;
        }
        for (const std::string& w : without)
            std::printf("no solid: %s\n", w.c_str());
        if (solidCount)
            *solidCount = solids;
        if (piercedCount)
            *piercedCount = pierced;
        return without;
    }
    // Whether a fitting's opening face lies on one of the faces (within the
    // 60 mm of a storey skin): counts that such walls are checked too.
    static bool holdsOpenings(const std::vector<int32_t>& faces)
    {
        using ModelCheck::detail::ring;
        for (int32_t o = gTDRenderFirst; o < gTDFaceCount; ++o) {
            const int32_t m = gTDFace[o].Mark;
            if (m < 0 || m > gFaceMarks.ubound() || gFaceMarks[m].markType != 20)
                continue;
            double c[3] = {0, 0, 0};
            const auto pts = ring(o);
            for (const auto& p : pts) {
                c[0] += std::get<0>(p) / double(pts.size());
                c[1] += std::get<1>(p) / double(pts.size());
                c[2] += std::get<2>(p) / double(pts.size());
            }
            for (int32_t f : faces) {
                double lo[3] = {1e18, 1e18, 1e18}, hi[3] = {-1e18, -1e18, -1e18};
                for (const auto& p : ring(f)) {
                    const double v[3] = {double(std::get<0>(p)), double(std::get<1>(p)), double(std::get<2>(p))};
                    for (int k = 0; k < 3; ++k) {
                        lo[k] = std::min(lo[k], v[k] - 70);
                        hi[k] = std::max(hi[k], v[k] + 70);
                    }
                }
                if (c[0] > lo[0] && c[0] < hi[0] && c[1] > lo[1] && c[1] < hi[1] && c[2] > lo[2] && c[2] < hi[2])
                    return true;
            }
        }
        return false;
    }
    // "face: what, mark type t" for each problem, so a failure names the builder.
    static std::string described(const std::vector<ModelCheck::Problem>& problems)
    {
        std::string out;
        for (const ModelCheck::Problem& p : problems) {
            const FaceMarkRec* m = p.face >= 0 && gTDFace[p.face].Mark >= 0 ? gFaceMarks.find(gTDFace[p.face].Mark)
                                                                              : nullptr;
            out += std::to_string(p.face) + ": " + p.what + ", mark type " + (m ? std::to_string(m->markType) : "-") +
                   '\n';
        }
        return out;
    }
};

TEST_F(HouseRoofsCheckTest, EveryFaceOfTheHouseWithRoofsIsSoundInEachSoffitMode)
{
    // Square cut, level soffit as the palette sets it, boxed eaves; one
    // house and two by two of them (other coordinates, other roundings).
    for (int16_t mode : {0, -1, 2})
        for (int tiles : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", tiles " << tiles);
            build(mode, tiles);
            ASSERT_GT(gTDFaceCount - gTDRenderFirst, 500 * tiles * tiles);
            EXPECT_EQ(described(ModelCheck::CheckFaces(gTDRenderFirst, gTDFaceCount)), "");
        }
}

TEST_F(HouseRoofsCheckTest, SquareCutRoofSlabsAndWallsAreClosedSolids)
{
    build(0);
    const std::vector<int16_t> planes = roofs();
    ASSERT_EQ(planes.size(), 6u);
    for (int16_t n : planes) {
        SCOPED_TRACE(n);
        // The record holds its top face; the slab is closed with outward
        // windings, its top up and its underside down.
        const int32_t top = gYaneRec[gDrawNode[n].RecIndex].Value4;
        ASSERT_GE(top, gTDRenderFirst);
        ASSERT_LT(top, gTDFaceCount);
        EXPECT_EQ(gFaceMarks[gTDFace[top].Mark].markType, 15);
        EXPECT_EQ(gFaceMarks[gTDFace[top].Mark].owner, n);
        const std::vector<int32_t> slab = ModelCheck::FacesOf(n, {14, 15, 16});
        EXPECT_EQ(Text(ModelCheck::CheckClosedSolid(slab, false)), "");
        for (int32_t f : ModelCheck::FacesOf(n, {15}))
            EXPECT_GT(gTDFace[f].Plane[1], 0.5) << f << ": a top faces up";
        for (int32_t f : ModelCheck::FacesOf(n, {14}))
            EXPECT_LT(gTDFace[f].Plane[1], -0.5) << f << ": an underside faces down";
    }
    int solids = 0, pierced = 0;
    const std::vector<std::string> without = checkWallSolids(&solids, &pierced);
    // The handrail's two-sided panel, the porch column and the column on
    // storey 2.
    EXPECT_EQ(without.size(), 3u);
    EXPECT_GE(solids, 55) << "the outer and inner walls of three storeys and the hanging wall";
    // Walls with windows and doors are checked like the others: upstairs a
    // door starts at the wall's foot and must stay a hole in its sides.
    EXPECT_GE(pierced, 15) << "walls holding openings, storey 2 and 3 among them";
}

TEST_F(HouseRoofsCheckTest, InsideWallsRaisedIntoTheRoofAreClosedUnderIt)
{
    TestHouse::Build();
    TestHouse::SlopeRoofs(4.0, 0);
    // Storey 3's rooms are 1820 square, 2 by 3; the roof falls from its
    // ridge at y 2730 to eaves before y 0 and y 5460. Inside walls raised
    // to 4 m meet it: one running down the slope, one crossing the ridge,
    // one along the eaves; and a hanging wall and a low wall in a room.
    const auto raise = [](int16_t wall, int32_t height) {
        KabeRec& r = gKabeRec[gDrawNode[wall].RecIndex];
        r.Heights1[0] = r.Heights1[1] = r.Heights2[0] = r.Heights2[1] = height;
    };
    std::vector<int16_t> raised;
    ForEachOnList(9, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (!IsKindOf(d, ObjKind::Kabe) || d.Points[0].x != TestHouse::kModule || d.Points[1].x != TestHouse::kModule)
            return;
        raise(n, 4000);
        raised.push_back(n);
    });
    ASSERT_EQ(raised.size(), 3u);
    const int16_t along = TestHouse::wall(3, {300, 900}, {1500, 900}, 0, 4000);
    const int16_t hanging = TestHouse::wall(1, {300, 2730}, {1500, 2730}, 4, 400);
    const int16_t low = TestHouse::wall(1, {2100, 2730}, {3300, 2730}, 11, 900);
    TDClass driver;
    int16_t all = 0;
    driver.Make3DAllData(all);
    raised.push_back(along);
    for (int16_t w : raised) {
        SCOPED_TRACE(w);
        const WallSolids built = solidsOf(w);
        ASSERT_FALSE(built.inside.empty());
        EXPECT_EQ(solidProblems(built.inside, true), "");
        // The roof cuts it: its cap follows the slope.
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (int32_t f : ModelCheck::FacesOf(w, {7}))
            for (const auto& p : ModelCheck::detail::ring(f)) {
                lo = std::min(lo, std::get<1>(p));
                hi = std::max(hi, std::get<1>(p));
            }
        EXPECT_LT(lo, hi) << "a cap following the roof";
    }
    for (int16_t w : {hanging, low}) {
        SCOPED_TRACE(w);
        const WallSolids built = solidsOf(w);
        ASSERT_FALSE(built.inside.empty());
        EXPECT_EQ(solidProblems(built.inside, true), "");
    }
    EXPECT_EQ(checkWallSolids().size(), 3u);
}

TEST_F(HouseRoofsCheckTest, TheHouseWithRoofsRendersAsItsPicture)
{
    build(0);
    TDModule::ResetRenderStateForTests();
    platform::PictureBox box;
    box.resize(160, 120);
    box.setScaleMode(3);
    box.setAutoRedraw(true);
    gTDDibMode = -1;
    TDModule::SetViewTarget(&box);
    int32_t x = 0, height = 0, y = 0;
    TDModule::GetModelCenter(x, height, y);
    TDModule::SetCameraPosition(x, height, y);
    gTDEyeDistance = 22000;
    TDModule::SetLightingEnabled(-1);
    TDModule::RenderView(40, -1);
    EXPECT_EQ(gTDRenderAborted, 0);
    const QImage img = box.Image().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(MatchesGoldenFile(img, QStringLiteral(VOZUR_TEST_DATA "/builders/golden/test_house_roofs.png")));
    TDModule::ResetRenderStateForTests();
}

} // namespace

