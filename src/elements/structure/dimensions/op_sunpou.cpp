/*
 * Lets the user enter a dimension line with three clicks: start, end and the distance of the line
 * from the measured points. State 0 waits for the start, state 1 drags a band to the end, and
 * state 2 previews the dimension line over a saved copy of the plan. The third click stores the
 * three points as a draw node with its text record. The band is removed by drawing it again, the
 * preview by copying saved pixels back, so each state must clear its own traces before the next
 * begins.
 */
#include "elements/structure/dimensions/op_sunpou.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "elements/structure/dimensions/sunpou_module.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/object_store.h"
#include "plan/model/undo.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/control.h"

namespace {
constexpr int kLeft = 1;
constexpr int kRight = 2;

PlanPoint rounded(float x, float y) { return {RoundToLong(x), RoundToLong(y)}; }
} // namespace

// In draw mode 10 (Not Xor) a second call with the same ends erases the band. InputPts must
// therefore not change between drawing and erasing.
void OpSunpouClass::drawBand()
{
    form_.PlanCanvas()->Line(InputPts[0].x, InputPts[0].y, InputPts[1].x, InputPts[1].y);
}

// Call it while the canvas shows neither band nor preview, or refreshPlan would bring them back.
void OpSunpouClass::keepPlan()
{
    plan_ = form_.PlanCanvas()->Image().copy();
    previewRect_ = QRect();
}

void OpSunpouClass::refreshPlan()
{
    platform::PictureBox& c = *form_.PlanCanvas();
    QImage& img = c.Image();
    // A copy of another size, as after a resize, is not put back. A null previewRect_ means the
    // covered area is unknown, and the whole image is restored.
    if (!plan_.isNull() && plan_.size() == img.size()) {
        // Only what the last preview covered goes back.
        const QRect r = previewRect_.isNull() ? img.rect() : previewRect_.intersected(img.rect());
        if (!r.isEmpty()) {
            QPainter p(&img);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(r.topLeft(), plan_, r);
        }
    }
    previewRect_ = QRect();
    c.Refresh();
}

void OpSunpouClass::DrawPreview(PlanPoint p0, PlanPoint p1, PlanPoint p2)
{
    platform::PictureBox& c = *form_.PlanCanvas();
    const SunpouModule::SunpouLayout L = SunpouModule::LayoutSunpouLine(c, p0, p1, p2, QString(), 0, 0);
    if (L.drawn) {
        // The lines and dots, and the text turned any way about its corner.
        const double reach = std::hypot(double(L.textWidth), double(L.textHeight));
        // The text may be turned to any angle, so its diagonal is taken in all directions: 300 by
        // 400 gives a reach of 500.
        double x0 = L.textPos.x - reach, x1 = L.textPos.x + reach;
        double y0 = L.textPos.y - reach, y1 = L.textPos.y + reach;
        for (const PlanPoint& q : {L.A, L.C, L.D1, L.D2}) {
            x0 = std::min(x0, q.x - 60.0);
            x1 = std::max(x1, q.x + 60.0);
            y0 = std::min(y0, q.y - 60.0);
            y1 = std::max(y1, q.y + 60.0);
        }
        const QPointF a = c.toPixel(x0, y0), b = c.toPixel(x1, y1);
        // Keeps far-off coordinates within what toAlignedRect can turn into integers.
        const double big = 1e6;
        const QRectF f = QRectF(QPointF(std::clamp(std::min(a.x(), b.x()), -big, big), std::clamp(std::min(a.y(), b.y()), -big, big)),
                                QPointF(std::clamp(std::max(a.x(), b.x()), -big, big), std::clamp(std::max(a.y(), b.y()), -big, big)));
        previewRect_ = f.toAlignedRect().adjusted(-4, -4, 4, 4);
    }
    SunpouModule::DrawSunpouLine(c, p0, p1, p2, QString(), 0, 0);
}

