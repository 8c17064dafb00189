#pragma once
// The sheet window at 10 sheet units a pixel (every multiple of 10 is an
// exact pixel), with separate press, move and release steps and the keys
// of the select tool.
#include <QMouseEvent>

#include "sheet_tools_fixture.h"

class SheetCanvasTest : public SheetToolsTest {
protected:
    void SetUp() override
    {
        SheetToolsTest::SetUp();
        if (HasFatalFailure())
            return;
        setView(2.0f / 3.0f, 10.0);
        CADModule::ResetUndoPart();
    }
    QPoint px(double x, double y) const { return pixel(x, y); }
    void pressOnly(double x, double y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        onCanvas(QTest::MousePress, px(x, y), b, m);
    }
    void release(double x, double y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        onCanvas(QTest::MouseRelease, px(x, y), b, m);
    }
    // A press, a drag to (x2, y2) with the button held and the release there.
    void drag(double x1, double y1, double x2, double y2, Qt::KeyboardModifiers m = {})
    {
        move(x1, y1, m);
        pressOnly(x1, y1, Qt::LeftButton, m);
        move((x1 + x2) / 2, (y1 + y2) / 2, m);
        move(x2, y2, m);
        release(x2, y2, Qt::LeftButton, m);
    }
    void undo() { click(main("kUndo")); }
    bool selected(int i) const { return (entry(i).Flags & CADModule::kCadSelected) != 0; }
    const CADModule::CadLineRec& line(int i) const { return CADModule::gCadLine[entry(i).Record]; }
    const CADModule::CadImageRec& image(int i) const { return CADModule::gCadImage[entry(i).Record]; }
    static int16_t addLine(PlanPoint a, PlanPoint b) { return CADModule::AddLineElement(a, b, 1, 0, 0); }
};
