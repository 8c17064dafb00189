// The area table from small drawings: rooms made the way the room command
// makes them (outline, record, label update), the storey perimeters rebuilt
// from them, then every entry and area text compared.
#include <functional>
#include <set>
#include <vector>

#include "estimate/areas/area_table.h"
#include "estimate_fixture.h"
#include "plan/derived/rebuild.h"
#include "plan/polygons/polygon_debug.h"
#include "platform/draw/picturebox.h"
#include "program/change_stamps.h"
#include "program/program_globals.h"

namespace {

// Flag words of the fixtures: room type in the low four bits.
constexpr int16_t kRoom = 0x70;            // 床面積 建築面積 施工面積
// The area bits are 0x40 for the floor area, 0x20 for the building area and 0x10 for the
// construction area; 0x80 means no walls. So 0x21 is a type 1 room with the building bit alone.
constexpr int16_t kWalledPorch = 0x21;     // 建築面積 only, with walls
constexpr int16_t kOpenBalcony = 0xC6;     // 壁なし 床面積, balcony
// The same area bits as kRoom, with 11 in the type bits.
constexpr int16_t kTatami = 0x7B;

// Drawing coordinates are millimetres, while the table holds square metres.
constexpr double kRoomM2 = 3.640 * 3.640;  // 13.2496
constexpr double kPorchM2 = 0.910 * 1.820; // 1.6562

// Every test draws rooms through room(), runs CalcAreaTable and then reads three results: the
// numbers in gAreaTable, the outline texts in gGaiyou and the texts in gAreaSummary. Fixed flags
// and outline texts are inputs as well, so SetUp has to put them back.
class AreaTableTest : public EstimateTest {
protected:
    void SetUp() override
    {
        EstimateTest::SetUp();
        gAreaFixed.fill(0);
        for (QString& t : gGaiyou.Text)
            t = QStringLiteral("0.00");
        // A marker: CalcAreaTable fills summary texts 0 to 9 and must leave this one alone, which
        // the table-driven test checks after each case.
        gAreaSummary[10] = QStringLiteral("7.77");
    }
    void TearDown() override
    {
        gAreaFixed.fill(0);
        gDebug = 0;
        // The canvas is a local object of the debug test, so the pointer to it must not stay set
        // for later tests.
        GaisyuModule::SetDebugPlanCanvas(nullptr);
        EstimateTest::TearDown();
    }
    // A room drawn on a storey: outline, record and label as the room
    // command leaves them.
    static int16_t room(int16_t storey, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t flags)
    {
        const int16_t n = rect(storey, x1, y1, x2, y2, flags);
        RoomModule::UpdateRoomLabel(n);
        // The stamp records that rooms have changed, which is what makes the stored perimeters out
        // of date; they are kept as long as nothing has changed.
        CommonModule::BumpChangeStamp(StampTag::Room);
        return n;
    }
    static RoomRec& rec(int16_t n) { return gRoomRec[gDrawNode[n].RecIndex]; }
};

// One drawing with its expected results. The first number of each pair is an index into the table
// or text array named by the member.
struct AreaCase {
    const char* what;
    std::function<void()> draw;
    // Every entry not listed must be 0, unless the case looks at a few only.
    std::vector<std::pair<int, double>> entries;
    // When true, entries that are not listed go unchecked, so a case can concentrate on the few it
    // is about.
    bool onlyListed = false;
    std::vector<std::pair<int, const char*>> texts;     // design-outline texts
    std::vector<std::pair<int, const char*>> summary;   // gAreaSummary
};

TEST_F(AreaTableTest, EntriesAndTextsOfSmallDrawings)
{
    const auto walledRoom = [] { room(1, 0, 0, 3640, 3640, kRoom); };
    // Four rooms round a 1.82 m square courtyard in a 5.46 m square.
    const auto courtyardHouse = [] {
        // Entries 158 and 32 add up the outline of each room, so shared sides count twice: 2 ×
        // 14.56 + 2 × 7.28 = 43.68 m.
        room(1, 0, 0, 5460, 1820, kRoom);
        room(1, 0, 3640, 5460, 5460, kRoom);
        room(1, 0, 1820, 1820, 3640, kRoom);
        room(1, 3640, 1820, 5460, 3640, kRoom);
    };
    const std::vector<AreaCase> cases = {
        {"empty drawing",
         [] {
             // Texts 5 and 14 are filled in beforehand to show that an empty drawing does not wipe
             // a site or veranda area already entered.
             gGaiyou.Text[5] = QStringLiteral("150.00");
             gGaiyou.Text[14] = QStringLiteral("3.20");
         },
         {},
         false,
         {{5, "150.00"}, {6, "0.00"}, {7, "0.00"}, {8, "0.00"}, {9, "0.00"}, {10, "0.00"}, {14, "3.20"}},
         {{0, "0.00"}, {1, "0.00"}, {2, "0.00"}, {3, "0.00"}, {4, "0.00"}, {5, "0.00"}, {6, "0.00"},
          {7, "0.00"}, {8, "0.00"}, {9, "0.00"}}},
        {"walled porch counted in the building area only, inside the perimeter",
         [] {
             room(1, 0, 0, 3640, 3640, kRoom);
             // The porch has walls, so the perimeter encloses both rooms: 13.2496 + 1.6562 =
             // 14.9058 m². The floor area takes the porch out again and is 13.2496, while the
             // building area keeps it and reads "14.90".
             room(1, 3640, 0, 4550, 1820, kWalledPorch);
         },
         {{0, kRoomM2},
          {3, kPorchM2},
          {43, kRoomM2 + kPorchM2},
          {42, kRoomM2},
          {45, kRoomM2},
          {116, kRoomM2},
          {131, kRoomM2 + kPorchM2},
          {158, 14.56 + 5.46},
          {32, 14.56 + 5.46},
          {168, 1}},
         false,
         {{6, "14.90"}, {7, "13.24"}, {8, "13.24"}},
         {{0, "13.24"}, {1, "1.65"}}},
        {"wall-less balcony on storey 2 in the floor area",
         [] { room(2, 0, 0, 910, 3640, kOpenBalcony); },
         {{1, 3.3124}, {34, 3.3124}, {200, 3.3124}, {42, 3.3124}, {132, 3.3124}, {165, 1}},
         false,
         {{9, "3.31"}, {7, "3.31"}, {14, "3.31"}},
         {{5, "3.31"}}},
        {"two tatami rooms: the mats of the later one in list order",
         [] {
             // New elements are linked at the head of the list, so this first room is visited last
             // and its mats overwrite the other's. With a module of 910 a mat is 0.91 × 1.82 =
             // 1.6562 m², and 7.4529 / 1.6562 = 4.5.
             room(1, 3640, 0, 6370, 2730, kTatami);   // 4.5 mats, last on the list
             room(1, 0, 0, 3640, 2730, kTatami);      // 6 mats
         },
         {{0, 17.3901},
          {42, 17.3901},
          {43, 17.3901},
          {45, 17.3901},
          {116, 17.3901},
          {131, 17.3901},
          {137, 17.3901},
          {155, 4.5},
          {158, 23.66},
          {32, 23.66},
          {172, 2}},
         false,
         {{8, "17.39"}},
         {}},
        {"fixed storey-1 area",
         [&] {
             walledRoom();
             // Flag 2 fixes text 8, the storey 1 area. The 120.5 then feeds the floor, total and
             // building entries, while entries 45 and 116 and summary text 0 still come from the
             // drawing. The fixed text keeps its form, but the texts derived from it get two
             // decimals.
             gAreaFixed[2] = -1;
             gGaiyou.Text[8] = QStringLiteral("120.5");
         },
         {{0, 120.5}, {42, 120.5}, {43, 120.5}, {45, kRoomM2}, {116, kRoomM2}},
         true,
         {{8, "120.5"}, {7, "120.50"}, {6, "120.50"}},
         {{0, "13.24"}}},
        {"fixed storey-1 area that is no number",
         [&] {
             walledRoom();
             gAreaFixed[2] = -1;
             // Unreadable fixed text is left standing and counts as 0 in everything derived from
             // it.
             gGaiyou.Text[8] = QStringLiteral("abc");
         },
         {{0, 0}, {42, 0}, {43, 0}, {45, kRoomM2}},
         true,
         {{8, "abc"}, {7, "0.00"}, {6, "0.00"}},
         {}},
        {"fixed building and total areas keep their texts",
         [&] {
             walledRoom();
             gAreaFixed[0] = -1;
             gAreaFixed[1] = -1;
             // A fixed text is also read back into its entry: "99.5" becomes entry 43, and the
             // empty total becomes 0 in entry 42 although storey 1 still has its computed area.
             gGaiyou.Text[6] = QStringLiteral("99.5");
             gGaiyou.Text[7] = QStringLiteral("");
         },
         {{0, kRoomM2}, {43, 99.5}, {42, 0}},
         true,
         {{6, "99.5"}, {7, ""}, {8, "13.24"}},
         {}},
        {"construction area cut, not rounded, to hundredths",
         [] { room(1, 0, 0, 5300, 2330, kRoom); },
         {{0, 12.349}, {42, 12.349}, {43, 12.349}, {45, 12.349}, {116, 12.349}, {131, 12.349}, {158, 15.26},
          {32, 15.26}},
         false,
         {{6, "12.34"}, {7, "12.34"}, {8, "12.34"}},
         {{0, "12.34"}}},
        {"an area whose hundredths lie a hair below in binary",
         [] { room(1, 0, 0, 500, 580, kRoom); },
         {{45, 0.29}},
         true,
         {{6, "0.29"}, {7, "0.29"}, {8, "0.29"}},
         {{0, "0.29"}}},
        {"rooms with sheets outside remodel mode",
         [] {
             // Both rooms have a sheet, but remodel mode is off, so entries 202 to 207 must stay
             // 0.
             rec(room(1, 0, 0, 3640, 3640, kRoom)).SheetId = 3;
             rec(room(1, 3640, 0, 5460, 1820, 0x50)).SheetId = 3;
         },
         {{202, 0}, {203, 0}, {204, 0}, {205, 0}, {206, 0}, {207, 0}},
         true,
         {},
         {}},
        {"rooms with and without sheets in remodel mode",
         [] {
             rec(room(1, 0, 0, 3640, 3640, kRoom)).SheetId = 3;
             // Without the building bit this room goes to entry 202, 1.82 × 1.82 = 3.3124 m²,
             // while the kRoom above goes to 205. The room without a sheet and the one with -1 add
             // to neither.
             rec(room(1, 3640, 0, 5460, 1820, 0x50)).SheetId = 3;
             room(1, 0, 3640, 910, 4550, kRoom);
             rec(room(2, 0, 0, 910, 910, kRoom)).SheetId = -1;   // detached
             gRemodelMode = -1;
         },
         {{202, 1.82 * 1.82}, {203, 0}, {204, 0}, {205, kRoomM2}, {206, 0}, {207, 0}},
         true,
         {},
         {}},
        // A storey in two buildings: each counted once, through the one
        // perimeter that keeps both loops (7.28 x 5.46 m house and a
        // detached 1.82 x 1.82 m tatami room, 2 mats).
        {"house and a detached tatami annex",
         [] {
             room(1, 0, 0, 7280, 5460, kRoom);
             room(1, 9100, 0, 10920, 1820, kTatami);
         },
         {{0, 43.0612},
          {42, 43.0612},
          {43, 43.0612},
          {45, 43.0612},
          {116, 43.0612},
          {131, 43.0612},
          {137, 3.3124},
          {155, 2.0},
          {158, 25.48 + 7.28},
          {32, 25.48 + 7.28},
          {172, 1}},
         false,
         {{6, "43.06"}, {7, "43.06"}, {8, "43.06"}},
         {{0, "43.06"}}},
        // The courtyard is no floor (29.8116 - 3.3124 m²).
        {"rooms round a courtyard",
         courtyardHouse,
         {{0, 26.4992},
          {42, 26.4992},
          {43, 26.4992},
          {45, 26.4992},
          {116, 26.4992},
          {131, 26.4992},
          {158, 43.68},
          {32, 43.68}},
         false,
         {{6, "26.49"}, {7, "26.49"}, {8, "26.49"}},
         {{0, "26.49"}}},
        // Three separate buildings on storey 2, none in line with another:
        // 3.64 x 2.73, 1.82 x 1.82 and 2.73 x 1.82 m (9.9372 + 3.3124 +
        // 4.9686 m²).
        {"three separate buildings",
         [] {
             // All rooms are on storey 2, so the building area in entry 43 stays 0 although kRoom
             // carries that bit; the total in entry 42 gets the full 18.2182.
             room(2, 0, 0, 3640, 2730, kRoom);
             room(2, 5460, 910, 7280, 2730, kRoom);
             room(2, 910, 4550, 3640, 6370, kRoom);
         },
         {{1, 18.2182}, {42, 18.2182}, {43, 0}, {117, 18.2182}},
         true,
         {{9, "18.21"}, {7, "18.21"}, {8, "0.00"}, {6, "0.00"}},
         {{0, "18.21"}}},
        // Two buildings and the courtyard house above, four loops: 9.9372 +
        // 7.4529 + 26.4992 m².
        {"two buildings and a courtyard house",
         [&] {
             courtyardHouse();
             room(1, 7280, 910, 10920, 3640, kRoom);
             room(1, 1820, 7280, 4550, 10010, kRoom);
         },
         {{0, 43.8893}, {42, 43.8893}, {43, 43.8893}, {116, 43.8893}},
         true,
         {{8, "43.88"}, {7, "43.88"}, {6, "43.88"}},
         {{0, "43.88"}}},
        {"tatami room without a module",
         [] { rec(room(1, 0, 0, 3640, 2730, kTatami)).Module = 0; },
         {{137, 9.9372}, {155, 0}, {172, 1}},
         true,
         {},
         {}},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.what);
        FileIOModule::InitDrawingData();
        // The framework runs SetUp once per test, not per case, so it is called again here to
        // clear the fixed flags, texts and table left by the previous case. It has to come before
        // draw(), which sets flags and texts of its own.
        SetUp();
        c.draw();
        RoomModule::CalcAreaTable();
        std::set<int> listed;
        for (const auto& [i, v] : c.entries) {
            // Areas are sums of products in binary floating point, so listed values are compared
            // with a tolerance; unlisted entries must be exactly 0.
            EXPECT_NEAR(gAreaTable[std::size_t(i)], v, 1e-9) << "entry " << i;
            listed.insert(i);
        }
        if (!c.onlyListed)
            for (int i = 0; i < 263; ++i)
                if (!listed.count(i))
                    EXPECT_EQ(gAreaTable[std::size_t(i)], 0.0) << "entry " << i;
        // Texts are cut to hundredths, 12.349 to "12.34". A plain cut would go wrong at 0.29,
        // because 0.29 × 100 in doubles lies just under 29 and would give "0.28".
        for (const auto& [i, t] : c.texts)
            EXPECT_EQ(gGaiyou.Text[std::size_t(i)], QString::fromUtf8(t)) << "text " << i;
        for (const auto& [i, t] : c.summary)
            EXPECT_EQ(gAreaSummary[i], QString::fromUtf8(t)) << "summary " << i;
        EXPECT_EQ(gAreaSummary[10], QStringLiteral("7.77"));
    }
}

