// The select tool's mouse-down (picking, bands, moves), the area zoom's two
// clicks and the clicks on form objects.
#include <algorithm>
#include <array>
#include <cmath>

#include <QCursor>
#include <QMenu>

#include "plan/geometry/plan_geometry.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/cad_tools.h"

using namespace CADModule;

namespace {

// Turns presses on the drawing into selecting, moving, text editing and zooming.
// SelectToolMouseDown lets CadSelect hit-test the press and acts on its result: 0 opens a
// selection band, 1 redraws the changed selection, 2 starts a move or, with Alt, inserts a vertex.
// Band and move take two clicks; SelMode tells which is open, and the next press ends it before
// anything else is looked at. The band's corners lie in SitePoints, which the site tool also
// fills, so opening a band replaces what was there.
float tenPixels(const platform::PictureBox& pic) { return float(pic.ScaleX(10, platform::vbPixels)); }

} // namespace

// Returns 0 for a press on nothing, 2 when GetSelectableElement accepts the hit and add is 0, and
// 1 after toggling. Result 2 leaves the selection alone because the caller then moves it as a
// whole.
int16_t CADForm::CadSelect(float x, float y, int16_t add)
{
    float tol = tenPixels(*Picture1);
    int16_t start = -1;
    const int16_t e = HitTestElement(x, y, start, tol, 1.0f);
    if (e < 0) {
        if (!add)
            ClearCurrentSelection();
        return 0;
    }
    int16_t type = 0, flags = 0, group = 0;
    int32_t record = 0;
    if (GetSelectableElement(e, type, record, flags, group) && !add)
        return 2;
    if (!add)
        ClearCurrentSelection();
    // A group start or a chain member widens the hit to its whole run, so the parts are toggled
    // together: first 12 and size 3 toggle 12, 13 and 14.
    int16_t first = e, size = 1;
    if (IsGroupStart(e))
        GetGroupRange(e, first, size);
    else if (IsChainMember(e))
        FindChainOfElement(e, first, size);
    for (int16_t i = first; i < first + size; ++i)
        ToggleElementSelected(i);
    return 1;
}

int16_t CADForm::CadSelectString(float x, float y)
{
    platform::PictureBox& pic = *Picture1;
    int16_t start = -1, e = -1, type = 0, flags = 0;
    int32_t record = 0;
    // Passes over hits that are not a text, are a group start or have no record. The loop never
    // assigns start itself, so getting past a rejected hit rests on HitTestElement moving it on.
    for (;;) {
        float tol = tenPixels(pic);
        e = HitTestElement(x, y, start, tol, 1.0f);
        if (e < 0)
            return -1;
        GetElementEntry(e, type, record, flags, int16_t(-1));
        if (type == kCadEntryText && !IsGroupStart(e) && gCadText.find(record))
            break;
    }
    const CadTextRec& t = gCadText[record];
    TextFrame[0] = t.x1;
    TextFrame[1] = t.y1;
    TextFrame[2] = t.x2;
    TextFrame[3] = t.y2;
    CadFont font;
    GetTextElementFont(record, font, 1.0f);
    Text1->setFontName(font.Name);
    // The font is fetched at scale 1 and divided by the zoom here: size 12 at ZoomRate 2 becomes
    // 6. A ZoomRate of 0 leaves the size as it is.
    Text1->setFontSize(ZoomRate != 0 ? font.Size / ZoomRate : font.Size);
    Text1->setFontBold(font.Bold);
    Text1->setFontItalic(font.Italic);
    Text1->setFontUnderline(font.Underline);
    // Strikeout is set on a copy of the font, so this has to follow the setters above, or the copy
    // put back would lack their values.
    QFont f = Text1->font();
    f.setStrikeOut(font.Strikethrough);
    Text1->setFont(f);
    // The corners may be stored in either order: x1 = 500 and x2 = 200 give a left edge of 200 and
    // a width of 300. TextFrame keeps them unsorted.
    const double l = std::min(t.x1, t.x2), top = std::min(t.y1, t.y2);
    const QPointF a = pic.toPixel(l, top);
    const QPointF b = pic.toPixel(l + std::abs(double(t.x2) - t.x1), top + std::abs(double(t.y2) - t.y1));
    Text1->setGeometry(QRectF(a, b).toRect());
    Text1->setText(t.Text);
    Text1->setVisible(true);
    Text1->SetFocus();
    return e;
}

