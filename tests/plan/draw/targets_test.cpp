// The same drawing on other targets: an image canvas, and a device canvas
// (what the printer is), where raster operations take their copy-pen form.
#include <QImage>

#include "draw_fixture.h"
#include "platform/draw/canvas.h"

using TargetTest = DrawTest;

TEST_F(TargetTest, ImageCanvasDrawsLikeThePictureBox)
{
    const int16_t w = wall(7, {540, 2700}, {4860, 2700});
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    platform::ImageCanvas ic(&img);
    ic.Scale(0, 0, 200 * 27.0, 200 * 27.0);
    CommonVozurModule::DrawObject(ic, w, -1);
    ic.hDC().GdiFlush();
    int run = 0;
    for (int y = 90; y < 110; ++y)
        run += (img.pixel(100, y) & 0xFFFFFF) == 0;
    EXPECT_EQ(run, 5);
}

TEST_F(TargetTest, DeviceCanvasTakesTheSameDrawing)
{
    // A device canvas (what the printer is) over a page image: the room's
    // floor and outline and the selected roof's hatch all arrive.
    const int16_t r = room(1, rect(400, 400, 3600, 3600), 6, 0x00FFFF);
    const int16_t n = withPoints(makeElement(10, ObjKind::YanePlane), rect(400, 400, 3600, 3600));
    YanePlaneRec& rec = gYaneRec[gDrawNode[n].RecIndex];
    rec.EaveStart = {2000, 3000};
    rec.EaveEnd = {3000, 3000};
    gDrawNode[n].Kind |= KindFlag::Selected;
    QImage page(200, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        platform::DeviceCanvas dc(&page);
        dc.Scale(0, 0, 200 * 20.0, 200 * 20.0);
        gViewScaleX = gViewScaleY = 20.0;
        gHighlightAllMode = 2;
        CommonVozurModule::DrawObject(dc, r, -1);
        CommonVozurModule::DrawObject(dc, n, -1);
        gHighlightAllMode = 0;
        dc.EndDoc();
    }
    int yellow = 0, red = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb c = page.pixel(x, y);
            yellow += qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 0;
            red += qRed(c) == 255 && qGreen(c) == 0 && qBlue(c) == 0;
        }
    EXPECT_GT(yellow, 5000);
    EXPECT_GT(red, 500);
    EXPECT_EQ(qRed(page.pixel(100, 20)), 0); // the black outline
}

TEST_F(TargetTest, ColumnDrawsOnAnImageCanvas)
{
    // A porch column at 5 mm a pixel: its 110 mm square is 22 pixels wide,
    // outlined in black and white inside.
    const int16_t c = wall(7, {500, 500}, {600, 500}, 3);
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::gray);
    platform::ImageCanvas ic(&img);
    ic.Scale(0, 0, 1000, 1000);
    gViewScaleX = gViewScaleY = 5.0;
    CommonVozurModule::DrawObject(ic, c, -1);
    ic.hDC().GdiFlush();
    auto black = [&](int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0; };
    EXPECT_TRUE(black(89, 100));   // left side
    EXPECT_TRUE(black(111, 100));  // right side
    EXPECT_TRUE(black(100, 89));   // top side
    EXPECT_EQ(img.pixel(100, 100) & 0xFFFFFF, 0xFFFFFFu); // filled white
    EXPECT_EQ(img.pixel(80, 100) & 0xFFFFFF, QColor(Qt::gray).rgb() & 0xFFFFFF); // nothing outside
}