TEST_F(AreaTableTest, NonzeroVerandaAndSiteTextsSurviveZeroOnesAreReplaced)
{
    room(2, 0, 0, 910, 1820, 0xC5);   // wall-less veranda
    room(2, 910, 0, 1820, 910, kOpenBalcony);
    for (const char* veranda : {"0.00", "0", "", "x", "2.5"}) {
        gGaiyou.Text[14] = QString::fromUtf8(veranda);
        gGaiyou.Text[5] = QStringLiteral("0.00");
        RoomModule::CalcAreaTable();
        // Only 2.5 reads as a nonzero number; the empty text and "x" count as zero and are
        // replaced. Adding before cutting would give 1.6562 + 0.8281 = 2.4843 and the text "2.48"
        // instead of "2.47".
        const bool zero = QString::fromUtf8(veranda) != QLatin1String("2.5");
        // 1.6562 and 0.8281 cut to 1.65 and 0.82 before they are added.
        EXPECT_EQ(gGaiyou.Text[14], zero ? QStringLiteral("2.47") : QStringLiteral("2.5")) << veranda;
        EXPECT_EQ(gGaiyou.Text[5], QStringLiteral("0.00"));   // no site sheet
    }
}

TEST_F(AreaTableTest, DebugDrawingShowsAddedSubtractedAndPerimeterOutlinesOnlyInDebugMode)
{
    platform::PictureBox canvas;
    canvas.resize(200, 200);
    // 8000 mm across 200 pixels is 40 mm per pixel, with a margin round the rooms so that their
    // outlines fall inside the image.
    canvas.Scale(-1000, -1000, 7000, 7000);
    GaisyuModule::SetDebugPlanCanvas(&canvas);
    room(1, 0, 0, 3640, 3640, kRoom);
    room(1, 3640, 0, 4550, 1820, kWalledPorch);            // subtracted
    room(1, 0, 3640, 910, 4550, int16_t(0xC0));             // wall-less, added
    const auto colours = [&] {
        // Collects the distinct colours of all pixels; the mask drops the alpha byte.
        std::set<uint32_t> seen;
        const QImage& img = canvas.Image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                seen.insert(img.pixel(x, y) & 0xFFFFFFu);
        return seen;
    };
    // This first run, with debugging off, must leave the canvas white; it also builds the
    // perimeters that the second run reuses.
    RoomModule::CalcAreaTable();
    EXPECT_EQ(colours(), std::set<uint32_t>{0xFFFFFFu});
    // The perimeters stand (no change since), so only the table draws.
    gDebug = -1;
    RoomModule::CalcAreaTable();
    const std::set<uint32_t> seen = colours();
    EXPECT_TRUE(seen.count(0xFF0000u)) << "added, red";   // COLORREF 0x0000FF
    EXPECT_TRUE(seen.count(0x0000FFu)) << "subtracted, blue";
    EXPECT_TRUE(seen.count(0xFF00FFu)) << "perimeter, magenta";
    // Drawing does not alter the result: the perimeter less the porch plus the wall-less room is
    // 13.2496 + 0.8281 m².
    EXPECT_NEAR(gAreaTable[0], kRoomM2 + 0.8281, 1e-9);
}

} // namespace

