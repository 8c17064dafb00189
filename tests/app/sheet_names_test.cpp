// Sheet display: the estimate sheet of each element as a label text, blue
// when the masters hold the sheet and magenta when they do not.
#include <QTemporaryDir>

#include "canvas_input_fixture.h"
#include "elements/fittings/estimate_db.h"

#include "app/app_globals.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/database.h"

namespace {
// Colours hold blue in the high byte and red in the low one, so 0xFF0000 is blue, not red.
constexpr int32_t kBlue = 0xFF0000;
constexpr int32_t kMagenta = 0xFF00FF;
constexpr int32_t kGrey = 0x808080;
} // namespace

// Prepares a master database in a temporary folder and builds bare nodes with records. The tests
// then call the form's text and label functions directly and read the overlay labels and lines on
// the canvas, without any mouse input.
class SheetNamesTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        FileIOModule::InitDrawingData();
        // The first value, 120, is what the expected opening width loses: 1820 - 120 = 1700.
        gKabeAtu = {120, 60};
        ASSERT_TRUE(dir.isValid());
        gMasterDBPath = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
        // The file has to exist with its tables before the script below adds to it.
        ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
        platform::Database db;
        ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("sheet-names-setup"), platform::Database::OpenMode::ReadWrite));
        // Only the room master is created here; the other tables, and row 1001 of the fittings,
        // must come from MakeEstimateDb. An UPDATE that matches no row is no error in SQL, so a
        // missing row 1001 would show only as a wrong caption later.
        ASSERT_TRUE(db.executeScript(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS \"部屋マスタ\" (\"シートID\" INTEGER PRIMARY KEY, \"シート名\" TEXT);"
            "INSERT INTO \"部屋マスタ\" (\"シートID\", \"シート名\") VALUES (301, '洋室仕上');"
            "INSERT INTO \"備品マスタ\" (\"シートID\", \"シート名\") VALUES (401, 'システムキッチン');"
            "INSERT INTO \"その他マスタ\" (\"シートID\", \"シート名\") VALUES (501, '腰壁');"
            "UPDATE \"建具マスタ\" SET \"建具幅\" = 0, \"シート名\" = 'AW-1' WHERE \"シートID\" = 1001;")))
            << db.lastError().toStdString();
        form->gFlowDrawType = 0;
    }
    void TearDown() override
    {
        // The labels sit on the form's canvas, so they go before the base takes the form down.
        form->UnloadSheetLabels();
        // The path is global and points into this test's temporary folder, which is deleted with
        // the fixture.
        gMasterDBPath.clear();
        CanvasInputTest::TearDown();
    }
    // A node of the kind on the list, its record made by make(), two points.
    template <class Make>
    int16_t node(int16_t list, int16_t kind, Make make, PlanPoint a = {0, 0}, PlanPoint b = {1820, 0})
    {
        const int16_t n = CommonETCModule::AddDrawLink(list);
        DrawNode& d = gDrawNode[n];
        d.Kind = kind;
        // No partner; the corner pair test sets this to the other fitting's node.
        d.Source = -1;
        // The highest index, so two points.
        d.Points.redim(1);
        d.Points[0] = a;
        d.Points[1] = b;
        d.PointCount = 2;
        // Only the record differs by kind: make() allocates it, fills it and returns its index.
        d.RecIndex = make();
        return n;
    }
    int16_t fitting(int16_t type, int16_t width, int16_t height, int16_t sheet)
    {
        return node(4, ObjKind::Tategu, [&] {
            const int16_t r = FileIOModule::AllocTateguRec();
            gTateguRec[r].TypeCode = type;
            gTateguRec[r].Width = width;
            gTateguRec[r].Height = height;
            gTateguRec[r].SheetId = sheet;
            return r;
        });
    }
    // A label and a line with the same index belong to one element and take the same colour.
    platform::OverlayLabel& label(int i) { return form->mainCanvas->Label(QStringLiteral("SheetLabel"), i); }
    platform::OverlayLine& line(int i) { return form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), i); }

    QTemporaryDir dir;
};

