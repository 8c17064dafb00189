// The exterior walls of whole houses built through the build driver with
// the real builders: closed wall solids, skins facing out, the band, the
// gable ornaments, the porch, and one key list on every build.
#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "elements/structure/roofs/yane_module.h"
#include "model3d/builders/build_driver.h"
#include "model3d/builders/plan_index.h"
#include "model3d/builders/wall_fixture.h"
#include "model3d/store/td_class.h"
#include "model3d/support/box_house.h"
#include "model3d/support/model_check.h"
#include "model3d/support/test_house.h"
#include "plan/derived/perimeter.h"
#include "plan/geometry/outline_loops.h"
#include "plan/model/storey_levels.h"
#include "print/printer_module.h"

namespace {

using ModelCheck::Text;


class HouseWallsTest : public WallTest {
protected:
    void SetUp() override
    {
        WallTest::SetUp();
        // As start-up does: the plan makes its roof planes and visible roofs.
        YaneModule::InstallRoofBuilders();
        Make3DModule::InstallBuildDriver();
        driver = std::make_shared<TDClass>();
        PrinterModule::SetTDClass(driver);
        driver->setGaikanOnly(-1);
        gLegacyFaceMarks = 0;
    }
    void TearDown() override
    {
        PrinterModule::SetTDClass(nullptr);
        gNaikanExists = 0;
        WallTest::TearDown();
    }
    void build()
    {
        int16_t all = 0;
        driver->Make3DAllData(all);
    }
    static int32_t lowest(const std::vector<int32_t>& faces)
    {
        int32_t h = INT32_MAX;
        for (int32_t f : faces)
            for (int j = 0; j < gTDFace[f].VertexMax; ++j)
                h = std::min(h, gTDVertex[gTDFace[f].Vertex[j]].Height);
        return h;
    }
    static int32_t highest(const std::vector<int32_t>& faces)
    {
        int32_t h = INT32_MIN;
        for (int32_t f : faces)
            for (int j = 0; j < gTDFace[f].VertexMax; ++j)
                h = std::max(h, gTDVertex[gTDFace[f].Vertex[j]].Height);
        return h;
    }
    static std::vector<int16_t> types(const std::vector<int32_t>& faces)
    {
        std::vector<int16_t> out;
        for (int32_t f : faces)
            out.push_back(gFaceMarks[gTDFace[f].Mark].markType);
        return out;
    }