namespace {

// Print forms: Alt on a text numbers it "0D", "1D", ... (Shift+Alt starts
// again at 0).
void numberField(CADForm& f, float x, float y)
{
    float tol = 0;
    int16_t start = -1;
    const int16_t e = HitTestElement(x, y, start, tol, 1.0f);
    int16_t type = 0, flags = 0;
    int32_t record = 0;
    if (e >= 0)
        GetElementEntry(e, type, record, flags, int16_t(-1));
    if (e >= 0 && type == kCadEntryText && gCadText.find(record)) {
        SaveUndo();
        gCadText[record].Text = QString::number(f.FieldCounter) + QLatin1Char('D');
        // The counter stays at 32767 instead of overflowing, so later texts would repeat that
        // number.
        if (f.FieldCounter < INT16_MAX)
            ++f.FieldCounter;
    }
    f.AllDraw();
}

// Alt on an edge of a selected polyline puts a vertex there (the foot of
// the point on the edge); the closing edge of a polygon counts.
void insertVertex(CADForm& f, float x, float y)
{
    const std::array<int32_t, 4> hit = PickPolylineVertex(x, y, tenPixels(*f.Picture1));
    if (hit[0] != 2)
        return;
    int16_t type = 0, flags = 0;
    int32_t record = 0;
    GetElementEntry(int16_t(hit[1]), type, record, flags, int16_t(-1));
    CadPolyRec* p = type == kCadEntryPolyline ? gCadPoly.find(record) : nullptr;
    if (!p || p->PointCount < 2 || p->PointCount >= INT16_MAX)
        return;
    const int16_t n = p->PointCount;
    // Edge k runs from point k to point (k + 1) % n: with n = 4, k = 3 is the edge from the last
    // point back to point 0.
    const int32_t k = hit[2];
    if (k < 0 || k >= n || !p->Points.find(k) || !p->Points.find((k + 1) % n))
        return;
    float fx = x, fy = y;
    CommonETCModule::ProjectPointOnLineThrough(fx, fy, p->Points[k], p->Points[(k + 1) % n]);
    const PlanPoint foot{sheettools::toInt(fx), sheettools::toInt(fy)};
    SaveUndo();
    // Looked up again so that no pointer from before SaveUndo is written through.
    p = gCadPoly.find(record);
    // The upper bound n gives n + 1 slots. Shifting runs from the top down so no point is
    // overwritten before it has moved: n = 4 and k = 1 move 3 to 4 and 2 to 3, and the foot goes
    // in at 2.
    p->Points.redimPreserve(n);
    for (int32_t i = n - 1; i >= k + 1; --i)
        p->Points[i + 1] = p->Points[i];
    p->Points[k + 1] = foot;
    p->PointCount = int16_t(n + 1);
    f.RemakeSelectMark();
    f.AllDraw();
}

} // namespace

