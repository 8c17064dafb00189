// The sheet window's options dialog as the user opens it from the view bar:
// where it stands and the caption fonts it offers.
#include "elements/fittings/estimate_db.h"
#include "platform/io/registry.h"
#include "sheet_window_fixture.h"
#include "sheets/tools/cad_option_form.h"
#include "support/japanese_locale.h"

namespace {

// The dialog reads the area rows from the estimate database.
class SheetOptionsDialogTest : public SheetWindowTest {
protected:
    void SetUp() override
    {
        SheetWindowTest::SetUp();
        gMasterDBPath = data.filePath(QStringLiteral("qs_Engine3.mfl"));
        ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
    }
    void TearDown() override
    {
        CADOptionForm::unload();
        gMasterDBPath.clear();
        SheetWindowTest::TearDown();
    }
    platform::ToolbarButton& bar(const char* key) { return form().Toolbar3->Buttons(QString::fromLatin1(key)); }
    static QString setting(const char* key)
    {
        return vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QString::fromLatin1(key));
    }
};

} // namespace

TEST_F(SheetOptionsDialogTest, TheOptionsDialogOpensOverTheSheetWindow)
{
    CADForm& f = open(0);
    // Where a user left the window: away from the middle of the screen.
    f.resize(560, 440);
    f.move(200, 130);
    QCoreApplication::processEvents();
    QRect dialog;
    whenModal<CADOptionForm>([&](CADOptionForm& d) {
        dialog = d.frameGeometry();
        EXPECT_EQ(userinput::click(&d.SSCommand1(1)).toStdString(), "");
    });
    click(bar("kOption"));
    ASSERT_FALSE(dialog.isNull()) << "the options dialog did not open";
    const QPoint off = dialog.center() - f.frameGeometry().center();
    EXPECT_LE(off.manhattanLength(), 4) << "dialog at " << dialog.x() << "," << dialog.y() << " " << dialog.width()
                                        << "x" << dialog.height();
}

TEST_F(SheetOptionsDialogTest, UnderTheJapaneseLocaleTheCaptionFontStaysTheWindowsFont)
{
    if (japanese::ranInChild())
        return;
    open(0);
    QString shown;
    whenModal<CADOptionForm>([&](CADOptionForm& d) {
        shown = d.Combo1->Text();
        EXPECT_EQ(userinput::click(&d.SSCommand1(0)).toStdString(), "");
    });
    click(bar("kOption"));
    EXPECT_EQ(shown, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(setting("HeimenFont"), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(setting("RitumenFont"), QStringLiteral("ＭＳ ゴシック"));
}


// The 平面図 page lies under the strip's row of tabs: its check box 階数表示,
// the title of the caption-font frame, stands inside the strip's page area
// on the frame's top line, and the line shows beside it.
TEST_F(SheetOptionsDialogTest, TheStoreyCaptionCheckTitlesItsFrameInsideThePage)
{
    open(0);
    QRect check, frame, tabs, strip, page;
    QImage shot;
    QString why;
    QColor background;
    whenModal<CADOptionForm>([&](CADOptionForm& d) {
        auto in = [&d](QWidget* w) { return QRect(w->mapTo(&d, QPoint(0, 0)), w->size()); };
        check = in(d.SSCheck2);
        frame = in(d.SSFrame1);
        tabs = in(d.TabStrip1->tabBar());
        strip = in(d.TabStrip1);
        page = in(&d.Frame2(0));
        why = userinput::whyNotClickable(d.SSCheck2);
        shot = d.grab().toImage();
        background = d.Frame2(0).palette().color(QPalette::Window);
        EXPECT_EQ(userinput::click(&d.SSCommand1(1)).toStdString(), "");
    });
    click(bar("kOption"));
    ASSERT_FALSE(shot.isNull()) << "the options dialog did not open";
    EXPECT_EQ(why.toStdString(), "");
    // Below the tabs, inside the strip's frame.
    EXPECT_GT(page.top(), tabs.bottom());
    EXPECT_TRUE(strip.contains(page)) << page.x() << "," << page.y() << " " << page.width() << "x" << page.height();
    EXPECT_GT(check.top(), tabs.bottom());
    // The check sits on the frame's top line, as a frame's title does.
    EXPECT_LE(check.top(), frame.top());
    EXPECT_GE(check.bottom(), frame.top());
    // The frame's line runs on beside the check (and down its sides).
    const double dpr = shot.devicePixelRatio();
    auto drawn = [&](int x, int y) {
        const QColor c = shot.pixelColor(int(x * dpr), int(y * dpr));
        return std::abs(qGray(c.rgb()) - qGray(background.rgb())) > 12;
    };
    auto lineAlong = [&](int from, int to, auto at) {
        int best = 0;
        for (int off = 0; off <= 6; ++off) {
            int n = 0;
            for (int v = from; v <= to; ++v)
                n += at(v, off) ? 1 : 0;
            best = std::max(best, n);
        }
        return double(best) / std::max(1, to - from + 1);
    };
    EXPECT_GT(lineAlong(check.right() + 6, frame.right() - 6, [&](int x, int off) { return drawn(x, frame.top() + off); }),
              0.8);
    EXPECT_GT(lineAlong(frame.top() + 6, frame.bottom() - 6, [&](int y, int off) { return drawn(frame.left() + off, y); }),
              0.8);
}
