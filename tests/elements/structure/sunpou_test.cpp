// Dimension records, dimension lines, plan and sheet dimension elements.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "app/app_globals.h"
#include "elements/structure/dimensions/sunpou_module.h"
#include "estimate/fields/form_string_module.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "sheets/document/cad_module.h"
#include "platform/io/binstream.h"
#include "structure_golden.h"
#include "structure_fixture.h"

using namespace SunpouModule;

namespace {

class SunpouRecords : public StructureTest {
};

// Records 0 to 9 fit the first block of ten; the eleventh, index 10, raises Max to 20. Freed slots
// come back last in, first out: 3 and then 5 are freed, so 5 is handed out before 3. Count ends at
// 11 because both were reused and nothing was appended.
TEST_F(SunpouRecords, AllocationGrowsByTenAndReusesLastFreedFirst)
{
    EXPECT_EQ(AllocSunpou(100), 0);
    EXPECT_EQ(gSunpouRec.Max, 10);
    EXPECT_EQ(gSunpouRec.Count, 1);
    for (int16_t i = 1; i < 9; ++i)
        AllocSunpou(100 + i);
    EXPECT_EQ(AllocSunpou(109), 9);
    EXPECT_EQ(gSunpouRec.Max, 10);
    EXPECT_EQ(AllocSunpou(110), 10);
    EXPECT_EQ(gSunpouRec.Max, 20);
    gSunpouRec[5].Text = QStringLiteral("W1");
    FreeSunpou(3);
    FreeSunpou(5);
    EXPECT_EQ(AllocSunpou(200), 5);
    // Allocation sets the owner but leaves the other fields of a reused record, so a caller must
    // fill in the text and sizes itself.
    EXPECT_EQ(gSunpouRec[5].Owner, 200);
    EXPECT_EQ(gSunpouRec[5].Text, QStringLiteral("W1"));   // the caller overwrites it
    EXPECT_EQ(AllocSunpou(201), 3);
    EXPECT_EQ(gSunpouRec.Count, 11);
}

TEST_F(SunpouRecords, EveryAllocationAndReleaseBumpsItsStamp)
{
    int32_t before = gChangeStamp[58];
    const int16_t r = AllocSunpou(4);
    EXPECT_NE(gChangeStamp[58], before);
    // Marked as saved after the allocation, so that the modified state checked at the end can only
    // come from the release.
    CommonModule::MarkSaved();
    before = gChangeStamp[58];
    FreeSunpou(r);
    EXPECT_NE(gChangeStamp[58], before);
    EXPECT_NE(CommonModule::IsModifiedSinceSave(), 0);
}

TEST_F(SunpouRecords, TableRoundTripsThroughTheDrawingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.qsz"));
    // A table that never had a record: three numbers and nothing else.
    ASSERT_EQ(FileIOModule::WriteDrawingFile(path, false), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.readAll().indexOf(QByteArray::fromHex("3a00" "0000" "0000" "ffff") + QByteArray::fromHex("")), -1);
    f.close();

    for (int i = 0; i < 4; ++i)
        AllocSunpou(int16_t(i + 7));
    gSunpouRec[1].Text = QStringLiteral("寸法四字");
    gSunpouRec[1].SizeMode = -1;
    gSunpouRec[1].TextRow = 2;
    gSunpouRec[2].Text = QStringLiteral("3640");
    // Freed in the order 2, 0, so 0 heads the free list and 2 follows. The two allocations after
    // reading must return them in that order, which shows that the free list survives the file.
    FreeSunpou(2);
    FreeSunpou(0);
    // Taken after the releases, so the comparison includes the freed records as they were written.
    const auto recs = gSunpouRec.Rec;
    ASSERT_EQ(FileIOModule::WriteDrawingFile(path, false), 0);
    // Clears the table, so that a match afterwards can only come from the file. ReadDrawingFile
    // reports success with a nonzero value, WriteDrawingFile with 0.
    FileIOModule::InitDrawingData();
    ASSERT_NE(FileIOModule::ReadDrawingFile(path, 0), 0);
    EXPECT_TRUE(gSunpouRec.Rec == recs);
    EXPECT_EQ(gSunpouRec.Free, 0);
    EXPECT_EQ(AllocSunpou(1), 0);
    EXPECT_EQ(AllocSunpou(1), 2);
    // Four Japanese characters are eight bytes.
    platform::BinaryWriter w = platform::BinaryWriter::toMemory();
    w.writeText(QStringLiteral("寸法四字"));
    // The length in front of a text counts encoded bytes, not characters, and is stored low byte
    // first.
    EXPECT_EQ(w.data().left(2), QByteArray::fromHex("0800"));
}

// A canvas of 400 x 300 pixels at 10 mm a pixel, the plan from (-1500, -1500).
class SunpouDraw : public SunpouRecords {
protected:
    std::unique_ptr<platform::PictureBox> canvas;
    void SetUp() override
    {
        SunpouRecords::SetUp();
        canvas = std::make_unique<platform::PictureBox>();
        canvas->resize(400, 300);
        canvas->Image();
        canvas->setBackColor(0xFFFFFF);
        canvas->Scale(-1500, -1500, -1500 + 400 * 10.0, -1500 + 300 * 10.0);
        // Must follow the base SetUp, which sets 27, and must agree with the 10 mm a pixel given
        // to Scale.
        gViewScaleX = gViewScaleY = 10.0;
        canvas->setForeColor(0);
        // Mode 13 is the one in which sheet dimensions get their texts; the sheet test below
        // switches away from it.
        canvas->setDrawMode(13);
    }
    void TearDown() override
    {
        canvas.reset();
        SunpouRecords::TearDown();
    }
    // Reads the pixel at a plan point: (300, -600) is pixel (180, 90). The flush comes first so
    // that pending drawing has reached the image. Red ends up in the low byte, so pure red is
    // 0x0000FF, unlike in a QRgb.
    uint32_t at(double x, double y)
    {
        canvas->hDC().GdiFlush();
        const QRgb c = canvas->Image().pixel(int(std::lround((x + 1500) / 10)), int(std::lround((y + 1500) / 10)));
        return uint32_t(qRed(c)) | (uint32_t(qGreen(c)) << 8) | (uint32_t(qBlue(c)) << 16);
    }
    // Counts the pixels of exactly this colour in a box given in plan coordinates. The box
    // includes its low edges and excludes its high ones, so adjoining boxes share no pixel.
    int count(uint32_t colour, double x0, double y0, double x1, double y1)
    {
        canvas->hDC().GdiFlush();
        const QImage& img = canvas->Image();
        int n = 0;
        for (int py = 0; py < img.height(); ++py)
            for (int px = 0; px < img.width(); ++px) {
                const double x = -1500 + px * 10.0, y = -1500 + py * 10.0;
                if (x < x0 || x >= x1 || y < y0 || y >= y1)
                    continue;
                const QRgb c = img.pixel(px, py);
                if ((uint32_t(qRed(c)) | (uint32_t(qGreen(c)) << 8) | (uint32_t(qBlue(c)) << 16)) == colour)
                    ++n;
            }
        return n;
    }
    // Adds a dimension element to list 1: a and b are the measured ends, c a point the dimension
    // line passes through. An empty text shows the measured length. Text, SizeMode and TextRow are
    // all set here because AllocSunpou does not reset a reused record.
    int16_t element(PlanPoint a, PlanPoint b, PlanPoint c, const QString& text = {}, int16_t sizeMode = 0)
    {
        const int16_t n = CommonETCModule::AddDrawLink(1);
        DrawNode& d = gDrawNode[n];
        d.Kind = ObjKind::Sunpou;
        d.Points.redim(3);
        d.Points[0] = a;
        d.Points[1] = b;
        d.Points[2] = c;
        d.PointCount = 3;
        d.RecIndex = AllocSunpou(n);
        gSunpouRec[d.RecIndex].Text = text;
        gSunpouRec[d.RecIndex].SizeMode = sizeMode;
        gSunpouRec[d.RecIndex].TextRow = 0;
        return n;
    }
};

TEST_F(SunpouDraw, LayoutOfTheFourDirections)
{
    canvas->Font().Size = 9;
    // D1 and D2 are the measured ends moved onto the line through p3, and A is where the first
    // extension line starts, 500 short of it: with the line at y = -600, A lies at -100. The
    // fourth case swaps the ends of the third, and the text must still turn the same way.
    struct Case {
        PlanPoint p1, p2, p3;
        PlanPoint d1, d2, a;
        int32_t escapement;
        bool textAbove;   // the text's far edge on the outer side of the line
    };
    for (const Case& c : {Case{{0, 0}, {1000, 0}, {500, -600}, {0, -600}, {1000, -600}, {0, -100}, 0, true},
                          Case{{0, 0}, {1000, 0}, {500, 600}, {0, 600}, {1000, 600}, {0, 100}, 0, true},
                          Case{{0, 0}, {0, 1000}, {-600, 500}, {-600, 0}, {-600, 1000}, {-100, 0}, 900, true},
                          Case{{0, 1000}, {0, 0}, {-600, 500}, {-600, 1000}, {-600, 0}, {-100, 1000}, 900, true}}) {
        const SunpouLayout L = LayoutSunpouLine(*canvas, c.p1, c.p2, c.p3, {}, 0, 0);
        SCOPED_TRACE(testing::Message() << c.p1.x << "," << c.p1.y << " " << c.p2.x << "," << c.p2.y);
        ASSERT_TRUE(L.drawn);
        EXPECT_EQ(L.text, QStringLiteral("1000"));
        EXPECT_EQ(L.D1, c.d1);
        EXPECT_EQ(L.D2, c.d2);
        EXPECT_EQ(L.A, c.a);
        EXPECT_EQ(L.escapement, c.escapement);
        // Measured after the layout call, because with size mode 0 the layout sets the canvas
        // font, and the text size depends on it.
        const int32_t th = std::lround(canvas->TextHeight("1000")), tw = std::lround(canvas->TextWidth("1000"));
        // Horizontal text is centred on 500 with its lower edge on the line, also when the line
        // lies below the measured points. An escapement of 900 is 90 degrees: the text reads
        // upwards, so it starts half its width below the middle and one height left of the line.
        if (c.escapement == 0)
            EXPECT_EQ(L.textPos, (PlanPoint{500 - tw / 2, c.p3.y - th}));
        else
            EXPECT_EQ(L.textPos, (PlanPoint{-600 - th, 500 + tw / 2}));
    }
    // Two equal ends have no direction or length, so nothing is laid out.
    EXPECT_FALSE(LayoutSunpouLine(*canvas, {5, 5}, {5, 5}, {0, 0}, {}, 0, 0).drawn);
}

TEST_F(SunpouDraw, TextsAndSizes)
{
    canvas->Font().Size = 11;
    // Size mode -1 keeps the canvas font, here 11, while mode 0 derives the size from the view
    // scale.
    EXPECT_EQ(LayoutSunpouLine(*canvas, {0, 0}, {1000, 0}, {0, 500}, QStringLiteral("W1"), -1, 0).text, "W1");
    EXPECT_EQ(canvas->Font().Size, 11);
    EXPECT_EQ(LayoutSunpouLine(*canvas, {0, 0}, {1000, 0}, {0, 500}, {}, -1, 0).fontSize, 11);
    const SunpouLayout d = LayoutSunpouLine(*canvas, {0, 0}, {600, 800}, {0, 500}, {}, -1, 0);
    EXPECT_EQ(d.text, "1000");
    const SunpouLayout e = LayoutSunpouLine(*canvas, {0, 0}, {707, 708}, {0, 500}, {}, -1, 0);
    // Rounding would give 1000.56, so this pair of ends tells cutting from rounding.
    EXPECT_EQ(e.text, "1000.55");   // 1000.556... cut to hundredths
    // The view scale and the canvas scale change together, so both describe 27 mm a pixel.
    // TearDown puts the view scale back.
    gViewScaleX = 27;
    canvas->Scale(0, 0, 400 * 27.0, 300 * 27.0);
    const SunpouLayout s = LayoutSunpouLine(*canvas, {0, 0}, {1000, 0}, {0, 500}, {}, 0, 0);
    EXPECT_EQ(s.fontSize, 8);   // 282 mm at 27 mm a pixel
    EXPECT_EQ(canvas->Font().Size, 8);
}

TEST_F(SunpouDraw, LineDotsAndFieldValueOnTheCanvas)
{
    DrawSunpouLine(*canvas, {0, 0}, {1000, 0}, {500, -600}, {}, 0, 0);
    // Drawing a line also leaves its text as the current field code value.
    EXPECT_EQ(FormStringModule::GetFieldCodeValue(), QStringLiteral("1000"));
    EXPECT_EQ(at(300, -600), 0u);   // dimension line
    EXPECT_EQ(at(0, -300), 0u);     // extension lines
    EXPECT_EQ(at(1000, -300), 0u);
    EXPECT_EQ(at(0, -50), 0xFFFFFFu);   // 500 short of the line
    EXPECT_EQ(at(1000, -50), 0xFFFFFFu);
    // 30 right and 30 down is about 42 from the dot's centre, inside its radius of 50. The next
    // probe, 40 below the line at x = 300, is far from both dots and must be white.
    EXPECT_EQ(at(0 + 30, -600 + 30), 0u);   // the dot of radius 50
    EXPECT_EQ(at(300, -600 + 40), 0xFFFFFFu);
    // The text stands above the line, centred on x = 500.
    EXPECT_GT(count(0, 350, -1000, 650, -610), 10);
    // The space between the extension lines and under the dimension line stays empty, so the text
    // cannot have landed on the inner side.
    EXPECT_EQ(count(0, 100, -580, 900, -100), 0);
}

TEST_F(SunpouDraw, SelectedElementIsRedAndGolden)
{
    const int16_t plain = element({0, 0}, {1000, 0}, {500, -600});
    const int16_t sel = element({0, 0}, {0, 1000}, {-600, 500}, QStringLiteral("W1"));
    gDrawNode[sel].Kind |= KindFlag::Selected;
    // A slanting dimension: 900 across and 1200 up measure 1500. Size mode -1 makes it use the
    // font size 9 set below.
    element({1500, 1200}, {2400, 0}, {1400, 0}, {}, -1);
    canvas->Font().Size = 9;
    // The selected flag sits in Kind beside the object kind, so the kind must be masked out before
    // comparing, or the selected element would be passed over.
    for (int16_t n = 0; n <= gDrawNodeMax; ++n)
        if ((gDrawNode[n].Kind & KindFlag::KindMask) == ObjKind::Sunpou && gDrawNode[n].List == 1)
            DrawSunpouElement(*canvas, n);
    EXPECT_EQ(at(-600, 200), 0x0000FFu);
    EXPECT_EQ(at(300, -600), 0u);
    (void)plain;
    canvas->hDC().GdiFlush();
    EXPECT_TRUE(MatchesStructureGolden(canvas->Image(), "sunpou_elements", 40));
}

TEST_F(SunpouDraw, SheetElementChainsLevels)
{
    // Sheet units are twips: 1 mm = 56.69 twips; the sheet from (0, 0) at
    // 8 twips a pixel.
    canvas->Scale(0, 0, 400 * 8.0, 300 * 8.0);
    CADModule::ResetSheetDocumentGlobals();
    const int32_t e = CADModule::AllocDimRecord();
    CADModule::CadDimRec& d = CADModule::gCadDim[e];
    d.x = 400;
    d.y = 2000;
    // redim(2) gives the indices 0 to 2 for three positions. Those of level 0, at 0 and 3640,
    // bound the overall line; the one of level 1, at 910, splits the inner line only.
    d.SegCount = 3;
    d.Segs.redim(2);
    d.Segs[0] = {0, {}, 0};
    d.Segs[1] = {910, {}, 1};
    d.Segs[2] = {3640, {}, 0};
    d.Value = 1;
    d.Direction = 0;
    DrawCadSunpou(*canvas, e, 1.0f, 0, 0.01f);   // 1:100
    // Turns plan millimetres from the chain's origin into a pixel: scaled 1:100, then to twips,
    // then by 8 twips a pixel. For 910 that is 9.1 mm or about 516 twips, so (400 + 516) / 8 gives
    // column 114.
    const auto px = [&](double mm, double b) {
        return QPoint(int(std::lround((400 + mm * 0.01 * 1440 / 25.4) / 8)),
                      int(std::lround((2000 + b * 0.01 * 1440 / 25.4) / 8)));
    };
    canvas->hDC().GdiFlush();
    const QImage& img = canvas->Image();
    const auto black = [&](QPoint p) { return qRed(img.pixel(p)) < 128; };
    // Level 0 lies 1000 mm out and spans 0..3640; level 1 500 mm out.
    EXPECT_TRUE(black(px(1800, -1000)));
    EXPECT_TRUE(black(px(450, -500)));
    EXPECT_TRUE(black(px(2500, -500)));
    // A height of 750 lies between the two lines: an extension line from 910 up to level 0 would
    // cross it, one that stops at level 1 does not.
    EXPECT_TRUE(black(px(910, -750)) == false);   // 910 only reaches level 1
    EXPECT_TRUE(black(px(910, -300)));

    // The same with the raster mode not 13: lines but no texts.
    QImage withText = img.copy();
    // img refers to the canvas's own image, so the first drawing had to be copied before this
    // clears it.
    canvas->Cls();
    canvas->setDrawMode(9);
    DrawCadSunpou(*canvas, e, 1.0f, 0, 0.01f);
    canvas->hDC().GdiFlush();
    int textPixels = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (withText.pixel(x, y) != canvas->Image().pixel(x, y))
                ++textPixels;
    // The differing pixels are those of the texts; the check after it makes sure the lines were
    // still drawn.
    EXPECT_GT(textPixels, 10);
    EXPECT_TRUE(black(px(1800, -1000)));
}

} // namespace
