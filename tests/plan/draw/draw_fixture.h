#pragma once
// A drawing on a fresh store and a picture box whose user scale is plan
// millimetres at a chosen number of millimetres per pixel.
#include <memory>
#include <vector>

#include <QImage>

#include "draw/element_fixture.h"
#include "plan/dispatch/draw_object.h"
#include "platform/draw/picturebox.h"

class DrawTest : public ElementTest {
protected:
    void SetUp() override
    {
        ElementTest::SetUp();
        gHighlightAllMode = 0;
        gShitazuDrawn = 0;
        gRemodelMode = 0;
        DispYukamoyou = DispTatamimoyou = DispYokaWhite = 0;
        CommonModule::SetDottedLineColor(0xC8C8C8);
        canvas = std::make_unique<platform::PictureBox>();
        setCanvas(200, 200, 27.0, 0, 0);
    }
    void TearDown() override
    {
        canvas.reset();
        gViewScaleX = gViewScaleY = 27.0;
    }

    // w x h pixels, scale mm per pixel, (left, top) in mm.
    void setCanvas(int w, int h, double scale, double left, double top)
    {
        canvas->resize(w, h);
        canvas->Image();
        canvas->setBackColor(0xFFFFFF);
        canvas->Scale(left, top, left + w * scale, top + h * scale);
        gViewScaleX = gViewScaleY = scale;
        canvas->setDrawMode(13);
        canvas->setDrawStyle(0);
        canvas->setDrawWidth(1);
        canvas->setForeColor(0);
    }

    // 0x00BBGGRR of the pixel at (px, py).
    uint32_t pixel(int px, int py)
    {
        canvas->hDC().GdiFlush();
        const QRgb c = canvas->Image().pixel(px, py);
        return uint32_t(qRed(c)) | (uint32_t(qGreen(c)) << 8) | (uint32_t(qBlue(c)) << 16);
    }
    // The pixel whose top-left corner maps to plan point (x, y).
    uint32_t at(double x, double y)
    {
        return pixel(int(std::lround((x - canvas->ScaleLeft()) / gViewScaleX)),
                     int(std::lround((y - canvas->ScaleTop()) / gViewScaleY)));
    }
    int countColour(uint32_t colour)
    {
        canvas->hDC().GdiFlush();
        const QImage& img = canvas->Image();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                if ((uint32_t(qRed(c)) | (uint32_t(qGreen(c)) << 8) | (uint32_t(qBlue(c)) << 16)) == colour)
                    ++n;
            }
        return n;
    }
    // Length of the run of pixels of that colour through column px around py.
    int verticalRun(int px, int py, uint32_t colour)
    {
        int top = py, bottom = py;
        while (top > 0 && pixel(px, top - 1) == colour)
            --top;
        while (bottom + 1 < canvas->Image().height() && pixel(px, bottom + 1) == colour)
            ++bottom;
        return pixel(px, py) == colour ? bottom - top + 1 : 0;
    }

    int16_t room(int16_t list, std::vector<PlanPoint> pts, int16_t fill = 6, int32_t colour = 0xFFFFFF,
                 int16_t code = 0, int16_t sheet = 1)
    {
        const int16_t n = withPoints(makeElement(list, ObjKind::Room, code), std::move(pts));
        RoomRec& r = gRoomRec[gDrawNode[n].RecIndex];
        r.FillStyle = fill;
        r.Color = colour;
        r.SheetId = sheet;
        r.Flags = code;
        return n;
    }
    void draw(int16_t n, int16_t inGroup = -1) { CommonVozurModule::DrawObject(*canvas, n, inGroup); }

    std::unique_ptr<platform::PictureBox> canvas;
};

// Compares the canvas with a golden PNG beside the tests; VOZUR_UPDATE_GOLDEN=1
// writes it instead. Pixels may differ by `tolerance` per channel.
::testing::AssertionResult MatchesGolden(const QImage& image, const char* name, int tolerance = 0);
