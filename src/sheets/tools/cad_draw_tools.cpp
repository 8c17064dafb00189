// The mouse-down steps of the tools that draw new elements on the page:
// plain lines and segment chains, polygons, boxes and grid areas, texts.
#include <cmath>

#include "plan/geometry/plan_geometry.h"
#include "platform/draw/picturebox.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/cad_tools.h"
#include "sheets/tools/text_edit_form.h"

using namespace CADModule;
using sheettools::toInt;

namespace {

// Flags of a new closed figure: closed, and filled when the fill is on.
int16_t closedFlags(int16_t fillOn)
{
    // Gives 3 with the fill on and 1 with it off. The switch can hold -1 for on, so it is tested
    // for nonzero and not combined as a bit.
    return int16_t(1 | (fillOn ? 2 : 0));
}

// First press of a two-point figure: one segment from p to p, rubber line at p.
void startTwoPointFigure(CADForm& form, platform::PictureBox& pic, const PlanPoint& p)
{
    form.SitePoints.redim(0, 2);
    form.SiteSegments.redim(0, 2);
    ClearCurrentSelection();
    form.AllHandleClear();
    // Both ends start on the press, so a second press with no movement between finds them equal
    // and stores nothing.
    form.SitePoints[0] = p;
    form.SitePoints[1] = p;
    form.SiteSegments[0] = {0, 1};
    platform::OverlayLine& l = sheettools::line1(pic, 0);
    l.X1 = l.X2 = p.x;
    l.Y1 = l.Y2 = p.y;
}

} // namespace

// States 1 and 23 wait for a first point; 2 and 24 are the running chains of the same two tools.
// In a chain, a press with the left button stores a segment and continues from its end, while one
// without it returns to the waiting state and keeps what was already stored.
void CADForm::lineToolDown(int16_t button, float x, float y)
{
    platform::PictureBox& pic = *Picture1;
    const PlanPoint p{toInt(x), toInt(y)};
    if (ToolState == 1 || ToolState == 23) {
        if (!(button & 1))
            return;
        startTwoPointFigure(*this, pic, p);
        ToolState = ToolState == 1 ? 2 : 24;
        return;
    }
    // States 2 and 24: the next point of the chain.
    sheettools::line1(pic, 0).Visible = false;
    sheettools::label2(pic, 0).Visible = false;
    if (!(button & 1)) {
        ToolState = ToolState == 2 ? 1 : 23;
        return;
    }
    // The segment ends at SitePoints[1], not at this press's own x and y, so that point must be up
    // to date before the press arrives.
    const PlanPoint a = SitePoints[0], b = SitePoints[1];
    if (!CommonModule::PointsEqual(a, b)) {
        // Taken only when the segment has a length, and before it is added, so each segment gets
        // its own snapshot and an empty press none.
        SaveUndo();
        if (ToolState == 2) {
            AddLineElement(a, b, CurLineWidth, CurLineColor, CurLineStyle);
        } else {
            const int16_t entry = AddSegmentElement(a, b, CurLineWidth, CurLineColor, CurLineStyle);
            // An entry of -1 means that no element was made, so there is no record to give edges
            // to.
            if (entry != -1) {
                const int32_t record = GetElementRecord(entry);
                if (CadPolyPtsRec* ext = gCadPolyPts.find(record)) {
                    std::array<int32_t, 5> start{}, end{};
                    EdgeCopy(StartEdge, start);
                    EdgeCopy(EndEdge, end);
                    // The five edge values are type, ratio and three more, stored in the order in
                    // which OnPicture1DblClick reads them back. Both places must change together.
                    ext->StartType = start[0];
                    ext->StartRatio = start[1];
                    ext->C = start[2];
                    ext->D = start[3];
                    ext->E = start[4];
                    ext->EndType = end[0];
                    ext->EndRatio = end[1];
                    ext->F = end[2];
                    ext->G = end[3];
                    ext->H = end[4];
                }
            }
        }
        AllDraw();
    }
    // The end becomes the next start: after a segment from (0, 0) to (1000, 0), the next one
    // begins at (1000, 0). Both points are now equal again, so pressing twice on one spot adds
    // nothing.
    SitePoints[0] = SitePoints[1];
    SiteSegments[0] = {0, 1};
    platform::OverlayLine& l = sheettools::line1(pic, 0);
    l.X1 = SitePoints[0].x;
    l.Y1 = SitePoints[0].y;
}

