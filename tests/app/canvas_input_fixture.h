#pragma once
// The plan window driven by the mouse on its canvas: presses, releases and
// moves at plan points (millimetres), turned into the canvas's pixels.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/storeys.h"
#include "plan/model/undo.h"
#include "plan/geometry/layer_codes.h"
#include "plan/draw/plan_draw.h"
#include "plan_window_fixture.h"

class CanvasInputTest : public PlanWindowTest {
protected:
    void SetUp() override
    {
        PlanWindowTest::SetUp();
        UndoModule::CommitUndo();
        CommonModule::MarkBackedUp();
        gModule = 910;
        gGridPitch = 910;
        gGridOriginX = 0;
        gGridOriginY = 0;
        gCurLayer = 0;
        gRemodelMode = 0;
        FileIOModule::ResetStoreyTables();
        ui->calls.clear();
    }
    void TearDown() override
    {
        UndoModule::CommitUndo();
        PlanWindowTest::TearDown();
    }

    QPoint pixel(double x, double y) const
    {
        const QPointF p = form->mainCanvas->toPixel(x, y);
        return {int(std::lround(p.x())), int(std::lround(p.y())), };
    }
    void press(double x, double y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mousePress(form->mainCanvas, b, m, pixel(x, y));
    }
    void release(double x, double y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mouseRelease(form->mainCanvas, b, m, pixel(x, y));
    }
    void click(double x, double y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        press(x, y, b, m);
        release(x, y, b, m);
    }
    // A move with the buttons given held (none by default), as the window
    // system delivers it to the canvas.
    void move(double x, double y, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers m = {})
    {
        const QPoint p = pixel(x, y);
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(form->mainCanvas->mapToGlobal(p)), Qt::NoButton, held,
                      m);
        QApplication::sendEvent(form->mainCanvas, &e);
    }
    int beeps() const { return ui->count(platform::RecordingUiHandler::Kind::Beep); }

    // The elements of a list of a kind, in list order.
    static std::vector<int16_t> nodesOf(int16_t list, int16_t kind)
    {
        std::vector<int16_t> out;
        for (int16_t n = Drawlinks[list].First; n != -1; n = gDrawNode[n].Next)
            if (IsKindOf(gDrawNode[n], kind))
                out.push_back(n);
        return out;
    }
    static std::vector<PlanPoint> pointsOf(int16_t node)
    {
        std::vector<PlanPoint> out;
        for (int i = 0; i < gDrawNode[node].PointCount; ++i)
            out.push_back(gDrawNode[node].Points[i]);
        return out;
    }
};

inline void PrintTo(const PlanPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
