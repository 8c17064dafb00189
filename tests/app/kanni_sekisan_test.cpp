// The simple estimate as the user reaches it: the "簡易見積" key of the plan
// window, the area basis, then the estimate over the rooms drawn with the
// room palette.
#include <functional>

#include <QApplication>
#include <QFile>
#include <QTimer>

#include "app/palettes/room_palette.h"
#include "estimate/areas/area_table.h"
#include "estimate/areas/kanni_form.h"
#include "estimate/areas/menseki_form.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "plan/derived/rebuild.h"
#include "plan/editing/palette_fixture.h"
#include "program/change_stamps.h"
#include "support/user_input.h"
#include "platform/io/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "support/when_shown.h"

namespace {

class KanniSekisanTest : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        gAreaFixed.fill(0);
        for (QString& t : gGaiyou.Text)
            t = QStringLiteral("0.00");
        vb::DeleteSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("KanniTanni"));
        vb::DeleteSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("TuboPara"));
    }
    void TearDown() override
    {
        gAreaFixed.fill(0);
        PaletteTest::TearDown();
    }
    void clickKey()
    {
        QWidget* key = form->button(QStringLiteral("kKanniSekisan")).widget();
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(key->isVisible());
        EXPECT_USER_CLICK(key);
    }
    void drawRoom(const QString& kind, PlanPoint a, PlanPoint b)
    {
        clickToolKey("kInputRoom");
        RoomSelectForm* opened = RoomSelectForm::existing();
        ASSERT_NE(opened, nullptr) << "the room palette did not open";
        RoomSelectForm& p = *opened;
        for (int i = 0; i < p.List1->ListCount(); ++i)
            if (p.List1->List(i) == kind) {
                p.List1->scrollToItem(p.List1->item(i));
                EXPECT_EQ(userinput::click(p.List1->viewport(), Qt::LeftButton, {},
                                           p.List1->visualItemRect(p.List1->item(i)).center()),
                          QString());
            }
        ASSERT_EQ(p.List1->Text(), kind);
        click(a.x, a.y);
        move(b.x, b.y);
        click(b.x, b.y);
    }
    static void clickBox(platform::CheckBox& c)
    {
        EXPECT_EQ(userinput::click(&c, Qt::LeftButton, {}, QPoint(6, c.height() / 2)), QString());
    }
};

TEST_F(KanniSekisanTest, CancelInTheAreaBasisKeepsTheFixedFlagsAndShowsNoEstimate)
{
    gGaiyou.Text[6] = QStringLiteral("125.40");
    gGaiyou.Text[10] = QStringLiteral("0.00");
    gAreaFixed[0] = -1;   // fixed in an earlier area basis
    bool seen = false;
    whenShown<MensekiForm>([&](MensekiForm& m) {
        seen = true;
        EXPECT_EQ(m.Check1(0).Value(), platform::vbChecked);
        EXPECT_EQ(m.Check1(4).Value(), platform::vbUnchecked);
        EXPECT_EQ(m.GaiyoText(6).Text(), QStringLiteral("125.40"));
        clickBox(m.Check1(4));
        clickBox(m.Check1(0));
        EXPECT_USER_CLICK(&m.Command1(1));
    });
    clickKey();
    EXPECT_TRUE(seen);
    EXPECT_EQ(gAreaFixed, (std::array<int16_t, 5>{-1, 0, 0, 0, 0}));
    EXPECT_EQ(KanniForm::existing(), nullptr);
    EXPECT_EQ(MensekiForm::existing(), nullptr);
    EXPECT_EQ(gGaiyou.Text[8], QStringLiteral("0.00"));
}

