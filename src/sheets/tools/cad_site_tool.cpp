// The site tool: triangles of the site outline from typed side lengths, the
// first on a base drawn with the mouse, the others on a boundary side.
#include <algorithm>
#include <cmath>

#include "plan/geometry/plan_geometry.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/cad_tools.h"

using namespace CADModule;
using sheettools::toInt;

namespace {

// Builds the site outline triangle by triangle, with ToolState shared by the mouse and key
// handlers. State 16 places the base's start and takes its length, 17 fixes its other end, 18 and
// 21 pick the side for the apex, 19 and 22 take the other two lengths, and 20 picks a boundary
// line as the next base. Left clicks and Enter lead forward, right clicks and Esc mostly one step
// back. SitePoints holds the base ends and then the apex; SiteSides holds the base, P0-P2 and
// P1-P2. MakeTriangle turns them into stored lines.
constexpr double kTwipsPerMm = 1440.0 / 25.4;
// The limit applies to the converted length in sheet units, not to the millimetres typed.
constexpr float kMaxSide = 3276700.0f;

// The typed length of a box in sheet units; a text that is no number keeps
// the length it had.
void readLength(const QString& text, float partScale, float& length)
{
    bool ok = false;
    const double mm = text.trimmed().toDouble(&ok);
    // At a partScale of 0.01, a typed 4550 is 45.5 mm on the sheet and about 2579.5 twips. Zero
    // and negative numbers are stored too; validLength turns them down afterwards.
    if (ok && std::isfinite(mm))
        length = float(float(mm) * partScale * kTwipsPerMm);
}

bool validLength(float length)
{
    // A NaN fails both comparisons and an infinity the second, so neither passes.
    return length > 0 && length <= kMaxSide;
}

void placeLine(platform::OverlayLine& l, PlanPoint a, PlanPoint b)
{
    l.X1 = a.x;
    l.Y1 = a.y;
    l.X2 = b.x;
    l.Y2 = b.y;
}

} // namespace

void CADForm::hideSiteLines()
{
    for (int k = 0; k <= 2; ++k)
        if (Picture1->hasOverlay(QStringLiteral("Line1"), k))
            sheettools::line1(*Picture1, k).Visible = false;
}

// The two side boxes centred on the rubber sides, box 0 with the focus.
void CADForm::showSiteBoxes()
{
    platform::PictureBox& pic = *Picture1;
    for (int i = 0; i < 2; ++i) {
        const platform::OverlayLine& l = sheettools::line1(pic, i + 1);
        const double w = pic.ScaleX(Text2[i]->width(), platform::vbPixels);
        const double h = pic.ScaleY(Text2[i]->height(), platform::vbPixels);
        // Centres the box on the line, so the line must be placed before this runs: ends at 1000
        // and 3000 with a box 600 wide give 1700, and the box spans 1700 to 2300. SizeBoxAt keeps
        // the place in sheet units.
        SizeBoxAt[i] = {toInt((l.X1 + l.X2 - w) / 2), toInt((l.Y1 + l.Y2 - h) / 2)};
        Text2[i]->move(pic.toPixel(SizeBoxAt[i].x, SizeBoxAt[i].y).toPoint());
        Text2[i]->setText(QString());
        Text2[i]->setVisible(true);
    }
    Text2[0]->SetFocus();
}

