#pragma once
// The sheet window with a view of 5 sheet units per pixel, so that a mouse
// event on a pixel reaches the tools at exact sheet coordinates, and the
// mouse and key steps a user takes on its page.
#include <cmath>

#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "editor/sheet_window_fixture.h"
#include "platform/ui/control_array.h"
#include "sheets/tools/text_edit_form.h"

inline void PrintTo(const PlanPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

class SheetToolsTest : public SheetWindowTest {
protected:
    void SetUp() override
    {
        SheetWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        CADForm& f = open(styleToOpen);
        // The size a user's screen gives the window: the pages the tests
        // draw on lie within its canvas.
        f.resize(1600, 1000);
        QCoreApplication::processEvents();
        setView(1.0f, 15.0);
        f.CurScale = 1.0f;
        page = CADModule::GetCurrentPart();
        gCadPartClear();
        ui->calls.clear();
    }
    // unitsPerPixel sheet units a pixel (zoomRate times 15), the page's
    // top left at (-1500, -1500).
    void setView(float zoomRate, double unitsPerPixel)
    {
        CADForm& f = form();
        f.DrawLock = 0;
        f.ZoomRate = zoomRate;
        f.HScroll1->setValue(-100);
        f.VScroll1->setValue(-100);
        f.AllDraw();
        ASSERT_NEAR(f.Picture1->ScaleLeft(), -1500, 1e-9);
        ASSERT_NEAR(f.Picture1->ScaleWidth() / f.Picture1->width(), unitsPerPixel, 1e-9);
    }
    void gCadPartClear()
    {
        if (CADModule::gCadPart.find(page))
            CADModule::gCadPart[page].Count = 0;
    }

    QPoint pixel(double x, double y) const
    {
        const QPointF p = form().Picture1->toPixel(x, y);
        return {int(std::lround(p.x())), int(std::lround(p.y()))};
    }
    void press(double x, double y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        onCanvas(QTest::MousePress, pixel(x, y), b, m);
        onCanvas(QTest::MouseRelease, pixel(x, y), b, m);
    }
    // The pointer moved there; the buttons held are those pressed before.
    void move(double x, double y, Qt::KeyboardModifiers m = {}) { onCanvas(QTest::MouseMove, pixel(x, y), Qt::NoButton, m); }
    // The pointer moved there, then a click, as a hand does it.
    void clickAt(double x, double y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        move(x, y, m);
        press(x, y, b, m);
    }
    void useTool(const char* key) { click(tool(key)); }
    void type(platform::TextBox* box, const QString& text)
    {
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
    }
    void enter(platform::TextBox* box) { QTest::keyClick(box->lineEdit(), Qt::Key_Return); }
    int beeps() const { return ui->count(platform::RecordingUiHandler::Kind::Beep); }

    int16_t count() const { return CADModule::GetPartElementCount(page); }
    const CADModule::CadElemRef& entry(int i) const { return CADModule::gCadPart[page].Elems[i]; }
    std::vector<PlanPoint> polyPoints(int i) const
    {
        const CADModule::CadPolyRec& r = CADModule::gCadPoly[entry(i).Record];
        std::vector<PlanPoint> out;
        for (int k = 0; k < r.PointCount; ++k)
            out.push_back(r.Points[k]);
        return out;
    }
    platform::OverlayLabel& sizeLabel(int k) { return form().Picture1->Label(QStringLiteral("Label2"), k); }

    int16_t page = -1;
    int16_t styleToOpen = 0;   // the print preview of the plan
};
