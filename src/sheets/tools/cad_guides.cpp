// Setback guides: one label per side of a selected setback figure, halfway
// between the site side and its setback side, showing the distance.
#include <cmath>

#include "platform/draw/picturebox.h"
#include "platform/ui/menu.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/cad_tools.h"

using namespace CADModule;

namespace {

const QString kGuide = QStringLiteral("GuideLabel");

int32_t roundEven(double v)
{
    return sheettools::toInt(v);   // nearest, halves to even
}

// Both the spare labels and the ones in use pass through here, so every guide gets the same look.
// The caller sets caption, place and visibility.
platform::OverlayLabel& guide(platform::PictureBox& pic, int i)
{
    platform::OverlayLabel& g = pic.Label(kGuide, i);
    g.BackColor = 0xFFFFC0;   // as the design's &H00FFFFC0&
    g.BackStyle = 1;
    g.BorderStyle = 1;
    g.Font.Name = QStringLiteral("ＭＳ ゴシック");
    g.Font.Size = 12;
    return g;
}

} // namespace

void CADForm::OnMnuKoutaiKyoriClick()
{
    platform::MenuItem& item = mnu(QStringLiteral("mnuKoutaiKyori"));
    if (item.Checked())
        ClearAllGuide();
    else
        InitOffsetEdit();
    item.setChecked(!item.Checked());
}

// Pairs the lines of the figure's two member groups by position and makes one guide per pair. It
// gives up before touching the present guides unless both groups exist and are equally long.
void CADForm::InitOffsetEdit()
{
    const int16_t figure = FindSelectedGroupById(3);
    if (figure == -1)
        return;
    SetbackGroup = figure;
    const int16_t a = GetGroupMemberInfo(figure, 1);
    const int16_t b = GetGroupMemberInfo(figure, 2);
    if (a == -1 || b == -1)
        return;
    int16_t fa = 0, sa = 0, la = 1, fb = 0, sb = 0, lb = 1;
    int16_t pa = -1, pb = -1;
    GetGroupRangeInPart(a, fa, sa, la, pa);
    GetGroupRangeInPart(b, fb, sb, lb, pb);
    if (sa != sb)
        return;
    ClearAllGuide();
    // Members sit right behind their group's own entry, so line d is at a + d and b + d, counted
    // from 1. The first pair that is not two lines ends the loop, and the guides made so far stay.
    for (int16_t d = 1; d <= sa; ++d) {
        int16_t ta = 0, tb = 0, flags = 0;
        int32_t ra = 0, rb = 0;
        GetElementEntry(int16_t(a + d), ta, ra, flags, int16_t(-1));
        // The return value of the setback line's entry is the distance shown on the label.
        const int16_t distance = GetElementEntry(int16_t(b + d), tb, rb, flags, int16_t(-1));
        if (ta != kCadEntryLine || tb != kCadEntryLine)
            break;
        const CadLineRec* site = gCadLine.find(ra);
        const CadLineRec* back = gCadLine.find(rb);
        if (!site || !back)
            break;
        // Summed as double, since two large int32 coordinates could overflow. Halves go to the
        // even neighbour: ends 10 and 11 give 10, ends 11 and 12 give 12.
        const PlanPoint mid{roundEven((double(back->x1) + back->x2) / 2), roundEven((double(back->y1) + back->y2) / 2)};
        PlanPoint foot = mid;
        ProjectPointOnLine(foot, {site->x1, site->y1}, {site->x2, site->y2});
        // With the setback side's middle at (500, 500) and its foot on the site side at (500, 0),
        // the guide is centred on (500, 250).
        MakeGuide(roundEven((double(foot.x) + mid.x) / 2), roundEven((double(foot.y) + mid.y) / 2),
                  QLatin1Char(' ') + QString::number(distance) + QLatin1Char(' '));
    }
    Picture1->Refresh();
}

void CADForm::ClearAllGuide()
{
    platform::PictureBox& pic = *Picture1;
    // Label 0 is kept and merely hidden, which is why the count goes back to 1 and not to 0.
    for (int n = GuideLabelCount - 1; n >= 1; --n)
        if (pic.hasOverlay(kGuide, n))
            pic.UnloadOverlay(kGuide, n);
    if (pic.hasOverlay(kGuide, 0))
        pic.Label(kGuide, 0).Visible = false;
    GuidePts.redim(0, 1);
    GuideLabelCount = 1;
    GuideCount = 0;
}

void CADForm::MakeGuide(int32_t x, int32_t y, const QString& caption)
{
    platform::PictureBox& pic = *Picture1;
    // Labels are added five at a time and start hidden. After a clear there is one label, so the
    // second guide raises the count to 6 and the seventh raises it to 11.
    if (GuideCount >= GuideLabelCount) {
        for (int k = 0; k < 5; ++k)
            guide(pic, GuideLabelCount + k).Visible = false;
        GuideLabelCount = int16_t(GuideLabelCount + 5);
        GuidePts.redimPreserve(GuideLabelCount);
    }
    if (!GuidePts.inRange(GuideCount))
        GuidePts.redimPreserve(GuideLabelCount);
    GuidePts[GuideCount] = {x, y};
    platform::OverlayLabel& g = guide(pic, GuideCount);
    g.Caption = caption;
    // The caption must be set before this call, because the label's size, and with it the corner,
    // comes from the text.
    RePosGuide(GuideCount);
    g.Visible = true;
    ++GuideCount;
}

void CADForm::RePosGuide(int16_t i)
{
    platform::PictureBox& pic = *Picture1;
    const PlanPoint* p = GuidePts.find(i);
    if (!p)
        return;
    platform::OverlayLabel& g = guide(pic, i);
    // Auto-sized: the caption's size at the current zoom.
    sheettools::autoSizeLabel(pic, g);
    // The stored point is the label's centre. The corner is worked out again after each sizing, so
    // the label stays centred when its width changes.
    g.Left = p->x - g.Width / 2;
    g.Top = p->y - g.Height / 2;
}

void CADForm::MoveAllGuide(int32_t dx, int32_t dy)
{
    for (int16_t i = 0; i < GuideCount; ++i) {
        if (PlanPoint* p = GuidePts.find(i)) {
            // The stored centres move, not just the labels, or the next RePosGuide would put them
            // back. Adding in 64 bits keeps the sum itself from overflowing.
            p->x = int32_t(int64_t(p->x) + dx);
            p->y = int32_t(int64_t(p->y) + dy);
        }
        RePosGuide(i);
    }
}
