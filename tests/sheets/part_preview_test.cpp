// The preview of a fitting's part file in a picture box.
#include <gtest/gtest.h>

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
    const int before = LastDrawSheetPartCall().serial;
    PrinterModule::SetTDClass(nullptr);
    DrawTateguPartPreview(box, file);
    EXPECT_NE(PrinterModule::GetTDClass(), nullptr);   // a new build driver for the drawing
    expectScale(1100, 1100, 100 - 50, 200 - 300);
    EXPECT_EQ(GetCurrentPart(), current);
    const DrawSheetPartCall call = LastDrawSheetPartCall();
    EXPECT_EQ(call.serial, before + 1);
    EXPECT_EQ(call.target, &box);
    EXPECT_EQ(call.elements, 1);
    EXPECT_EQ(call.labelScale, 1.0f);
    // The temporary part is gone again.
    EXPECT_EQ(gCadPart[call.part].UseCount, 0);
}

TEST_F(PartPreview, NothingIsDrawnForAMissingFileOrAPartOfOnePoint)
{
    const int16_t current = GetCurrentPart();
    const int before = LastDrawSheetPartCall().serial;
    PrinterModule::SetTDClass(nullptr);
    DrawTateguPartPreview(box, data.path() + QStringLiteral("/missing.qsp"));
    const QString file = partFile({{{5, 5}, {5, 5}}});
    DrawTateguPartPreview(box, file);
    expectScale(7, 8, 9, 10);
    EXPECT_EQ(LastDrawSheetPartCall().serial, before);
    EXPECT_EQ(PrinterModule::GetTDClass(), nullptr);
    EXPECT_EQ(GetCurrentPart(), current);
}

} // namespace
