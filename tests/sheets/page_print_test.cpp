// An A4 page with every element kind and a title block, drawn into a
// 150-dpi picture and printed to the PDF printer: the PDF is A4 and its
// raster at 150 dpi matches the golden picture within anti-aliasing.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "plan/model/design_outline.h"
#include "platform/draw/canvas.h"
#include "platform/draw/printer.h"
#include "sheet_fixture.h"
#include "sheets/document/page_renderer.h"
#include "support/golden.h"
#include "support/outside_tool.h"

using namespace CADModule;

namespace {

const QString kGolden = QStringLiteral(VOZUR_TEST_DATA "/golden/a4_every_kind.png");

using outsidetool::runTool;

class A4Page : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        installed = GetPageRendererServices();
        PageRendererServices s = installed;
        s.companyInfo = [](int16_t k) { return k == 0 ? QStringLiteral("山田工務店") : QString(); };
        SetPageRendererServices(s);
        gGaiyou.Text[0] = QStringLiteral("山田邸新築工事");
        ASSERT_TRUE(platform::SelectCurrentPrinter(platform::kPdfPrinterName));
        // The logo: red left, blue right, 200 x 100.
        QImage logo(200, 100, QImage::Format_RGB32);
        logo.fill(qRgb(0, 0, 255));
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                logo.setPixel(x, y, qRgb(255, 0, 0));
        QDir().mkpath(data.path() + QStringLiteral("/用紙枠"));
        ASSERT_TRUE(logo.save(data.path() + QStringLiteral("/用紙枠/ロゴ.bmp"), "BMP"));
        part = makePage();
    }
    void TearDown() override
    {
        SetPageRendererServices(installed);
        gGaiyou = GaiyouRec{};
        platform::SelectCurrentPrinter(platform::kPdfPrinterName);
        SheetTest::TearDown();
    }

    static int16_t makePage()
    {
        const int16_t p = FindOrAddPart(QStringLiteral("平面図:ページ1"), 0.01f);
        SetPartHoldFlag(p);
        SelectPart(p);
        CadFont gothic;
        gothic.Name = QStringLiteral("ＭＳ ゴシック");
        gothic.Size = 12;
        const auto points = [](std::initializer_list<PlanPoint> list) {
            vb::Array<PlanPoint> a(int32_t(list.size()) - 1);
            int32_t k = 0;
            for (PlanPoint q : list)
                a[k++] = q;
            return a;
        };
        // The border, 1 cm in.
        AddPolylineElement(points({{567, 567}, {11339, 567}, {11339, 16271}, {567, 16271}}), 4, 0, 0, 2, 1);
        // A line with its length (5670 twips at 1:100 are 10.00 m), a dotted one.
        SetElementGroup(AddLineElement({1500, 2000}, {7170, 2000}, 1, 0x000000, 0), 1);
        AddLineElement({1500, 2600}, {7170, 2600}, 0, 0x808000, 2);
        // Texts in their boxes.
        const struct {
            PlanPoint a, b;
            const char16_t* text;
            int16_t align;
        } texts[] = {
            {{1500, 3000}, {5000, 4200}, u"左上", 8},
            {{5200, 3000}, {8700, 4200}, u"中央\r\n二行", 2},
            {{8900, 3000}, {10800, 4200}, u"右下", 1 + 16},
        };
        for (const auto& t : texts) {
            AddPolylineElement(points({t.a, {t.b.x, t.a.y}, t.b, {t.a.x, t.b.y}}), 4, 0xC0C0C0, 0, 0, 1);
            AddTextElement(t.a, t.b, QString::fromUtf16(t.text), gothic, 0x0000C0, t.align, 0);
        }
        // A filled open polyline with a dot at its start and an arrow at its end.
        const int16_t pl = AddPolylineElement(points({{1500, 5000}, {4500, 5000}, {4500, 8000}}), 3, 0x800000,
                                              0x80FFFF, 2, 2);
        CadPolyPtsRec& a = gCadPolyPts[GetElementRecord(pl)];
        a.StartType = -1;
        a.EndType = -2;
        a.EndRatio = 500;
        // A group of two crossing lines.
        PushElementGroup();
        AddLineElement({5200, 5000}, {6200, 6000}, 3, 0x008000, 0);
        AddLineElement({6200, 5000}, {5200, 6000}, 3, 0x008000, 0);
        PopElementGroup();
        // A 4 x 4 picture.
        QImage checker(4, 4, QImage::Format_RGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                checker.setPixel(x, y, (x + y) % 2 ? qRgb(0, 160, 0) : qRgb(255, 200, 0));
        AddImageElement({7000, 5000}, 3000, 3000, QString(), &checker);
        // A dimension of two levels along x.
        const int32_t d = AllocDimRecord();
        CadDimRec& dim = gCadDim[d];
        dim.x = 1500;
        dim.y = 11000;
        dim.SegCount = 3;
        dim.Segs.redim(2);
        dim.Segs[0] = {0, {}, 0};
        dim.Segs[1] = {9100, {}, 1};
        dim.Segs[2] = {15000, {}, 0};
        dim.Value = 1;
        int16_t current = -1;
        AddElementRef(kCadEntryDim, d, current);
        // A view frame and a form object: nothing of them is drawn here.
        AddRectElement({1500, 12000}, {4000, 13000});
        AddFormObjectElement({4500, 12000}, 1000, 500, QStringLiteral("ObjText"));
        // The title block.
        PushElementGroup();
        for (auto [p1, p2] : {std::pair<PlanPoint, PlanPoint>{{6000, 14000}, {11339, 14000}},
                              {{6000, 15000}, {11339, 15000}},
                              {{6000, 14000}, {6000, 16271}},
                              {{8000, 14000}, {8000, 15000}}})
            AddLineElement(p1, p2, 1, 0, 0);
        AddTextElement({6100, 14100}, {7900, 14900}, QStringLiteral("Logo"), gothic, 0, 0, 0);
        AddTextElement({8100, 14000}, {11339, 15000}, QStringLiteral("TitleName"), gothic, 0, 0, 0);
        CadFont big = gothic;
        big.Size = 16;
        AddTextElement({6000, 15000}, {11339, 16271}, QStringLiteral("CompanyName"), big, 0, 0, 0);
        PopElementGroup();
        return p;
    }

    int16_t part = -1;
    PageRendererServices installed;
};

