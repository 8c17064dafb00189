// リモデル from the File menu: after a drawing was read, its rooms turn light
// grey, fixtures are marked grey, grey foundations go, the estimate rows go
// and the design outline opens empty. Detaching removes only the element's
// own rows.
#include "estimate_db_window_fixture.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "elements/fittings/estimate_db.h"
#include "elements/fixtures/shitazu_module.h"
#include "estimate/modal_answer.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "plan/draw/plan_draw_points.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/sheet_rows.h"
#include "platform/io/ini.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "program/change_stamps.h"
#include "support/user_input.h"

namespace {

// Appends a record and returns its index, which the caller stores as a node's RecIndex. With
// records 0 to 2 present, the upper bound is 2 and the new record goes to 3.
template <typename Rec>
int16_t newRecord(KindTable<Rec>& table, const Rec& rec)
{
    // The max covers an empty table whose upper bound plus one would lie below the lower bound:
    // the first record then goes to the lower bound itself.
    const int32_t i = std::max(table.Rec.ubound() + 1, table.Rec.lbound());
    table.Rec.redimPreserve(i);
    table.Rec[i] = rec;
    return int16_t(i);
}

class RemodelTest : public EstimateDbWindowTest {
protected:
    void SetUp() override
    {
        EstimateDbWindowTest::SetUp();
        CommonModule::MarkSaved();
        // Calls recorded during set-up are dropped, so a test sees only its own.
        ui->calls.clear();
    }
    // Makes a 1820 mm square room whose colour, fill, flags and sheet number all differ from what
    // the remodel leaves, so each expected change can be told from the starting state.
    int16_t room(int16_t storey)
    {
        const int16_t n = add(storey, ObjKind::Room, 0, {{0, 0}, {1820, 0}, {1820, 1820}, {0, 1820}});
        RoomRec r;
        // Node and record point at each other: Owner holds the node, RecIndex below holds the
        // record.
        r.Owner = n;
        r.Flags = 0x17F;
        r.Color = 0x123456;
        r.FillStyle = 1;
        r.EstimateFlag = -1;
        r.SheetId = 4;
        gDrawNode[n].RecIndex = newRecord(gRoomRec, r);
        return n;
    }
    // ASSERT_TRUE needs a void function, and a failure leaves only this helper, not the test that
    // called it.
    void row(int16_t kind, int16_t sheetNo)
    {
        ASSERT_TRUE(gSheetDB.execute(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\") VALUES (?, ?)"),
                                     {kind, sheetNo}));
    }
    // Gives the sheet rows as "kind/number", sorted by both columns as numbers, so 5/-58 comes
    // before 5/-57. The expected lists below rely on this order and not on the order of insertion.
    QStringList rows()
    {
        QStringList out;
        gSheetDB.forEach(QStringLiteral("SELECT \"種別\", \"シートNo\" FROM \"物件シート\" ORDER BY 1, 2"), {},
                         [&](const QVariantList& r) {
                             out << r[0].toString() + QLatin1Char('/') + r[1].toString();
                             return true;
                         });
        return out;
    }
    // リモデル with the file chosen in the dialog; the outline that opens is
    // looked at and cancelled. The window keeps the item hidden: its
    // handler is called as the item's click would call it.
    int remodel(bool readOk)
    {
        rec.readOk = readOk;
        platform::FileDialogResult chosen;
        chosen.accepted = true;
        chosen.fileName = data.filePath(QStringLiteral("old.qsz"));
        ui->pushFileAnswer(chosen);
        // Must exist before the handler runs, since the outline is answered while the handler is
        // still in progress. The remembered text is read before the click closes the form.
        ModalAnswer<SekkeiGaiyoForm> answer({[this](SekkeiGaiyoForm& f) {
            outlineName = f.gaiyoText(0).Text();
            EXPECT_USER_CLICK(&f.Command1(1));
        }});
        EXPECT_FALSE(form->mnu(QStringLiteral("mnuRemodel")).Visible());
        form->OnMnuRemodelClick();
        QCoreApplication::processEvents();
        return answer.shown;
    }

    // The starting text tells an outline that never opened from one that opened with an empty
    // name.
    QString outlineName = QStringLiteral("<not shown>");
};