// Returns false only when state 20 finds no boundary line under the pointer; every other press
// returns true.
bool CADForm::siteToolDown(int16_t button, float x, float y)
{
    platform::PictureBox& pic = *Picture1;
    const PlanPoint p{toInt(x), toInt(y)};
    const bool left = (button & 1) != 0;
    switch (ToolState) {
    case 16:
        if (!left) {
            Text2[0]->setVisible(false);
            break;
        }
        // The state stays 16 until Enter accepts a length, so another left click simply starts the
        // base again at the new point. The side is zeroed so that Enter on an empty box is refused
        // rather than reusing an old length.
        SitePoints.redim(0, 3);
        SiteSegments.redim(0, 3);
        SitePoints[0] = p;
        SitePoints[1] = p;
        SiteStep = 1;
        SiteSegments[0] = {0, 1};
        placeLine(sheettools::line1(pic, 0), p, p);
        sheettools::line1(pic, 0).Visible = false;
        SiteSides[0] = 0;
        SizeBoxAt[0] = p;
        Text2[0]->setText(QString());
        Text2[0]->move(pic.toPixel(p.x, p.y).toPoint());
        Text2[0]->setVisible(true);
        Text2[0]->SetFocus();
        for (int k = 1; k <= 2; ++k)
            if (!pic.hasOverlay(QStringLiteral("Line1"), k))
                sheettools::line1(pic, k).Visible = false;
        break;
    case 17:
        if (left) {
            SiteStep = 2;
            placeLine(sheettools::line1(pic, 0), SitePoints[0], SitePoints[1]);
            placeLine(sheettools::line1(pic, 1), SitePoints[0], SitePoints[0]);
            placeLine(sheettools::line1(pic, 2), SitePoints[1], SitePoints[1]);
            SiteSegments[1] = {0, 2};
            SiteSegments[2] = {1, 2};
            ToolState = 18;
        } else {
            for (int k = 2; k >= 1; --k)
                if (pic.hasOverlay(QStringLiteral("Line1"), k))
                    pic.UnloadOverlay(QStringLiteral("Line1"), k);
            sheettools::line1(pic, 0).Visible = false;
            ToolState = 16;
        }
        break;
    case 18:
    case 21:
        if (left) {
            // This point only tells MakeTriangle on which side of the base the apex goes; the
            // typed lengths decide where. Both sides are zeroed because the key handler takes a
            // side above 0 as already entered.
            SitePoints[2] = p;
            SiteStep = 3;
            SiteSides[1] = SiteSides[2] = 0;
            showSiteBoxes();
            ToolState = ToolState == 18 ? 19 : 22;
        } else {
            sheettools::line1(pic, 1).Visible = false;
            sheettools::line1(pic, 2).Visible = false;
            ToolState = ToolState == 18 ? 17 : 20;
        }
        break;
    case 19:
    case 22:
        if (!left) {
            Text2[0]->setVisible(false);
            Text2[1]->setVisible(false);
            ToolState = ToolState == 19 ? 18 : 21;
        }
        break;
    case 20: {
        if (!left)
            break;
        ClearCurrentSelection();
        AllHandleClear();
        const float tolerance = float(pic.ScaleX(10, platform::vbPixels));
        int16_t start = -1;
        int16_t hit = -1;
        for (;;) {
            float tol = tolerance;
            hit = HitTestNextElement(kCadEntryLine, x, y, start, tol);
            if (hit == -1)
                break;
            // Only lines whose low two bits are 2 can carry a new triangle. The values
            // MakeTriangle gives, 1, 3, 8 and 9, leave 1, 3, 0 and 1, so they do not pass by
            // themselves and the search goes on behind them.
            if ((GetElementGroup(hit) & 3) == 2)
                break;
            start = hit;
        }
        const CadLineRec* edge = hit == -1 ? nullptr : gCadLine.find(GetElementRecord(hit));
        if (!edge) {
            ChangingCursor();
            return false;
        }
        SitePoints.redim(0, 3);
        SiteSegments.redim(0, 3);
        // The ends are taken in reverse, which turns the normal (-uy, ux) to the other side of the
        // line. MakeTriangle stores its sides in one winding, so the suggested side is consistent
        // for its triangles.
        SitePoints[0] = {edge->x2, edge->y2};
        SitePoints[1] = {edge->x1, edge->y1};
        SiteSides[0] = float(CommonModule::Distance(SitePoints[0], SitePoints[1]));
        const double L = SiteSides[0];
        const double dx = double(SitePoints[1].x) - SitePoints[0].x, dy = double(SitePoints[1].y) - SitePoints[0].y;
        const double len = std::sqrt(dx * dx + dy * dy);
        const double ux = len > 0 ? dx / len : 0, uy = len > 0 ? dy / len : 0;
        // A nearly equilateral apex as a first suggestion: a base from (0, 0) to (1000, 0) gives
        // (500, 870).
        SitePoints[2] = {toInt(L / 2 * ux - 0.87 * L * uy + SitePoints[0].x),
                         toInt(L / 2 * uy + 0.87 * L * ux + SitePoints[0].y)};
        SiteStep = 3;
        SiteSegments[0] = {0, 1};
        SiteSegments[1] = {0, 2};
        SiteSegments[2] = {1, 2};
        placeLine(sheettools::line1(pic, 1), SitePoints[0], SitePoints[2]);
        placeLine(sheettools::line1(pic, 2), SitePoints[1], SitePoints[2]);
        sheettools::line1(pic, 1).Visible = true;
        sheettools::line1(pic, 2).Visible = true;
        SiteSides[1] = SiteSides[2] = 0;
        showSiteBoxes();
        // State 21 is skipped because the apex side is already suggested. A right click or Esc
        // goes back to 21, where the mouse can choose the other side.
        ToolState = 22;
        break;
    }
    default: break;
    }
    return true;
}

