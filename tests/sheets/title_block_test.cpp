// Title-block keyword texts: the project's and the company's values, the
// date and the logo placed in their frames. Each drawing is compared with
// the value printed by hand where the rules put it.
#include <memory>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>

#include "plan/model/design_outline.h"
#include "platform/draw/canvas.h"
#include "platform/sys/database.h"
#include "sheet_fixture.h"
#include "sheets/document/page_renderer.h"
#include "support/master_db.h"

using namespace CADModule;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;

// Each test draws a keyword through draw() and compares the pixels with what manual() prints on
// the same image. Both return copies, because a test's canvas paints straight into img and the
// next drawing would overwrite the first result. draw() does not clear img, so a test that has
// already drawn fills it white beforehand.
class TitleBlock : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        // The installed hooks are kept so that TearDown can put them back, and so that the
        // database test can switch to them in place of the fixed answers below.
        installed = GetPageRendererServices();
        PageRendererServices s = installed;
        s.projectText = [](int16_t k) { return k == 0 ? QStringLiteral("山田邸新築工事") : QStringLiteral("東京都"); };
        // The key becomes part of the value, so a keyword that asks for the wrong field prints
        // different text: key 2 gives 会社2, key 3 gives 会社3.
        s.companyInfo = [](int16_t k) { return QStringLiteral("会社%1").arg(k); };
        SetPageRendererServices(s);
        img = QImage(400, 300, QImage::Format_RGB32);
        img.fill(Qt::white);
        font.Name = QStringLiteral("ＭＳ ゴシック");
        font.Size = 12;
    }
    void TearDown() override
    {
        SetPageRendererServices(installed);
        // The database test writes into this global record, so it is reset for the tests that
        // follow.
        gGaiyou = GaiyouRec{};
        SheetTest::TearDown();
    }
    // The part holding one text, drawn as the current part (own colours).
    QImage draw(platform::Canvas& canvas, const QString& text, PlanPoint a, PlanPoint b, bool current = true)
    {
        const int16_t p = AllocPart(QStringLiteral("表題"));
        SetPartHoldFlag(p);
        // AddTextElement takes no part argument, so the new part has to be the selected one while
        // the text is added.
        const int16_t prev = SelectPart(p);
        AddTextElement(a, b, text, font, 0x0000FF, 0, 0);
        // With current false the former part is selected again before the drawing, so the text's
        // part is drawn as one that is not current.
        if (!current)
            SelectPart(prev);
        DrawSheetPart(canvas, p, 1.0f);
        SelectPart(prev);
        // Batched drawing has to reach img before its pixels are copied.
        canvas.hDC().GdiFlush();
        return img.copy();
    }
    // The value printed by hand in the text's font and colour.
    QImage manual(platform::Canvas& canvas, const QString& value, double x, double y)
    {
        // Starting from white leaves only the hand-printed value in the result.
        img.fill(Qt::white);
        platform::StdFont f;
        f.Name = font.Name;
        f.Size = font.Size;
        canvas.setFont(f);
        // The same colour value that draw() gives its text element; another one would make every
        // comparison fail.
        canvas.setForeColor(0x0000FF);
        canvas.setCurrentX(x);
        canvas.setCurrentY(y);
        canvas.Print(value);
        canvas.hDC().GdiFlush();
        return img.copy();
    }
    // The left half is red and the right half blue, so a pixel near each side shows that the
    // picture is neither mirrored nor cropped. For w = 200, columns 0 to 99 are red.
    void logo(int w, int h)
    {
        QImage pic(w, h, QImage::Format_RGB32);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                pic.setPixel(x, y, x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        // QImage::save does not create missing folders.
        QDir().mkpath(data.path() + QStringLiteral("/用紙枠"));
        ASSERT_TRUE(pic.save(data.path() + QStringLiteral("/用紙枠/ロゴ.bmp"), "BMP"));
    }

    QImage img;
    CadFont font;
    PageRendererServices installed;
};

