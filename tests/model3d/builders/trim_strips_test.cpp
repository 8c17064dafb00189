// Skirting boards and mouldings of a room, broken at the openings that reach
// into their bands; the reveal of an opening without a fitting model.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "model3d/builders/mark_owner.h"
#include "model3d/builders/opening_frames.h"
#include "model3d/builders/room_lookups.h"
#include "model3d/builders/storey_tables.h"
#include "model3d/builders/trim_strips.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/outline_points.h"
#include "model3d/store/store_fixture.h"
#include "model3d/store/texture_maps.h"
#include "model3d/support/test_house.h"
#include "plan/model/interior_textures.h"
#include "plan/model/naikan_tables.h"
#include "program/program_globals.h"

namespace {

// A strip as built: its mark, serial, span along its side (the side's own
// u, from the side's start), its base and its height.
struct Strip {
    int16_t mark = 0, serial = 0;
    int32_t start = 0, end = 0, base = 0, height = 0;
    bool operator==(const Strip&) const = default;
};

// Sets up an empty drawing and model for trims and frames. The wall thicknesses, interior textures
// and the fitting model switch are program globals, so they are saved before a test changes them
// and put back afterwards. A test links its rooms and fittings first, then builds the storey
// tables where openings or walls matter, sets the mark owner and calls the builder.
class TrimTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
        TDMarkModule::ClearMarks();
        saved = gKabeAtu;
        // With walls 120 thick the inner faces lie 60 inside the room's outline; the positions
        // expected in these tests rest on that.
        gKabeAtu = {120, 60};
        savedSets = gNaikanTexSets;
        savedEtc = gNaikanEtcTex;
        savedNoModel = gNoTateguModel;
        newModel();
    }
    // An empty model; the faces a test builds count from first.
    void newModel()
    {
        // The model is reset before the count is read, so built() and the loops from first see
        // only faces made after this call. The drawing is left as it is, which lets a test build
        // again for the same rooms and fittings.
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        first = gTDFaceCount;
    }
    int32_t built() const { return gTDFaceCount - first; }
    void TearDown() override
    {
        gKabeAtu = saved;
        gNaikanTexSets = savedSets;
        gNaikanEtcTex = savedEtc;
        gNoTateguModel = savedNoModel;
        // BuildStoreyTables fills the outline points, which are global too and would otherwise
        // reach the next test.
        TDModule::ClearOutlinePoints();
        TDMarkModule::ClearMarks();
        StoreTest::TearDown();
    }
    static int16_t room(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        const int16_t n = TestHouse::room(1, x1, y1, x2, y2);
        gRoomRec[gDrawNode[n].RecIndex].WallHeight = 2400;
        return n;
    }
    static int16_t fitting(PlanPoint a, PlanPoint b, int16_t type, int16_t height, int32_t top, int16_t code = 0,
                           int16_t leaves = 2)
    {
        // List 4 is the one whose fittings go with the rooms of storey 1, the storey used by
        // room() above.
        const int16_t n = TestHouse::element(4, ObjKind::Tategu, {a, b}, code);
        TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
        r.TypeCode = type;
        r.Height = height;
        r.TopHeight = top;
        r.PanelCount = leaves;
        return n;
    }
    static TDVertex vertex(int32_t face, int k) { return gTDVertex[gTDFace[face].Vertex[k]]; }
    static const FaceMarkRec& markOf(int32_t face) { return gFaceMarks[gTDFace[face].Mark]; }
    // The strips standing 5 mm inside the line y = lineY, running along +x
    // from x = fromX, in the order they were made.
    static std::vector<Strip> stripsAlongX(int32_t lineY, int32_t fromX)
    {
        // Vertices 0 and 2 are opposite corners, one at the base and one at the top. Asking both
        // for the same Y leaves out the strips along the other two walls, whose ends differ in Y.
        std::vector<Strip> out;
        for (int32_t f = first; f < gTDFaceCount; ++f) {
            if (gTDFace[f].VertexMax != 4 || vertex(f, 0).Y != lineY + 5 || vertex(f, 2).Y != lineY + 5)
                continue;
            // The vertices may run either way along the wall, so the ends are sorted first. Taking
            // off the 5 mm overlap at each end and the start of the side gives the span: X from 55
            // to 3585 with fromX 60 becomes 0 to 3520.
            const int32_t lo = std::min(vertex(f, 0).X, vertex(f, 1).X), hi = std::max(vertex(f, 0).X, vertex(f, 1).X);
            out.push_back({markOf(f).markType, markOf(f).serial, lo + 5 - fromX, hi - 5 - fromX, vertex(f, 0).Height,
                           vertex(f, 2).Height - vertex(f, 0).Height});
        }
        return out;
    }

    std::array<int16_t, 2> saved{};
    std::array<std::array<QString, 6>, 7> savedSets{};
    vb::Array<QString> savedEtc;
    int16_t savedNoModel = 0;
    // Static because stripsAlongX is static and starts its loop here.
    static inline int32_t first = 0;
};

