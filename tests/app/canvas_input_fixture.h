#pragma once
// The plan window driven by the mouse on its canvas: presses, releases and
// moves at plan points (millimetres), turned into the canvas's pixels and sent
// by position through the shown window, so a press lands on the canvas only
// where nothing covers it.
#include <functional>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/storeys.h"
#include "plan/model/undo.h"
#include "plan/geometry/layer_codes.h"
#include "plan/draw/plan_draw.h"
#include "app/palettes/yane_palette.h"
#include "plan_window_fixture.h"
#include "support/menu_input.h"
#include "support/modal_guard.h"
#include "support/user_input.h"
#include "support/opened.h"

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
        shown();
        ui->calls.clear();
        rec.calls.clear();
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
        shown();
        lastAt = pixel(x, y);
        EXPECT_EQ(userinput::press(form->mainCanvas, b, m, lastAt), QString()) << "press at " << x << ", " << y;
    }
    void release(double x, double y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        shown();
        lastAt = pixel(x, y);
        EXPECT_EQ(userinput::release(form->mainCanvas, b, m, lastAt), QString()) << "release at " << x << ", " << y;
    }
    void click(double x, double y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        press(x, y, b, m);
        release(x, y, b, m);
    }
    // A move with the buttons given held (none by default); they must be the
    // buttons the presses so far hold down, as the window system reports them.
    // The window system reports no move to where the pointer already is: a
    // move back to the same point goes by way of a point off the canvas, as
    // the user's hand would.
    void move(double x, double y, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers m = {})
    {
        shown();
        EXPECT_EQ(QTestPrivate::qtestMouseButtons, held) << "move at " << x << ", " << y;
        const QPoint at = pixel(x, y);
        if (at == lastAt && held == Qt::NoButton)
            pointerAway();
        lastAt = at;
        EXPECT_EQ(userinput::move(form->mainCanvas, at, m), QString()) << "move at " << x << ", " << y;
    }
    // The mouse needs the window on the screen. It is shown before the test
    // starts and the view is set up again on the canvas the shown window lays
    // out, so the mapping a test takes is the one its clicks go through.
    void shown()
    {
        if (pointerPlaced)
            return;
        if (!form->isVisible()) {
            form->show();
            QCoreApplication::processEvents();
        }
        form->InitScreen();
        pointerAway();
        QCoreApplication::processEvents();
        pointerPlaced = true;
    }
    // The pointer over the window's top-left corner, off the canvas.
    void pointerAway()
    {
        ASSERT_NE(form->childAt(0, 0), form->mainCanvas);
        ASSERT_EQ(userinput::move(form, QPoint(0, 0)), QString());
        lastAt = QPoint(-1, -1);
    }
    // A right click in the middle of the canvas, the button released, then
    // the pop-up's item along `path` chosen by position. The pop-up opens on
    // the press, so the button is let go before the choice: a window the
    // item opens sees no button held. `then` is queued just before the
    // choice. Empty when chosen, else what stood in the way.
    QString choosePopupItem(const QStringList& path, std::function<void()> then = nullptr)
    {
        QString why = QStringLiteral("no pop-up menu opened");
        shown();
        const QPoint at = form->mainCanvas->rect().center();
        bool released = false;
        QTimer::singleShot(0, [&] {
            released = true;
            EXPECT_EQ(userinput::release(form->mainCanvas, Qt::RightButton, {}, at), QString());
            QMenu* menu = userinput::openPopup();
            if (!menu)
                return;
            if (then)
                QTimer::singleShot(0, [then] { modalguard::answerActiveModal(then, false); });
            why = userinput::choosePopup(menu, path);
        });
        EXPECT_EQ(userinput::press(form->mainCanvas, Qt::RightButton, {}, at), QString());
        if (!released)
            EXPECT_EQ(userinput::release(form->mainCanvas, Qt::RightButton, {}, at), QString());
        return why;
    }
    // A right click at the plan point, then the pop-up's item along `path`
    // chosen by position (see userinput::rightClickChoose).
    QString choosePopupItemAt(double x, double y, const QStringList& path)
    {
        shown();
        lastAt = pixel(x, y);
        return userinput::rightClickChoose(form->mainCanvas, path, lastAt);
    }
    // The plan bar's roof key, then the tool `key` of the roof palette it
    // shows (the palette opens on its eaves tool).
    YaneSelectForm& roofTool(const char* key)
    {
        clickToolKey("kInputYane");
        YaneSelectForm& p = testsupport::opened(YaneSelectForm::existing(), "the roof palette");
        EXPECT_USER_CLICK(p.Toolbar1->Buttons(QString::fromLatin1(key)).widget());
        return p;
    }
    QPoint lastAt{-1, -1};
    bool pointerPlaced = false;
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
