// Pages of the finish schedule and the per-room estimate drawn into images.
#include <gtest/gtest.h>

#include <QImage>

#include "estimate/finish/preview_data.h"
#include "platform/draw/canvas.h"
#include "support/golden.h"

namespace {

// Three rooms on two storeys with finishes, counts, accessories and notes.
PreviewHeyaData scheduleOfThreeRooms()
{
    // The sample is filled in by hand, without plan or database, so a changed picture points at
    // the drawing code and not at the loader. PreviewMode 1 makes DrawPage draw the schedule; the
    // estimate test below sets 2.
    PreviewHeyaData d;
    d.PreviewMode = 1;
    d.InitScheduleHeadings();
    d.InitFinishLayout();
    d.OutlineValues[0] = QStringLiteral("山田邸新築工事");
    d.OutlineValues[1] = QStringLiteral("東京都");
    d.AreaValues[0] = QStringLiteral("150.25 ㎡");
    d.AreaValues[7] = QStringLiteral("98.5 ㎡");
    d.ExteriorValues[0][0] = QStringLiteral("瓦");
    d.ExteriorValues[0][1] = QStringLiteral("4.5寸勾配");
    // Four lines with a break after the last one, so the remarks box also meets a trailing line
    // break.
    d.Remarks = QStringLiteral("一行目\r\n二行目\r\n三行目\r\n四行目\r\n");
    d.SchedulePages.redim(1);
    SchedulePage& p = d.SchedulePages[0];
    p.RoomCount = 3;
    p.Rooms.redim(3);
    const char* const names[3] = {"ＬＤＫ", "和室", "洋室"};
    for (int k = 0; k < 3; ++k) {
        ScheduleRoom& r = p.Rooms[k];
        // Rooms 0 and 1 share storey 1 and room 2 is on storey 2, which gives the storey column
        // one group of two rooms and one of a single room.
        r.Storey = int16_t(k < 2 ? 1 : 2);
        r.RoomName = QString::fromUtf8(names[k]);
        r.Finishes.redim(10);
        r.Finishes.at(0, 0) = QStringLiteral("クロス貼");
        r.Finishes.at(1, 0) = QStringLiteral("石膏ボード");
        r.Finishes.at(4, 0) = QStringLiteral("フローリング");
        r.FittingCounts[0] = QStringLiteral("2");
        r.FittingCounts[5] = QStringLiteral("#");
        r.Accessories.redim(6);
        r.Accessories[0] = QStringLiteral("カーテンレール");
    }
    return d;
}

QImage drawFinishPage(PreviewHeyaData& d, int w, int h, float zoom)
{
    // A new QImage holds undefined pixels, so it is filled before drawing.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::ImageCanvas c(&image);
    // The logical page stays 42 * 567 by 29.7 * 567 units whatever the image size. A caller that
    // halves the image therefore halves the zoom with it.
    c.Scale(0, 0, 42 * 567, 29.7 * 567);
    d.ZoomFactor = zoom;
    // The columns are worked out after the zoom is set and before the page is drawn. They stay in
    // d, where the caller can read ColumnX afterwards.
    d.SetupFinishColumns(c);
    d.DrawPage(c, 1);
    return image;
}

// Dark pixels in a band of rows.
int darkPixels(const QImage& image, int top, int bottom, int left, int right)
{
    // The band is clipped to the image, and bottom and right are exclusive, so a band outside the
    // picture counts 0.
    int n = 0;
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
        for (int x = std::max(0, left); x < std::min(image.width(), right); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

} // namespace

TEST(FinishPages, ScheduleFirstPageMatchesItsPictureAtFullAndHalfZoom)
{
    PreviewHeyaData d = scheduleOfThreeRooms();
    const QImage full = drawFinishPage(d, 1588, 1123, 1.0f);
    EXPECT_TRUE(MatchesGoldenApprox(full, QStringLiteral(VOZUR_TEST_DATA "/finish/golden/finish_page1.png"), 64, 0.002));
    // The table is centred across the page.
    EXPECT_NEAR(d.ColumnX[0] + d.ColumnX[18], 42 * 567, 2);
    // The small picture is allowed twice the share, 0.004 against 0.002, because the same edges
    // cover a larger part of its pixels.
    const QImage half = drawFinishPage(d, 794, 561, 0.5f);
    EXPECT_TRUE(MatchesGoldenApprox(half, QStringLiteral(VOZUR_TEST_DATA "/finish/golden/finish_page1_50.png"), 64, 0.004));
}

TEST(FinishPages, CharCountCountsOverlappingFindsUpToThirtyTwoThousand)
{
    // The finds may overlap: "aa" begins at index 0 and at index 1 of "aaa".
    EXPECT_EQ(PreviewHeyaData::CharCount(QStringLiteral("aaa"), QStringLiteral("aa")), 2);
    EXPECT_EQ(PreviewHeyaData::CharCount(QStringLiteral("A\r\n\r\nB"), QStringLiteral("\r")), 2);
    EXPECT_EQ(PreviewHeyaData::CharCount(QString(32000, QLatin1Char('x')), QStringLiteral("x")), 32000);
    // The length of the text decides, not the number of finds: one character too many gives -1
    // although "y" does not occur at all.
    EXPECT_EQ(PreviewHeyaData::CharCount(QString(32001, QLatin1Char('x')), QStringLiteral("y")), -1);
}

TEST(FinishPages, EstimateSubtotalIsDrawnOnTheLastPageOnly)
{
    PreviewHeyaData d;
    d.PreviewMode = 2;
    d.InitEstimateHeadings();
    d.InitEstimateLayout();
    // DrawPage needs the page count to know that page 1 is not the last.
    d.PageCount = 2;
    d.EstimatePages.redim(2);
    // Both pages get the same content, so a difference between the two subtotal bands comes from
    // the page number.
    for (int p = 0; p < 2; ++p) {
        EstimatePage& page = d.EstimatePages[p];
        page.RoomCount = 1;
        page.Rooms.redim(1);
        EstimateRoom& r = page.Rooms[0];
        r.Storey = 1;
        r.RoomName = QStringLiteral("洋室");
        r.RowCount = 1;
        r.PartCounts[0] = 1;
        r.Rows[0].redim(1);
        r.Rows[0][0].Cells = {QStringLiteral("クロス"), QStringLiteral("2.50"), QStringLiteral("㎡"),
                              QStringLiteral("1,200"), QStringLiteral("3,000")};
    }
    d.TotalTexts[1] = QStringLiteral("6,000");
    // One object draws both pages. The columns are set up again for each new canvas before its
    // page is drawn.
    auto draw = [&](int16_t page) {
        QImage image(794, 1123, QImage::Format_RGB32);
        image.fill(Qt::white);
        platform::ImageCanvas c(&image);
        c.Scale(0, 0, 21 * 567, 29.7 * 567);
        d.SetupEstimateColumns(c);
        d.DrawPage(c, page);
        return image;
    };
    const QImage first = draw(1), last = draw(2);
    // Inside the subtotal band, clear of its rules.
    const double scale = 1123 / (29.7 * 567);
    // The scale comes from the height but serves for x as well, since 794 over 21 * 567 gives
    // nearly the same pixels per unit as 1123 over 29.7 * 567.
    const int top = int((d.TableBottom - d.LineHeight) * scale) + 3, bottom = int(d.TableBottom * scale) - 3;
    const int left = int(d.ColumnX[0] * scale) + 3, right = int(d.ColumnX[8] * scale) - 3;
    EXPECT_EQ(darkPixels(first, top, bottom, left, right), 0);
    EXPECT_GT(darkPixels(last, top, bottom, left, right), 20);
    // The rows are there on both pages.
    const int rowTop = int((d.TableTop + d.HeadLineHeight) * scale) + 2;
    // This guards the zero count above, which a first page left wholly blank would also pass.
    EXPECT_GT(darkPixels(first, rowTop, rowTop + 20, left, right), 20);
}