void OpSunpouClass::MouseMove(int, int shift, float x, float y)
{
    if (!form_.PlanCanvas())
        return;
    platform::PictureBox& c = *form_.PlanCanvas();
    form_.ConvOnGrid(x, y, x, y, shift);
    const PlanPoint p = rounded(x, y);
    switch (State) {
    case 0:
        c.setDrawStyle(0);
        c.setDrawWidth(1);
        form_.MovePointMark(p.x, p.y, -1);
        break;
    case 1:
        drawBand();
        InputPts[1] = p;
        drawBand();
        c.Refresh();
        break;
    case 2: {
        if (p == LastPos)
            break;
        LastPos = p;
        c.setAutoRedraw(false);
        refreshPlan();
        PlanVec u;
        double len = 0;
        CommonETCModule::VectorAndLength(InputPts[0], InputPts[1], u, len);
        const float h = float(len / 2);
        const float l = float(u.x * (double(y) - InputPts[0].y) - u.y * (double(x) - InputPts[0].x));
        // The third point lies beside the middle of the measured line, at the mouse's signed
        // distance l from it. From (0, 0) to (1000, 0) with the mouse at (300, 200), u = (1, 0), h
        // = 500 and l = 200, which gives (500, 200).
        InputPts[2] = {RoundToLong(InputPts[0].x + double(h) * u.x - double(l) * u.y),
                       RoundToLong(InputPts[0].y + double(h) * u.y + double(l) * u.x)};
        DrawPreview(InputPts[0], InputPts[1], InputPts[2]);
        c.setAutoRedraw(true);
        c.Refresh();
        break;
    }
    default:
        break;
    }
}

void OpSunpouClass::MouseDown(int button, int shift, float x, float y)
{
    if (!form_.PlanCanvas())
        return;
    platform::PictureBox& c = *form_.PlanCanvas();
    form_.ConvOnGrid(x, y, x, y, shift);
    switch (State) {
    case 0:
        if (button != kLeft)
            return;
        InputPts[0] = rounded(x, y);
        form_.MovePointMark(InputPts[0].x, InputPts[0].y, 0);
        c.setForeColor(0);
        c.setDrawMode(10);
        // A band of no length is drawn so that the first MouseMove has one to erase.
        InputPts[1] = InputPts[0];
        drawBand();
        c.Refresh();
        State = 1;
        return;
    case 1:
        if (button != kLeft && button != kRight)
            return;
        drawBand();
        c.setForeColor(0);
        c.setDrawMode(13);
        c.Refresh();
        if (button == kLeft) {
            // Gives the preview a third point in case Redraw comes before the mouse moves. The
            // band is already erased, so keepPlan saves a clean plan.
            InputPts[2] = InputPts[1];
            keepPlan();
            State = 2;
        } else {
            State = 0;
        }
        return;
    case 2:
        break;
    default:
        return;
    }
    c.setAutoRedraw(false);
    refreshPlan();
    c.setAutoRedraw(true);
    c.setForeColor(0);
    c.setDrawMode(13);
    if (button == kLeft && CommonModule::Distance(InputPts[0], InputPts[1]) > 0) {
        // Set before the node is requested, so that input starts over even when none is available.
        State = 0;
        const int16_t n = CommonETCModule::AddDrawLink(form_.GetRoomType());
        if (n == -1)
            return;
        DrawNode& d = gDrawNode[n];
        d.Points.redim(3);
        for (int i = 0; i < 3; ++i)
            d.Points[i] = InputPts[i];
        d.PointCount = 3;
        d.Kind = ObjKind::Sunpou;
        d.Code = 0;
        d.RecIndex = SunpouModule::AllocSunpou(n);
        SunpouRec& r = gSunpouRec[d.RecIndex];
        // Fractions are cut off, not rounded: a length of 1234.9 is written as 1234.
        r.Text = QString::number(static_cast<long long>(std::trunc(CommonModule::DistanceD(InputPts[0], InputPts[1]))));
        r.TextRow = 0;
        r.SizeMode = 0;
        UndoModule::RecordNewAdded(n);
        form_.DrawVozur();
        return;
    }
    // Another button, or two equal end points, leads back to dragging the end, so the band is
    // drawn again.
    c.setDrawMode(10);
    drawBand();
    c.Refresh();
    State = 1;
}

// Puts the band or preview back on a freshly drawn plan. With the old band still there, drawing it
// would erase it.
void OpSunpouClass::Redraw()
{
    if (!form_.PlanCanvas())
        return;
    platform::PictureBox& c = *form_.PlanCanvas();
    if (State == 1) {
        c.setForeColor(0);
        c.setDrawMode(10);
        drawBand();
        c.Refresh();
    } else if (State == 2) {
        c.setAutoRedraw(false);
        keepPlan();
        DrawPreview(InputPts[0], InputPts[1], InputPts[2]);
        c.setAutoRedraw(true);
        c.Refresh();
    }
}

void OpSunpouClass::CancelCommand()
{
    if (!form_.PlanCanvas())
        return;
    platform::PictureBox& c = *form_.PlanCanvas();
    if (State == 1) {
        drawBand();
    } else if (State == 2) {
        c.setAutoRedraw(false);
        refreshPlan();
        c.setAutoRedraw(true);
    }
    // Draw mode 13 (Copy Pen) ends the inverting mode, so later drawing replaces pixels again.
    c.setFillStyle(1);
    c.setDrawMode(13);
    c.Refresh();
}
