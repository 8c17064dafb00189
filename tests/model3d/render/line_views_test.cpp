// The line view: outlines straight into the target, XOR over a background.
#include "scene_fixture.h"

#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include "model3d/render/face_picking.h"
#include "model3d/render/line_views.h"
#include "support/golden.h"
#include "support/user_input.h"

namespace {

// Checks the line view by drawing one box into a 64 x 48 picture and reading the pixels back. The
// fixture builds the box and aims the view at its own target; the tests then change face flags,
// two-sided drawing or the background through globals before a draw, because the draw depends on
// them. Results are judged by counts of a colour, by comparing whole pictures, or against a golden
// file.
int countColour(const QImage& img, QRgb colour)
{
    int n = 0;
    // Only the low 24 bits count, so a differing alpha byte does not matter; == binds tighter than
    // &, hence the brackets.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

QImage backgroundPicture()
{
    QImage bg(64, 48, QImage::Format_RGB32);
    // The colour depends on the position, so a background moved by a pixel would show: (10, 5) is
    // (50, 65, 90), and its inverse is (205, 190, 165).
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            bg.setPixel(x, y, qRgb(40 + x, 60 + y, 90));
    return bg;
}

} // namespace

class LineViewTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        faces = box(-2000, 0, -1000, 2000, 2000, 1000);
        target = picture(64, 48);
        aim(target.get());
        // Half the height of the box, so the middle row looks straight at the front wall.
        gTDCameraHeight = 1000;
    }
    std::vector<int32_t> faces;
    std::unique_ptr<platform::PictureBox> target;
};

TEST_F(LineViewTest, BlackOutlinesOnACleanPicture)
{
    TDModule::DrawLineView(0, 0);
    const QImage img = pixelsOf(*target);
    EXPECT_GT(countColour(img, qRgb(0, 0, 0)), 20);
    EXPECT_EQ(countColour(img, qRgb(255, 0, 0)), 0);
    EXPECT_EQ(target->DrawMode(), 13);
}

TEST_F(LineViewTest, EveryDrawOverTheBackgroundGivesTheSamePicture)
{
    TDModule::SetBackgroundPicture(-1, backgroundPicture());
    gTDBackgroundMode = -1;
    TDModule::RedrawLineView(-1);
    const QImage once = pixelsOf(*target);
    // XOR twice restores the original, so a second draw without a fresh background would wipe out
    // the lines of the first.
    TDModule::RedrawLineView(-1);
    EXPECT_EQ(pixelsOf(*target), once);
    // Line pixels are the background inverted.
    const QImage bg = backgroundPicture();
    int inverted = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if ((once.pixel(x, y) & 0xFFFFFF) != (bg.pixel(x, y) & 0xFFFFFF)) {
                ++inverted;
                EXPECT_EQ(once.pixel(x, y) & 0xFFFFFF, ~bg.pixel(x, y) & 0xFFFFFF) << x << "," << y;
            }
    // Without lines the loop above would check nothing and pass.
    EXPECT_GT(inverted, 20);
    EXPECT_EQ(target->DrawMode(), 13);
}

TEST_F(LineViewTest, SelectedFacesAreHatchedAndHoleFacesOnlyDotted)
{
    const int32_t f = faces[2];
    gTDFace[f].Flags = int16_t(gTDFace[f].Flags | kFaceSelected);
    TDModule::DrawLineView(0, 0);
    EXPECT_GT(countColour(pixelsOf(*target), qRgb(255, 0, 0)), 10);

    // A selected hole face: dotted only, no red.
    gTDFace[f].Flags = int16_t(gTDFace[f].Flags | kFaceHole);
    TDModule::DrawLineView(0, 0);
    EXPECT_EQ(countColour(pixelsOf(*target), qRgb(255, 0, 0)), 0);

    // A sub-face of a selected face is hatched although its own bit is clear.
    gTDFace[f].Flags = int16_t(gTDFace[f].Flags & ~(kFaceSelected | kFaceHole));
    gTDFace[faces[5]].Flags = int16_t(gTDFace[faces[5]].Flags | kFaceSelected);
    gTDFace[f].ParentIndex = faces[5];
    // Drawn one-sided and head-on, the selected side faces[5] is turned away, so the red has to
    // come from f through its parent.
    gTDTwoSided = 0;
    TDModule::DrawLineView(0, 0);
    EXPECT_GT(countColour(pixelsOf(*target), qRgb(255, 0, 0)), 10);
}

