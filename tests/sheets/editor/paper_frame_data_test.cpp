// The paper frames shipped in the data folder: each loads and carries the
// title-block keywords. The DISABLED_ test writes them (and the logo) again
// into $VOZUR_FRAME_OUT when run on its own.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "plan/geometry/plan_geometry.h"
#include "sheets/document/cad_module.h"
#include "../sheet_fixture.h"

using namespace CADModule;

namespace {

// One frame file and its paper size. The writer draws from w and h and the loading test derives
// the expected extent from them, so both follow a change made here.
struct FrameFile {
    const char* name;
    int32_t w, h;   // paper in twips
};
const FrameFile kFrames[] = {
    {"9.qsp", 11906, 16838}, {"9L.qsp", 16838, 11906}, {"8.qsp", 16838, 23811}, {"8L.qsp", 23811, 16838}};

// The order matters to buildFrame: the first six fill the rows from top to bottom, while Logo, the
// last, is placed separately in the logo cell.
const char* const kKeywords[] = {"TitleName", "TitleAdd", "Date", "CompanyName", "CompanyAdd", "CompanyTEL", "Logo"};

QString sourceDataFolder() { return QStringLiteral(VOZUR_SOURCE_DIR "/data"); }

// A border 10 mm inside the paper and a title block of framed cells at the
// bottom right: the logo on the left, six rows of keywords beside it.
void buildFrame(int16_t part, int32_t w, int32_t h)
{
    // The Add calls below name no part, so the target has to be selected before the first of them.
    SelectPart(part);
    // At 1440 twips to the inch, 1 mm is about 56.7 twips. The loading test repeats the 567 as a
    // literal, so a new margin needs a change there and newly written frames.
    constexpr int32_t kMargin = 567;          // 10 mm
    constexpr int32_t kBlockW = 5670;         // 100 mm
    constexpr int32_t kLogoW = 1417;          // 25 mm
    constexpr int32_t kRowH = 340;            // 6 mm
    const int32_t right = w - kMargin, bottom = h - kMargin;
    // The argument is the upper bound, not the size: the array holds corners 0 to 3.
    vb::Array<PlanPoint> border(3);
    border[0] = {kMargin, kMargin};
    border[1] = {right, kMargin};
    border[2] = {right, bottom};
    border[3] = {kMargin, bottom};
    AddPolylineElement(border, 4, 0, 0, 2, 1);
    // On 11906 x 16838 paper, right is 11339 and bottom 16271, so the block starts at x0 = 5669,
    // y0 = 14231 and the logo cell ends at xl = 7086.
    const int32_t x0 = right - kBlockW, y0 = bottom - 6 * kRowH, xl = x0 + kLogoW;
    // Groups the title block's lines and texts; the border, added before, stays outside.
    // PopElementGroup below closes the group.
    PushElementGroup();
    // Only the top, the left side and the divider are drawn here, since the block's right and
    // bottom edges lie on the border.
    AddLineElement({x0, y0}, {right, y0}, 1, 0, 0);
    AddLineElement({x0, y0}, {x0, bottom}, 1, 0, 0);
    AddLineElement({xl, y0}, {xl, bottom}, 1, 0, 0);
    for (int r = 1; r < 6; ++r)
        AddLineElement({xl, y0 + r * kRowH}, {right, y0 + r * kRowH}, 1, 0, 0);
    CadFont font;
    font.Name = QStringLiteral("ＭＳ 明朝");
    font.Size = 9;
    AddTextElement({x0 + 60, y0 + 60}, {xl - 60, bottom - 60}, QStringLiteral("Logo"), font, 0, 2, 0);
    for (int r = 0; r < 6; ++r)
        AddTextElement({xl + 60, y0 + r * kRowH}, {right - 60, y0 + (r + 1) * kRowH}, QString::fromLatin1(kKeywords[r]),
                       font, 0, 0, 0);
    PopElementGroup();
}

QImage makeLogo()
{
    QImage logo(200, 100, QImage::Format_RGB888);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 70, 140), 10));
    p.drawPolyline(QPolygon({QPoint(40, 20), QPoint(70, 80), QPoint(100, 20)}));
    p.setBrush(QColor(200, 60, 40));
    // Without this the disc would get the thick blue outline too. Its radius of 30 around y = 50
    // spans 20 to 80, the same height as the stroke beside it.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(145, 50), 30, 30);
    return logo;
}

} // namespace

class PaperFrameData : public SheetTest {};

TEST_F(PaperFrameData, EveryFrameLoadsWithTheTitleBlockKeywords)
{
    for (const FrameFile& f : kFrames) {
        SCOPED_TRACE(f.name);
        const int16_t part = AllocPart(QStringLiteral("用紙枠"));
        int16_t fileNo = 0;
        // Stops the test on a failed load, so that the checks below don't run on a part that was
        // not filled.
        ASSERT_TRUE(LoadPartFile(sourceDataFolder() + QStringLiteral("/用紙枠/") + QString::fromLatin1(f.name), part, fileNo))
            << LastPartFileError().toStdString();
        QStringList texts;
        PlanPoint mn, mx;
        CommonModule::ResetBounds(mn, mx);
        GetPartExtent(part, mn, mx);
        // Record is an index into the table of the element's own type, so the type is checked
        // before gCadText is read.
        for (int i = 0; i < gCadPart[part].Count; ++i)
            if (gCadPart[part].Elems[i].Type == kCadEntryText)
                texts << gCadText[gCadPart[part].Elems[i].Record].Text;
        for (const char* k : kKeywords)
            EXPECT_TRUE(texts.contains(QString::fromLatin1(k))) << k;
        // The border is the outermost element, so the extent lies one margin inside the paper: for
        // 9.qsp, x runs from 567 to 11339.
        EXPECT_EQ(mn.x, 567);
        EXPECT_EQ(mx.x, f.w - 567);
        EXPECT_EQ(mx.y, f.h - 567);
        ReleasePart(part);
    }
    QImage logo;
    ASSERT_TRUE(logo.load(sourceDataFolder() + QStringLiteral("/用紙枠/ロゴ.bmp")));
    EXPECT_EQ(logo.depth(), 32);   // loaded as 32 bits, stored as 24
    EXPECT_EQ(logo.size(), QSize(200, 100));
}

// GoogleTest skips names with this prefix unless disabled tests are asked for, so a normal run
// writes nothing.
TEST_F(PaperFrameData, DISABLED_WriteFrames)
{
    // Files go straight into this folder, whereas the test above reads data/用紙枠; an unset variable
    // ends the test before anything is written.
    const QString out = qEnvironmentVariable("VOZUR_FRAME_OUT");
    ASSERT_FALSE(out.isEmpty());
    QDir().mkpath(out);
    for (const FrameFile& f : kFrames) {
        const int16_t part = AllocPart(QStringLiteral("用紙枠"));
        SetPartHoldFlag(part);
        buildFrame(part, f.w, f.h);
        ASSERT_TRUE(SavePartFile(out + QLatin1Char('/') + QString::fromLatin1(f.name), part));
        ReleasePart(part);
    }
    ASSERT_TRUE(makeLogo().save(out + QStringLiteral("/ロゴ.bmp"), "BMP"));
}
