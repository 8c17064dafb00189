// The preview of a fitting's part file in a picture box.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/draw/picturebox.h"
#include "print/printer_module.h"
#include "sheet_fixture.h"

using namespace CADModule;

namespace {

class PartPreview : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        box.resize(2000, 2000);
        box.setScaleWidth(7);
        box.setScaleHeight(8);
        box.setScaleLeft(9);
        box.setScaleTop(10);
    }
    // Saves a part of the given lines as a part file and forgets the part.
    QString partFile(std::initializer_list<std::pair<PlanPoint, PlanPoint>> lines)
    {
        const int16_t p = FindOrAddPart(QStringLiteral("src"), 1.0f);
        const int16_t prev = SelectPart(p);
        for (const auto& [a, b] : lines)
            AddLineElement(a, b, 1, 0, 0);
        const QString file = data.path() + QStringLiteral("/pattern.qsp");
        EXPECT_TRUE(SavePartFile(file, p));
        SelectPart(prev);
        ReleasePart(p);
        return file;
    }
    void expectScale(double w, double h, double l, double t)
    {
        EXPECT_NEAR(box.ScaleWidth(), w, 1e-3);
        EXPECT_NEAR(box.ScaleHeight(), h, 1e-3);
        EXPECT_NEAR(box.ScaleLeft(), l, 1e-3);
        EXPECT_NEAR(box.ScaleTop(), t, 1e-3);
    }

    platform::PictureBox box;
};

TEST_F(PartPreview, ThePartFillsTheBoxWithAMarginAndCentred)
{
    const QString file = partFile({{{100, 200}, {1100, 700}}});
    const int16_t current = GetCurrentPart();
    const int16_t parts = gCadPartCount;
    PrinterModule::SetTDClass(nullptr);
    DrawTateguPartPreview(box, file);
    EXPECT_NE(PrinterModule::GetTDClass(), nullptr);   // a new build driver for the drawing
    expectScale(1100, 1100, 100 - 50, 200 - 300);
    EXPECT_EQ(GetCurrentPart(), current);
    // The line runs through the middle of the box, from 5 % in at the left
    // to 5 % in at the right; the corners stay white.
    box.hDC().GdiFlush();
    const QImage& img = box.Image();
    const auto at = [&](double x, double y) {
        const QPointF p = box.toPixel(x, y);
        return img.pixel(int(p.x()), int(p.y()));
    };
    EXPECT_EQ(at(600, 450), qRgb(0, 0, 0));
    EXPECT_EQ(at(150, 225), qRgb(0, 0, 0));
    EXPECT_EQ(at(1050, 675), qRgb(0, 0, 0));
    EXPECT_EQ(at(60, 700), qRgb(255, 255, 255));
    EXPECT_EQ(at(1140, 200), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 255, 255));
    // The temporary part is gone again.
    for (int16_t p = parts; p < gCadPartCount; ++p)
        EXPECT_EQ(gCadPart[p].UseCount, 0);
}

TEST_F(PartPreview, NothingIsDrawnForAMissingFileOrAPartOfOnePoint)
{
    const int16_t current = GetCurrentPart();
    box.hDC().GdiFlush();
    const QImage before = box.Image().copy();
    PrinterModule::SetTDClass(nullptr);
    DrawTateguPartPreview(box, data.path() + QStringLiteral("/missing.qsp"));
    const QString file = partFile({{{5, 5}, {5, 5}}});
    DrawTateguPartPreview(box, file);
    expectScale(7, 8, 9, 10);
    box.hDC().GdiFlush();
    EXPECT_EQ(box.Image(), before);
    EXPECT_EQ(PrinterModule::GetTDClass(), nullptr);
    EXPECT_EQ(GetCurrentPart(), current);
}

TEST_F(PartPreview, APartOfScaleZeroDrawsNothingAndLeavesNoGroupOpen)
{
    const int16_t p = FindOrAddPart(QStringLiteral("zero"), 1.0f);
    const int16_t prev = SelectPart(p);
    PushElementGroup();
    AddLineElement({100, 200}, {1100, 700}, 1, 0, 0);
    PopElementGroup();
    gCadPart[p].Scale = 0;
    const QString file = data.path() + QStringLiteral("/zero.qsp");
    ASSERT_TRUE(SavePartFile(file, p));
    SelectPart(prev);
    ReleasePart(p);
    box.hDC().GdiFlush();
    const QImage before = box.Image().copy();
    EXPECT_NO_THROW(DrawTateguPartPreview(box, file));
    EXPECT_EQ(gCadGroupStack.Depth, 0);
    box.hDC().GdiFlush();
    // Cleared for the drawing, nothing of the part on it.
    for (int y = 0; y < box.Image().height(); y += 50)
        for (int x = 0; x < box.Image().width(); x += 50)
            ASSERT_EQ(box.Image().pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    (void)before;
}

} // namespace