TEST_F(TrimTest, APlainRoomGetsASkirtingAndAMouldingAlongEachWall)
{
    const int16_t r = room(0, 0, 3640, 2730);
    // The owner and the serial base must be set before the builder runs, as the strips take both
    // from here: they come out with owner r and serials from 0.
    Make3DModule::SetMarkOwner(r, 0);
    const int32_t floor = NaikanModule::GetRoomFloorLevel(r), ceiling = floor + 2400;
    NaikanModule::MakeHabakiMawaribuchi3D(1, r, floor, ceiling, 0, -1);
    ASSERT_EQ(built(), 8);
    // The inner wall faces run half a wall inside the room; each strip stands
    // 5 mm in front of one and reaches 5 mm past both its ends.
    const int32_t sides[4] = {2610, 3520, 2610, 3520};
    for (int32_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const int32_t f = first + k;
        EXPECT_EQ(markOf(f).owner, r);
        EXPECT_EQ(markOf(f).serial, k);
        EXPECT_EQ(markOf(f).markType, k % 2 == 0 ? 39 : 40);
        const TDVertex a = vertex(f, 0), b = vertex(f, 1), c = vertex(f, 2);
        EXPECT_EQ(std::abs(a.X - b.X) + std::abs(a.Y - b.Y), sides[k / 2] + 10);
        // The skirting stands on the floor; the moulding hangs from the ceiling, so its base is
        // its height of 35 below it.
        EXPECT_EQ(a.Height, k % 2 == 0 ? floor : ceiling - 35);
        EXPECT_EQ(c.Height - a.Height, k % 2 == 0 ? 60 : 35);
        for (int k = 0; k < 4; ++k) {
            const TDVertex v = vertex(f, k);
            // The first check is the 5 mm reach past the ends: 60 - 5 = 55, 3580 + 5 = 3585 and
            // 2670 + 5 = 2675. The second is the 5 mm gap in front of the wall: each vertex lies
            // on one of the planes at 65, 3575 or 2665.
            EXPECT_TRUE(v.X >= 55 && v.X <= 3585 && v.Y >= 55 && v.Y <= 2675) << v.X << ',' << v.Y;
            EXPECT_TRUE(v.X == 65 || v.X == 3575 || v.Y == 65 || v.Y == 2665) << v.X << ',' << v.Y;
        }
    }
    // The wall at y = 0 is the second side built, hence serials 2 and 3.
    EXPECT_EQ(stripsAlongX(60, 60), (std::vector<Strip>{{39, 2, 0, 3520, floor, 60}, {40, 3, 0, 3520, ceiling - 35, 35}}));
}

