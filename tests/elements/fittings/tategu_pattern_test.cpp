// The fitting being input drawn from a user's 2D pattern: a sheet part with
// a red base line, stretched along the wall and turned with the fitting.
#include <QFile>

#include "plan/model/drawing_reset.h"
#include "sheets/document/cad_module.h"
#include "symbol_fixture.h"

using namespace TateguModule;

namespace {

class PatternTest : public SymbolTest {
protected:
    void SetUp() override
    {
        SymbolTest::SetUp();
        gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
        // Parts live in one global sheet document and are found by name, so a leftover "p" from
        // another test would be extended instead of made new. TearDown clears the document for the
        // same reason.
        CADModule::ResetSheetDocument();
        reset(401, 300);
    }
    void TearDown() override { CADModule::ResetSheetDocument(); }

    // A pattern part as the file would give it: a rail 1000 units to one side
    // of the base line, a post at its start reaching 3000 units to the other.
    void makePattern(const QString& name, PlanPoint b1, PlanPoint b2)
    {
        // The prefix is part of the key under which the drawing code finds the pattern. A part
        // already present under it is used as it is, so these tests need no file.
        const int16_t part = CADModule::FindOrAddPart(QStringLiteral("建具:") + name, 1.0f);
        // New elements go into the selected part. The earlier selection is kept and put back at
        // the end, so that later additions do not land in the pattern.
        const int16_t previous = CADModule::SelectPart(part);
        CADModule::AddLineElement({0, -1000}, {1820, -1000}, 1, 0, 0);
        CADModule::AddLineElement({0, -1000}, {0, 3000}, 1, 0, 0);
        vb::Array<PlanPoint> base;
        // The argument is the upper bound, not the count, so this makes room for the two points 0
        // and 1.
        base.redimPreserve(1);
        base[0] = b1;
        base[1] = b2;
        // The colour 255 is pure red, since the red component is in the low byte. It is what marks
        // this polyline as the base line.
        CADModule::AddPolylineElement(base, 2, 255, 0, 1, 0);
        CADModule::SelectPart(previous);
    }
    // The fitting from pixel x0 to x1 on row 150.
    void drawPattern(const QString& name, int x0, int x1, int16_t dir, int32_t colour = 0)
    {
        const int16_t kind = Hikichigai;
        int16_t code = dir, rec = -1;
        // Pixels become plan units at 10 to the pixel, and row 150 is y = 1500. The record index
        // is -1 because the fitting is still being input.
        DrawTateguWithPattern(*canvas, kind, x0 * 10, 1500, x1 * 10, 1500, code, 2, colour, 0, 0, rec, name);
        canvas->hDC().GdiFlush();
    }
    // Grows a box around each pixel that is not background. Uniting with a null rectangle gives
    // the other one, so an untouched canvas ends as a null box.
    QRect drawnBox() const
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (at(x, y) != kBackground)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    bool blank() const { return drawnBox().isNull(); }
    // The same figure but for a pixel of rounding: the drawn boxes agree
    // within a pixel and few of the drawn pixels differ (a line leaves its
    // end pixel unpainted, which a mirror moves to the other end).
    bool nearlyEqual(const QImage& a, const QImage& b) const
    {
        int drawn = 0, diff = 0;
        QRect ba, bb;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const bool da = a.pixel(x, y) != kBackground, db = b.pixel(x, y) != kBackground;
                drawn += da;
                diff += da != db;
                if (da)
                    ba |= QRect(x, y, 1, 1);
                if (db)
                    bb |= QRect(x, y, 1, 1);
            }
        // At least 101 drawn pixels are needed, so two blank images do not pass. Fewer than a
        // tenth may differ: with 400 drawn, 39 pass and 40 fail. Left and right edges may be off
        // by one, top and bottom may not.
        return drawn > 100 && diff * 10 < drawn && std::abs(ba.left() - bb.left()) <= 1 &&
               std::abs(ba.right() - bb.right()) <= 1 && ba.top() == bb.top() && ba.bottom() == bb.bottom();
    }
};

