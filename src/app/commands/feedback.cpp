// Snapping of input points and the feedback of the input on the canvas:
// point mark, rubber-band rectangle and lines, size labels, and the
// elements made from a finished rectangle or point list.
#include <algorithm>
#include <cmath>

#include <QFontMetricsF>

#include "app/vozur_form.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "plan/draw/plan_draw_points.h"
#include "plan/geometry/arcs.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/grid_table.h"
#include "plan/model/object_store.h"
#include "platform/draw/fonts.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/vb_units.h"
#include "platform/vb/numeric.h"

// ---- snapping --------------------------------------------------------------------

void VozurForm::SnapToGridOrAux(float x, float y, PlanPoint& out, int shift)
{
    (void)shift;   // no key changes the snap
    snapHit = 0;
    out = {OnXGrid(x), OnYGrid(y)};
    if (snapMode == 0)
        return;
    const PlanPoint raw{RoundToLong(x), RoundToLong(y)};
    if (HojyoModule::SnapToHojyoLines(raw, curKai, 100, out, snapMode == 2)) {
        snapHit = kTrue;
        return;
    }
    out = raw;   // off the auxiliary lines the point is free
    // "S": away from a crossing, each axis goes to the element points near it.
    if (snapMode == kSnapObjects && SnapObject(x, y, out.x, out.y))
        snapHit = kTrue;
}

void VozurForm::OnXYGrid(float x, float y, int32_t& nx, int32_t& ny)
{
    PlanPoint p;
    SnapToGridOrAux(x, y, p, 0);
    nx = p.x;
    ny = p.y;
}

void VozurForm::ConvOnGrid(float x, float y, float& nx, float& ny, int shift)
{
    PlanPoint p;
    SnapToGridOrAux(x, y, p, shift);
    nx = float(p.x);
    ny = float(p.y);
}

void VozurForm::OnSSRibbon1Click(int value)
{
    // The ribbon's value is the snap mode itself. The target follows the running command, and
    // switching to mode 0 leaves it unchanged because the grid branch does not need it.
    snapMode = int16_t(value);
    if (snapMode != 0)
        snapTarget = (curCmd == 28 || curCmd == 29) ? 1 : (curCmd == 32 || curCmd == 33) ? 3 : 0;
    gDispChangeFlag = -1;
    DrawVozur();
}

// ---- point mark and rubber band --------------------------------------------------

void VozurForm::DrawPointMark(PlanPoint p)
{
    platform::OverlayShape& r = mainCanvas->Shape(QStringLiteral("rectShape"));
    const double f = platform::kTwipsPerPixel;
    // The square reaches from one pixel before p to two after it, so it covers p's pixel and one
    // on either side. It is the same shape that DrawRect uses, so the mark and the rubber band
    // replace each other.
    r.Left = p.x - f;
    r.Top = p.y - f;
    r.Width = 3 * f;
    r.Height = 3 * f;
    r.FillStyle = 0;
    r.BorderWidth = 3;
    r.BorderStyle = 1;
    r.Visible = true;
}

void VozurForm::DrawRect(PlanPoint p, PlanPoint q)
{
    platform::OverlayShape& r = mainCanvas->Shape(QStringLiteral("rectShape"));
    // Without any extent the rectangle would be a dot of one unit, so a filled three-pixel square
    // is shown instead. Border width and style are not set here and stay as last used.
    if (p == q) {
        const double f = platform::kTwipsPerPixel;
        r.Left = p.x - f;
        r.Top = p.y - f;
        r.Width = 3 * f;
        r.Height = 3 * f;
        r.FillStyle = 0;
    } else {
        r.Left = std::min(p.x, q.x);
        r.Top = std::min(p.y, q.y);
        // The subtraction is done in double so that far apart coordinates cannot overflow 32 bits.
        // The extra 1 takes in the far edge: from 100 to 400 the width is 301, and a flat
        // rectangle still has width 1.
        r.Width = std::abs(double(q.x) - p.x) + 1;
        r.Height = std::abs(double(q.y) - p.y) + 1;
        r.FillStyle = 1;
    }
    r.Visible = true;
}

// ---- size labels ---------------------------------------------------------------------

platform::OverlayLabel& VozurForm::SizeLabel(int index)
{
    platform::PictureBox& c = *mainCanvas;
    // Must be asked before Label(), which supplies the item. The defaults are set on first use
    // alone, so later changes to a label survive, and a label first touched in order to hide it
    // does not flash up.
    const bool fresh = !c.hasOverlay(QStringLiteral("SizeLabel"), index);
    platform::OverlayLabel& l = c.Label(QStringLiteral("SizeLabel"), index);
    if (fresh) {
        l.Visible = false;
        l.BackColor = 0xFFFFFF;
        l.BackStyle = 1;
        l.Alignment = index == 0 ? 2 : 0;
    }
    return l;
}