    std::shared_ptr<TDClass> driver;
};

TEST_F(HouseWallsTest, BoxHouseWallsAreClosedSolidsAndItsSkinsFaceOut)
{
    const BoxHouse::Nodes n = BoxHouse::Build();
    build();
    EXPECT_EQ(Text(ModelCheck::CheckFaces(gTDRenderFirst, gTDFaceCount)), "");
    for (const std::vector<int16_t>* walls : {&n.walls1, &n.walls2})
        for (int16_t w : *walls) {
            const std::vector<int32_t> faces = ModelCheck::FacesOf(w, {6, 13, 7, 44});
            ASSERT_FALSE(faces.empty()) << "wall " << w;
            EXPECT_EQ(Text(ModelCheck::CheckClosedSolid(faces, true)), "") << "wall " << w;
        }
    EXPECT_EQ(Text(ModelCheck::CheckSkinsFaceOut(1)), "");
    EXPECT_EQ(Text(ModelCheck::CheckSkinsFaceOut(2)), "");

    // Storey 1 stands on the foundation, storey 2 on storey 1's top; the
    // walls of storey 1 stop under storey 2.
    const int32_t l0 = CommonETCModule::GetFloorLevel(0), l1 = CommonETCModule::GetFloorLevel(1);
    for (int16_t w : n.walls1) {
        EXPECT_EQ(lowest(ModelCheck::FacesOf(w, {6})), l0) << "wall " << w;
        EXPECT_LE(highest(ModelCheck::FacesOf(w, {6})), l1 + 150) << "wall " << w;
    }
    for (int16_t w : n.walls2)
        EXPECT_EQ(lowest(ModelCheck::FacesOf(w, {6})), l1) << "wall " << w;
}

TEST_F(HouseWallsTest, WallHeightOfZeroIsTheStoreysOwnHeight)
{
    const int32_t l2 = CommonETCModule::GetFloorLevel(2), base = CommonETCModule::GetStoreyBaseLevel(2);
    struct Case {
        int32_t height, top;
    } cases[] = {{2400, base + 2400}, {0, l2}};
    for (const Case& c : cases) {
        BoxHouse::BoxOptions o;
        o.gable = false;
        const BoxHouse::Nodes n = BoxHouse::Build(o);
        const int16_t w = n.walls2.front();
        KabeRec& r = gKabeRec[gDrawNode[w].RecIndex];
        r.Heights1[0] = r.Heights1[1] = c.height;
        r.Heights2[0] = r.Heights2[1] = 0;   // a stored top of 0: as high as the height
        build();
        EXPECT_EQ(lowest(ModelCheck::FacesOf(w, {6})), base) << "height " << c.height;
        EXPECT_EQ(highest(ModelCheck::FacesOf(w, {6, 13})), c.top) << "height " << c.height;
        if (c.height != 0) {
            // Under the roofs everywhere: a level top, kept.
            const std::vector<int32_t> top = ModelCheck::FacesOf(w, {7});
            ASSERT_EQ(top.size(), 1u);
            EXPECT_EQ(lowest(top), c.top);
            EXPECT_EQ(highest(top), c.top);
        }
    }
}

TEST_F(HouseWallsTest, UpperSkinTakesTheBandAndTheGablesTheirOrnaments)
{
    BoxHouse::Build();
    build();
    const int16_t per2 = GaisyuModule::FindStoreyPerimeter(2);
    const std::vector<int32_t> skin = ModelCheck::FacesOf(per2, {12, 13});
    ASSERT_FALSE(skin.empty());
    const std::vector<int16_t> t = types(skin);
    ASSERT_EQ(t.size() % 3, 0u);
    for (size_t k = 0; k < t.size(); k += 3)
        EXPECT_EQ((std::vector<int16_t>{t[k], t[k + 1], t[k + 2]}), (std::vector<int16_t>{12, 13, 12})) << "edge " << k / 3;

    const std::vector<int32_t> ornaments = ModelCheck::FacesOf(per2, {11});
    ASSERT_EQ(ornaments.size(), 2u) << "one on each gable end";
    for (int32_t f : ornaments) {
        const TDFace& face = gTDFace[f];
        ASSERT_EQ(face.VertexMax, 5);
        const TDVertex q1 = gTDVertex[face.Vertex[0]], q0 = gTDVertex[face.Vertex[1]], q3 = gTDVertex[face.Vertex[3]];
        EXPECT_EQ(std::abs(q0.Y - q1.Y) + std::abs(q0.X - q1.X), 1000) << "1000 wide without a real size";
        EXPECT_EQ(q3.Height - q0.Height, 500) << "500 high";
        // Its top corner at the apex, 1 mm in front of the gable wall
        // (x = -60 or W + 60).
        const int32_t face_x = q3.X < 0 ? -60 : BoxHouse::kWidth + 60;
        EXPECT_EQ(std::abs(q3.X - face_x), 1);
        EXPECT_EQ(q3.Y, BoxHouse::kRidgeY);
    }
}

TEST_F(HouseWallsTest, PorchGetsHangingWallsOnItsOutsideEdgesAndASoffit)
{
    const BoxHouse::Nodes n = BoxHouse::Build();
    gRoomRec[gDrawNode[n.porch].RecIndex].WallHeight = 2400;
    build();
    const int16_t per1 = GaisyuModule::FindStoreyPerimeter(1);
    const int32_t cut = CommonETCModule::GetStoreyBaseLevel(1) + 2400;
    const std::vector<int32_t> soffit = ModelCheck::FacesOf(per1, {14});
    ASSERT_EQ(soffit.size(), 1u);
    EXPECT_EQ(lowest(soffit), cut);
    EXPECT_EQ(highest(soffit), cut);

    gDrawNode[n.porch].Code = int16_t(gDrawNode[n.porch].Code | 0x200);
    build();
    EXPECT_TRUE(ModelCheck::FacesOf(GaisyuModule::FindStoreyPerimeter(1), {14}).empty()) << "a porch without a floor";
}

TEST_F(HouseWallsTest, TestHouseGivesTheSameKeysOnEveryBuild)
{
    // A reset keeps the records' storage and the test house leaves some
    // fields (its roof planes) as it finds them: start from empty records,
    // so the keys do not depend on the tests run before.
    gYaneRec.Rec.redim(0);
    gKabeRec.Rec.redim(0);
    gRoomRec.Rec.redim(0);
    gTateguRec.Rec.redim(0);
    gNokiRec.Rec.redim(0);
    TestHouse::Build();
    build();
    // Every wall face is sound (the other builders' faces have their own tests).
    int walls = 0;
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
        const FaceMarkRec* m = gTDFace[f].Mark >= 0 ? gFaceMarks.find(gTDFace[f].Mark) : nullptr;
        const DrawNode* owner = m ? gDrawNode.find(m->owner) : nullptr;
        if (!owner || !(IsKindOf(*owner, ObjKind::Kabe) || IsKindOf(*owner, ObjKind::Gaisyu) ||
                        IsKindOf(*owner, ObjKind::YaneEdge)))
            continue;
        ++walls;
        EXPECT_EQ(Text(ModelCheck::CheckFaces(f, f + 1)), "") << "mark type " << m->markType;
    }
    EXPECT_GT(walls, 100);
    const std::vector<ModelCheck::Key> first = ModelCheck::MarkKeys();
    build();
    const std::vector<ModelCheck::Key> second = ModelCheck::MarkKeys();
    EXPECT_EQ(first, second);