TEST_F(TitleBlock, TheProjectNameStandsInTheMiddleOfItsFrame)
{
    // At 144 dpi a pixel is 10 twips: a font whose line is 200 twips high in
    // a 2000-twip frame puts the value's top 900 below the frame's top.
    platform::ImageCanvas canvas(&img, 144);
    platform::StdFont f;
    f.Name = font.Name;
    bool found = false;
    // The line height in twips depends on the font in use, so the size is searched for and not
    // assumed. A height of 200 twips is 20 whole pixels here, which keeps rounding out of the
    // expected position.
    for (double size = 6; size <= 20 && !found; size += 0.5) {
        f.Size = size;
        canvas.setFont(f);
        if (canvas.TextHeight(QStringLiteral("TitleName")) == 200) {
            font.Size = size;
            found = true;
        }
    }
    ASSERT_TRUE(found) << "no size with a 200-twip line";
    // The frame runs from 1000 to 3000, so the top of the text is 1000 + (2000 - 200) / 2 = 1900.
    const QImage drawn = draw(canvas, QStringLiteral("TitleName"), {1000, 1000}, {20000, 3000});
    EXPECT_EQ(drawn, manual(canvas, QStringLiteral("山田邸新築工事"), 1000, 1900));
    // One pixel lower must already differ, which shows that the comparison notices the smallest
    // shift and that the text was really printed.
    EXPECT_NE(drawn, manual(canvas, QStringLiteral("山田邸新築工事"), 1000, 1910));
}