void VozurForm::SetSizeLabelCaption(int index, const QString& caption)
{
    platform::OverlayLabel& l = SizeLabel(index);
    l.Caption = caption;
    // The label takes the size of its text, in plan units.
    const QFont font = platform::FontFromPoints(l.Font.Name, l.Font.Size, l.Font.Bold, l.Font.Italic,
                                                l.Font.Underline, l.Font.Strikethrough);
    const QFontMetricsF fm(font);
    // Guards the division against a canvas without width. The unit is plan units per pixel: a
    // scale width of 12000 on 800 pixels gives 15, so a text of 40.3 pixels gets ceil(42.3) = 43
    // pixels, or 645 units. The height uses the same factor, which presumes equal scales on both
    // axes.
    const int w = std::max(1, mainCanvas->width());
    const double unit = mainCanvas->ScaleWidth() / w;
    l.Width = std::ceil(fm.horizontalAdvance(caption) + 2) * unit;
    l.Height = std::ceil(fm.height()) * unit;
}

// The index last is included, and a negative one hides nothing.
void VozurForm::HideSizeLabels(int last)
{
    for (int i = 0; i <= last; ++i)
        SizeLabel(i).Visible = false;
}

void VozurForm::MovePointMark(int32_t x, int32_t y, int16_t vis)
{
    // Showing the mark also moves inputPt1, so the input continues from there; hiding it leaves
    // inputPt1 alone.
    if (vis != 0) {
        inputPt1 = {x, y};
        DrawPointMark(inputPt1);
        SizeLabel(0).Visible = false;
        SizeLabel(1).Visible = false;
    } else {
        mainCanvas->Shape(QStringLiteral("rectShape")).Visible = false;
    }
    mainCanvas->Refresh();
}

// ---- rubber-band lines ---------------------------------------------------------------

void VozurForm::LoadLineShape(int16_t item, int16_t width, int16_t style, int16_t drawMode, int32_t colour)
{
    // Prepares a line without showing it: a new one starts hidden, an existing one keeps its
    // visibility. lineShapeCount becomes the highest index used plus one and does not shrink here.
    if (item < 0)
        return;
    platform::PictureBox& c = *mainCanvas;
    const bool fresh = !c.hasOverlay(QStringLiteral("LineShape"), item);
    platform::OverlayLine& l = c.OverlayLineItem(QStringLiteral("LineShape"), item);
    if (fresh)
        l.Visible = false;
    l.DrawMode = drawMode;
    l.BorderStyle = style;
    l.BorderWidth = width;
    l.BorderColor = static_cast<uint32_t>(colour);
    lineShapeCount = std::max<int16_t>(lineShapeCount, int16_t(item + 1));
}

void VozurForm::ShowLineShape(int16_t item, PlanPoint p, PlanPoint q)
{
    if (item < 0)
        return;
    platform::OverlayLine& l = mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), item);
    l.X1 = p.x;
    l.Y1 = p.y;
    l.X2 = q.x;
    l.Y2 = q.y;
    // These settings replace the width, style and draw mode given to LoadLineShape; the colour is
    // what remains of them.
    l.BorderStyle = 1;
    l.BorderWidth = 3;
    l.DrawMode = 7;
    l.Visible = true;
    lineShapeCount = std::max<int16_t>(lineShapeCount, int16_t(item + 1));
}

// Works from the lines actually loaded, up to the first gap, and resets the three line counters.
// cmdStep is left alone, so CancelCommand can call this after setting a step.
void VozurForm::UnloadLineShapes()
{
    platform::PictureBox& c = *mainCanvas;
    if (c.hasOverlay(QStringLiteral("LineShape"), 0))
        c.OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
    for (int i = 1; c.hasOverlay(QStringLiteral("LineShape"), i); ++i)
        c.UnloadOverlay(QStringLiteral("LineShape"), i);
    lineShapeCount = 0;
    rubberCount = 0;
    moveLineCount = 0;
}

void VozurForm::ClearLineShapes()
{
    platform::PictureBox& c = *mainCanvas;
    // Here cmdStep tells how many lines there are: at 4, items 3, 2 and 1 are unloaded and item 0
    // is hidden. Lines numbered cmdStep or higher stay, and a missing one is skipped.
    while (cmdStep > 1) {
        --cmdStep;
        if (c.hasOverlay(QStringLiteral("LineShape"), cmdStep))
            c.UnloadOverlay(QStringLiteral("LineShape"), cmdStep);
    }
    c.OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
    cmdStep = 0;
    lineShapeCount = 0;
}

// ---- elements from the input ---------------------------------------------------------