void CADForm::OnText2KeyPress(int16_t index, int& keyAscii)
{
    if (keyAscii == 13) {
        keyAscii = 0;
        if (ToolState == 16) {
            readLength(Text2[index]->Text(), CurScale, SiteSides[0]);
            if (validLength(SiteSides[0])) {
                ToolState = 17;
                Text2[index]->setVisible(false);
                Picture1->setFocus();
                // No real pointer position matches this, so the next one counts as different.
                LastPointerX = LastPointerY = -1.0e9f;
            } else {
                vb::Beep();
            }
        } else if (ToolState == 19 || ToolState == 22) {
            // Box 0 holds side P0-P2 and box 1 side P1-P2, the order in which showSiteBoxes places
            // them.
            const int mine = index == 0 ? 1 : 2, other = index == 0 ? 2 : 1;
            readLength(Text2[index]->Text(), CurScale, SiteSides[mine]);
            if (!validLength(SiteSides[mine])) {
                vb::Beep();
                return;
            }
            // The two sides must together exceed the base. With a base of 1000, sides of 400 and
            // 500 only move the focus to the other box, as if it were still empty. Sides too
            // unequal to meet pass here and are refused in MakeTriangle.
            if (SiteSides[other] > 0 && float(SiteSides[1] + SiteSides[2]) > SiteSides[0]) {
                NoSnap = true;
                if (!MakeTriangle()) {
                    vb::Beep();
                } else {
                    Text2[0]->setVisible(false);
                    Text2[1]->setVisible(false);
                    hideSiteLines();
                    ToolState = 20;
                    Picture1->setFocus();
                }
            } else {
                Text2[index == 0 ? 1 : 0]->SetFocus();
            }
        }
    } else if (keyAscii == 27) {
        keyAscii = 0;
        if (ToolState == 16) {
            Text2[index]->setVisible(false);
        } else if (ToolState == 19 || ToolState == 22) {
            Text2[0]->setVisible(false);
            Text2[1]->setVisible(false);
            ToolState = ToolState == 19 ? 18 : 21;
            Picture1->setFocus();
        }
    }
}

