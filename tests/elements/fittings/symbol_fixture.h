#pragma once
// An image canvas at 10 mm per pixel with the default wall, and helpers
// that read the symbol back from the pixels.
#include <memory>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "app/app_globals.h"
#include "elements/fittings/tategu_module.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/view_mapping.h"
#include "platform/draw/canvas.h"
#include "support/golden.h"

class SymbolTest : public ::testing::Test {
protected:
    static constexpr QRgb kBlack = 0xFF000000;
    static constexpr QRgb kWhite = 0xFFFFFFFF;

    void SetUp() override
    {
        gKabeAtu = {120, 60};
        gTateguModifyOption = 0;
        gViewScaleX = 10;
        gViewScaleY = 10;
        gPenStackTop = 0;
        reset(400, 200);
    }

    // A background that is neither white nor black, so the white box shows.
    void reset(int w, int h, double mmPerPixel = 10)
    {
        canvas.reset();
        image = QImage(w, h, QImage::Format_RGB32);
        image.fill(kBackground);
        canvas = std::make_unique<platform::ImageCanvas>(&image);
        canvas->Scale(0, 0, w * mmPerPixel, h * mmPerPixel);
    }

    void draw(int16_t kind, int16_t maisu, int16_t flag, int16_t dir = 0, int32_t width = 0,
              PlanPoint a = {500, 1000}, PlanPoint b = {2500, 1000}, int32_t colour = 0)
    {
        int16_t rec = -1;
        TateguModule::DrawTateguSymbol(*canvas, kind, a.x, a.y, b.x, b.y, dir, maisu, colour, flag, width, rec);
        canvas->hDC().GdiFlush();
    }

    QRgb at(int x, int y) const { return image.pixel(x, y); }

    // Pixels of the colour outside the rows from y0 to y1.
    int countOutsideRows(QRgb c, int y0, int y1) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            if (y < y0 || y > y1)
                for (int x = 0; x < image.width(); ++x)
                    n += image.pixel(x, y) == c;
        return n;
    }

    static constexpr QRgb kBackground = 0xFFC0D0E0;
    QImage image;
    std::unique_ptr<platform::ImageCanvas> canvas;
};

// Golden PNGs of the fitting symbols, in fittings/golden, pixel for pixel.
inline ::testing::AssertionResult MatchesSymbolGolden(const QImage& image, const char* name)
{
    return MatchesGoldenFile(image, QStringLiteral(VOZUR_TEST_DATA "/fittings/golden/") + QString::fromLatin1(name) + ".png");
}