int16_t VozurForm::SetDrawRect(int16_t list)
{
    PlanRect box{inputPt1.x, inputPt1.y, inputPt2.x, inputPt2.y};
    // Checked before a node is linked, so a rejected rectangle leaves nothing in the list.
    if (!CommonETCModule::NormalizeRect(box))
        return -1;
    const int16_t n = CommonETCModule::AddDrawLink(list);
    if (n == -1)
        return -1;
    DrawNode& node = gDrawNode[n];
    // redim takes the upper bound, so 3 makes room for four corners. They run around the box and
    // the first is not repeated at the end. Kind and record are left to the caller.
    node.Points.redim(3);
    node.Points[0] = {box.x1, box.y1};
    node.Points[1] = {box.x2, box.y1};
    node.Points[2] = {box.x2, box.y2};
    node.Points[3] = {box.x1, box.y2};
    node.PointCount = 4;
    return n;
}

int16_t VozurForm::SetDrawPolygon(int16_t list, const PointArray& pts)
{
    const int16_t n = CommonETCModule::AddDrawLink(list);
    if (n == -1)
        return -1;
    DrawNode& node = gDrawNode[n];
    // The number of points comes from cmdStep, not from pts, so this must run before
    // ClearLineShapes or CancelCommand resets the step.
    const int16_t count = std::max<int16_t>(cmdStep, 0);
    node.Points.redim(std::max<int32_t>(count - 1, 0));
    int16_t stored = 0;
    for (int16_t i = 0; i < count; ++i) {
        const PlanPoint* p = pts.find(i);
        // A missing point ends the outline early. PointCount then counts the points copied, which
        // may be fewer than the array holds.
        if (!p)
            break;
        node.Points[i] = *p;
        ++stored;
        if (mainCanvas->hasOverlay(QStringLiteral("LineShape"), i))
            mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), i).Visible = false;
    }
    node.PointCount = stored;
    return n;
}

int16_t VozurForm::SetDrawArc(int16_t list)
{
    // A zero bulge or a zero chord has no circle: nothing is linked, so no
    // node without an outline is left in the list.
    PlanPoint c{0, 0};
    float r = 0;
    if (!Geom2Module::ArcFromChord(inputPt1, inputPt2, arcBulge, c, r))
        return -1;
    const int16_t n = CommonETCModule::AddDrawLink(list);
    if (n == -1)
        return -1;
    // The sign of the bulge decides which end comes first, so that the angle can grow from f to g
    // in either case.
    const PlanPoint f = arcBulge > 0 ? inputPt2 : inputPt1;
    const PlanPoint g = arcBulge > 0 ? inputPt1 : inputPt2;
    const PlanVec fc{double(f.x) - c.x, double(f.y) - c.y};
    const PlanVec gc{double(g.x) - c.x, double(g.y) - c.y};
    const double a0 = CommonETCModule::AngleBetween(PlanVec{1, 0}, fc);
    double sweep = CommonETCModule::AngleBetween(fc, gc);
    // Brings a negative angle into the positive turn from f to g; otherwise the loop below would
    // add no points.
    if (sweep < 0)
        sweep += 2 * M_PI;
    // The arc is cut into 20 steps, halved while a step exceeds 0.3 radians. A half circle keeps
    // steps of about 0.157, while a sweep of 6.2 starts at 0.31 and ends with about 40 steps of
    // 0.155.
    float d = float(sweep / 20);
    while (d > 0.3f)
        d /= 2;
    PointArray pts;
    // Leaves room for both ends and the points between them. As d is a rounded float, the loop may
    // yield one more than estimated, which add() absorbs by growing the array. A zero step needs
    // two slots.
    pts.redim(d > 0 ? vb::CInt(std::floor(sweep / d) + 2) : 1);
    int32_t count = 0;
    auto add = [&](PlanPoint p) {
        if (count > pts.ubound())
            pts.redimPreserve(count);
        pts[count++] = p;
    };
    add(f);
    if (d > 0) {
        for (double t = d; t <= sweep; t += d)
            add({vb::CLng(c.x + double(r) * std::cos(a0 + t)), vb::CLng(c.y + double(r) * std::sin(a0 + t))});
    }
    // The end point is taken from the input, not computed, so rounding cannot shift it off the
    // given position.
    add(g);
    // The simplified points are read back from the front of pts, so just the first kept entries
    // count from here on.
    const int16_t kept = CommonVozurModule::SimplifyPolyline(pts, int16_t(count));
    DrawNode& node = gDrawNode[n];
    node.Points.redim(std::max<int32_t>(kept - 1, 0));
    for (int16_t i = 0; i < kept; ++i)
        node.Points[i] = pts[i];
    node.PointCount = kept;
    return n;
}
