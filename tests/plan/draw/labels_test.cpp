// Room labels and fitting names with their halos, and the font suffix of
// label texts.
#include "draw_fixture.h"
#include "plan/draw/labels.h"
#include "platform/draw/fonts.h"

using namespace CommonVozurModule;

namespace {
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
// Character code 1 separates the visible text from the comma-separated font fields that follow it.
const QChar kMark(1);
} // namespace

using LabelTest = DrawTest;

TEST_F(LabelTest, FontSuffixFields)
{
    const QString text = QStringLiteral("居間") + kMark + QStringLiteral("ＭＳ Ｐゴシック,12,True,False,False,False,255");
    int16_t pos = 0;
    const QStringList f = SplitFieldCodes(text, pos);
    // The position is one-based: two visible characters put the mark at 3.
    EXPECT_EQ(pos, 3);
    ASSERT_EQ(f.size(), 7);
    platform::StdFont font;
    QString visible;
    int32_t colour = -1;
    EXPECT_TRUE(ApplyTextFont(*canvas, text, visible, font, colour));
    EXPECT_EQ(visible, QStringLiteral("居間"));
    EXPECT_TRUE(font.Bold);
    EXPECT_EQ(colour, 255);
    // The stored size is already scaled for the canvas zoom, so it is compared with the scaled
    // value and not with the 12 in the text.
    EXPECT_FLOAT_EQ(float(font.Size), GetFontScale(*canvas, 12));

    // Text without a mark and text ending in one both give a single empty field. Only the position
    // tells them apart: 0 for no mark, 4 for a mark after three characters.
    EXPECT_EQ(SplitFieldCodes(QStringLiteral("abc"), pos), QStringList{QString()});
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(SplitFieldCodes(QStringLiteral("abc") + kMark, pos), QStringList{QString()});
    EXPECT_EQ(pos, 4);
    // The CR LF pair becomes one space, and the mark and everything after it are dropped.
    EXPECT_EQ(GetPlainText(QStringLiteral("A\r\nB") + kMark + "x,1"), QStringLiteral("A B"));

    // Round trip through FontToFieldText.
    const QString back = FontToFieldText(QStringLiteral("和室"), font, 255);
    QString v2;
    platform::StdFont f2;
    int32_t c2 = 0;
    EXPECT_TRUE(ApplyTextFont(*canvas, back, v2, f2, c2));
    EXPECT_EQ(v2, QStringLiteral("和室"));
    EXPECT_EQ(c2, 255);

    // A short or malformed suffix: default font, colour 0, reported.
    EXPECT_FALSE(ApplyTextFont(*canvas, QStringLiteral("x") + kMark + "Face,12,True", visible, font, colour));
    EXPECT_EQ(font.Name, QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(colour, 0);
    // Here the field count is right, so it is the size that is not a number that makes the call
    // return false.
    EXPECT_FALSE(ApplyTextFont(*canvas, QStringLiteral("x") + kMark + "Face,big,True,False,False,False,0", visible,
                               font, colour));
}

TEST_F(LabelTest, FontScaleAtTheCanvasZoom)
{
    // 10 points = 352.7 plan mm; at 27 mm per pixel 13.07 pixels = 196 twips.
    EXPECT_NEAR(GetFontScale(*canvas, 10), 9.8, 0.01);
    setCanvas(200, 200, 5000, 0, 0);
    // At 5000 mm per pixel, 352.7 mm is about 0.07 pixel; the result is 1 and not a fraction near
    // zero.
    EXPECT_EQ(GetFontScale(*canvas, 10), 1.0f);
}

TEST_F(LabelTest, RoomLabelWithWhiteHalo)
{
    setCanvas(200, 120, 10, 0, 0);
    // White pixels can then come only from the halo. The box spans the whole canvas: 2000 / 10 =
    // 200 by 1200 / 10 = 120 pixels.
    canvas->Line(0, 0, 2000, 1200, 0, platform::PictureBox::LineBox::BF); // a black ground
    const int16_t r = room(1, rect(0, 0, 10, 10));
    RoomRec& rec = gRoomRec[gDrawNode[r].RecIndex];
    rec.LabelPos = {200, 300};
    rec.LabelText = QStringLiteral("洋室\r\nLDK");
    rec.LabelMode = 1;
    EXPECT_TRUE(DrawObjectLabel(*canvas, 1, 0x0000FF, 0xFFFFFF, 26, -1));
    EXPECT_GT(countColour(kWhite), 50);   // the halo
    EXPECT_GT(countColour(0x0000FF), 10); // the text in the colour argument
    EXPECT_EQ(canvas->Font().Name, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(canvas->DrawMode(), 13);
    // The substituted Japanese face has the glyphs.
    EXPECT_TRUE(platform::IsFontInstalled(QStringLiteral("ＭＳ Ｐゴシック")));

    // Area unit 3: no label.
    canvas->Line(0, 0, 2000, 1200, 0, platform::PictureBox::LineBox::BF);
    rec.LabelMode = 3;
    DrawObjectLabel(*canvas, 1, 0x0000FF, 0xFFFFFF, 26, -1);
    // The black box was painted again over the first label, so a single white pixel would mean a
    // new halo.
    EXPECT_EQ(countColour(kWhite), 0);
}

TEST_F(LabelTest, LabelColourFromSuffixOrArgument)
{
    setCanvas(200, 120, 10, 0, 0);
    const int16_t r = room(1, rect(0, 0, 10, 10));
    RoomRec& rec = gRoomRec[gDrawNode[r].RecIndex];
    rec.LabelPos = {200, 300};
    // The last field, 65280, is 0x00FF00, the green counted below.
    rec.LabelText = QStringLiteral("ABC") + kMark + QStringLiteral("ＭＳ ゴシック,14,False,False,False,False,65280");
    // With colour argument 0 the suffix colour is used; the gray argument further down replaces
    // it.
    DrawObjectLabel(*canvas, 1, 0, 0xFFFFFF, 26, -1);
    EXPECT_GT(countColour(0x00FF00), 5);
    // Without clearing, green left from the first label would spoil the zero count.
    canvas->Cls();
    DrawObjectLabel(*canvas, 1, 0xC8C8C8, 0xFFFFFF, 26, -1);
    EXPECT_EQ(countColour(0x00FF00), 0);
    EXPECT_GT(countColour(0xC8C8C8), 5);
}

TEST_F(LabelTest, FittingNamesNeedTheSwitchAndTheLayer)
{
    setCanvas(200, 120, 10, 0, 0);
    const int16_t f = withPoints(makeElement(4, ObjKind::Tategu), {{0, 0}, {900, 0}});
    TateguRec& t = gTateguRec[gDrawNode[f].RecIndex];
    t.NamePos = {200, 300};
    t.NameText = QStringLiteral("WD1");
    t.NameDisplay = 1;
    // Mode 7 serves as a tell-tale: it survives a call that draws nothing because the switch is
    // off, and is 13 once a name has been drawn.
    canvas->setDrawMode(7);
    int16_t show = 0;
    SetTateguNameSwitch(&show);
    DrawTateguNames(*canvas, 4, 0, 0x00FFFF, 26, -1);
    EXPECT_EQ(countColour(kWhite), 200 * 120);
    EXPECT_EQ(canvas->DrawMode(), 7);
    // Changing the variable is enough, because the switch was registered by address and is read
    // through it.
    show = -1;
    gNodeLayer[f] = 2;
    // The fitting is on layer 2, so asking for layer 3 leaves all 24000 pixels white even with the
    // switch on.
    DrawTateguNames(*canvas, 4, 0, 0x00FFFF, 26, 3);
    EXPECT_EQ(countColour(kWhite), 200 * 120);
    DrawTateguNames(*canvas, 4, 0, 0x00FFFF, 26, 2);
    EXPECT_GT(countColour(0x00FFFF), 10);
    EXPECT_GT(countColour(kBlack), 5);
    EXPECT_EQ(canvas->DrawMode(), 13);
    // The registered address is that of a local variable, so it must be withdrawn before the test
    // returns.
    SetTateguNameSwitch(nullptr);
}