TEST_F(KanniSekisanTest, ContinueFixesTheCheckedAreasComputesTheDrawnRoomsAndShowsTheEstimate)
{
    drawRoom(QStringLiteral("洋室"), {0, 0}, {3640, 3640});
    drawRoom(QStringLiteral("ポーチ"), {3640, 0}, {4550, 1820});
    clickToolKey("kSelect");
    gGaiyou.Text[6] = QStringLiteral("125.40");
    bool estimate = false;
    whenShown<MensekiForm>([&](MensekiForm& m) {
        clickBox(m.Check1(0));   // the typed 建築面積 fixed
        clickBox(m.Check1(3));   // 床面積2F fixed as "0.00"
        whenShown<KanniForm>([&](KanniForm& k) {
            estimate = true;
            // The table is current when the estimate opens: 13.2496 m² of
            // other floor area is 4.01 坪.
            EXPECT_EQ(k.ValuePanel[0]->Caption(), QStringLiteral("0.00坪"));
            EXPECT_EQ(k.ValuePanel[1]->Caption(), QStringLiteral("4.01坪"));
            EXPECT_EQ(k.ValuePanel[2]->Caption(), QStringLiteral("\\1,283,200"));
            EXPECT_USER_CLICK(&k.Command1(1));
        });
        EXPECT_USER_CLICK(&m.Command1(0));
    });
    clickKey();
    EXPECT_TRUE(estimate);
    EXPECT_EQ(gAreaFixed, (std::array<int16_t, 5>{-1, 0, 0, -1, 0}));
    // The fixed building area stays as typed; the storey and total areas
    // follow the drawing; the porch (type 1 in the shipped room list) counts.
    EXPECT_EQ(gGaiyou.Text[6], QStringLiteral("125.40"));
    EXPECT_EQ(gGaiyou.Text[8], QStringLiteral("13.24"));
    EXPECT_EQ(gGaiyou.Text[7], QStringLiteral("13.24"));
    EXPECT_NEAR(gAreaTable[3], 0.910 * 1.820, 1e-9);
    EXPECT_EQ(gAreaTable[168], 1.0);
    EXPECT_EQ(gAreaSummary[1], QStringLiteral("1.65"));
    EXPECT_NEAR(gAreaTable[43], 125.4, 1e-5);
    QCoreApplication::processEvents();
    EXPECT_EQ(KanniForm::existing(), nullptr);
    EXPECT_EQ(MensekiForm::existing(), nullptr);
    EXPECT_TRUE(form->SSPanelTop->isEnabled());
}

