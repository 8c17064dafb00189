// The line-style dialog driven with the mouse: kinds, widths, colour cells
// and the sample line.
#include <gtest/gtest.h>

#include <algorithm>

#include <QImage>
#include <QTest>

#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "sheets/tools/line_sample.h"
#include "sheets/tools/sensyu_form.h"
#include "support/user_input.h"

namespace {

// Presets and clicks the line-style dialog, then compares its answers with the state of its
// controls and with the pixels its sample line really draws. One shared instance is fetched, given
// presets or clicked, asked for kind, width and colour, and unloaded in TearDown so that no choice
// carries over to the next test. A kind sits at its own option number and a width at its value
// plus 4, so option 7 is 3 points.
class SensyuDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
    }
    void TearDown() override
    {
        SensyuForm::unload();
        QCoreApplication::processEvents();
    }
    SensyuForm& open()
    {
        SensyuForm& d = SensyuForm::instance();
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        return d;
    }
    static void choose(SensyuForm& d, int option)
    {
        platform::OptionButton& o = d.Option1(option);
        EXPECT_EQ(userinput::click(&o, Qt::LeftButton, {}, QPoint(6, o.height() / 2)).toStdString(), "");
    }
    // Rows of the sample that the line covers in its middle column, and
    // whether its middle row is covered from end to end.
    static std::pair<int, bool> sampleCoverage(SensyuForm& d)
    {
        const QImage img = d.Line2->grab().toImage();
        // Whatever is not pure white counts as line, so the measure needs a line colour other than
        // white.
        const QRgb white = qRgb(255, 255, 255);
        int rows = 0;
        for (int x = 0; x < img.width(); ++x) {
            int column = 0;
            for (int y = 0; y < img.height(); ++y)
                column += img.pixel(x, y) != white;
            // Keeps the fullest column, so a gap in a dotted line does not lower the thickness.
            rows = std::max(rows, column);
        }
        bool solid = true;
        for (int x = 0; x < img.width(); ++x)
            solid = solid && img.pixel(x, img.height() / 2) != white;
        return {rows, solid};
    }

    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

} // namespace

TEST_F(SensyuDialog, PresetsTakeAWidthOnTheSolidKindOrAKindWithoutWidth)
{
    struct Case {
        int16_t kind, width, outKind, outWidth;
    };
    // With a preset, a width from the list wins and the kind falls back to 0: 3/2 becomes 0/2.
    // Width 6 is not taken, so 1/6 keeps its kind and gets width 0, and -1/-1 ends as 0/0.
    for (const Case c : {Case{3, 2, 0, 2}, Case{7, 0, 0, 0}, Case{2, 0, 2, 0}, Case{4, 5, 0, 5}, Case{1, 6, 1, 0},
                         Case{-1, -1, 0, 0}}) {
        SensyuForm& d = SensyuForm::instance();
        d.SetSensyu(c.kind, c.width);
        EXPECT_EQ(d.GetSensyu(), c.outKind) << c.kind << "/" << c.width;
        EXPECT_EQ(d.GetWidth(), c.outWidth) << c.kind << "/" << c.width;
        // Width 2 must check option 6, while kind 2 without a width checks option 2.
        EXPECT_TRUE(d.Option1(c.outWidth ? c.outWidth + 4 : c.outKind).isChecked()) << c.kind << "/" << c.width;
        SensyuForm::unload();
        QCoreApplication::processEvents();
    }
}

TEST_F(SensyuDialog, AWidthAfterTheDottedKindKeepsTheKindAndDrawsTheSampleSolid)
{
    SensyuForm& d = open();
    d.SetColor(0);
    choose(d, 2);
    EXPECT_EQ(d.GetSensyu(), 2);
    EXPECT_EQ(d.GetWidth(), 0);
    EXPECT_EQ(d.Line2->BorderStyle(), 3);
    EXPECT_FALSE(sampleCoverage(d).second) << "a thin dotted line has gaps";

    choose(d, 7);   // "3pt"
    EXPECT_EQ(d.GetSensyu(), 2);
    EXPECT_EQ(d.GetWidth(), 3);
    EXPECT_EQ(d.Line2->BorderWidth(), 3);
    const auto [rows, solid] = sampleCoverage(d);
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(solid);

    choose(d, 1);   // a kind after a width
    EXPECT_EQ(d.GetSensyu(), 1);
    EXPECT_EQ(d.GetWidth(), 0);
    EXPECT_EQ(sampleCoverage(d).first, 1);
}

TEST_F(SensyuDialog, ACellTakesTheColourDialogsAnswerOnADoubleClickAndKeepsItsOwnOnCancel)
{
    SensyuForm& d = open();
    d.SetColor(0x000000);
    EXPECT_EQ(userinput::click(&d.Label1(1)).toStdString(), "");
    EXPECT_EQ(d.GetColor(), 0x0000FF);

    // Queued before the double click, because the dialog asks for its answer while the click is
    // still being handled.
    ui->pushColorAnswer({true, 0x123456});
    EXPECT_EQ(userinput::doubleClick(&d.Label1(6)).toStdString(), "");
    ASSERT_EQ(ui->count(platform::RecordingUiHandler::Kind::ColorDialog), 1);
    EXPECT_EQ(ui->calls.back().colorDialog.flags, platform::CC_RGBINIT);
    EXPECT_EQ(d.GetColor(), 0x123456);
    EXPECT_EQ(d.Line2->BorderColor(), 0x123456u);
    // The number holds red in its lowest byte, so 0x123456 splits into red 0x56, green 0x34 and
    // blue 0x12.
    EXPECT_EQ(d.Label1(6).BackColor(), QColor(0x56, 0x34, 0x12));

    // The cell keeps its new colour; a cancelled dialog answers it again.
    EXPECT_EQ(userinput::click(&d.Label1(0)).toStdString(), "");
    // Moves away from the cell first, so the colour seen after the cancelled dialog must come from
    // the cell.
    EXPECT_EQ(d.GetColor(), 0);
    EXPECT_EQ(userinput::doubleClick(&d.Label1(6)).toStdString(), "");
    EXPECT_EQ(ui->calls.back().colorDialog.color, 0x123456u);
    EXPECT_EQ(d.GetColor(), 0x123456);
}

TEST_F(SensyuDialog, ClosingAtOnceReturnsThePresets)
{
    SensyuForm& d = open();
    d.SetColor(0x00FF00);
    d.SetSensyu(3, 0);
    d.close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.GetColor(), 0x00FF00);
    EXPECT_EQ(d.GetSensyu(), 3);
    EXPECT_EQ(d.GetWidth(), 0);
}