    const QString golden = QStringLiteral(VOZUR_TEST_DATA "/builders/golden/test_house_marks.txt");
    const QByteArray text = QByteArray::fromStdString(ModelCheck::KeysText(second));
    if (qEnvironmentVariableIntValue("VOZUR_UPDATE_GOLDEN") == 1) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    QFile in(golden);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_EQ(in.readAll().toStdString(), text.toStdString());

    // The key list is the build's own output: its opening faces checked by
    // hand. The 30 fittings take the codes 1 + n mod 5, six of each; the 18
    // plain ones (codes 1, 4, 5) are 600 wide from a on a wall line, 1800
    // high with no head height, so the head is 1800 over the storey's base
    // (400 + 105 sill = 505, then 3400 and 6200): each opening face spans
    // a + 60 .. a + 540 (half the 120 wall in from each end) and base ..
    // base + 1800, 480 x 1800 = 864,000 mm².
    const int32_t bases[4] = {0, 400 + 105, 3400, 6200};
    int plain = 0;
    for (int16_t s = 1; s <= 3; ++s)
        ForEachOnList(CommonETCModule::GetTateguListOfStorey(s), [&](int16_t t) {
            const TateguRec& r = gTateguRec[gDrawNode[t].RecIndex];
            if (r.TypeCode != 1 && r.TypeCode != 4 && r.TypeCode != 5)
                return;
            ++plain;
            const int32_t a = gDrawNode[t].Points[0].x;
            const std::vector<int32_t> faces = ModelCheck::FacesOf(t, {20});
            EXPECT_GE(faces.size(), 2u) << "fitting " << t << ": both skins of its wall";
            for (int32_t f : faces) {
                int32_t x0 = INT32_MAX, x1 = INT32_MIN;
                for (const auto& p : ModelCheck::detail::ring(f)) {
                    x0 = std::min(x0, std::get<0>(p));
                    x1 = std::max(x1, std::get<0>(p));
                }
                EXPECT_EQ(lowest({f}), bases[s]) << "fitting " << t << ", face " << f;
                EXPECT_EQ(highest({f}), bases[s] + 1800) << "fitting " << t << ", face " << f;
                EXPECT_EQ(x0, a + 60) << "fitting " << t << ", face " << f;
                EXPECT_EQ(x1, a + 540) << "fitting " << t << ", face " << f;
                EXPECT_NEAR(ModelCheck::detail::norm(ModelCheck::detail::newell(ModelCheck::detail::ring(f))) / 2,
                            864000, 1);
            }
        });
    EXPECT_EQ(plain, 18);
}