void CADForm::SelectToolMouseDown(int16_t button, int16_t shift, float x, float y)
{
    platform::PictureBox& pic = *Picture1;
    if (SelMode != 0) {
        if (SelMode == 1) {
            sheettools::shape1(pic).Visible = false;
            if ((button & 1) && SitePoints.inRange(1)) {
                SelectElementsInRect(SitePoints[0], SitePoints[1]);
                RemakeSelectMark();
                ClearAllGuide();
            }
        } else {
            sheettools::shape1(pic).Visible = false;
        }
        SelMode = 0;
        return;
    }
    if (!(button & 1)) {
        platform::MenuItem& popup = mnu(QStringLiteral("mnuPopup"));
        QPoint at = QCursor::pos();
        if (popup.menu())
            at.rx() -= popup.menu()->sizeHint().width() / 2;
        platform::PopupMenu(popup, &at);
        return;
    }
    // With FormStyle 9, Alt is used up here and never reaches insertVertex. Shift alone resets the
    // counter and the press then selects as usual.
    if (FormStyle == 9) {
        if (shift & 1)
            FieldCounter = 0;
        if (shift & 4) {
            numberField(*this, x, y);
            return;
        }
    }
    // Bit 2 is Ctrl. CadSelect does not return 2 while adding, so a press with Ctrl never starts a
    // move.
    const int16_t r = CadSelect(x, y, (shift & 2) ? -1 : 0);
    if (!(shift & 2))
        AllHandleClear();
    switch (r) {
    case 1:
        RemakeSelectMark();
        ClearAllGuide();
        AllDraw();
        break;
    case 0: {
        SitePoints.redim(0, 2);
        SiteSegments.redim(0, 2);
        const PlanPoint p{sheettools::toInt(x), sheettools::toInt(y)};
        SitePoints[0] = p;
        // A second click without a move closes an empty band.
        SitePoints[1] = p;
        SiteSegments[0] = {0, 1};
        platform::OverlayLine& l = sheettools::line1(pic, 0);
        l.X1 = p.x;
        l.Y1 = p.y;
        SelMode = 1;
        break;
    }
    default:
        if (shift & 4) {
            insertVertex(*this, x, y);
            break;
        }
        RemakeSelectMark();
        NoSnap = false;
        GrabX = x;
        GrabY = y;
        PlanPoint mn, mx;
        GetSelectionBounds(mn, mx);
        MoveOrigin = mn;
        platform::OverlayShape& frame = sheettools::shape1(pic);
        frame.Left = mn.x;
        frame.Top = mn.y;
        frame.Width = double(mx.x) - mn.x;
        frame.Height = double(mx.y) - mn.y;
        frame.Visible = true;
        SelMode = 2;
        break;
    }
}

// Area zoom: a band in two clicks; another button without a band leaves it.
void CADForm::AreaZoomMouseDown(int16_t button, float x, float y)
{
    platform::OverlayShape& band = Picture1->Shape(QStringLiteral("Shape2"));
    if (ZoomBandOn) {
        if (button & 1) {
            const int32_t x1 = int32_t(std::nearbyint(band.Left)), y1 = int32_t(std::nearbyint(band.Top));
            // The far corner is built on the rounded near one: Left 10.4 and Width 5.3 give x1 =
            // 10 and x2 = 15, not 16.
            const int32_t x2 = int32_t(std::nearbyint(band.Width + x1)), y2 = int32_t(std::nearbyint(band.Height + y1));
            ZoomToRectAndDraw({x1, y1}, {x2, y2});
        }
        ZoomBandOn = false;
        band.Visible = false;
    } else if (button & 1) {
        ZoomStart = {sheettools::toInt(x), sheettools::toInt(y)};
        band.FillStyle = 1;
        band.BorderStyle = 3;
        band.Left = ZoomStart.x;
        band.Top = ZoomStart.y;
        band.Width = 1;
        band.Height = 1;
        ZoomBandOn = true;
    } else {
        // With no band open, another button releases the toolbar button first and then runs its
        // click handler, which thus sees it unpressed.
        platform::ToolbarButton& zoom = Toolbar1->Buttons(QStringLiteral("kAreaZoom"));
        zoom.setValue(platform::tbrUnpressed);
        OnToolbar1ButtonClick(zoom);
    }
}

void CADForm::ObjectStateMouseDown(int16_t button, float x, float y)
{
    if (button & 1)
        ClickObject(x, y, false);
    else if ((button & 2) && gDebug)
        ClickObject(x, y, true);
}