// Returns false with nothing stored when the sides give no usable triangle; the caller then beeps
// and leaves the boxes open for another try.
bool CADForm::MakeTriangle()
{
    const PlanPoint P0 = SitePoints[0], P1 = SitePoints[1];
    const double dx = double(P1.x) - P0.x, dy = double(P1.y) - P0.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0))
        return false;
    const double ux = dx / len, uy = dy / len;
    const double nx = -uy, ny = ux;
    const double a = SiteSides[0], b = SiteSides[1], c = SiteSides[2];
    if (!(a > 0))
        return false;
    // g is the distance from P0 along the base to the point below the apex, by the law of cosines,
    // and h the height by Heron's formula. With a = 5, b = 3 and c = 4, g is 18 / 10 = 1.8, the
    // radicand 576 and h 24 / 10 = 2.4.
    const double g = (a * a + b * b - c * c) / (2 * a);
    const double radicand = (b + c - a) * (a + b - c) * (a + c - b) * (a + b + c);
    if (!(radicand >= 0))
        return false;   // no triangle has these sides
    double h = std::sqrt(radicand) / (2 * a);
    const PlanPoint side = SitePoints[2];
    // A negative product with the normal means the chosen point lies on the other side of the
    // base, so the height is turned over.
    if ((double(side.x) - P0.x) * nx + (double(side.y) - P0.y) * ny < 0)
        h = -h;
    const double ax = P0.x + g * ux + h * nx, ay = P0.y + g * uy + h * ny;
    constexpr double lo = -2147483648.0, hi = 2147483647.0;
    if (!(ax >= lo && ax <= hi && ay >= lo && ay <= hi))
        return false;   // the apex would not fit a stored point
    SitePoints[2] = {toInt(ax), toInt(ay)};

    vb::Array<PlanPoint> tri(0, 2);
    tri[0] = SitePoints[0];
    tri[1] = SitePoints[1];
    tri[2] = SitePoints[2];
    const double s = CommonETCModule::PolygonArea2(tri, 3);
    // Sides that just lie flat on the base have a radicand of 0 and pass the test above; they are
    // refused here for want of area.
    if (std::fabs(s) < 0.01)
        return false;
    // Gives all triangles the same winding. The two sides change places along with the base ends,
    // so that SiteSides[1] still belongs to P0-P2.
    if (s < 0) {
        std::swap(SitePoints[0], SitePoints[1]);
        std::swap(SiteSides[1], SiteSides[2]);
    }
    const PlanPoint p0 = SitePoints[0], p1 = SitePoints[1], p2 = SitePoints[2];
    const float la = SiteSides[0], lb = SiteSides[1], lc = SiteSides[2];

    // The longest side, ties going to the later side: 0 base P0-P1,
    // 1 side P1-P2, 2 side P2-P0.
    int longest = 0;
    float taken = la;
    PlanPoint sa = p0, sb = p1, opposite = p2;
    // lb is the side P2-P0 and so sets 2, while lc sets 1. With la = 5, lb = 3 and lc = 5, the tie
    // goes to lc and the height starts at p0. On the longest side the foot always falls between
    // its ends.
    if (!(taken > lb)) {
        longest = 2;
        taken = lb;
        sa = p2;
        sb = p0;
        opposite = p1;
    }
    if (!(taken > lc)) {
        longest = 1;
        sa = p1;
        sb = p2;
        opposite = p0;
    }
    double A = 0, B = 0, C = 0;
    CommonETCModule::LineEquation(sa, sb, A, B, C);
    const double d = A * A + B * B;
    // The foot of the perpendicular on Ax + By + C = 0. For the line y = 100, with A = 0, B = 1
    // and C = -100, the point (30, 400) gives (30, 100).
    PlanPoint foot = opposite;
    if (d > 0)
        foot = {toInt((B * B * opposite.x - A * B * opposite.y - A * C) / d),
                toInt((A * A * opposite.y - A * B * opposite.x - B * C) / d)};

    // One snapshot for the triangle, taken only once it is sure to be stored.
    SaveUndo();
    // What is added up to PopElementGroup belongs to this group. An element that could not be
    // added comes back as -1 and is left untagged.
    const int16_t group = PushElementGroup();
    SetElementGroup(group, 9);
    SetElementMark(group, 1);
    int16_t sides[3];
    sides[0] = AddLineElement(p0, p1, 0, 0, 0);
    sides[1] = AddLineElement(p1, p2, 0, 0, 0);
    sides[2] = AddLineElement(p2, p0, 0, 0, 0);
    for (int16_t e : sides)
        if (e != -1)
            SetElementGroup(e, 1);
    const int16_t height = AddLineElement(opposite, foot, 0, 0, 2);
    if (height != -1)
        SetElementGroup(height, 3);
    // longest counts in the order of sides, not of SiteSides. The reference to the side that
    // carries the height is made while the group is still open.
    const int16_t shared = sides[longest == 0 ? 0 : longest == 1 ? 1 : 2];
    if (shared != -1) {
        const int16_t ref = CopyElementRef(shared, 0);
        if (ref != -1)
            SetElementGroup(ref, 8);
    }
    PopElementGroup();
    // Runs after the group is closed, so that the boundary is marked with the whole new triangle
    // in place before state 20 looks for the next base.
    sheettools::MarkSiteBoundary();
    AllDraw();
    return true;
}