TEST_F(HouseWallsTest, EveryFittingOfTheTestHouseOpensTheWallFacesItCrosses)
{
    gYaneRec.Rec.redim(0);
    gKabeRec.Rec.redim(0);
    gRoomRec.Rec.redim(0);
    gTateguRec.Rec.redim(0);
    gNokiRec.Rec.redim(0);
    TestHouse::Build();
    // Fittings of every kind, with canopy, shutters and grilles.
    std::vector<int16_t> fittings;
    for (int16_t s = 1; s <= 3; ++s)
        for (int16_t n = Drawlinks[CommonETCModule::GetTateguListOfStorey(s)].First; n != -1; n = gDrawNode[n].Next)
            fittings.push_back(n);
    ASSERT_EQ(fittings.size(), 30u);
    for (std::size_t k = 0; k < fittings.size(); ++k) {
        TateguRec& r = gTateguRec[gDrawNode[fittings[k]].RecIndex];
        r.TypeCode = int16_t(k % 16);
        r.PanelCount = int16_t(1 + (k / 16) * 3 + k % 4);
        r.Height = int16_t(r.TypeCode == 11 ? 2000 : 1100 + 100 * int(k % 5));
        r.Options = int16_t(k % 3 == 0 ? 0x2 | 0x4 | 0x20 : k % 3 == 1 ? 0x2 | 0x10 : 0);
        gDrawNode[fittings[k]].Code = int16_t(k % 4);
    }
    build();
    const int32_t end = gTDFaceCount;
    EXPECT_EQ(Text(ModelCheck::CheckFaces(gTDRenderFirst, end)), "");
    std::map<int16_t, int> openings;
    for (int32_t f = gTDRenderFirst; f < end; ++f) {
        const TDFace& face = gTDFace[f];
        if (face.ParentIndex != f)
            continue;
        std::set<int16_t> owners;
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (int j = 0; j < face.VertexMax; ++j) {
            lo = std::min(lo, gTDVertex[face.Vertex[j]].Height);
            hi = std::max(hi, gTDVertex[face.Vertex[j]].Height);
        }
        for (int32_t k = face.NextSub; k != -1; k = gTDFace[k].NextSub) {
            const TDFace& sub = gTDFace[k];
            if (!(sub.Flags & 0x10))
                continue;
            // In the wall face's plane and height.
            for (int j = 0; j < sub.VertexMax; ++j) {
                const TDVertex& v = gTDVertex[sub.Vertex[j]];
                const double d = face.Plane[0] * v.X + face.Plane[1] * v.Height + face.Plane[2] * v.Y + face.Plane[3];
                EXPECT_LT(std::abs(d), 1.5) << "opening face " << k << " off wall face " << f;
            }
            const FaceMarkRec* m = sub.Mark >= 0 ? gFaceMarks.find(sub.Mark) : nullptr;
            if (!m)
                continue;   // a bay solid's own opening
            EXPECT_TRUE(owners.insert(m->owner).second) << "two openings of " << m->owner << " on face " << f;
            ++openings[m->owner];
        }
    }
    // Every fitting opens at least its outer and its inner wall face.
    for (int16_t n : fittings) {
        const int16_t type = gTateguRec[gDrawNode[n].RecIndex].TypeCode;
        if (type == 2)
            continue;   // its first face carries the solid's own opening
        EXPECT_GE(openings[n], 2) << "fitting " << n << " of type " << type;
    }
    // Bay solids stand outside their storey, once each.
    std::map<int16_t, int> bayRoofs;
    for (int32_t f = gTDRenderFirst; f < end; ++f) {
        const FaceMarkRec* m = gTDFace[f].Mark >= 0 ? gFaceMarks.find(gTDFace[f].Mark) : nullptr;
        if (m && m->markType == 26)
            ++bayRoofs[m->owner];
    }
    for (const auto& [owner, count] : bayRoofs) {
        const int16_t type = gTateguRec[gDrawNode[owner].RecIndex].TypeCode;
        EXPECT_TRUE(type == 2 || type == 3) << owner;
        EXPECT_LE(count, 11) << owner;
    }
    EXPECT_FALSE(bayRoofs.empty());
    const std::vector<ModelCheck::Key> first = ModelCheck::MarkKeys();
    build();
    EXPECT_EQ(first, ModelCheck::MarkKeys());
}

