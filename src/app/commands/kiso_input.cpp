// Foundation lines (command 25). Step 0 is the change mode: a click gives
// the line under the pointer the current type, or switches a line of that
// type off and on again. Steps 1 and 2 draw a strip footing by two points.
#include <cmath>

#include "app/vozur_form.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/hit/hit_test.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/vb_units.h"
#include "platform/vb/numeric.h"

namespace {
// Keeps the foundation lines as nodes of one draw list and edits or draws them depending on
// cmdStep. In step 0 a move outlines the edge under the pointer and labels its length, and a left
// click replaces the node found by a new one on the same edge. Step 1 fixes the first point, step
// 2 moves the end, and the closing click goes back to step 1, so the next line can follow at once.
// inputPt1 and inputPt2 carry the points from one event to the next.
constexpr int16_t kKisoList = 14;
// A switched-off line keeps its place in the list: kind 15 with the hidden bit.
constexpr int16_t kKisoOff = ObjKind::Kiso | KindFlag::Hidden;

// The foundation line at p, visible lines first; its edge into a and b.
int16_t hitKiso(PlanPoint p, PlanPoint& a, PlanPoint& b)
{
    int16_t n = CommonVozurModule::HitTestEdgesInList(p, kKisoList, ObjKind::Kiso, -1);
    if (n == -1)
        n = CommonVozurModule::HitTestEdgesInList(p, kKisoList, kKisoOff, -1);
    // gHitSegment is shared and holds the edge of the hit test just made, so it is copied at once;
    // without a hit, a and b stay untouched.
    if (n != -1) {
        a = gHitSegment[0];
        b = gHitSegment[1];
    }
    return n;
}

platform::OverlayLine& lineShape0(platform::PictureBox& c)
{
    return c.OverlayLineItem(QStringLiteral("LineShape"), 0);
}

int16_t addKisoNode(int16_t kind, int16_t code, int16_t source, PlanPoint a, PlanPoint b)
{
    const int16_t n = CommonETCModule::AddDrawLink(kKisoList);
    if (n == -1)
        return -1;
    DrawNode& d = gDrawNode[n];
    d.Kind = kind;
    d.Code = code;
    d.RecIndex = -1;
    d.Source = source;
    // The argument is the highest index, not a count: redim(1) gives slots 0 and 1 for the two
    // ends.
    d.Points.redim(1);
    d.Points[0] = a;
    d.Points[1] = b;
    d.PointCount = 2;
    return n;
}
} // namespace

void VozurForm::KisoInputMouseMove(int button, int shift, float x, float y)
{
    (void)button;
    platform::PictureBox& c = *mainCanvas;
    if (cmdStep == 0) {
        inputPt1 = {RoundToLong(x), RoundToLong(y)};
        PlanPoint a, b;
        platform::OverlayLabel& label = SizeLabel(0);
        if (hitKiso(inputPt1, a, b) == -1) {
            if (c.hasOverlay(QStringLiteral("LineShape"), 0))
                lineShape0(c).Visible = false;
            label.Visible = false;
            return;
        }
        platform::OverlayLine& l = lineShape0(c);
        l.X1 = a.x;
        l.Y1 = a.y;
        l.X2 = b.x;
        l.Y2 = b.y;
        l.BorderColor = 0xFFFF;
        l.BorderWidth = 1;
        l.BorderStyle = 3;
        l.Visible = true;
        // Widened before subtracting, because squares soon pass 32 bits: a difference of 50000
        // gives 2500000000, above 2147483647.
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        // Floored, not rounded, to three decimals.
        const double len = std::floor(std::sqrt(dx * dx + dy * dy) * 1000) / 1000;
        SetSizeLabelCaption(0, vb::Format(len));
        // The label's right side goes to the middle of the edge: for x from 0 to 3001 the middle
        // is 1500, and a label 400 wide gets Left 1100.
        const double mx = double(vb::IntDiv(int64_t(a.x) + b.x, 2)), my = double(vb::IntDiv(int64_t(a.y) + b.y, 2));
        label.Left = mx - label.Width;
        label.Top = my - label.Height;
        label.Visible = true;
        return;
    }
    PlanPoint p;
    SnapToGridOrAux(x, y, p, shift);
    if (cmdStep == 1) {
        inputPt1 = p;
        DrawPointMark(inputPt1);
    } else if (cmdStep == 2) {
        if (p == inputPt2)
            return;
        inputPt2 = p;
        DrawPointMark(inputPt2);
        platform::OverlayLine& l = lineShape0(c);
        l.X2 = inputPt2.x;
        l.Y2 = inputPt2.y;
    }
}

void VozurForm::KisoInputMouseDown(int button, int shift, float x, float y)
{
    platform::PictureBox& c = *mainCanvas;
    if (cmdStep == 0) {
        if (button != platform::vbLeftButton)
            return;
        inputPt1 = {RoundToLong(x), RoundToLong(y)};
        PlanPoint a, b;
        const int16_t hit = hitKiso(inputPt1, a, b);
        if (hit == -1)
            return;
        const DrawNode& h = gDrawNode[hit];
        // Copied out before the deletion below, since h refers to the node that is about to go.
        const int16_t code = h.Code;
        const bool visible = (h.Kind & KindFlag::Hidden) == 0;
        const int16_t source = h.Source;
        --gDrawLevel;
        SetSelect(hit, 1);
        ++gDrawLevel;
        CommonETCModule::DeleteSelectedObjects(kKisoList);
        // A visible line of type 2 clicked with type 2 current is switched off; the next click
        // finds it hidden and turns it on again. With type 3 current it would come back visible as
        // type 3.
        const bool off = visible && code == curKisoType;
        const int16_t n = addKisoNode(off ? kKisoOff : ObjKind::Kiso, curKisoType, source, a, b);
        if (n != -1 && off)
            gDrawNode[n].Generated = -1;
        DrawVozur();
        return;
    }
    if (cmdStep == 1) {
        if (button != platform::vbLeftButton)
            return;
        if (c.hasOverlay(QStringLiteral("LineShape"), 0))
            lineShape0(c).Visible = false;
        SnapToGridOrAux(x, y, inputPt1, shift);
        // Without this, a second click with no move between would end the line at a point left
        // from earlier; now the length is zero and step 2 refuses it.
        inputPt2 = inputPt1;
        platform::OverlayLine& l = lineShape0(c);
        l.X1 = inputPt1.x;
        l.Y1 = inputPt1.y;
        l.X2 = inputPt1.x;
        l.Y2 = inputPt1.y;
        l.DrawMode = 7;
        l.BorderColor = 0xFFFF;
        l.BorderWidth = 3;
        c.Shape(QStringLiteral("rectShape")).Visible = false;
        l.Visible = true;
        cmdStep = 2;
        return;
    }
    if (cmdStep != 2)
        return;
    // Any button ends the line; the left one keeps it. The end is where
    // the last move put it.
    cmdStep = 1;
    if (c.hasOverlay(QStringLiteral("LineShape"), 0))
        lineShape0(c).Visible = false;
    SizeLabel(0).Visible = false;
    if (button == platform::vbLeftButton && CommonModule::Distance(inputPt1, inputPt2) > 0.001) {
        addKisoNode(ObjKind::Kiso, curKisoType, 1, inputPt1, inputPt2);
        DrawVozur();
    }
}