TEST_F(PatternTest, TwiceTheBaseLengthStretchesAlongTheWallOnly)
{
    makePattern(QStringLiteral("p"), {0, 0}, {1820, 0});
    // 91 pixels are 910 units, half the base length of 1820. The second drawing covers 182 pixels,
    // the full 1820.
    drawPattern(QStringLiteral("p"), 100, 191, 2);
    const QRect once = drawnBox();
    reset(401, 300);
    drawPattern(QStringLiteral("p"), 100, 282, 2);
    const QRect twice = drawnBox();
    ASSERT_FALSE(once.isNull());
    EXPECT_EQ(twice.left(), once.left());
    // One is subtracted because a line over 91 pixel steps covers 92 pixels, and it is the steps
    // that double.
    EXPECT_NEAR(twice.width() - 1, 2 * (once.width() - 1), 2);
    EXPECT_EQ(twice.top(), once.top());
    EXPECT_EQ(twice.height(), once.height());
}

TEST_F(PatternTest, ReversedBaseLineGivesTheSamePixels)
{
    makePattern(QStringLiteral("fwd"), {0, 0}, {1820, 0});
    makePattern(QStringLiteral("rev"), {1820, 0}, {0, 0});
    drawPattern(QStringLiteral("fwd"), 109, 291, 0);
    const QImage fwd = image.copy();
    reset(401, 300);
    drawPattern(QStringLiteral("rev"), 109, 291, 0);
    EXPECT_FALSE(blank());
    // Compared pixel for pixel: the order of the base line's two points must have no effect on the
    // result.
    EXPECT_TRUE(image == fwd);
}

TEST_F(PatternTest, DirectionCodesOneAndThreeMirrorAlongTheWall)
{
    makePattern(QStringLiteral("p"), {0, 0}, {1820, 0});
    for (const auto& [plain, mirrored] : {std::pair<int16_t, int16_t>{0, 1}, {2, 3}}) {
        reset(401, 300);
        // Pixels 109 and 291 lie equally far from column 200, the middle of the 401 columns.
        // Mirroring the whole image therefore puts the fitting back on its own place.
        drawPattern(QStringLiteral("p"), 109, 291, plain);
        const QImage a = image.copy();
        reset(401, 300);
        drawPattern(QStringLiteral("p"), 109, 291, mirrored);
        // Makes sure the pattern is not symmetrical along the wall. Otherwise the mirror check
        // would also pass if the code were ignored.
        EXPECT_FALSE(a == image) << plain;
        EXPECT_TRUE(nearlyEqual(a.mirrored(true, false), image)) << plain << " / " << mirrored;
    }
    // Codes 0 and 2 put the pattern on opposite sides of the wall.
    reset(401, 300);
    drawPattern(QStringLiteral("p"), 109, 291, 0);
    const QImage zero = image.copy();
    reset(401, 300);
    drawPattern(QStringLiteral("p"), 109, 291, 2);
    // Mirroring in both directions is a half turn, so codes 0 and 2 differ by 180 degrees.
    EXPECT_TRUE(nearlyEqual(zero.mirrored(true, true), image));
}

TEST_F(PatternTest, DrawingTwiceInXorModeRestoresTheCanvas)
{
    makePattern(QStringLiteral("p"), {0, 0}, {1820, 0});
    canvas->setDrawMode(platform::R2_XORPEN);
    const QImage before = image.copy();
    // The rubber band's colour: the lines invert what they cross.
    drawPattern(QStringLiteral("p"), 109, 291, 0, 0xFFFFFF);
    EXPECT_FALSE(image == before);
    drawPattern(QStringLiteral("p"), 109, 291, 0, 0xFFFFFF);
    EXPECT_TRUE(image == before);
}

TEST_F(PatternTest, EmptyNameDrawsTheStandardSymbol)
{
    drawPattern(QString(), 109, 291, 1);
    const QImage pattern = image.copy();
    reset(401, 300);
    int16_t code = 1, rec = -1;
    int32_t colour = 0;
    // The same fitting as above in plan units, 109 * 10 = 1090 to 291 * 10 = 2910, drawn directly.
    // The images must be identical.
    DrawTateguSymbol(*canvas, Hikichigai, 1090, 1500, 2910, 1500, code, 2, colour, 0, 0, rec);
    canvas->hDC().GdiFlush();
    EXPECT_FALSE(blank());
    EXPECT_TRUE(image == pattern);
}