// Every face of the model: its corners, its mark key and its texture.
std::vector<std::tuple<std::vector<int32_t>, int16_t, int16_t, int16_t, int16_t>> modelFaces()
{
    std::vector<std::tuple<std::vector<int32_t>, int16_t, int16_t, int16_t, int16_t>> out;
    for (int32_t f = 0; f < gTDFaceCount; ++f) {
        const TDFace& face = gTDFace[f];
        std::vector<int32_t> corners;
        for (int j = 0; j < face.VertexMax; ++j) {
            const TDVertex& v = gTDVertex[face.Vertex[j]];
            corners.insert(corners.end(), {v.X, v.Height, v.Y});
        }
        const FaceMarkRec* m = face.Mark >= 0 ? gFaceMarks.find(face.Mark) : nullptr;
        out.emplace_back(std::move(corners), m ? m->owner : int16_t(-1), m ? m->markType : int16_t(-1),
                         m ? m->serial : int16_t(-1), face.Texture);
    }
    return out;
}

TEST_F(HouseWallsTest, ManyHousesMatchFaceForFaceWithThePlanLookupsWalked)
{
    // Four sloped-roof houses side by side: walls split at the other houses'
    // roof edges, under roofs of several storeys, beside wall-less porches,
    // fittings of the other houses of a row on the lines of their walls; the
    // exterior alone and the whole build with the interior.
    TestHouse::Build(2);
    TestHouse::SlopeRoofs();
    for (const int16_t exteriorOnly : {-1, 0}) {
        SCOPED_TRACE(exteriorOnly != 0 ? "exterior" : "with the interior");
        driver->setGaikanOnly(exteriorOnly);
        build();
        std::vector<std::tuple<std::vector<int32_t>, int16_t, int16_t, int16_t, int16_t>> walked;
        {
            const Make3DModule::PlanIndexBypass bypass;
            build();
            walked = modelFaces();
        }
        build();
        const auto indexed = modelFaces();
        EXPECT_GT(indexed.size(), exteriorOnly != 0 ? 2000u : 3000u);
        ASSERT_EQ(indexed.size(), walked.size());
        for (std::size_t f = 0; f < indexed.size(); ++f)
            ASSERT_EQ(indexed[f], walked[f]) << "face " << f;
    }
}

// The model faces of the types owned by owner that lie in the upright plane
// of side a-b of an outline moved out by off (its outward side: the left of
// a-b on the screen, the way the plan's outlines run), within the side's
// length grown by slack at each end; the extent they cover along the side.
struct SideFaces {
    int count = 0;
    int64_t from = INT64_MAX, to = INT64_MIN;
};
SideFaces facesAlongSide(int16_t owner, std::initializer_list<int16_t> types, PlanPoint a, PlanPoint b, int32_t off,
                         int32_t slack)
{
    SideFaces out;
    const bool alongX = a.y == b.y;
    // Outward normal of a-b: (dy, -dx).
    const int32_t nx = alongX ? 0 : (b.y > a.y ? 1 : -1), ny = alongX ? (b.x > a.x ? -1 : 1) : 0;
    const int32_t line = alongX ? a.y + ny * off : a.x + nx * off;
    const int32_t lo = alongX ? std::min(a.x, b.x) : std::min(a.y, b.y), hi = alongX ? std::max(a.x, b.x) : std::max(a.y, b.y);
    for (int32_t f : ModelCheck::FacesOf(owner, types)) {
        const TDFace& face = gTDFace[f];
        bool on = face.VertexMax > 0;
        int64_t fFrom = INT64_MAX, fTo = INT64_MIN;
        for (int j = 0; on && j < face.VertexMax; ++j) {
            const TDVertex& v = gTDVertex[face.Vertex[j]];
            const int32_t across = alongX ? v.Y : v.X, along = alongX ? v.X : v.Y;
            on = std::abs(across - line) <= 1 && along >= lo - slack && along <= hi + slack;
            fFrom = std::min<int64_t>(fFrom, along);
            fTo = std::max<int64_t>(fTo, along);
        }
        if (!on)
            continue;
        ++out.count;
        out.from = std::min(out.from, fFrom);
        out.to = std::max(out.to, fTo);
    }
    return out;
}