TEST_F(LineViewTest, CulledBackFacesAppearOnlyWhenTwoSided)
{
    gTDTwoSided = 0;
    TDModule::DrawLineView(30, 0);
    const int oneSided = countColour(pixelsOf(*target), qRgb(0, 0, 0));
    // The pictures are kept only on request; the result of save is ignored, so a missing folder
    // does not fail the test.
    if (qEnvironmentVariableIsSet("VOZUR_KEEP_PICTURES"))
        pixelsOf(*target).save(QStringLiteral("/tmp/i46/one.png"));
    gTDTwoSided = -1;
    TDModule::DrawLineView(30, 0);
    if (qEnvironmentVariableIsSet("VOZUR_KEEP_PICTURES"))
        pixelsOf(*target).save(QStringLiteral("/tmp/i46/two.png"));
    EXPECT_GT(countColour(pixelsOf(*target), qRgb(0, 0, 0)), oneSided);
}

// A window holding the target over a background: a mouse move draws a line
// view, a click picks the face under the pointer.
TEST_F(LineViewTest, MouseMovesDrawLineViewsAndAClickPicks)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new platform::PictureBox(&window);
    box->setFixedSize(64, 48);
    box->setScaleMode(3);
    box->setAutoRedraw(true);
    layout->addWidget(box);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    aim(box);
    gTDCameraHeight = 1000;
    TDModule::SetBackgroundPicture(-1, backgroundPicture());
    gTDBackgroundMode = -1;
    int draws = 0;
    // Neither a face index nor the -1 of a miss, so a click that does not reach the handler is
    // noticed.
    int32_t picked = -2;
    box->onMouseMove = [&](int, int, double, double) {
        TDModule::RedrawLineView(-1);
        ++draws;
    };
    box->onMouseDown = [&](int, int, double x, double y) {
        // Floor before the cast, since the cast alone would turn -0.5 into column 0.
        picked = TDModule::PickFaceAt(int16_t(std::floor(x)), int16_t(std::floor(y)));
    };
    ASSERT_EQ(userinput::move(box, QPoint(10, 10)).toStdString(), "");
    ASSERT_EQ(draws, 1);
    const QImage first = box->Image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(userinput::move(box, QPoint(20, 12)).toStdString(), "");
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(box->Image().convertToFormat(QImage::Format_RGB32), first);
    ASSERT_EQ(userinput::click(box, Qt::LeftButton, {}, QPoint(32, 24)).toStdString(), "");
    EXPECT_EQ(picked, faces[2]);
    ASSERT_EQ(userinput::click(box, Qt::LeftButton, {}, QPoint(1, 1)).toStdString(), "");
    EXPECT_EQ(picked, -1);
    // The window owns the box and deletes it on return, so the global must not keep pointing at
    // it.
    gTDTarget = nullptr;
}

TEST_F(LineViewTest, HoleDottedAndSelectedHatchedPicture)
{
    // A window hole in the front wall and the sides selected.
    const int32_t hole = quad({{-800, 600, 1001}, {800, 600, 1001}, {800, 1500, 1001}, {-800, 1500, 1001}});
    gTDFace[hole].Flags = int16_t(gTDFace[hole].Flags | kFaceHole);
    gTDFace[hole].ParentIndex = faces[2];
    gTDFace[faces[3]].Flags = int16_t(gTDFace[faces[3]].Flags | kFaceSelected);
    gTDFace[faces[5]].Flags = int16_t(gTDFace[faces[5]].Flags | kFaceSelected);
    gTDEyeDistance = 9000;
    TDModule::DrawLineView(30, 0);
    EXPECT_TRUE(MatchesGoldenFile(pixelsOf(*target),
                                  QStringLiteral(VOZUR_TEST_DATA "/render/render_golden/line_view_hole_selected.png")));
}
