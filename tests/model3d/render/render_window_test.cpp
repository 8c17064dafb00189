// A shown window holding the target: what the user does while a banded
// render runs (Esc, a resize, a render started from an event) is seen at a
// band end.
#include "render_fixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "model3d/store/face_building.h"

namespace {

// The window of a perspective view: Esc stops the render, a resize refits
// the view.
class ViewWindow : public QWidget {
public:
    ViewWindow()
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        box = new platform::PictureBox(this);
        box->setScaleMode(3);
        box->setAutoRedraw(true);
        layout->addWidget(box);
    }
    platform::PictureBox* box;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape)
            TDModule::RequestRenderAbort();
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (gTDTarget == box)
            TDModule::ResizeViewTarget(box);
    }
};

} // namespace

class RenderWindowTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        gTDBackFaceFile.clear();
        window.resize(640, 150);
        window.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(int(window.box->ScaleWidth()), 640);
        TDModule::SetViewTarget(window.box);
        ASSERT_EQ(gTDBandHeight, 49);
        // Every reading of the clock is a quarter of a second later.
        vb::SetTickSourceForTests([t = uint32_t(0)]() mutable { return t += 250; });
        window.box->Image().fill(qRgb(255, 0, 255));
    }
    uint32_t at(int x, int y) { return window.box->Image().pixel(x, y) & 0xFFFFFFu; }
    uint32_t sky(int y)
    {
        const float t = float(y) / 150.0f;
        uint32_t c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = uint32_t(std::nearbyint(double(t) * (gDnColor[k] - gUpColor[k]) + gUpColor[k]));
        return c[0] << 16 | c[1] << 8 | c[2];
    }
    ViewWindow window;
};

TEST_F(RenderWindowTest, EscDuringARenderStopsItAfterTheFirstBand)
{
    TDModule::SetRenderThreads(1);
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    TDModule::RenderView(0, -1);
    EXPECT_EQ(gTDRenderAborted, -1);
    EXPECT_EQ(TDModule::IsRendering(), 0);
    for (int y : {0, 20, 48})
        EXPECT_EQ(at(300, y), sky(y)) << y;
    for (int y : {49, 100, 149})
        EXPECT_EQ(at(300, y), 0xFF00FFu) << y;
}

// On the band pool each run draws a band's height of rows at a time: two
// runs have drawn 49 rows each when Esc is seen.
TEST_F(RenderWindowTest, EscDuringAPooledRenderStopsItAfterTheFirstSlice)
{
    TDModule::SetRenderThreads(2);
    QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    TDModule::RenderView(0, -1);
    EXPECT_EQ(TDModule::LastRenderRuns(), 2);
    EXPECT_EQ(gTDRenderAborted, -1);
    EXPECT_EQ(TDModule::IsRendering(), 0);
    int drawn = 0;
    for (int y = 0; y < 150; ++y)
        if (at(300, y) == sky(y))
            ++drawn;
        else
            EXPECT_EQ(at(300, y), 0xFF00FFu) << y;
    EXPECT_EQ(drawn, 2 * 49);
    for (int y : {0, 48})
        EXPECT_EQ(at(300, y), sky(y)) << y;
    for (int y : {49, 149})
        EXPECT_EQ(at(300, y), 0xFF00FFu) << y;
    // Without Esc the pool draws every row.
    TDModule::RenderView(0, -1);
    EXPECT_EQ(gTDRenderAborted, 0);
    for (int y = 0; y < 150; ++y)
        ASSERT_EQ(at(300, y), sky(y)) << y;
}

TEST_F(RenderWindowTest, ResizeDuringARenderStopsItAndRefitsTheView)
{
    QTimer::singleShot(0, &window, [&] { window.resize(320, 150); });
    TDModule::RenderView(0, -1);
    EXPECT_EQ(gTDRenderAborted, -1);
    EXPECT_EQ(gTDViewport.x2, 320);
    EXPECT_EQ(gTDScreenCenterX, 160);
    EXPECT_EQ(gTDViewScale, 320);
    // The next render fills the new size.
    window.box->Image().fill(qRgb(255, 0, 255));
    TDModule::RenderView(0, -1);
    EXPECT_EQ(gTDRenderAborted, 0);
    EXPECT_EQ(at(319, 149), sky(149));
}

TEST_F(RenderWindowTest, RenderStartedFromAnEventFinishesAndTheOuterOneStops)
{
    int16_t innerAborted = 99, nesting = 0;
    QTimer::singleShot(0, &window, [&] {
        nesting = gTDRenderNesting;
        TDModule::RenderView(0, -1);
        innerAborted = gTDRenderAborted;
    });
    TDModule::RenderView(0, -1);
    EXPECT_EQ(nesting, 1);
    EXPECT_EQ(innerAborted, 0);
    EXPECT_EQ(gTDRenderAborted, -1);
    EXPECT_EQ(TDModule::IsRendering(), 0);
    // The inner render drew the whole picture.
    for (int y : {0, 60, 149})
        EXPECT_EQ(at(10, y), sky(y)) << y;
}

TEST_F(RenderWindowTest, AbortWithoutARenderChangesNothing)
{
    TDModule::RequestRenderAbort();
    EXPECT_EQ(gTDAbortLevel, 0);
    TDModule::RenderView(0, -1);
    EXPECT_EQ(gTDRenderAborted, 0);
    EXPECT_EQ(at(639, 149), sky(149));
}