TEST_F(RemodelTest, TheHiddenItemsHandlerMakesTheExistingHouseAGreyBaseWithoutEstimateRows)
{
    const int16_t r1 = room(1), r2 = room(2);
    const int16_t fixture = add(11, ObjKind::Bihin, 1);
    BihinRec b;
    b.Owner = fixture;
    b.EstimateFlag = -1;
    gDrawNode[fixture].RecIndex = newRecord(gBihinRec, b);
    // Two foundations that differ in the grey mark: only the one with Generated -1 may go.
    const int16_t greyKiso = add(14, ObjKind::Kiso, 0, {{0, 0}, {1820, 0}});
    gDrawNode[greyKiso].Generated = -1;
    const int16_t newKiso = add(14, ObjKind::Kiso, 0, {{0, 0}, {0, 1820}});
    row(2, r1);
    row(4, fixture);
    // This number is given outright and not taken from an element made here; the row must go as
    // well, as the sheet is expected to end up empty.
    row(5, 12);
    gGaiyou.Text[0] = QStringLiteral("旧邸");
    // Repeated because the elements and rows were added after the set-up had marked the drawing
    // saved.
    CommonModule::MarkSaved();
    ShitazuModule::InitShitazu(data.path());

    EXPECT_EQ(remodel(true), 1);

    // Each storey with rooms leaves its plan as an underlay picture with its
    // placement on the plan: the rooms and a metre of margin.
    for (int storey = 1; storey <= 2; ++storey) {
        const QString base = data.filePath(QStringLiteral("下図%1").arg(storey));
        const QImage underlay(base + QStringLiteral(".jpg"));
        EXPECT_EQ(underlay.width(), 144) << storey;
        // The rooms span 0 to 1820, so the margin gives 0 - 1000 = -1000 and 1820 + 1000 = 2820 on
        // both axes.
        EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("INFO"), QStringLiteral("RECT"), QString(),
                                                    base + QStringLiteral(".ini")),
                  QStringLiteral("-1000.00,-1000.00,2820.00,2820.00"));
    }
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("下図3.jpg"))));

    for (int16_t n : {r1, r2}) {
        const RoomRec& r = gRoomRec[gDrawNode[n].RecIndex];
        // Bits 0x70 are cleared and the others stay: 0x17F becomes 0x10F.
        EXPECT_EQ(r.Flags, 0x10F);
        EXPECT_EQ(r.Color, 0xFAFAFA);
        EXPECT_EQ(r.FillStyle, 6);
        EXPECT_EQ(r.EstimateFlag, -1);
        EXPECT_EQ(r.SheetId, -1);
    }
    EXPECT_EQ(gDrawNode[fixture].Generated, -1);
    EXPECT_EQ(gBihinRec[gDrawNode[fixture].RecIndex].SheetId, -1);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(CommonVozurModule::CountObjectsInList(14, ObjKind::Kiso), 1);
    // The count alone would not tell which foundation is left.
    EXPECT_TRUE(IsKindOf(gDrawNode[newKiso], ObjKind::Kiso));
    EXPECT_EQ(gRemodelMode, -1);
    EXPECT_TRUE(form->mnu(QStringLiteral("mnuGrayColor")).Visible());
    EXPECT_EQ(outlineName, QString()) << "the outline opens cleared";
    EXPECT_EQ(gGaiyou.Text[0], QString());
}

TEST_F(RemodelTest, TheHiddenItemsHandlerDoesNothingWhenTheDrawingCouldNotBeRead)
{
    const int16_t r1 = room(1);
    row(2, r1);
    EXPECT_EQ(remodel(false), 0);
    EXPECT_EQ(gRoomRec[gDrawNode[r1].RecIndex].Flags, 0x17F);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("2/%1").arg(r1)});
    EXPECT_EQ(gRemodelMode, 0);
}

// Each case seeds the same five rows, detaches one record and compares what remains. A wall owns
// kind 5 with its owner's number, and a type-2 wall also the row with -(owner + 1), here -58. So
// -57 would belong to owner 56 and must stay. A part owns the kind 4 row.
TEST_F(RemodelTest, DetachingRemovesOnlyTheElementsOwnRows)
{
    struct Case {
        const char* name;
        int16_t kind;
        std::function<int16_t()> make;  // the record index
        QStringList left;
    };
    const Case cases[] = {
        {"type-2 wall of owner 57", ObjKind::Kabe,
         [] {
             KabeRec k;
             k.Owner = 57;
             k.LineType = 2;
             k.EstimateFlag = -1;
             return newRecord(gKabeRec, k);
         },
         {"4/57", "5/-57", "5/58"}},
        {"plain wall of owner 57", ObjKind::Kabe,
         [] {
             KabeRec k;
             k.Owner = 57;
             k.LineType = 1;
             k.EstimateFlag = -1;
             return newRecord(gKabeRec, k);
         },
         {"4/57", "5/-58", "5/-57", "5/58"}},
        {"part object of owner 57", ObjKind::Buhin,
         [] {
             BuhinRec p;
             p.Owner = 57;
             p.EstimateFlag = -1;
             return newRecord(gBuhinRec, p);
         },
         {"5/-58", "5/-57", "5/57", "5/58"}},
        {"wall without a sheet link", ObjKind::Kabe,
         [] {
             KabeRec k;
             k.Owner = 57;
             k.LineType = 2;
             // With no sheet link nothing is deleted, although the owner's number matches rows in
             // the table.
             k.EstimateFlag = 0;
             return newRecord(gKabeRec, k);
         },
         {"4/57", "5/-58", "5/-57", "5/57", "5/58"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so the five seeds are the whole table.
        ASSERT_TRUE(gSheetDB.execute(QStringLiteral("DELETE FROM \"物件シート\"")));
        const std::pair<int16_t, int16_t> seed[] = {{5, 57}, {5, -58}, {5, -57}, {5, 58}, {4, 57}};
        for (const auto& [kind, no] : seed)
            row(kind, no);
        const int16_t index = c.make();
        form->DetachSheet(c.kind, index);
        EXPECT_EQ(rows(), c.left);
        // The cases use just these two kinds, so whatever is not a wall is looked up among the
        // parts.
        const int16_t link = c.kind == ObjKind::Kabe ? gKabeRec[index].EstimateFlag : gBuhinRec[index].EstimateFlag;
        const int16_t id = c.kind == ObjKind::Kabe ? gKabeRec[index].SheetId : gBuhinRec[index].SheetId;
        // Both fields end at -1 in every case, also for the wall that started with a flag of 0.
        EXPECT_EQ(link, -1);
        EXPECT_EQ(id, -1);
    }
}

} // namespace