// The areas an estimate wrote are not fixed in the next one: the area basis
// opens with the boxes as the user left them, so the next estimate follows
// the drawing as it is then; a box the user ticks stays ticked.
TEST_F(KanniSekisanTest, TheNextEstimateFollowsTheChangedDrawingAndKeepsOnlyWhatTheUserFixed)
{
    drawRoom(QStringLiteral("洋室"), {0, 0}, {3640, 3640});
    clickToolKey("kSelect");
    // Each run: the boxes as the area basis opens, then the other floor
    // area the estimate shows.
    const auto estimate = [&](std::array<int, 5>& boxes, QString& other, int tick) {
        whenShown<MensekiForm>([&](MensekiForm& m) {
            for (int r = 0; r < 5; ++r)
                boxes[std::size_t(r)] = m.Check1(r).Value();
            if (tick >= 0)
                clickBox(m.Check1(tick));
            whenShown<KanniForm>([&](KanniForm& k) {
                other = k.ValuePanel[1]->Caption();
                EXPECT_USER_CLICK(&k.Command1(1));
            });
            EXPECT_USER_CLICK(&m.Command1(0));
        });
        clickKey();
    };
    std::array<int, 5> boxes{};
    QString other;
    estimate(boxes, other, -1);
    EXPECT_EQ(boxes, (std::array<int, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(other, QStringLiteral("4.01坪"));   // 13.2496 m²
    EXPECT_EQ(gGaiyou.Text[7], QStringLiteral("13.24"));

    // A second room: 19.8744 m², 6.01 坪. 建築面積 is fixed this time, at
    // what the outline holds.
    drawRoom(QStringLiteral("洋室"), {3640, 0}, {5460, 3640});
    clickToolKey("kSelect");
    estimate(boxes, other, 0);
    EXPECT_EQ(boxes, (std::array<int, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(other, QStringLiteral("6.01坪"));
    EXPECT_EQ(gGaiyou.Text[8], QStringLiteral("19.87"));
    EXPECT_EQ(gGaiyou.Text[7], QStringLiteral("19.87"));
    EXPECT_EQ(gGaiyou.Text[6], QStringLiteral("13.24"));
    EXPECT_EQ(gAreaFixed, (std::array<int16_t, 5>{-1, 0, 0, 0, 0}));

    // A third room: the floor areas follow, the fixed building area stays.
    drawRoom(QStringLiteral("洋室"), {0, 3640}, {1820, 5460});
    clickToolKey("kSelect");
    estimate(boxes, other, -1);
    EXPECT_EQ(boxes, (std::array<int, 5>{1, 0, 0, 0, 0}));
    EXPECT_EQ(other, QStringLiteral("7.01坪"));   // 23.1868 m²
    EXPECT_EQ(gGaiyou.Text[8], QStringLiteral("23.18"));
    EXPECT_EQ(gGaiyou.Text[6], QStringLiteral("13.24"));
}

// A storey in two buildings: a 洋室 house and a detached 2-mat 和室. Both
// count once in the floor area, so the other floor area is the 洋室's; the
// estimate, computed from a drawing saved with stale area texts, rewrites
// them from the plan, which is no change of the user's: the drawing stays
// saved.
TEST_F(KanniSekisanTest, DetachedTatamiRoomCountsOnceAndTheRewrittenAreasLeaveTheDrawingSaved)
{
    drawRoom(QStringLiteral("洋室"), {0, 0}, {3640, 3640});
    drawRoom(QStringLiteral("和室"), {5460, 0}, {7280, 1820});
    clickToolKey("kSelect");
    // 13.2496 + 3.3124 m², in 坪 of 3.306 m²: 4.0077 and 1.0019.
    struct Unit {
        const char* setting;
        QString washitu, other, price;
    };
    const Unit units[] = {
        {"0", QStringLiteral("1.00坪"), QStringLiteral("4.01坪"), QStringLiteral("\\1,603,200")},
        {"1", QStringLiteral("3.31㎡"), QStringLiteral("13.25㎡"), QStringLiteral("\\5,299,200")},
    };
    for (const Unit& u : units) {
        SCOPED_TRACE(u.setting);
        vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("KanniTanni"),
                        QString::fromLatin1(u.setting));
        for (QString& t : gGaiyou.Text)
            t = QStringLiteral("0.00");
        CommonVozurModule::RebuildStoreyWalls();
        CommonModule::MarkSaved();
        bool estimate = false;
        whenShown<MensekiForm>([&](MensekiForm& m) {
            whenShown<KanniForm>([&](KanniForm& k) {
                estimate = true;
                EXPECT_EQ(k.ValuePanel[0]->Caption(), u.washitu);
                EXPECT_EQ(k.ValuePanel[1]->Caption(), u.other);
                EXPECT_EQ(k.ValuePanel[2]->Caption(), u.price);
                EXPECT_USER_CLICK(&k.Command1(1));
            });
            EXPECT_USER_CLICK(&m.Command1(0));
        });
        clickKey();
        EXPECT_TRUE(estimate);
        EXPECT_NEAR(gAreaTable[42], 16.562, 1e-9);
        EXPECT_NEAR(gAreaTable[137], 3.3124, 1e-9);
        EXPECT_NEAR(gAreaTable[155], 2.0, 1e-9);   // 帖 of the tatami room
        EXPECT_EQ(gGaiyou.Text[8], QStringLiteral("16.56"));
        EXPECT_EQ(gGaiyou.Text[6], QStringLiteral("16.56"));
        EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    }
}

// A storey of four loops and a courtyard: a house of four rooms round a
// 1.82 m square courtyard in a 5.46 m square (29.8116 - 3.3124 = 26.4992 m²)
// and three separate buildings of 2.73 x 2.73, 1.82 x 1.82 and 2.73 x 1.82 m
// (7.4529 + 3.3124 + 4.9686 m²): 42.2331 m² in all, drawn with the room
// palette. The simple estimate and the design outline's 図面参照 show it,
// and so does the drawing saved and opened again.
TEST_F(KanniSekisanTest, SeparateBuildingsAndACourtyardHouseShowTheirAreasBeforeAndAfterSaveAndOpen)
{
    setPlanServices(nullptr);   // the real drawing file
    vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("KanniTanni"),
                    QStringLiteral("1"));   // the estimate in ㎡
    const struct {
        PlanPoint a, b;
    } rooms[] = {
        {{0, 0}, {5460, 1820}},    {{0, 3640}, {5460, 5460}},   {{0, 1820}, {1820, 3640}},
        {{3640, 1820}, {5460, 3640}}, {{6370, 0}, {9100, 2730}}, {{6370, 3640}, {8190, 5460}},
        {{910, 6370}, {3640, 8190}},
    };
    for (const auto& r : rooms)
        drawRoom(QStringLiteral("洋室"), r.a, r.b);
    clickToolKey("kSelect");
    ASSERT_EQ(nodesOf(1, ObjKind::Room).size(), std::size(rooms));

    const auto estimate = [&] {
        QString other;
        whenShown<MensekiForm>([&](MensekiForm& m) {
            whenShown<KanniForm>([&](KanniForm& k) {
                other = k.ValuePanel[1]->Caption();
                EXPECT_USER_CLICK(&k.Command1(1));
            });
            EXPECT_USER_CLICK(&m.Command1(0));
        });
        clickKey();
        return other;
    };
    // The design outline's building, total and storey-1 areas, as it opens
    // and after 図面参照; OK keeps them.
    const auto outline = [&](QStringList& before, QStringList& after) {
        whenShown<SekkeiGaiyoForm>([&](SekkeiGaiyoForm& g) {
            QApplication::setActiveWindow(&g);
            for (int i : {6, 7, 8})
                before << g.gaiyoText(i).Text();
            EXPECT_USER_CLICK(g.Command2);
            for (int i : {6, 7, 8})
                after << g.gaiyoText(i).Text();
            EXPECT_USER_CLICK(&g.Command1(0));
        });
        clickToolKey("kGaiyou");
        EXPECT_EQ(SekkeiGaiyoForm::existing(), nullptr);
    };
    const QStringList areas{QStringLiteral("42.23"), QStringLiteral("42.23"), QStringLiteral("42.23")};

    EXPECT_EQ(estimate(), QStringLiteral("42.23㎡"));
    QStringList before, after;
    outline(before, after);
    EXPECT_EQ(before, areas);
    EXPECT_EQ(after, areas);

    const QString file = dir.filePath(QStringLiteral("中庭の家.qsz"));
    ui->pushFileAnswer({true, file, {}, 1});
    chooseItem("mnuFileSaveAs");
    ASSERT_TRUE(QFile::exists(file));
    // Another room, then the saved drawing opened again without saving it.
    drawRoom(QStringLiteral("洋室"), {4550, 6370}, {5460, 7280});
    clickToolKey("kSelect");
    EXPECT_EQ(estimate(), QStringLiteral("43.06㎡"));
    ui->pushMsgBoxAnswer(vb::vbNo);
    ui->pushFileAnswer({true, file, {}, 1});
    chooseItem("mnuOpenFile");
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 1) << "the save question";
    ASSERT_EQ(form->fileName, file);
    ASSERT_EQ(nodesOf(1, ObjKind::Room).size(), std::size(rooms));

    before.clear();
    after.clear();
    outline(before, after);
    EXPECT_EQ(before, areas) << "as saved";
    EXPECT_EQ(after, areas) << "from the opened drawing";
    EXPECT_EQ(estimate(), QStringLiteral("42.23㎡"));
    EXPECT_EQ(gGaiyou.Text[7], QStringLiteral("42.23"));
    EXPECT_EQ(gGaiyou.Text[6], QStringLiteral("42.23"));
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 1)
        << ui->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
}

} // namespace

TEST_F(KanniSekisanTest, TheAreaBasisNoteShowsWholeAndEveryControlLiesInsideTheDialog)
{
    bool seen = false;
    whenShown<MensekiForm>([&](MensekiForm& m) {
        seen = true;
        platform::Label& note = *m.InfoNote;
        EXPECT_LE(note.heightForWidth(note.width()), note.height()) << "the note is cut";
        const QRect inFrame = m.Frame1->rect();
        EXPECT_TRUE(inFrame.contains(note.geometry()));
        for (QWidget* w : m.findChildren<QWidget*>()) {
            if (!w->isVisible() || w->isWindow())
                continue;
            const QRect r(w->mapTo(&m, QPoint(0, 0)), w->size());
            EXPECT_TRUE(m.rect().contains(r)) << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
        EXPECT_USER_CLICK(&m.Command1(1));
    });
    clickKey();
    EXPECT_TRUE(seen);
}