TEST_F(SheetNamesTest, LookUpsOfNoSheetNeverOpenTheDatabase)
{
    // No file is there, so a lookup that tried to open it would throw, as the last check shows.
    gMasterDBPath = dir.filePath(QStringLiteral("none/missing.mfl"));
    // Arbitrary values that show the lookup leaves its output arguments alone when there is no
    // sheet.
    int16_t w = 7, h = 8;
    EXPECT_EQ(form->TateguSheetName(-1, w, h), QString());
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 8);
    EXPECT_EQ(form->RoomSheetName(-1), QString());
    EXPECT_EQ(form->BihinSheetName(-1), QString());
    EXPECT_EQ(form->KabeSheetName(-1), QString());
    // A real id needs the database: its absence is an error, not "no sheet".
    EXPECT_THROW(form->RoomSheetName(301), vb::RuntimeError);
}

TEST_F(SheetNamesTest, FittingTextsGiveNameWidthAndHeight)
{
    // SheetNameStr acts only on the kind shown, so this is set before any call.
    form->gFlowDrawType = ObjKind::Tategu;
    // Sheet 999 is in no master. The name becomes the unknown text, but the size still comes from
    // the record.
    const int16_t missing = fitting(1, 1690, 1170, 999);
    form->SheetNameStr(missing, 0);
    EXPECT_EQ(label(0).Caption, QStringLiteral("未知のシート\r\n1690 x 1170"));
    EXPECT_EQ(int32_t(label(0).ForeColor), kMagenta);
    EXPECT_EQ(int32_t(line(0).BorderColor), kMagenta);

    // A corner pair: both widths.
    const int16_t partner = fitting(3, 780, 1170, -1);
    const int16_t corner = fitting(3, 1690, 1170, 999);
    // Source makes the two a corner pair; the text puts the partner's width, 780, before the
    // fitting's own 1690.
    gDrawNode[corner].Source = partner;
    form->SheetNameStr(corner, 1);
    EXPECT_EQ(label(1).Caption, QStringLiteral("未知のシート\r\n(780 + 1690) x 1170"));

    // No sheet of its own (0 or -1) is no unknown sheet: not set, in grey.
    for (int16_t none : {int16_t(0), int16_t(-1)}) {
        // Both passes write to label 3, each for a new fitting.
        form->SheetNameStr(fitting(1, 600, 570, none), 3);
        EXPECT_EQ(label(3).Caption, QStringLiteral("未設定\r\n600 x 570")) << none;
        EXPECT_EQ(int32_t(label(3).ForeColor), kGrey) << none;
        EXPECT_EQ(int32_t(line(3).BorderColor), kGrey) << none;
    }

    // A sheet whose width is 0: the opening's length less the wall.
    const int16_t found = fitting(1, 600, 570, 1001);
    form->SheetNameStr(found, 2);
    // The sheet's width of 0 is replaced by 1820 - 120 = 1700. The record's own width, 600, is not
    // used, while its height of 570 is.
    EXPECT_EQ(label(2).Caption, QStringLiteral("AW-1\r\n1700 x 570"));
    EXPECT_EQ(int32_t(label(2).ForeColor), kBlue);
    EXPECT_EQ(int32_t(line(2).BorderColor), kBlue);
}

TEST_F(SheetNamesTest, WallRoomAndFixtureTexts)
{
    const int16_t low = node(6, ObjKind::Kabe, [] {
        const int16_t r = FileIOModule::AllocKabeRec();
        gKabeRec[r].LineType = 2;
        gKabeRec[r].SheetId = -1;
        // With no sheet and no finish either, both lines of the caption read なし.
        gKabeRec[r].Value1 = -1;
        return r;
    });
    const int16_t rail = node(6, ObjKind::Kabe, [] {
        const int16_t r = FileIOModule::AllocKabeRec();
        gKabeRec[r].LineType = 1;
        // 501 is a row of その他マスタ, so the rail's caption is just that sheet's name.
        gKabeRec[r].SheetId = 501;
        return r;
    });
    const int16_t room = node(1, ObjKind::Room, [&] {
        const int16_t r = FileIOModule::AllocRoomRec(-1);
        gRoomRec[r].SheetId = 301;
        return r;
    });

    // Not the displayed kind: nothing changes.
    form->gFlowDrawType = ObjKind::Room;
    // A marker text: it survives if the call returns without touching the label.
    label(0).Caption = QStringLiteral("before");
    form->SheetNameStr(low, 0);
    EXPECT_EQ(label(0).Caption, QStringLiteral("before"));

    form->gFlowDrawType = ObjKind::Kabe;
    form->SheetNameStr(low, 0);
    EXPECT_EQ(label(0).Caption, QStringLiteral("なし\r\n仕上：なし"));
    // Blue even without a sheet, unlike a fitting, which turns grey.
    EXPECT_EQ(int32_t(label(0).ForeColor), kBlue);
    form->SheetNameStr(rail, 1);
    EXPECT_EQ(label(1).Caption, QStringLiteral("腰壁"));

    form->gFlowDrawType = ObjKind::Room;
    form->SheetNameStr(room, 2);
    EXPECT_EQ(label(2).Caption, QStringLiteral("洋室仕上"));
    EXPECT_EQ(int32_t(label(2).ForeColor), kBlue);
}