TEST_F(PatternTest, PatternWithoutUsableBaseLineOrFittingLengthDrawsTheStandardSymbol)
{
    // No red polyline.
    const int16_t part = CADModule::FindOrAddPart(QStringLiteral("建具:nobase"), 1.0f);
    const int16_t previous = CADModule::SelectPart(part);
    // An ordinary line of the right length does not count as a base line, as it is neither a
    // polyline nor red.
    CADModule::AddLineElement({0, 0}, {1820, 0}, 1, 0, 0);
    CADModule::SelectPart(previous);
    // A base line of length 0 gives no scale to stretch by, so the pattern cannot be fitted to the
    // wall.
    makePattern(QStringLiteral("flat"), {500, 0}, {500, 0});   // zero length
    for (const QString& name : {QStringLiteral("nobase"), QStringLiteral("flat")}) {
        reset(401, 300);
        drawPattern(name, 109, 291, 2);
        const QImage got = image.copy();
        reset(401, 300);
        drawPattern(QString(), 109, 291, 2);
        EXPECT_TRUE(got == image) << name.toStdString();
    }
}

TEST_F(PatternTest, NamesLeavingThePatternFolderDrawAndOpenNothing)
{
    // Names with a parent step, an absolute path, a drive letter and backslashes. The path
    // function answers each with an empty string.
    for (const QString& name : {QStringLiteral("../x"), QStringLiteral("/tmp/x"), QStringLiteral("C:x"),
                               QStringLiteral("a\\..\\..\\x")}) {
        reset(401, 300);
        drawPattern(name, 109, 291, 2);
        // Nothing is drawn, not even the standard symbol, which differs from a pattern that loads
        // but lacks a base line.
        EXPECT_TRUE(blank()) << name.toStdString();
        // No part may remain under the refused name, or a later drawing would find it and take it
        // for a loaded pattern.
        EXPECT_EQ(CADModule::FindPart(QStringLiteral("建具:") + name), -1) << name.toStdString();
        EXPECT_TRUE(TateguPatternPath(name).isEmpty()) << name.toStdString();
    }
    EXPECT_EQ(TateguPatternPath(QStringLiteral("格子戸")),
              QStringLiteral(VOZUR_SOURCE_DIR "/data/2D/建具/格子戸.qsp"));
}

TEST_F(PatternTest, UnreadablePatternDrawsNothing)
{
    drawPattern(QStringLiteral("no such pattern"), 109, 291, 2);
    // A valid name without a file also draws nothing, so the standard symbol appears for an empty
    // name but not for a failed load.
    EXPECT_TRUE(blank());
}

TEST_F(PatternTest, AuthoredLatticeDoorHasOneRedBaseLine)
{
    QFile f(QStringLiteral(VOZUR_SOURCE_DIR "/data/2D/建具/格子戸.qsp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\"end\",0\r\n"));
    // Equal counts mean that each line feed is preceded by a carriage return.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    const QList<QByteArray> lines = bytes.split('\n');
    // Splitting at the line feed leaves the carriage return on each line, so the texts searched
    // for and compared must include it.
    const int xpoly = int(lines.indexOf("\"xpoly\",5\r"));
    // A missing record gives -1, and the test has to stop here before the lines after it are
    // indexed.
    ASSERT_GE(xpoly, 0);
    // The colour 255 and the final count of 2 describe the same red two-point line that
    // makePattern builds, and the next line runs it from 0 to 1820.
    EXPECT_TRUE(lines[xpoly + 1].startsWith("255,0,1,0,2"));
    EXPECT_EQ(lines[xpoly + 2], QByteArray(" 0 , 0 , 1820 , 0 \r"));
    EXPECT_TRUE(bytes.contains("\"ln\",0,0,0\r\n"));
    EXPECT_TRUE(bytes.contains("\"po\",0,0,0\r\n\"end\",0"));
}

} // namespace
