// The preview's options dialog: presets read back, scales, the north
// ribbons, the tsubo key filter, 設定 and ｷｬﾝｾﾙ, and the round trip from the
// preview (a new north marks the elevations for rebuilding, a new plan
// scale resizes the plans).
#include <QLineEdit>

#include "estimate/areas/area_table.h"
#include "preview_fixture.h"
#include "support/when_shown.h"

namespace {

using Rect = PreviewVozurForm::Rect32;

// Shows the dialog modally and runs `action` inside the modal loop.
void whileShown(platform::Form& f, const std::function<void()>& action)
{
    // The zero-delay timer fires only once an event loop runs, so it is queued before showModal
    // blocks and then runs inside the modal loop. If the action has already closed the dialog
    // nothing more is done; otherwise hide ends the loop, or the test would wait forever.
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
    // The flags alternate between 0 and -1, so a setter or getter wired to its neighbour's check
    // box would show up below.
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
    // For this flag and the Ritumen one any non-zero value will do, while the grid flag further
    // down must come back as exactly -1.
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

    // No button stands for 1/120. Button 8 is pressed instead and the getter answers 100, so the
    // scale is read from the buttons and the preset number is not kept.
    f.SetHeiSyukusyaku(120);
    EXPECT_TRUE(f.SSOption1(8).Value()) << "shown as 1/100";
    EXPECT_EQ(f.GetHeiSyukusyaku(), 100);
    // Neither the unknown face nor size 13 comes back: the first entry of the list and 8 replace
    // them. `name` and `size` still hold the Combo1 face and 14 from the earlier call, so a getter
    // that wrote nothing would fail on the size.
    f.SetMensekiFontStyle(QStringLiteral("no such face"), 13);
    f.GetMensekiFontStyle(name, size);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(name, f.Combo5->List(0));
}

TEST_F(PreviewTest, NorthPresetPressesTheNearestRibbonAndARibbonSetsTheAngle)
{
    PreviewOptionForm& f = PreviewOptionForm::instance();
    // Gives the index of the first pressed ribbon, or -1 when none is pressed. Two pressed at once
    // would be reported as the lower one.
    const auto pressed = [&] {
        for (int i = 0; i < 4; ++i)
            if (f.SSRibbon1(i).Value())
                return i;
        return -1;
    };
    // The three presets lie halfway between two ribbons. The results agree with angle / 90 rounded
    // half to even: 45 gives 0.5 and ribbon 0, 135 gives 1.5 and ribbon 2, 315 gives 3.5 and so 4,
    // for which there is no ribbon.
    f.SetDir(45);
    EXPECT_EQ(pressed(), 0);
    EXPECT_EQ(f.GetDir(), 45.0f) << "the preset angle is kept";
    f.SetDir(135);
    EXPECT_EQ(pressed(), 2);
    f.SetDir(315);
    EXPECT_EQ(pressed(), -1);
    // Real clicks need a visible dialog with the ribbons' tab in front. The click on ribbon 1
    // replaces the kept angle of 315 with 90.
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
        // The second dot, the letter and the minus sign are dropped one by one, while the digits
        // after them are still taken: 3.3.06a- leaves 3.306.
        QTest::keyClicks(f.Text2->lineEdit(), QStringLiteral("3.3.06a-"));
        QTest::keyClick(f.Text2->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(f.Text2->Text(), QStringLiteral("3.306"));
    });
    // Three characters are dropped, but one beep is expected for the whole sequence, Return
    // included. A beep for each dropped key would fail here.
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::Beep), 1);
}