TEST_F(A4Page, ThePictureAndThePdfShowTheSamePage)
{
    // 150 dpi: A4 is 1240 x 1754 pixels.
    QImage picture(1240, 1754, QImage::Format_RGB32);
    picture.setDotsPerMeterX(5906);
    picture.setDotsPerMeterY(5906);
    picture.fill(Qt::white);
    {
        platform::DeviceCanvas canvas(&picture);
        DrawSheetPart(canvas, part, 1.0f);
        canvas.EndDoc();
    }
    EXPECT_TRUE(MatchesGoldenApprox(picture, kGolden, 24, 0.002));

    const QString pdf = data.path() + QStringLiteral("/page.pdf");
    platform::Printer& printer = platform::CurrentPrinter();
    printer.setOutputFileName(pdf);
    DrawSheetPart(printer.canvas(), part, 1.0f);
    ASSERT_TRUE(printer.EndDoc());

    QString info;
    ASSERT_TRUE(runTool(QStringLiteral("pdfinfo"), {pdf}, &info));
    EXPECT_TRUE(info.contains(QStringLiteral("595.28 x 841.89 pts"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    const QString base = data.path() + QStringLiteral("/raster");
    ASSERT_TRUE(runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"),
                                                    QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base}));
    // The exact A4 width (1240.2 pixels) rounds up to a last column.
    QImage raster(base + QStringLiteral(".png"));
    ASSERT_FALSE(raster.isNull());
    EXPECT_EQ(raster.width(), 1241);
    EXPECT_EQ(raster.height(), 1754);
    raster = raster.copy(0, 0, 1240, 1754);
    // (Writing the golden takes the picture, not the printer's raster.)
    if (qEnvironmentVariableIntValue("VOZUR_UPDATE_GOLDEN") != 1)
        EXPECT_TRUE(MatchesGoldenApprox(raster, kGolden, 96, 0.01));
    // Key places: the picture's squares, the fill, the logo's halves.
    const auto at = [&](double xTwips, double yTwips) {
        return raster.pixel(int(xTwips * 150 / 1440), int(yTwips * 150 / 1440));
    };
    EXPECT_EQ(at(7375, 5375), qRgb(255, 200, 0));   // the squares' middles
    EXPECT_EQ(at(8125, 5375), qRgb(0, 160, 0));
    EXPECT_EQ(at(3500, 5600), qRgb(0xFF, 0xFF, 0x80));
    EXPECT_EQ(qRed(at(6300, 14500)), 255);
    EXPECT_EQ(qBlue(at(7700, 14500)), 255);
}

} // namespace
