// Call names of fittings: which fittings get a label beside their wall,
// where it goes, and the rotated mark drawn there.
#include <QTemporaryDir>

#include "plan/model/design_outline.h"
#include "estimate/sheet_module.h"
#include "estimate_db.h"
#include "plan_fixture.h"
#include "platform/sys/database.h"

using namespace TateguModule;

namespace {

// Storey 1: rooms A (0..3640) and B (3640..7280) side by side, 2730 deep;
// a room without walls and a deleted room below them. Call names are
// measured on an image at 27 mm per pixel.
class CallNames : public FittingDrawingTest {
protected:
    // The base fixture comes first because the rooms are added to the plan it prepares. The master
    // path is set only once the database file exists, since the call-name look-up goes through
    // that global.
    void SetUp() override
    {
        FittingDrawingTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        dbPath = dir.filePath("qs_Engine3.mfl");
        ASSERT_TRUE(MakeEstimateDb(dbPath));
        platform::Database db;
        ASSERT_TRUE(db.open(dbPath, QStringLiteral("call-name-rows")));
        // Two sheets without a usable name, one with an empty string and one with NULL. Both must
        // read back as an empty call name and hide the label, which is a different result from a
        // sheet that is not looked up at all.
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO \"建具マスタ\" (\"シートID\", \"呼称\", \"シート属性\") "
                                              "VALUES (9001, '', 1), (9002, NULL, 1)")));
        // The old path is kept so that TearDown can put it back. One test also points the global
        // at a missing file, and that must not leak into other tests.
        savedDb = gMasterDBPath;
        gMasterDBPath = dbPath;
        addRoom(1, {{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
        addRoom(1, {{3640, 0}, {7280, 0}, {7280, 2730}, {3640, 2730}});
        // This room's outline has an edge exactly under the "room without walls" window, so that
        // case can only end hidden because the flag 0x80 takes the room out of the search.
        addRoom(1, {{0, 4000}, {3640, 4000}, {3640, 6000}, {0, 6000}}, 0x80);
        const int16_t del = addRoom(1, {{5000, 4000}, {8640, 4000}, {8640, 6000}, {5000, 6000}});
        // The node stays in the list with its outline intact and only gains the Hidden bit. A
        // search that compared outlines alone would still find its edge at y = 4000.
        gDrawNode[del].Kind |= KindFlag::Hidden;
        image = QImage(8, 8, QImage::Format_RGB32);
        measure = std::make_unique<platform::ImageCanvas>(&image);
        // Eight pixels span 8 * 27 = 216 plan units, so TextWidth and TextHeight on this canvas
        // answer in plan units and can be compared directly with wall coordinates.
        measure->Scale(0, 0, 8 * 27.0, 8 * 27.0);
    }
    void TearDown() override
    {
        // Restored before the base class cleans up, so nothing later runs against the temporary
        // database.
        gMasterDBPath = savedDb;
        FittingDrawingTest::TearDown();
    }
    QTemporaryDir dir;
    QString dbPath, savedDb;
    QImage image;
    // Declared after the image it points to: members are destroyed in reverse order, so the canvas
    // goes first. Swapping the two would leave it with a dangling pointer.
    std::unique_ptr<platform::ImageCanvas> measure;
};

TEST_F(CallNames, LabelShownOnlyWhereTheRulesSayAndOneTextHeightOffTheWall)
{
    struct Case {
        const char* what;
        PlanPoint a, b;
        // perimeterOnly holds -1 for true and 0 for false. With -1 a fitting between two rooms
        // gets no label, with 0 it does.
        int16_t kind, sheet, layer, perimeterOnly;
        bool shown;
        const char* name;   // the call name afterwards
    };
    // Two outcomes are kept apart here. A fitting whose sheet is looked up gets the new name even
    // if its label stays hidden, as the door between rooms does with "AW-2". An opening, or a
    // sheet of 0 or -1, keeps "old" because its name is never replaced.
    const Case cases[] = {
        {"exterior window, perimeter", {910, 0}, {2730, 0}, 0, 1001, 0, -1, true, "AW-1"},
        {"exterior window, all", {910, 0}, {2730, 0}, 0, 1001, 0, 0, true, "AW-1"},
        {"door between rooms, perimeter", {3640, 900}, {3640, 1800}, 6, 1002, 0, -1, false, "AW-2"},
        {"door between rooms, all", {3640, 900}, {3640, 1800}, 6, 1002, 0, 0, true, "AW-2"},
        {"rooms on another layer", {910, 0}, {2730, 0}, 0, 1001, 1, -1, false, "AW-1"},
        {"rooms on another layer, all", {910, 0}, {2730, 0}, 0, 1001, 1, 0, true, "AW-1"},
        {"room without walls", {910, 4000}, {2730, 4000}, 0, 1001, 0, -1, false, "AW-1"},
        {"deleted room", {5910, 4000}, {7730, 4000}, 0, 1001, 0, -1, false, "AW-1"},
        {"opening", {910, 0}, {2730, 0}, 11, 1001, 0, 0, false, "old"},
        {"no sheet", {910, 0}, {2730, 0}, 0, 0, 0, 0, false, "old"},
        {"sheet -1", {910, 0}, {2730, 0}, 0, -1, 0, 0, false, "old"},
        {"empty call name", {910, 0}, {2730, 0}, 0, 9001, 0, 0, false, ""},
        {"null call name", {910, 0}, {2730, 0}, 0, 9002, 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        const int16_t n = addFitting(4, c.a, c.b, c.kind, 1, 0, c.layer);
        TateguRec& r = rec(n);
        r.SheetId = c.sheet;
        // Starting from a stale name with the label switched on makes every hidden case prove that
        // the bit was actively cleared, and shows whether the name was rewritten or left alone.
        r.NameText = QStringLiteral("old");
        r.NameDisplay = 1;
        FindTateguRooms(n, c.perimeterOnly, *measure);
        // Only bit 0 of NameDisplay is compared, so other bits may change without failing the
        // test.
        EXPECT_EQ((r.NameDisplay & 1) != 0, c.shown) << c.what;
        EXPECT_EQ(r.NameText, QString::fromUtf8(c.name)) << c.what;
        if (c.shown) {
            // The label's centre lies one text height from the wall line.
            const double tw = std::round(measure->TextWidth(r.NameText));
            const double th = std::round(measure->TextHeight(r.NameText));
            // NamePos is the top left corner of the unrotated text box, so half the width and half
            // the height are added to reach the centre.
            const double cx = r.NamePos.x + tw / 2, cy = r.NamePos.y + th / 2;
            if (c.a.y == c.b.y) {
                // The absolute value accepts either side of the wall, because the side is checked
                // in the next test. The tolerance of one unit absorbs the rounding of NamePos to
                // whole numbers.
                EXPECT_NEAR(std::fabs(cy - c.a.y), th, 1.0) << c.what;
                EXPECT_NEAR(cx, (c.a.x + c.b.x) / 2.0, 1.0) << c.what;
            } else {
                // Along an upright wall the distance is still one text height, not one text width,
                // since the label is turned to run with the wall.
                EXPECT_NEAR(std::fabs(cx - c.a.x), th, 1.0) << c.what;
                EXPECT_NEAR(cy, (c.a.y + c.b.y) / 2.0, 1.0) << c.what;
            }
        }
        // Each fitting is removed before the next case, so that the cases meet the same plan of
        // rooms and no other fitting.
        CommonETCModule::DeleteDrawObject(n);
    }
}

TEST_F(CallNames, ExteriorLabelGoesOutsideTheRoom)
{
    const int16_t n = addFitting(4, {910, 0}, {2730, 0}, 0);
    rec(n).SheetId = 1001;
    FindTateguRooms(n, -1, *measure);
    const double th = std::round(measure->TextHeight(QStringLiteral("AW-1")));
    // Room A lies at y from 0 to 2730, so outside means negative y. The centre sits at -th and the
    // corner half a height further up: with th = 324 the result is -324 - 162 = -486.
    EXPECT_EQ(rec(n).NamePos.y, std::lround(-th - std::trunc(th / 2)));
    // The window runs from 910 to 2730, which puts its middle at 1820. Half the text width is
    // taken off to get the left edge.
    EXPECT_EQ(rec(n).NamePos.x, std::lround(1820 - std::trunc(std::round(measure->TextWidth("AW-1")) / 2)));
}

TEST_F(CallNames, MissingMasterLeavesTheLabelHiddenWithoutAnError)
{
    const int16_t n = addFitting(4, {910, 0}, {2730, 0}, 0);
    rec(n).SheetId = 1001;
    rec(n).NameText = QStringLiteral("old");
    rec(n).NameDisplay = 1;
    // The file does not exist in the temporary folder. The expected result is a cleared display
    // bit and an untouched name, with no error reaching the caller.
    gMasterDBPath = dir.filePath("missing.mfl");
    FindTateguRooms(n, 0, *measure);
    EXPECT_EQ(rec(n).NameDisplay & 1, 0);
    EXPECT_EQ(rec(n).NameText, QStringLiteral("old"));
}

TEST_F(CallNames, OnePointFittingAwayFromEveryWallStaysUnlabelled)
{
    // No room edge near it: the direction would come from its own points.
    const int16_t n = addFitting(4, {20000, 20000}, {20000, 20000}, 0);
    rec(n).SheetId = 1001;
    FindTateguRooms(n, 0, *measure);
    EXPECT_EQ(rec(n).NameDisplay & 1, 0);
    FindTateguRooms(-1, 0, *measure);   // no fitting: nothing happens
}

TEST_F(CallNames, GetTateguNameReadsTheMaster)
{
    EXPECT_EQ(SheetModule::GetTateguName(1001), QStringLiteral("AW-1"));
    // A NULL name and a sheet that is not in the master give the same answer. Qt's comparison also
    // treats null and empty strings as equal, so this does not tell those two apart.
    EXPECT_EQ(SheetModule::GetTateguName(9002), QString());
    EXPECT_EQ(SheetModule::GetTateguName(12345), QString());
}

// ---- the mark ----

class CallNameMarks : public FittingDrawingTest {
protected:
    void SetUp() override
    {
        FittingDrawingTest::SetUp();
        // The canvas starts at -1500 in both directions with 10 units per pixel, so a plan point p
        // falls on pixel (p + 1500) / 10. The pixel count further down depends on this.
        makeCanvas(300, 300, -1500, -1500, 10);
    }
    int16_t fitting(PlanPoint a, PlanPoint b, int16_t code)
    {
        const int16_t n = addFitting(4, a, b, 0, 1, code);
        rec(n).NameText = QStringLiteral("AW-1");
        // The same name and position for each fitting, so that differences between two frames come
        // from the fitting's points and code alone.
        rec(n).NamePos = {1000, -300};
        return n;
    }
    // Collects the output arguments of GetTateguCallNameMarkFrame. The width is signed, negative
    // when the text reads against the fitting's run, and the angle is in tenths of a degree, 900
    // being a quarter turn.
    struct Frame {
        PlanPoint origin;
        int32_t w = 0, h = 0, angle = 0;
        double ux = 0, uy = 0;
    };
    Frame frameOf(int16_t n)
    {
        Frame f;
        QString text;
        // The size goes onto the canvas before the frame is asked for, because the frame function
        // receives the canvas and no size of its own.
        canvas->Font().Size = GetTateguCallNameFontSize(*canvas);
        GetTateguCallNameMarkFrame(*canvas, n, f.origin, f.w, f.h, f.ux, f.uy, text, f.angle);
        return f;
    }
};

TEST_F(CallNameMarks, ReadsRightwardsOrUpwardsWhicheverWayTheFittingRuns)
{
    const Frame right = frameOf(fitting({0, 0}, {2000, 0}, 2));
    const Frame left = frameOf(fitting({2000, 0}, {0, 0}, 2));
    const Frame swapped = frameOf(fitting({0, 0}, {2000, 0}, 0));   // codes 0 and 1 swap the points
    EXPECT_EQ(right.angle, 0);
    EXPECT_EQ(left.angle, 0);
    EXPECT_GT(right.w, 0);
    // The text angle is 0 for both directions, and the reversed run shows up only in the sign of
    // the width. Code that uses w must therefore cope with negative values.
    EXPECT_EQ(left.w, -right.w);
    EXPECT_EQ(swapped.w, -right.w);
    EXPECT_EQ(right.origin.x, std::lround(1000 - right.w / 2.0));
    EXPECT_EQ(right.origin.y, std::lround(-300 - right.h / 2.0));
    const auto r1 = GetTateguCallNameMarkRect(*canvas, fitting({0, 0}, {2000, 0}, 2));
    const auto r2 = GetTateguCallNameMarkRect(*canvas, fitting({2000, 0}, {0, 0}, 2));
    // The rectangle comes out the same for both directions, so the sign of the width is already
    // evened out there. Corner 0 to 1 runs along the width and corner 0 to 3 along the height.
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(r1[1].x - r1[0].x, right.w);
    EXPECT_EQ(r1[3].y - r1[0].y, right.h);

    // Plan y grows downwards, so a fitting from y = 0 to 2000 runs down the page. Its text still
    // reads upwards at 900, with a negative width marking the reversal.
    EXPECT_EQ(frameOf(fitting({0, 0}, {0, 2000}, 2)).angle, 900);    // downwards: turned round
    EXPECT_LT(frameOf(fitting({0, 0}, {0, 2000}, 2)).w, 0);
    EXPECT_EQ(frameOf(fitting({0, 2000}, {0, 0}, 2)).angle, 900);    // upwards
    const Frame diag = frameOf(fitting({0, 0}, {1000, 1000}, 2));
    EXPECT_EQ(diag.angle, -450);                                      // along the fitting
    EXPECT_GT(diag.w, 0);
}

TEST_F(CallNameMarks, FontSizeFollowsTheZoomAndMarkIsRedWhenSelected)
{
    makeCanvas(300, 300, -1500, -1500, 10);
    const int32_t at10 = GetTateguCallNameFontSize(*canvas);
    makeCanvas(300, 300, -1500, -1500, 20);
    // Twice the units per pixel gives half the font size. The tolerance of one covers rounding to
    // a whole size.
    EXPECT_NEAR(GetTateguCallNameFontSize(*canvas), at10 / 2.0, 1.0);
    makeCanvas(300, 300, -1500, -1500, 1e6);
    // At this zoom the scaled size would round to 0, so the result is held at a minimum of 1.
    EXPECT_EQ(GetTateguCallNameFontSize(*canvas), 1);

    makeCanvas(300, 300, -1500, -1500, 10);
    const int16_t n = fitting({0, 0}, {2000, 0}, 2);
    auto count = [&](QRgb c) {
        // GDI may hold drawing back in a batch, so it is flushed before the image's pixels are
        // read.
        canvas->hDC().GdiFlush();
        int k = 0;
        // NamePos (1000, -300) falls on pixel (250, 120), inside this window. The right limit of
        // 340 lies beyond a 300 pixel canvas, hence the extra test against the image width.
        for (int y = 100; y < 150; ++y)
            for (int x = 180; x < 340 && x < image.width(); ++x)
                k += at(x, y) == c;
        return k;
    };
    DrawTateguCallNameMark(*canvas, n);
    EXPECT_GT(count(0xFF000000), 10);
    EXPECT_EQ(count(0xFFFF0000), 0);
    // A fresh canvas removes the black mark, so the second count sees the selected mark alone.
    makeCanvas(300, 300, -1500, -1500, 10);
    gDrawNode[n].Kind |= KindFlag::Selected;
    DrawTateguCallNameMark(*canvas, n);
    EXPECT_GT(count(0xFFFF0000), 10);
}

} // namespace
