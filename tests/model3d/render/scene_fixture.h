#pragma once
// A render fixture with a one-colour texture and helpers that add quads and
// boxes, aim the camera and read the target's pixels.
#include "render_fixture.h"

#include <QImage>

#include "model3d/store/face_building.h"

class SceneTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        plain = mapOf("plain.bmp", qRgb(200, 200, 200));
        gTDBackFaceFile.clear();
    }

    int16_t mapOf(const char* name, QRgb colour)
    {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(colour);
        EXPECT_TRUE(img.save(path(name), "BMP"));
        return TDModule::RegisterTextureMap(QString::fromLatin1(name), QString(), 0);
    }

    // A side x side checker of two colours: seen from afar, the grain of a
    // siding or brick picture.
    int16_t checkerOf(const char* name, int side, QRgb a, QRgb b)
    {
        QImage img(side, side, QImage::Format_RGB32);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                img.setPixel(x, y, (x + y) % 2 ? a : b);
        EXPECT_TRUE(img.save(path(name), "BMP"));
        return TDModule::RegisterTextureMap(QString::fromLatin1(name), QString(), 0);
    }

    int32_t quad(std::initializer_list<TDVertex> corners, int16_t map = -1)
    {
        vb::Array<TDVertex> p(3);
        int32_t i = 0;
        for (const TDVertex& v : corners)
            p[i++] = v;
        const int32_t f = TDModule::AddQuadFace(p, 0, 1, 2, 3, map < 0 ? plain : map, 0);
        gTDFace[f].TextureScaleU = gTDFace[f].TextureScaleV = 1000 * 32768;
        return f;
    }

    // An axis-aligned box: faces bottom, top, then the four sides, normals outwards.
    std::vector<int32_t> box(int32_t x0, int32_t h0, int32_t y0, int32_t x1, int32_t h1, int32_t y1, int16_t map = -1)
    {
        return {quad({{x0, h0, y0}, {x1, h0, y0}, {x1, h0, y1}, {x0, h0, y1}}, map),
                quad({{x0, h1, y0}, {x0, h1, y1}, {x1, h1, y1}, {x1, h1, y0}}, map),
                quad({{x0, h0, y1}, {x1, h0, y1}, {x1, h1, y1}, {x0, h1, y1}}, map),
                quad({{x1, h0, y1}, {x1, h0, y0}, {x1, h1, y0}, {x1, h1, y1}}, map),
                quad({{x1, h0, y0}, {x0, h0, y0}, {x0, h1, y0}, {x1, h1, y0}}, map),
                quad({{x0, h0, y0}, {x0, h0, y1}, {x0, h1, y1}, {x0, h1, y0}}, map)};
    }

    // Perspective from the front at eye height 2500, 30 m back.
    void aim(platform::PictureBox* target)
    {
        TDModule::SetViewTarget(target);
        gTDCameraHeight = 2500;
        gTDEyeDistance = 30000;
    }

    static QImage pixelsOf(platform::PictureBox& box) { return box.Image().convertToFormat(QImage::Format_RGB32); }

    int16_t plain = 0;
};