TEST_F(TitleBlock, LeftPlacedValuesStartAtTheFramesLeftEdge)
{
    platform::ImageCanvas canvas(&img);
    const struct {
        const char* keyword;
        QString value;
    } cases[] = {
        {"TitleName", QStringLiteral("山田邸新築工事")},
        {"TitleAdd", QStringLiteral("東京都")},
        {"Date", QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        img.fill(Qt::white);
        const QString keyword = QString::fromLatin1(c.keyword);
        const QImage drawn = draw(canvas, keyword, {1500, 1500}, {6000, 2500});
        platform::StdFont f;
        f.Name = font.Name;
        f.Size = font.Size;
        canvas.setFont(f);
        // The height is measured on the keyword and not on the value printed in its place, because
        // the expected position follows the keyword's line height.
        const double h = canvas.TextHeight(keyword);
        // With h = 240, for example, the top is (2500 - 1740) / 2 + 1500 = 1880; x is the frame's
        // left edge whatever the width of the value.
        EXPECT_EQ(drawn, manual(canvas, c.value, 1500, (2500 - (1500 + h)) / 2 + 1500));
    }
}

TEST_F(TitleBlock, CompanyValuesAreCentredOnTheirOwnWidth)
{
    platform::ImageCanvas canvas(&img);
    const struct {
        const char* keyword;
        int code;
    } cases[] = {{"CompanyName", 0}, {"CompanyAdd", 1}, {"CompanyAdd1", 2}, {"CompanyTEL", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        const QString value = QStringLiteral("会社%1").arg(c.code);
        platform::StdFont f;
        f.Name = font.Name;
        f.Size = font.Size;
        canvas.setFont(f);
        // TextWidth and TextHeight use the canvas's current font, so it is set first. The width
        // comes from the value, the height from the keyword.
        const double w = canvas.TextWidth(value), h = canvas.TextHeight(QString::fromLatin1(c.keyword));
        // A frame from 1000 to 4000 + w: the value starts at 2500.
        img.fill(Qt::white);
        // The frame is 3000 + w wide, which leaves 1500 on each side of the value, so it starts at
        // 1000 + 1500 = 2500. Centring on the keyword's width would move it.
        const QImage drawn =
            draw(canvas, QString::fromLatin1(c.keyword), {1000, 1500}, {4000 + int32_t(w), 2500});
        EXPECT_EQ(drawn, manual(canvas, value, 2500, (2500 - (1500 + h)) / 2 + 1500));
    }
}

TEST_F(TitleBlock, KeywordsMatchOnlyWhole)
{
    platform::ImageCanvas canvas(&img);
    // A leading space, a different case and an extra character: each must be drawn as ordinary
    // text.
    for (const char* text : {" TitleName", "titlename", "TitleName1"}) {
        SCOPED_TRACE(text);
        img.fill(Qt::white);
        const QImage drawn = draw(canvas, QString::fromLatin1(text), {1500, 1500}, {6000, 2500});
        img.fill(Qt::white);
        platform::StdFont f;
        f.Name = font.Name;
        f.Size = font.Size;
        // DrawTextAt is given neither font nor colour, so both are set on the canvas beforehand to
        // match the text element.
        canvas.setFont(f);
        canvas.setForeColor(0x0000FF);
        double x = 0, y = 0;
        DrawTextAt(canvas, QString::fromLatin1(text), {1500, 1500}, {6000, 2500}, 0, x, y);
        canvas.hDC().GdiFlush();
        EXPECT_EQ(drawn, img);
    }
}

TEST_F(TitleBlock, TheLogoFillsTheFrameWidthAtItsAspect)
{
    // 200 x 100 in a frame 4000 wide and 3000 high: 4000 x 2000 twips,
    // from 500 below the frame's top.
    logo(200, 100);
    platform::ImageCanvas canvas(&img);
    draw(canvas, QStringLiteral("Logo"), {1500, 600}, {5500, 3600});
    // Sheet points are in twips, and a pixel of this canvas is 15 twips.
    const auto at = [&](int x, int y) { return img.pixel(x / 15, y / 15); };
    // The logo covers x 1500 to 5500 and y 1100 to 3100. The samples lie 30 twips, two pixels,
    // inside or outside these edges, so rounding at an edge does not matter.
    EXPECT_EQ(at(1530, 1130), qRgb(255, 0, 0));
    EXPECT_EQ(at(5470, 3070), qRgb(0, 0, 255));
    EXPECT_EQ(at(3000, 1070), kWhite) << "above";
    EXPECT_EQ(at(3000, 3130), kWhite) << "below";
    EXPECT_EQ(at(1470, 2000), kWhite) << "left";

    // A part shown grey has the logo's place as a grey box.
    img.fill(Qt::white);
    draw(canvas, QStringLiteral("Logo"), {1500, 600}, {5500, 3600}, false);
    // The first two samples lie on the top and left edges of the logo's place and the third in its
    // middle, so the box is an outline and not filled.
    EXPECT_EQ(at(3000, 1100), qRgb(128, 128, 128));
    EXPECT_EQ(at(1500, 2000), qRgb(128, 128, 128));
    EXPECT_EQ(at(3000, 2000), kWhite);
}

TEST_F(TitleBlock, TheCompanyRowComesFromTheEstimateDatabase)
{
    // The program's own hooks, over the estimate database of the test data.
    SetPageRendererServices(installed);
    gMasterDBPath = data.filePath(QStringLiteral("qs_Engine3.mfl"));
    {
        platform::Database db;
        QString error;
        ASSERT_TRUE(MakeMasterDatabase(gMasterDBPath, db, &error)) << error.toStdString();
        ASSERT_TRUE(db.execute(QStringLiteral("UPDATE \"会社情報\" SET \"会社名\" = ?, \"TEL番号\" = ? WHERE Mark = 1"),
                               {QStringLiteral("山田工務店"), QStringLiteral("03-0000-0000")}));
    }
    // With the program's own hooks the project name comes from this record, not from the database.
    gGaiyou.Text[0] = QStringLiteral("山田邸");
    platform::ImageCanvas canvas(&img);
    platform::StdFont f;
    f.Name = font.Name;
    f.Size = font.Size;
    // The stored telephone number is printed with "TEL " before it and " / " after it, and both
    // count towards the width that is centred.
    for (const auto& [keyword, value] : {std::pair{"CompanyName", QStringLiteral("山田工務店")},
                                         std::pair{"CompanyTEL", QStringLiteral("TEL 03-0000-0000 / ")}}) {
        SCOPED_TRACE(keyword);
        // Set again on each pass, since the drawing in between may leave another font on the
        // canvas.
        canvas.setFont(f);
        const double w = canvas.TextWidth(value), h = canvas.TextHeight(QString::fromLatin1(keyword));
        img.fill(Qt::white);
        const QImage drawn = draw(canvas, QString::fromLatin1(keyword), {1000, 1500}, {4000 + int32_t(w), 2500});
        EXPECT_EQ(drawn, manual(canvas, value, 2500, (2500 - (1500 + h)) / 2 + 1500));
    }
    img.fill(Qt::white);
    canvas.setFont(f);
    const double h = canvas.TextHeight(QStringLiteral("TitleName"));
    EXPECT_EQ(draw(canvas, QStringLiteral("TitleName"), {1500, 1500}, {6000, 2500}),
              manual(canvas, QStringLiteral("山田邸"), 1500, (2500 - (1500 + h)) / 2 + 1500));
    // The path points into this test's data folder and must not stay set for later tests.
    gMasterDBPath.clear();
}

} // namespace