TEST_F(PreviewTest, CancelKeepsTheTsuboFactorAndTheDatabaseRows)
{
    PreviewOptionForm& f = PreviewOptionForm::instance();
    // Both kinds of data are edited before the cancel: the tsubo factor, which lives in the
    // settings, and the company name, which lives in the database.
    whileShown(f, [&] {
        f.Text2->setText(QStringLiteral("4"));
        f.Text1(0).setText(QStringLiteral("山田工務店"));
        EXPECT_USER_CLICK(&f.SSCommand1(1));
    });
    EXPECT_FALSE(f.GetOK());
    EXPECT_EQ(tubo(), QStringLiteral("<none>"));
    // This connection stays open to the end of the test, so the same query shows the company name
    // missing after the cancel and present after 設定.
    platform::Database db;
    ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("preview-company")));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT \"会社名\" FROM \"会社情報\" WHERE Mark = 1")).isNull());
    // The dialog is a single instance, so it is unloaded to make the second half start from a
    // fresh load. No event loop is running here, so the deferred deletion has to be delivered by
    // hand. `f` must not be used after this.
    PreviewOptionForm::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    PreviewOptionForm& g = PreviewOptionForm::instance();
    whileShown(g, [&] {
        // The refused zero leaves the dialog open, so the second press of 設定 can follow in the
        // same modal session with a valid factor.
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
    // The row has to go before instance(), because loading the form is what puts one back. The
    // dialog need not be shown for that.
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
    // The first flag fixes the outline text at index 6. The text is seeded with 99.00, a figure
    // the computation would not give, so an overwrite is noticed.
    gAreaFixed = {-1, 0, 0, 0, 0};
    gGaiyou.Text[6] = QStringLiteral("99.00");
    PreviewOptionForm& f = PreviewOptionForm::instance();
    // Neither 設定 nor ｷｬﾝｾﾙ is pressed; whileShown hides the dialog afterwards. The computed areas
    // must already be in the outline texts and in the dialog's rows by then.
    whileShown(f, [&] {
        EXPECT_USER_TAB(f.SSTab1->tabBar(), 2);
        EXPECT_USER_CLICK(f.SSCommand2);
    });
    // The flags are global, so they are cleared before the checks to keep them from reaching other
    // tests.
    gAreaFixed = {0, 0, 0, 0, 0};
    EXPECT_EQ(gGaiyou.Text[6], QStringLiteral("99.00")) << "fixed in the area basis";
    // Storey 1: 12 rooms of 1.82 m square.
    EXPECT_EQ(gGaiyou.Text[8], QStringLiteral("39.74"));
    // The row with id 2 carries the storey 1 figure: 12 x 1.82 x 1.82 = 39.7488, cut to 39.74 and
    // not rounded up to 39.75. `found` makes the test fail when there is no such row, since the
    // loop alone would then check nothing.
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
    // 31 sets five bits, as if every view were already built. Only 16, the perspective's bit, may
    // be left afterwards: 31 - 16 = 15, the four lower bits, is cleared for the elevations.
    f.ViewCached = 31;
    // The action is armed first, because ShowOptionDialog returns only after the dialog has been
    // closed.
    whenShown<PreviewOptionForm>([&](PreviewOptionForm& o) {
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
    // The corner is moved to a spot of its own and the rectangle rebuilt from it, so `before`
    // holds the size at the old scale and a lost position would be noticed later.
    f.KaiRect[0].x1 = 1000;
    f.KaiRect[0].y1 = 500;
    f.RemakeHeimenRect();
    const Rect before = f.KaiRect[0];
    whenShown<PreviewOptionForm>([&](PreviewOptionForm& o) {
        EXPECT_USER_TAB(o.SSTab1->tabBar(), 0);
        clickBox(&o.SSOption1(6));   // the plans' 1/200
        EXPECT_USER_CLICK(&o.SSCommand1(0));
    });
    f.ShowOptionDialog();
    EXPECT_EQ(gHeimenSyukusyaku, 200);
    EXPECT_EQ(f.KaiRect[0].x1, 1000);
    EXPECT_EQ(f.KaiRect[0].y1, 500);
    // Half the size at 1/200 means that the plans started at 1/100. Only the far corner moves; the
    // near one stays where it was put.
    EXPECT_EQ(f.KaiRect[0].x2 - f.KaiRect[0].x1, (before.x2 - before.x1) / 2);
    EXPECT_EQ(f.KaiRect[0].y2 - f.KaiRect[0].y1, (before.y2 - before.y1) / 2);
}

} // namespace

namespace {

// The dark pixels of a picture in the half toward side s (0 up, 1 right,
// 2 down, 3 left) and in the opposite half.
std::pair<int, int> darkHalves(const QImage& img, int s)
{
    int toward = 0, away = 0;
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (qGray(img.pixel(x, y)) >= 100)
                continue;
            // The signed distance from the middle line, doubled to stay in whole numbers and
            // positive toward side s. With h = 5 and s = 0, row 0 gives 4, row 2 gives 0 and row 4
            // gives -4; a pixel on the middle line counts for neither half.
            const int d = s == 0 ? h - 1 - 2 * y : s == 2 ? 2 * y - (h - 1) : s == 1 ? 2 * x - (w - 1) : w - 1 - 2 * x;
            if (d > 0)
                ++toward;
            else if (d < 0)
                ++away;
        }
    return {toward, away};
}

} // namespace

TEST_F(PreviewTest, TheNorthRibbonsShowEachItsOwnArrowRoundACompass)
{
    PreviewVozurForm& f = open();
    std::array<QImage, 4> up, pressed;
    QImage compass;
    QRect compassBox;
    std::array<QRect, 4> ribbonBoxes;
    // Guarded: a failed check inside closes the dialog at once.
    whenShown<PreviewOptionForm>([&](PreviewOptionForm& o) {
        EXPECT_USER_TAB(o.SSTab1->tabBar(), 1);
        // North up: the top ribbon comes pressed, the others up.
        const auto grabRibbon = [&](int i) {
            (o.SSRibbon1(i).isChecked() ? pressed : up)[std::size_t(i)] = o.SSRibbon1(i).grab().toImage();
        };
        // This pass fills pressed[0] and up[1] to up[3], as the dialog opens with only the top
        // ribbon pressed.
        for (int i = 0; i < 4; ++i) {
            grabRibbon(i);
            ribbonBoxes[std::size_t(i)] = o.SSRibbon1(i).geometry();
        }
        // A failed ASSERT leaves only this lambda, not the test. The null checks on the pictures
        // after the dialog has closed then stop the test itself.
        ASSERT_NE(o.Compass, nullptr);
        EXPECT_TRUE(o.Compass->isVisible());
        compass = o.Compass->grab().toImage();
        compassBox = o.Compass->geometry();
        // Each of the others pressed by a click, the one before it up.
        for (int i = 1; i < 4; ++i) {
            // Completes the two sets: at i = 1 it fills pressed[1] and up[0], the one picture of a
            // raised ribbon still lacking. The later rounds add pressed[2] and pressed[3].
            EXPECT_USER_CLICK(&o.SSRibbon1(i));
            grabRibbon(i);
            grabRibbon(i - 1);
        }
        EXPECT_USER_CLICK(&o.SSCommand1(1));
    });
    // The dialog opens, runs the armed action and closes within this click, so the pictures are
    // filled when it returns.
    click(f, "kOption");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(up[std::size_t(i)].isNull());
        ASSERT_FALSE(pressed[std::size_t(i)].isNull());
        // An arrow is narrow at its tip and wide at its tail: fewer of its
        // lines lie in the half it points to.
        const auto [toward, away] = darkHalves(up[std::size_t(i)], i);
        // The tail half needs over a quarter more dark pixels than the tip half: with 40 toward
        // the tip, more than 50 away from it. The next check asks the same margin of the pressed
        // picture over the raised one.
        EXPECT_GT(away, toward + toward / 4) << "the arrow points to its own side";
        EXPECT_GT(darkHalves(pressed[std::size_t(i)], i).second, away + away / 4) << "pressed, the arrow is black";
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(up[std::size_t(i)], up[std::size_t(j)]) << "ribbon " << j;
        EXPECT_FALSE(compassBox.intersects(ribbonBoxes[std::size_t(i)])) << "the compass under a ribbon";
    }
    // The compass: a circle with a cross through its middle (its fine lines
    // smoothed over two pixels).
    ASSERT_FALSE(compass.isNull());
    // The limit is 200 instead of the 100 used for the arrows, because a line smoothed over two
    // pixels is greyer in each of them.
    const auto inked = [&](int x, int y) { return qGray(compass.pixel(x, y)) < 200; };
    // With an even size the true middle lies between pixels cx - 1 and cx, so the counts below
    // accept ink in either of the two.
    const int cx = compass.width() / 2, cy = compass.height() / 2;
    int across = 0, down = 0;
    for (int k = 0; k < compass.width(); ++k)
        across += inked(k, cy) || inked(k, cy - 1) ? 1 : 0;
    for (int k = 0; k < compass.height(); ++k)
        down += inked(cx, k) || inked(cx - 1, k) ? 1 : 0;
    // The line must be inked over more than 80 percent of the picture: in one 50 pixels wide, at
    // least 41 columns.
    EXPECT_GT(across, compass.width() * 8 / 10);
    EXPECT_GT(down, compass.height() * 8 / 10);
}