TEST_F(TrimTest, SolidOrMissingTrimsKeepTheSerialsOfTheOthers)
{
    // A trim built as a solid makes no strip here but still uses up its serial, so the other kind
    // keeps its odd or even numbers. A trim of height 0 uses none, and the other kind is numbered
    // 0 to 3 without gaps.
    const struct {
        const char* name;
        int16_t moulding, skirting;
        uint8_t flags;
        std::vector<int16_t> mouldingSerials, skirtingSerials;
    } cases[] = {
        {"skirting built as a solid", 35, 60, NaikanRoomRec::kTrimSkirtingSolid, {1, 3, 5, 7}, {}},
        {"moulding built as a solid", 35, 60, NaikanRoomRec::kTrimMouldingSolid, {}, {0, 2, 4, 6}},
        {"no skirting", 35, 0, 0, {0, 1, 2, 3}, {}},
        {"no moulding", 0, 60, 0, {}, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileIOModule::InitDrawingData();
        newModel();
        const int16_t r = room(0, 0, 3640, 2730);
        // The interior record has the same index as the room record. It is changed after the room
        // is made and before the builder reads it.
        NaikanRoomRec& in = gNaikanRooms[gDrawNode[r].RecIndex];
        in.MouldingHeight = c.moulding;
        in.SkirtingHeight = c.skirting;
        in.Flags = c.flags;
        Make3DModule::SetMarkOwner(r, 0);
        NaikanModule::MakeHabakiMawaribuchi3D(1, r, 150, 2550, 0, -1);
        std::vector<int16_t> mouldings, skirtings;
        for (int32_t f = first; f < gTDFaceCount; ++f)
            (markOf(f).markType == 40 ? mouldings : skirtings).push_back(markOf(f).serial);
        EXPECT_EQ(mouldings, c.mouldingSerials);
        EXPECT_EQ(skirtings, c.skirtingSerials);
    }
    // A room record outside the interior table gets nothing.
    newModel();
    const int16_t r = room(0, 0, 3640, 2730);
    // The table now ends at index 0. The ASSERT_GT below makes sure the room's record really lies
    // beyond that, as a room with record 0 would still be inside.
    NaikanModule::ResizeRoomInteriorTables(0);
    NaikanModule::MakeHabakiMawaribuchi3D(1, r, 150, 2550, 0, -1);
    ASSERT_GT(gDrawNode[r].RecIndex, 0);
    EXPECT_EQ(built(), 0);
}

TEST_F(TrimTest, OpeningsBreakTheStripsOfTheirBandAlongTheirWall)
{
    // Fittings in the room's top wall (y = 0); its inner face runs along
    // y = 60 from x = 60, so a fitting from x = 910 to 1820 has its fitted
    // ends at 910 and 1700 on it.
    struct Fit {
        PlanPoint a, b;
        int16_t type, height;
        int32_t top;
        int16_t code, leaves;
    };
    // The gaps are measured along the inner face, so x = 970 is 910. The sliding leaf needs bare
    // wall as well: a one-leaf door running along the wall widens its gap by its own 790, to 1700
    // + 790 = 2490, and a bi-parting one by half of that on each side, from 910 - 395 = 515 to
    // 1700 + 395 = 2095. Drawn against the wall, the one-leaf door leaves just its opening.
    // Overlapping openings merge into one gap, from 910 to 2730 - 120 = 2610.
    const struct {
        const char* name;
        std::vector<Fit> fits;
        std::vector<std::pair<int32_t, int32_t>> skirting, moulding;
    } cases[] = {
        {"hinged door to the floor", {{{910, 0}, {1820, 0}, 6, 2000, 2000, 0, 2}}, {{0, 910}, {1700, 3520}}, {{0, 3520}}},
        {"window above the skirting", {{{910, 0}, {1820, 0}, 0, 1100, 2000, 0, 2}}, {{0, 3520}}, {{0, 3520}}},
        {"opening up to the ceiling", {{{910, 0}, {1820, 0}, 11, 2550, 2550, 0, 2}}, {{0, 910}, {1700, 3520}},
         {{0, 910}, {1700, 3520}}},
        {"one-leaf sliding door along the wall, code 0", {{{910, 0}, {1820, 0}, 8, 2000, 2000, 0, 1}},
         {{0, 910}, {2490, 3520}}, {{0, 3520}}},
        {"the same door against the wall", {{{1820, 0}, {910, 0}, 8, 2000, 2000, 0, 1}}, {{0, 910}, {1700, 3520}},
         {{0, 3520}}},
        {"bi-parting sliding door", {{{910, 0}, {1820, 0}, 8, 2000, 2000, 0, 8}}, {{0, 515}, {2095, 3520}},
         {{0, 3520}}},
        {"overlapping openings",
         {{{910, 0}, {1820, 0}, 6, 2000, 2000, 0, 2}, {{1500, 0}, {2730, 0}, 6, 2000, 2000, 0, 2}},
         {{0, 910}, {2610, 3520}}, {{0, 3520}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileIOModule::InitDrawingData();
        newModel();
        const int16_t r = room(0, 0, 3640, 2730);
        for (const Fit& f : c.fits)
            fitting(f.a, f.b, f.type, f.height, f.top, f.code, f.leaves);
        // The builder finds a room's openings through these tables, so they are made after the
        // fittings are linked and before the strips.
        Make3D4Module::BuildStoreyTables();
        Make3DModule::SetMarkOwner(r, 0);
        // Floor and ceiling are 2400 apart, so the moulding's band is the top 35 of that. A door
        // 2000 high ends below it and breaks only the skirting, while the window's lower edge at
        // 2000 - 1100 = 900 stays clear of the 60 high skirting.
        const int32_t floor = NaikanModule::GetRoomFloorLevel(r);
        NaikanModule::MakeHabakiMawaribuchi3D(1, r, floor, floor + 2400, 0, -1);
        std::vector<std::pair<int32_t, int32_t>> skirting, moulding;
        std::vector<int16_t> serials;
        for (const Strip& s : stripsAlongX(60, 60))
            (s.mark == 39 ? skirting : moulding).push_back({s.start, s.end});
        EXPECT_EQ(skirting, c.skirting);
        EXPECT_EQ(moulding, c.moulding);
        // Serials run on without gaps over the whole room.
        for (int32_t f = first; f < gTDFaceCount; ++f)
            serials.push_back(markOf(f).serial);
        for (std::size_t k = 0; k < serials.size(); ++k)
            EXPECT_EQ(serials[k], int16_t(k));
    }
}

TEST_F(TrimTest, PositionsPastSixteenBitsStillBreakAtTheirOpenings)
{
    // Both doors lie past 32767, the largest 16-bit value. Each is 1000 wide and leaves a gap of
    // 1000 - 120 = 880, so the strip goes on at 33880 and 36880 and ends at 40000 - 120 = 39880.
    const int16_t r = room(0, 0, 40000, 2730);
    fitting({33000, 0}, {34000, 0}, 6, 2000, 2000);
    fitting({36000, 0}, {37000, 0}, 6, 2000, 2000);
    Make3D4Module::BuildStoreyTables();
    Make3DModule::SetMarkOwner(r, 0);
    const int32_t floor = NaikanModule::GetRoomFloorLevel(r);
    NaikanModule::MakeHabakiMawaribuchi3D(1, r, floor, floor + 2400, 0, -1);
    std::vector<std::pair<int32_t, int32_t>> skirting;
    for (const Strip& s : stripsAlongX(60, 60))
        if (s.mark == 39)
            skirting.push_back({s.start, s.end});
    EXPECT_EQ(skirting, (std::vector<std::pair<int32_t, int32_t>>{{0, 33000}, {33880, 36000}, {36880, 39880}}));
}

TEST_F(TrimTest, AWallPieceGetsTrimOnlyWhereNoOtherWallMeetsIt)
{
    const int16_t r = room(0, 0, 3640, 2730);
    // A free-standing wall piece in the room, and one whose middle meets the
    // end of another wall.
    const int16_t free = TestHouse::wall(1, {1000, 1000}, {2000, 1000}, 1);
    // The wall added next ends at (1500, 2000), halfway along this one. That alone is enough to
    // leave this piece without trim.
    const int16_t met = TestHouse::wall(1, {1000, 2000}, {2000, 2000}, 1);
    TestHouse::wall(1, {1500, 2000}, {1500, 2500}, 1);
    Make3D4Module::BuildStoreyTables();
    const int32_t floor = NaikanModule::GetRoomFloorLevel(r);
    // The serial is passed by reference and goes up by one for each strip made. Starting at 4
    // shows that the numbering goes on from the caller's value instead of from 0.
    int16_t serial = 4;
    NaikanModule::MakeKabeTrim3D(free, {1000, 1000}, {2000, 1000}, floor, floor + 2400, serial);
    EXPECT_EQ(serial, 6);
    ASSERT_EQ(built(), 2);
    EXPECT_EQ(std::tuple(markOf(first).owner, markOf(first).markType, markOf(first).serial),
              std::tuple(free, int16_t(39), int16_t(4)));
    EXPECT_EQ(std::tuple(markOf(first + 1).owner, markOf(first + 1).markType, markOf(first + 1).serial),
              std::tuple(free, int16_t(40), int16_t(5)));
    NaikanModule::MakeKabeTrim3D(met, {1000, 2000}, {2000, 2000}, floor, floor + 2400, serial);
    // A refused wall leaves the serial as it was, so the next strips follow without a gap.
    EXPECT_EQ(serial, 6);
    EXPECT_EQ(built(), 2);
    // Not on a wall list, or in no room: nothing.
    NaikanModule::MakeKabeTrim3D(r, {1000, 1000}, {2000, 1000}, floor, floor + 2400, serial);
    // This wall is on the wall list but starts at x = 9000, far beyond the room's 3640, so it is
    // the missing room that stops it. In the call before, it is the node, a room instead of a
    // wall.
    const int16_t outside = TestHouse::wall(1, {9000, 0}, {9900, 0}, 1);
    NaikanModule::MakeKabeTrim3D(outside, {9000, 0}, {9900, 0}, floor, floor + 2400, serial);
    EXPECT_EQ(built(), 2);
}

// Adds known textures, so that the source of a frame's texture can be told from its number. The
// base fixture has saved the old sets before they are overwritten here and restores them.
class FrameTest : public TrimTest {
protected:
    void SetUp() override
    {
        TrimTest::SetUp();
        // The order within a set is ceiling, wall, floor, moulding, skirting; the tests rely on
        // index 1 being the wall. The first entry of gNaikanEtcTex below is the frame's own
        // texture.
        gNaikanTexSets[0] = {QStringLiteral("天井.bmp"), QStringLiteral("壁.bmp"), QStringLiteral("床.bmp"),
                             QStringLiteral("廻り縁.bmp"), QStringLiteral("幅木.bmp"), QString()};
        gNaikanEtcTex.redim(0);
        gNaikanEtcTex[0] = QStringLiteral("枠.bmp");
    }
    // Gives the number of a texture by registering it. The comparisons with a face's texture hold
    // because a name already registered gets its existing number again.
    static int16_t map(const char* name) { return TDModule::RegisterTextureMap(QString::fromUtf8(name), QString(), 0); }
    // Builds the frame of one opening between two heights and returns the flags as the builder
    // leaves them. Only the heights of corners 0 and 2 are filled in; the position along the wall
    // comes from the fitting. The odd start value of -7 shows whether the builder wrote the flags
    // at all.
    int16_t frame(int16_t node, int32_t bottom, int32_t top, int16_t flags = -7)
    {
        vb::Array<TDVertex> c(3);
        c[0].Height = bottom;
        c[2].Height = top;
        // With a base of 10 the frame's faces get the serials from 11 on.
        Make3DModule::SetMarkOwner(node, 10);
        NaikanModule::MakeOpeningFrame3D(node, c, 0, 0, 0, 0, flags);
        return flags;
    }
};

TEST_F(FrameTest, AWindowGetsJambsSillAndHeadInTheRoomsWallTexture)
{
    room(0, 0, 3640, 2730);
    const int16_t w = fitting({910, 0}, {1820, 0}, 0, 1100, 2000);
    Make3D4Module::BuildStoreyTables();
    // The lower edge comes from the storey tables, so it is valid only after they are built. The
    // window is 1100 high, which puts its head at base + 1100.
    const int32_t base = Make3D4Module::GetRangeMin(gDrawNode[w].RecIndex);
    EXPECT_EQ(frame(w, base, base + 1100), 3);
    ASSERT_EQ(built(), 4);
    const int16_t wall = map("壁.bmp");
    for (int32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const int32_t f = first + k;
        EXPECT_EQ(markOf(f).markType, 38);
        EXPECT_EQ(markOf(f).owner, w);
        EXPECT_EQ(markOf(f).serial, 11 + k);
        EXPECT_EQ(gTDFace[f].Texture, wall);
    }
    // Jamb at the first end across the wall at x = 970, then the sill at the
    // bottom, the second jamb at 1760 and the head at the top.
    EXPECT_EQ(vertex(first, 0).X, 970);
    EXPECT_EQ(vertex(first, 1).X, 970);
    for (int k = 0; k < 4; ++k) {
        // The sill and the head are level faces, so all four of their vertices share one height.
        EXPECT_EQ(vertex(first + 1, k).Height, base);
        EXPECT_EQ(vertex(first + 3, k).Height, base + 1100);
    }
    EXPECT_EQ(vertex(first + 2, 0).X, 1760);

    // Rooms with different wall textures on its two sides: the frame texture.
    newModel();
    // The new room lies across the wall at y = 0, so the window now stands between two rooms.
    // newModel() has kept the first room and the window.
    room(0, -2730, 3640, 0);
    gNaikanTexSets[1] = gNaikanTexSets[0];
    gNaikanTexSets[1][1] = QStringLiteral("板壁.bmp");
    gNaikanTexName.redim(1);
    gNaikanTexIndex.redim(1);
    // A room finds its texture set by name: this entry leads to set 1. Only one of the two rooms
    // gets the name, so the other stays with set 0 and the wall textures differ.
    gNaikanTexName[0] = QStringLiteral("和室");
    gNaikanTexIndex[0] = 1;
    gNaikanTexCount = 1;
    gRoomRec[gDrawNode[Drawlinks[1].First].RecIndex].RoomName = QStringLiteral("和室");
    // The tables were made before the second room existed and must be built again for the window
    // to know both its rooms.
    Make3D4Module::BuildStoreyTables();
    frame(w, base, base + 1100);
    ASSERT_EQ(built(), 4);
    for (int32_t f = first; f < gTDFaceCount; ++f)
        EXPECT_EQ(gTDFace[f].Texture, map("枠.bmp")) << f;
    // The fixture does not save the name table, so the test empties it itself.
    gNaikanTexName.erase();
    gNaikanTexIndex.erase();
    gNaikanTexCount = 0;
}

TEST_F(FrameTest, SillHeadAndTrimFollowTheOpeningsKind)
{
    const int16_t left = room(0, 0, 1820, 2730), right = room(1820, 0, 3640, 2730);
    (void)left, (void)right;
    // A door as high as its head: the sill in the floor texture; an opening
    // up to the ceiling: no head.
    const int16_t door = fitting({1820, 400}, {1820, 1300}, 6, 2000, 2000);
    // The ceiling above the storey's base: 150 up to the floor and 2400 of wall. An opening whose
    // top is at this height reaches the ceiling.
    const int32_t ceiling = 150 + 2400;
    // At 1800 high with its top at 2550 this opening begins at 750, so it has a sill but no head.
    // The next one is 2550 high and runs the full height.
    const int16_t upToCeiling = fitting({0, 400}, {0, 1300}, 11, 1800, int32_t(ceiling));
    const int16_t bare = fitting({1820, 1500}, {1820, 2400}, 11, int16_t(ceiling), ceiling);
    Make3D4Module::BuildStoreyTables();
    ASSERT_TRUE(Make3D4Module::IsOpeningUpToCeiling(upToCeiling));
    const int32_t base = Make3D4Module::GetRangeMin(gDrawNode[door].RecIndex);

    frame(door, base, base + 2000);
    ASSERT_EQ(built(), 4);
    // The frame's second face is the sill. The door's lower edge is at 2000 - 2000 = 0, and there
    // the sill takes the floor's texture while the jambs keep the wall's.
    EXPECT_EQ(gTDFace[first + 1].Texture, map("床.bmp"));   // the sill
    EXPECT_EQ(gTDFace[first].Texture, map("壁.bmp"));

    newModel();
    const int32_t b2 = Make3D4Module::GetRangeMin(gDrawNode[upToCeiling].RecIndex);
    frame(upToCeiling, b2, b2 + 1800);
    int frameFaces = 0;
    // Only faces of mark type 38 belong to the frame; other faces the call may add are not
    // counted.
    for (int32_t f = first; f < gTDFaceCount; ++f)
        frameFaces += markOf(f).markType == 38 ? 1 : 0;
    EXPECT_EQ(frameFaces, 3);   // jambs and sill

    // A bare opening with both jambs carries each room's skirting and
    // moulding round its jambs, each half in the room holding it.
    newModel();
    const int32_t b3 = Make3D4Module::GetRangeMin(gDrawNode[bare].RecIndex);
    frame(bare, b3, b3 + ceiling);
    std::vector<std::tuple<int16_t, int16_t, bool>> trims;   // mark, serial, in the left room
    int frames = 0;
    for (int32_t f = first; f < gTDFaceCount; ++f) {
        if (markOf(f).markType == 38) {
            ++frames;
            continue;
        }
        // The wall between the rooms has its centre line at x = 1820, so the first vertex tells
        // which room a strip is in.
        trims.push_back({markOf(f).markType, markOf(f).serial, vertex(f, 0).X < 1820});
    }
    EXPECT_EQ(frames, 3);   // no head: it reaches the ceiling
    std::sort(trims.begin(), trims.end());
    // Two jambs, two rooms and two kinds of trim make 2 x 2 x 2 = 8 strips: four in each room and
    // four of them skirtings.
    EXPECT_EQ(trims.size(), 8u);
    int inLeft = 0;
    for (const auto& t : trims)
        inLeft += std::get<2>(t) ? 1 : 0;
    EXPECT_EQ(inLeft, 4);
    EXPECT_EQ(std::count_if(trims.begin(), trims.end(), [](const auto& t) { return std::get<0>(t) == 39; }), 4);
}

TEST_F(FrameTest, WithoutFittingModelsNothingIsBuiltAndTheFlagsStay)
{
    room(0, 0, 3640, 2730);
    const int16_t w = fitting({910, 0}, {1820, 0}, 0, 1100, 2000);
    Make3D4Module::BuildStoreyTables();
    // Set after the tables are built, so the window is known there and the switch alone keeps the
    // frame from being made. TearDown puts the old value back.
    gNoTateguModel = -1;
    EXPECT_EQ(frame(w, 1000, 2000, -7), -7);
    EXPECT_EQ(built(), 0);
}

} // namespace
