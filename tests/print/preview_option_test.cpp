// The preview's options dialog: presets read back, scales, the north
// ribbons, the tsubo key filter, 設定 and ｷｬﾝｾﾙ, and the round trip from the
// preview (a new north marks the elevations for rebuilding, a new plan
// scale resizes the plans).
#include <QLineEdit>

#include "estimate/areas/area_table.h"
#include "preview_fixture.h"

namespace {

using Rect = PreviewVozurForm::Rect32;

// Shows the dialog modally and runs `action` inside the modal loop.
void whileShown(platform::Form& f, const std::function<void()>& action)
{
    QTimer::singleShot(0, &f, [&] {
        action();
        if (f.isVisible())
            f.hide();
    });
    f.showModal();
}

QString tubo()
{
    return vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("TuboPara"),
                          QStringLiteral("<none>"));
}

TEST_F(PreviewTest, OptionPresetsReadBack)
{
    PreviewOptionForm& f = PreviewOptionForm::instance();
    f.SetHeimenFlag(0);
    f.SetYanesenFlag(-1);
    f.SetSunpouFlag(0);
    f.SetRitumenFlag(-1);
    f.SetYousiwakuFlag(0);
    f.SetGridDisp(-1);
    f.SetHeiSyukusyaku(150);
    f.SetRitSyukusyaku(200);
    f.SetHeimenFontStyle(f.Combo1->List(1), 14);
    EXPECT_EQ(f.GetHeimenFlag(), 0);
    EXPECT_NE(f.GetYanesenFlag(), 0);
    EXPECT_EQ(f.GetSunpouFlag(), 0);
    EXPECT_NE(f.GetRitumenFlag(), 0);
    EXPECT_EQ(f.GetYousiwakuFlag(), 0);
    EXPECT_EQ(f.GetGridDisp(), -1);
    EXPECT_EQ(f.GetHeiSyukusyaku(), 150);
    EXPECT_EQ(f.GetRitSyukusyaku(), 200);
    QString name;
    int16_t size = 0;
    f.GetHeimenFontStyle(name, size);
    EXPECT_EQ(name, f.Combo1->List(1));
    EXPECT_EQ(size, 14);

    f.SetHeiSyukusyaku(120);
    EXPECT_TRUE(f.SSOption1(8).Value()) << "shown as 1/100";
    EXPECT_EQ(f.GetHeiSyukusyaku(), 100);
    f.SetMensekiFontStyle(QStringLiteral("no such face"), 13);
    f.GetMensekiFontStyle(name, size);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(name, f.Combo5->List(0));
}

TEST_F(PreviewTest, NorthPresetPressesTheNearestRibbonAndARibbonSetsTheAngle)
{
    PreviewOptionForm& f = PreviewOptionForm::instance();
    const auto pressed = [&] {
        for (int i = 0; i < 4; ++i)
            if (f.SSRibbon1(i).Value())
                return i;
        return -1;
    };
    f.SetDir(45);
    EXPECT_EQ(pressed(), 0);
    EXPECT_EQ(f.GetDir(), 45.0f) << "the preset angle is kept";
    f.SetDir(135);
    EXPECT_EQ(pressed(), 2);
    f.SetDir(315);
    EXPECT_EQ(pressed(), -1);
    whileShown(f, [&] {
        EXPECT_USER_TAB(f.SSTab1->tabBar(), 1);
        EXPECT_USER_CLICK(&f.SSRibbon1(1));
        EXPECT_EQ(f.GetDir(), 90.0f);
    });
}

TEST_F(PreviewTest, TsuboKeysTakeOneDotAndDigitsOnly)
{
    PreviewOptionForm& f = PreviewOptionForm::instance();
    f.ShowMenseki();
    whileShown(f, [&] {
        f.Text2->setText(QString());
        QTest::keyClicks(f.Text2->lineEdit(), QStringLiteral("3.3.06a-"));
        QTest::keyClick(f.Text2->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(f.Text2->Text(), QStringLiteral("3.306"));
    });
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::Beep), 1);
}