TEST_F(SheetNamesTest, RoofItemsOfTheStoreyAreLabelled)
{
    auto roofItem = [&](int16_t kind, int16_t kai, int16_t sheet) {
        const int16_t n = node(12, kind, [&] {
            // Dormers and roof windows keep their records in separate tables, so the kind decides
            // both the allocation and where the sheet id is written.
            const int16_t r = kind == ObjKind::Douma ? FileIOModule::AllocDoumaRec() : FileIOModule::AllocRoofWindRec();
            if (kind == ObjKind::Douma)
                gDoumaRec[r].SheetId = sheet;
            else
                gRoofWindRec[r].SheetId = sheet;
            return r;
        });
        // For roof items Code holds the storey, which IsFlowsForYane compares with the one asked
        // for.
        gDrawNode[n].Code = kai;
        return n;
    };
    const int16_t dormer = roofItem(ObjKind::Douma, 2, 401);
    // On storey 1, so labelling storey 2 must leave it out.
    const int16_t window = roofItem(ObjKind::RoofWind, 1, 999);
    EXPECT_TRUE(form->IsFlowsForYane(dormer, 2));
    EXPECT_FALSE(form->IsFlowsForYane(dormer, 1));
    EXPECT_TRUE(form->IsFlowsForYane(window, 1));

    form->SetupFlowsForYane(2, 12, 0);
    // Sheet 401 comes from the fixture master, 備品マスタ.
    EXPECT_EQ(label(0).Caption, QStringLiteral("システムキッチン"));
    EXPECT_TRUE(label(0).Visible);
    // One label only: the window is on the same list but on the other storey.
    EXPECT_FALSE(form->mainCanvas->hasOverlay(QStringLiteral("SheetLabel"), 1));
}

TEST_F(SheetNamesTest, TheLabelBuilderLabelsEachElementOfTheShownKind)
{
    // Two fittings and a room share list 4, so the builder has to filter by kind and not just walk
    // the list.
    fitting(1, 1690, 1170, 999);
    fitting(1, 600, 570, 1001);
    node(4, ObjKind::Room, [] { return FileIOModule::AllocRoomRec(-1); });   // not shown
    form->gFlowDrawType = ObjKind::Tategu;
    form->SetupFlows(4, ObjKind::Tategu, 4);
    ASSERT_TRUE(form->mainCanvas->hasOverlay(QStringLiteral("SheetLabel"), 1));
    // Labels are numbered without gaps, so the skipped room leaves no index 2.
    EXPECT_FALSE(form->mainCanvas->hasOverlay(QStringLiteral("SheetLabel"), 2));
    // Newest first on the list.
    EXPECT_EQ(label(0).Caption, QStringLiteral("AW-1\r\n1700 x 570"));
    EXPECT_TRUE(label(1).Visible);
    EXPECT_GT(label(1).Width, 0);
    // Rebuilding starts afresh.
    form->gFlowDrawType = ObjKind::Room;
    form->SetupFlows(4, ObjKind::Room, 4);
    EXPECT_TRUE(form->mainCanvas->hasOverlay(QStringLiteral("SheetLabel"), 0));
    // The first build left labels 0 and 1. The list has one room, so label 1 must be gone and not
    // linger from before.
    EXPECT_FALSE(form->mainCanvas->hasOverlay(QStringLiteral("SheetLabel"), 1));
}