// Checks that each side of each loop of the storey-1 perimeter has outer wall
// skins (mark 12) half a wall out and a foundation (mark 5) half a wall less
// 5 mm out, each along the whole side mitred at its corners: a rectangle's
// sides (corners +1) reach out by the offset at both ends, a courtyard's
// (corners -1) stop short by it; other loops (0) by at most that.
void expectWallsAndFoundationOnEverySide(const std::vector<std::vector<PlanPoint>>& loops,
                                         const std::vector<int>& corners)
{
    const int16_t per = GaisyuModule::FindStoreyPerimeter(1);
    ASSERT_NE(per, -1);
    for (std::size_t k = 0; k < loops.size(); ++k) {
        const auto& loop = loops[k];
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const PlanPoint a = loop[i], b = loop[(i + 1) % loop.size()];
            SCOPED_TRACE(testing::Message() << "side " << a.x << "," << a.y << " - " << b.x << "," << b.y);
            const int32_t len = std::abs(b.x - a.x) + std::abs(b.y - a.y), h = gKabeAtuHalf;
            const SideFaces skins = facesAlongSide(per, {12}, a, b, h, h + 1);
            const SideFaces base = facesAlongSide(per, {5}, a, b, h - 5, h);
            EXPECT_GE(skins.count, 1);
            EXPECT_EQ(base.count, 1);
            if (corners[k] != 0) {
                EXPECT_EQ(skins.to - skins.from, len + 2 * corners[k] * h);
                EXPECT_EQ(base.to - base.from, len + 2 * corners[k] * (h - 5));
            } else {
                EXPECT_GE(skins.to - skins.from, len - 2 * h);
                EXPECT_GE(base.to - base.from, len - 2 * (h - 5));
            }
        }
    }
}

} // namespace

TEST_F(HouseWallsTest, SeparateBuildingsEachGetOuterWallsAFoundationAndARoof)
{
    // A new drawing: an L-shaped room, and a box room standing apart beside it.
    TestHouse::startDrawing();
    const int16_t l = TestHouse::element(1, ObjKind::Room,
                                         {{0, 0}, {5460, 0}, {5460, 1820}, {3640, 1820}, {3640, 3640}, {0, 3640}});
    RoomRec& r = gRoomRec[gDrawNode[l].RecIndex];
    r.RoomName = r.LabelText = QStringLiteral("洋室");
    r.FloorHeight = 150;
    r.WallHeight = 2400;
    TestHouse::room(1, 7280, 0, 9100, 1820);
    build();

    const int16_t per = GaisyuModule::FindStoreyPerimeter(1);
    ASSERT_NE(per, -1);
    const DrawNode& p = gDrawNode[per];
    std::vector<std::vector<PlanPoint>> loops;
    for (const auto& loop : OutlineLoops::Split({p.Points.data(), std::size_t(p.PointCount)}))
        loops.emplace_back(loop.begin(), loop.end());
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[1], (std::vector<PlanPoint>{{7280, 0}, {9100, 0}, {9100, 1820}, {7280, 1820}}));
    expectWallsAndFoundationOnEverySide(loops, {0, 1});
    EXPECT_EQ(Text(ModelCheck::CheckSkinsFaceOut(1)), "");

    // A roof over each: faces of roof planes above the walls, centred over
    // the L's wing and over the box.
    int overL = 0, overBox = 0;
    const int32_t wallTop = CommonETCModule::GetStoreyBaseLevel(1) + 2400;
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
        const FaceMarkRec* m = gTDFace[f].Mark >= 0 ? gFaceMarks.find(gTDFace[f].Mark) : nullptr;
        const DrawNode* owner = m ? gDrawNode.find(m->owner) : nullptr;
        if (!owner || !IsKindOf(*owner, ObjKind::YanePlane))
            continue;
        double cx = 0;
        int32_t low = INT32_MAX;
        for (int j = 0; j < gTDFace[f].VertexMax; ++j) {
            cx += gTDVertex[gTDFace[f].Vertex[j]].X / double(gTDFace[f].VertexMax);
            low = std::min(low, gTDVertex[gTDFace[f].Vertex[j]].Height);
        }
        if (low < wallTop - 200)
            continue;
        if (cx > 7280 && cx < 9100)
            ++overBox;
        else if (cx > 0 && cx < 5460)
            ++overL;
    }
    EXPECT_GT(overL, 0);
    EXPECT_GT(overBox, 0);
}