TEST_F(AreaTableTest, RewrittenAreaTextsMarkTheDrawingModifiedUnchangedOnesDoNot)
{
    room(1, 0, 0, 3640, 3640, kRoom);
    // Brings every text up to date first, so that each step below has exactly the staleness it
    // puts in.
    RoomModule::CalcAreaTable();
    ASSERT_EQ(gGaiyou.Text[8], QStringLiteral("13.24"));

    // A stale outline text is rewritten: the drawing has changed.
    gGaiyou.Text[8] = QStringLiteral("0.00");
    // The stale text is set before MarkSaved, so only the rewrite by CalcAreaTable can make the
    // drawing count as modified.
    CommonModule::MarkSaved();
    RoomModule::CalcAreaTable();
    EXPECT_EQ(gGaiyou.Text[8], QStringLiteral("13.24"));
    EXPECT_TRUE(CommonModule::IsModifiedSinceSave());

    // So is a stale summary text alone.
    gAreaSummary[0] = QStringLiteral("1.00");
    CommonModule::MarkSaved();
    RoomModule::CalcAreaTable();
    EXPECT_EQ(gAreaSummary[0], QStringLiteral("13.24"));
    EXPECT_TRUE(CommonModule::IsModifiedSinceSave());

    // Nothing to rewrite: nothing changed.
    CommonModule::MarkSaved();
    RoomModule::CalcAreaTable();
    EXPECT_FALSE(CommonModule::IsModifiedSinceSave());
}