void CADForm::polygonToolDown(int16_t button, float x, float y)
{
    platform::PictureBox& pic = *Picture1;
    const PlanPoint p{toInt(x), toInt(y)};
    if (ToolState == 3) {
        if (!(button & 1))
            return;
        PolyCount = 0;
        PolyPoints[0] = p;
        PolyCount = 1;
        ToolState = 4;
        platform::OverlayLine& l = sheettools::line1(pic, 0);
        l.X1 = l.X2 = p.x;
        l.Y1 = l.Y2 = p.y;
        // The slot after the last fixed vertex holds a provisional corner. It is not counted in
        // PolyCount and starts on the same point.
        PolyPoints[1] = p;
        sheettools::showRubberPolygon(pic, PolyPoints, PolyCount);
        return;
    }
    // State 4.
    if ((button & 3) == 1) {
        const PlanPoint first = PolyPoints[0];
        // The coordinates have been through toInt, so the tolerance amounts to equality: a press
        // one unit beside the first vertex adds another vertex.
        if (std::abs(double(p.x) - first.x) < 0.01 && std::abs(double(p.y) - first.y) < 0.01) {
            // Closed on the first vertex: fewer than two vertices store nothing.
            if (PolyCount >= 2) {
                SaveUndo();
                AddPolylineElement(PolyPoints, PolyCount, CurLineColor, CurFillColor, CurLineWidth,
                                   closedFlags(CurFillOn));
            }
            pic.setDrawMode(13);
            pic.setAutoRedraw(true);
            PolyCount = 0;
            ToolState = 3;
            sheettools::showRubberPolygon(pic, PolyPoints, -1);
            AllDraw();
            return;
        }
        // Grows by ten and keeps the vertices. Two slots are written below: the new vertex and,
        // after the increment, the provisional corner.
        if (PolyCount >= PolyCapacity) {
            PolyCapacity = int16_t(PolyCapacity + 10);
            PolyPoints.redimPreserve(PolyCapacity);
        }
        PolyPoints[PolyCount] = p;
        ++PolyCount;
        PolyPoints[PolyCount] = p;
    } else if ((button & 3) == 2) {
        // Taking back the only vertex ends the polygon and returns to state 3. Otherwise the count
        // drops by one, say from 3 to 2, and the removed vertex in slot 2 becomes the provisional
        // corner.
        if (PolyCount == 1) {
            sheettools::line1(pic, 0).Visible = false;
            ToolState = 3;
            pic.setDrawMode(13);
            pic.setAutoRedraw(true);
        }
        --PolyCount;
        if (PolyCount < 0)
            PolyCount = 0;
    }
    sheettools::showRubberPolygon(pic, PolyPoints, ToolState == 4 ? PolyCount : -1);
}

void CADForm::boxToolDown(int16_t button, float x, float y)
{
    platform::PictureBox& pic = *Picture1;
    const PlanPoint p{toInt(x), toInt(y)};
    if (ToolState == 14 || ToolState == 25) {
        if (!(button & 1))
            return;
        startTwoPointFigure(*this, pic, p);
        ToolState = ToolState == 14 ? 15 : 26;
        return;
    }
    // Hidden whichever button was pressed, so a press without the left button drops the box and
    // stores nothing.
    sheettools::label2(pic, 0).Visible = false;
    sheettools::label2(pic, 1).Visible = false;
    sheettools::shape1(pic).Visible = false;
    if ((button & 1) && !CommonModule::PointsEqual(SitePoints[0], SitePoints[1])) {
        PlanRect r;
        // The corners are read into r first, because SitePoints is then resized and refilled with
        // the outline.
        CommonETCModule::MakeRect(SitePoints[0], SitePoints[1], r);
        SaveUndo();
        SitePoints.redim(0, 4);
        // The corners go round the box in order; (100, 200) and (500, 400) give (100, 200), (500,
        // 200), (500, 400), (100, 400). Swapping two neighbours would make the sides cross.
        SitePoints[0] = {r.x1, r.y1};
        SitePoints[1] = {r.x2, r.y1};
        SitePoints[2] = {r.x2, r.y2};
        SitePoints[3] = {r.x1, r.y2};
        AddPolylineElement(SitePoints, 4, CurLineColor, CurFillColor, CurLineWidth, closedFlags(CurFillOn));
        AllDraw();
    }
    // Unlike the line tools, a box does not chain: the next one needs a new first press.
    ToolState = ToolState == 15 ? 14 : 25;
}

void CADForm::textToolDown(int16_t button, float x, float y)
{
    if (!(button & 1))
        return;
    TextFrame[0] = toInt(x);
    TextFrame[1] = toInt(y);
    TextEditForm& dlg = TextEditForm::instance();
    dlg.load();
    // The default font is set only once; later texts start from the font last accepted in the
    // dialog.
    if (!CurFontSet) {
        CurFont = platform::StdFont{};
        CurFontSet = true;
    }
    dlg.SetFontObj(ToCadFont(CurFont), CurTextColor);
    dlg.SetAlign(CurTextAlign);
    if (FormStyle == 9)
        dlg.SetupListForMente();
    dlg.showModal();
    if (dlg.OK()) {
        const QString text = dlg.GetString();
        CadFont font;
        int32_t colour = CurTextColor;
        dlg.GetFontObj(font, colour);
        // Font, colour and alignment become current for the next text even when the entered text
        // is empty. A cancelled dialog changes none of them.
        CurFont = ToStdFont(font);
        CurTextColor = colour;
        CurTextAlign = dlg.GetAlign();
        // An empty text stores nothing and needs no snapshot.
        if (!text.isEmpty()) {
            SaveUndo();
            double w = 0, h = 0;
            sheettools::measureText(text, CurFont, w, h);
            // The frame grows from the pressed point by the measured size: left 100 and width 250
            // give right 350.
            TextFrame[2] = toInt(TextFrame[0] + w);
            TextFrame[3] = toInt(TextFrame[1] + h);
            AddTextElement({TextFrame[0], TextFrame[1]}, {TextFrame[2], TextFrame[3]}, text, font, CurTextColor,
                           CurTextAlign, 0.0f);
            AllDraw();
        }
    }
    // Reached after a cancel as well. It comes last because dlg refers to the instance being
    // unloaded.
    TextEditForm::unload();
}