TEST_F(HouseWallsTest, CourtyardGetsOuterWallsFacingIntoIt)
{
    // Four rooms round a 1820 square courtyard.
    TestHouse::startDrawing();
    TestHouse::room(1, 0, 0, 5460, 1820);
    TestHouse::room(1, 0, 3640, 5460, 5460);
    TestHouse::room(1, 0, 1820, 1820, 3640);
    TestHouse::room(1, 3640, 1820, 5460, 3640);
    build();
    const std::vector<std::vector<PlanPoint>> loops = {
        {{0, 0}, {5460, 0}, {5460, 5460}, {0, 5460}},
        {{1820, 1820}, {1820, 3640}, {3640, 3640}, {3640, 1820}}, // the courtyard, the other way round
    };
    const int16_t per = GaisyuModule::FindStoreyPerimeter(1);
    ASSERT_NE(per, -1);
    const DrawNode& p = gDrawNode[per];
    std::vector<std::vector<PlanPoint>> kept;
    for (const auto& loop : OutlineLoops::Split({p.Points.data(), std::size_t(p.PointCount)}))
        kept.emplace_back(loop.begin(), loop.end());
    ASSERT_EQ(kept, loops);
    // The courtyard's skins stand half a wall into it (its left one at
    // x = 1820 + 60, 1700 long between the mitred corners), facing into it.
    expectWallsAndFoundationOnEverySide(loops, {1, -1});
    EXPECT_EQ(Text(ModelCheck::CheckSkinsFaceOut(1)), "");
    EXPECT_GE(facesAlongSide(per, {12}, {1820, 1820}, {1820, 3640}, gKabeAtuHalf, gKabeAtuHalf + 1).count, 1);
}

TEST_F(HouseWallsTest, WallsOfEveryHouseInOneDrawingAreBuiltAlike)
{
    // Two houses apart: the second's inner walls stand inside its own
    // perimeter, not outside the first's.
    TestHouse::BuildApart(2);
    build();
    std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, std::array<std::size_t, 2>> faces;
    for (int16_t s = 1; s <= 3; ++s)
        ForEachOnList(int16_t(s + 6), [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            if (!IsKindOf(d, ObjKind::Kabe) || d.PointCount < 2)
                return;
            const int house = d.Points[0].x >= TestHouse::kHouseStep - 3000 ? 1 : 0;
            const int32_t o = house * TestHouse::kHouseStep;
            faces[{s, d.Points[0].x - o, d.Points[0].y - o, (d.Points[1].x - o) * 100000 + (d.Points[1].y - o)}][house] =
                ModelCheck::FacesOf(n, {}).size();
        });
    ASSERT_GT(faces.size(), 20u);
    for (const auto& [key, counts] : faces)
        EXPECT_EQ(counts[1], counts[0]) << "storey " << std::get<0>(key) << " wall at " << std::get<1>(key) << ","
                                        << std::get<2>(key);
}