TEST_F(PreviewTest, CancelKeepsTheTsuboFactorAndTheDatabaseRows)
{
    PreviewOptionForm& f = PreviewOptionForm::instance();
    whileShown(f, [&] {
        f.Text2->setText(QStringLiteral("4"));
        f.Text1(0).setText(QStringLiteral("山田工務店"));
        EXPECT_USER_CLICK(&f.SSCommand1(1));
    });
    EXPECT_FALSE(f.GetOK());
    EXPECT_EQ(tubo(), QStringLiteral("<none>"));
    platform::Database db;
    ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("preview-company")));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT \"会社名\" FROM \"会社情報\" WHERE Mark = 1")).isNull());
    PreviewOptionForm::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    PreviewOptionForm& g = PreviewOptionForm::instance();
    whileShown(g, [&] {
        g.Text2->setText(QStringLiteral("0"));
        EXPECT_USER_CLICK(&g.SSCommand1(0));
        EXPECT_TRUE(g.isVisible()) << "a zero tsubo factor is refused";
        g.Text2->setText(QStringLiteral("3.3"));
        g.Text1(0).setText(QStringLiteral("山田工務店"));
        EXPECT_USER_CLICK(&g.SSCommand1(0));
    });
    EXPECT_TRUE(g.GetOK());
    EXPECT_EQ(tubo(), QStringLiteral("3.3"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"会社名\" FROM \"会社情報\" WHERE Mark = 1")).toString(),
              QStringLiteral("山田工務店"));
}

TEST_F(PreviewTest, AnEmptyCompanyTableGetsOneRowAtLoad)
{
    exec(QStringLiteral("DELETE FROM \"会社情報\""));
    PreviewOptionForm::instance();
    platform::Database db;
    ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("preview-company")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"会社情報\"")).toInt(), 1);
}

TEST_F(PreviewTest, ComputingAreasKeepsFixedOutlineTextsAndFillsTheRows)
{
    // Every room counts in the floor areas.
    for (int16_t list = 1; list <= 2; ++list)
        ForEachOnList(list, [](int16_t n) { gDrawNode[n].Code = int16_t(gDrawNode[n].Code | 0x70); });
    gAreaFixed = {-1, 0, 0, 0, 0};
    gGaiyou.Text[6] = QStringLiteral("99.00");
    PreviewOptionForm& f = PreviewOptionForm::instance();
    whileShown(f, [&] {
        EXPECT_USER_TAB(f.SSTab1->tabBar(), 2);
        EXPECT_USER_CLICK(f.SSCommand2);
    });
    gAreaFixed = {0, 0, 0, 0, 0};
    EXPECT_EQ(gGaiyou.Text[6], QStringLiteral("99.00")) << "fixed in the area basis";
    // Storey 1: 12 rooms of 1.82 m square.
    EXPECT_EQ(gGaiyou.Text[8], QStringLiteral("39.74"));
    bool found = false;
    for (const auto& r : f.AreaRows())
        if (r.id == 2) {
            found = true;
            EXPECT_EQ(r.area, QStringLiteral("39.74"));
            EXPECT_TRUE(r.shown);
        }
    EXPECT_TRUE(found);
}

TEST_F(PreviewTest, ANewNorthMarksTheElevationsButNotThePerspective)
{
    PreviewVozurForm& f = open();
    f.ViewCached = 31;
    PreviewOptionForm& o = PreviewOptionForm::instance();
    QTimer::singleShot(0, &o, [&] {
        EXPECT_USER_TAB(o.SSTab1->tabBar(), 1);
        EXPECT_USER_CLICK(&o.SSRibbon1(1));
        EXPECT_USER_CLICK(&o.SSCommand1(0));
    });
    f.ShowOptionDialog();
    EXPECT_EQ(gNorthAngle, 90.0f);
    EXPECT_EQ(f.ViewCached, 16);
}

TEST_F(PreviewTest, PlanScale200HalvesThePlanRectangles)
{
    PreviewVozurForm& f = open();
    f.KaiRect[0].x1 = 1000;
    f.KaiRect[0].y1 = 500;
    f.RemakeHeimenRect();
    const Rect before = f.KaiRect[0];
    PreviewOptionForm& o = PreviewOptionForm::instance();
    QTimer::singleShot(0, &o, [&] {
        EXPECT_USER_TAB(o.SSTab1->tabBar(), 0);
        clickBox(&o.SSOption1(6));   // the plans' 1/200
        EXPECT_USER_CLICK(&o.SSCommand1(0));
    });
    f.ShowOptionDialog();
    EXPECT_EQ(gHeimenSyukusyaku, 200);
    EXPECT_EQ(f.KaiRect[0].x1, 1000);
    EXPECT_EQ(f.KaiRect[0].y1, 500);
    EXPECT_EQ(f.KaiRect[0].x2 - f.KaiRect[0].x1, (before.x2 - before.x1) / 2);
    EXPECT_EQ(f.KaiRect[0].y2 - f.KaiRect[0].y1, (before.y2 - before.y1) / 2);
}

} // namespace
