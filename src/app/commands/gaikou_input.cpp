// Exterior works: parts of the "外構部品" folder placed by two clicks
// (command 32, Ctrl+right picks a fitting whose bottom becomes the ground
// level), the exterior selection (33) and the heights of the chosen exterior
// object loaded into and written back from the exterior palette.
#include <algorithm>
#include <array>
#include <cmath>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/hit/hit_test.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/undo.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/control.h"

namespace {
// The colour is given as a COLORREF, blue in the high byte and red in the low one, so 0xFF8000
// reads as blue 255, green 128, red 0.
constexpr platform::COLORREF kPreviewColour = 0xFF8000;   // RGB(0, 128, 255)
// Placed parts are added to this list and the palette's selection is read from it, so both uses
// must keep the same number.
constexpr int16_t kSiteList = 11;

// Callers add and subtract in 64 bits and saturate here, so two extreme int32 values cannot wrap:
// 2000000000 minus -2000000000 gives 2147483647.
int32_t clampLong(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
} // namespace

void VozurForm::CmdGaikouSelect()
{
    startCommand(33, false);
    GaikouSelectForm.get().Show();
    DrawVozur();
}

// Draw mode 7 is XOR, so a second call with the same points and the same curBuhin removes what the
// first one drew. Callers therefore erase with the old state, change it, then draw again. They
// pass noRefresh for an erase that a new draw follows, so the canvas refreshes once for the pair.
void VozurForm::DrawCurSymbolLine(PlanPoint p, PlanPoint q, bool noRefresh)
{
    // With no part chosen both the erase and the draw do nothing, so the steps can run without a
    // preview.
    if (curBuhin.PartName.isEmpty())
        return;
    platform::PictureBox& c = *mainCanvas;
    c.setDrawMode(7);
    int32_t colour = int32_t(kPreviewColour);
    c.setForeColor(kPreviewColour);
    // A part at a single point points along +x.
    if (p == q)
        q = PlanPoint{p.x + 100, p.y};
    BihinModule::DrawBihinLineSymbol(c, p, q, curBuhin, colour);
    if (!noRefresh)
        c.Refresh();
}

// Makes the model fname the current part, with high as its base height. bheight goes both ways: on
// entry it is the wanted height, 0 meaning the model's own, and on return it is the model's own
// height, or 0 when the bounds cannot be read.
void VozurForm::Set3DBihinChange(const QString& fname, int32_t high, int32_t& bheight)
{
    if (!fname.isEmpty()) {
        mainCanvas->setDrawMode(7);
        // The old preview has to go while curBuhin still holds the old part; afterwards XOR would
        // draw a different shape instead of erasing.
        DrawCurSymbolLine(inputPt1, inputPt2, false);
        std::array<int32_t, 3> mn{}, mx{};
        if (BihinModule::GetBihinModelBound(fname, mn, mx)) {
            // Index 1 of the bounds is the vertical axis: a model from -200 to 1800 is 2000 high.
            const int32_t own = clampLong(int64_t(mx[1]) - mn[1]);
            BuhinRec r;
            r.PartName = fname;
            r.SheetPart = -1;
            // The plan outline takes axes 0 and 2 of the model, while Point3 is no plan point but
            // the lowest and highest level.
            r.Point1 = PlanPoint{mn[0], mn[2]};
            r.Point2 = PlanPoint{mx[0], mx[2]};
            r.Point3 = PlanPoint{mn[1], mx[1]};
            BuhinField::BaseHeight(r) = high;
            // With an own height of 2000, a bheight of 0 stores 2000 and a bheight of 1500 stores
            // 1500; the caller gets 2000 back either way, so this must come before bheight is
            // overwritten.
            BuhinField::SetHeight(r) = bheight != 0 ? bheight : own;
            r.SheetId = -1;
            curBuhin = r;
            bheight = own;
        } else {
            // The empty name stops the preview and also keeps GaikouInputMouseDown from placing
            // anything.
            curBuhin.PartName.clear();
            bheight = 0;
        }
    }
    DrawCurSymbolLine(inputPt1, inputPt1, false);
}

// Step 0 moves the preview with the mouse, step 1 turns it around the fixed first point, and step
// 2 looks for a fitting under the mouse.
void VozurForm::GaikouInputMouseMove(int button, int shift, float x, float y)
{
    (void)button;
    PlanPoint p;
    SnapToGridOrAux(x, y, p, shift);
    platform::PictureBox& c = *mainCanvas;
    if (cmdStep == 0) {
        if (p != inputPt1) {
            c.setDrawMode(7);
            DrawCurSymbolLine(inputPt1, inputPt1, true);
            inputPt1 = p;
            DrawCurSymbolLine(inputPt1, inputPt1, false);
        }
        // The two points stay equal in step 0, so an erase from inputPt1 to inputPt2, as in
        // Set3DBihinChange, meets the preview drawn at the single point.
        inputPt2 = inputPt1;
        DrawPointMark(inputPt1);
    } else if (cmdStep == 1) {
        if (p == inputPt2)
            return;
        c.setDrawMode(7);
        c.setForeColor(kPreviewColour);
        DrawCurSymbolLine(inputPt1, inputPt2, true);
        inputPt2 = p;
        DrawCurSymbolLine(inputPt1, inputPt2, false);
    } else if (cmdStep == 2) {
        // In step 2 inputPt1 only remembers the last position tested, so the hit test runs once
        // per snapped point.
        if (p == inputPt1)
            return;
        inputPt1 = p;
        PlanServices& ps = planServices();
        // selectNode still names the element found at the previous position; it is drawn again
        // before the hit test replaces it.
        if (selectNode != -1 && IsNodeIndex(selectNode)) {
            c.setDrawStyle(2);
            ps.DrawObject(c, selectNode, 0);
            c.setDrawStyle(0);
        }
        // The result stays in selectNode because the press that ends step 2 makes no hit test of
        // its own.
        selectNode = CommonVozurModule::HitTestEdges(inputPt1, GetTateguType(), 0, -1);
        if (selectNode != -1) {
            highlight(c, selectNode);
            c.Refresh();
        }
    }
}

// A left press leads from step 0 to 1 and Ctrl+right to 2. The next press with any button ends
// either step and returns to 0, whether or not it stored something.
void VozurForm::GaikouInputMouseDown(int button, int shift, float x, float y)
{
    platform::PictureBox& c = *mainCanvas;
    const bool ctrl = (shift & platform::vbCtrlMask) != 0;
    if (cmdStep == 0) {
        if (button == platform::vbRightButton && ctrl) {
            DrawCurSymbolLine(inputPt1, inputPt1, false);
            cmdStep = 2;
        } else if (button == platform::vbLeftButton) {
            // The erase needs the point the preview was last drawn at, so it runs before the press
            // is snapped into inputPt1.
            DrawCurSymbolLine(inputPt1, inputPt1, true);
            cmdStep = 1;
            SnapToGridOrAux(x, y, inputPt1, shift);
            inputPt2 = inputPt1;
            c.setForeColor(kPreviewColour);
            DrawCurSymbolLine(inputPt1, inputPt2, false);
        }
        return;
    }
    if (cmdStep == 1) {
        // The mouse handlers have no branch for step 3, so they ignore input while the part is
        // being stored.
        cmdStep = 3;
        DrawCurSymbolLine(inputPt1, inputPt2, false);
        // No part chosen: nothing to store.
        const bool place = button == platform::vbLeftButton && inputPt1 != inputPt2 && !curBuhin.PartName.isEmpty();
        const int16_t n = place ? CommonETCModule::AddDrawLink(kSiteList) : int16_t(-1);
        // A cancelled placement and a failed AddDrawLink both end here, with nothing stored and
        // the preview back at the first point.
        if (n == -1) {
            cmdStep = 0;
            inputPt2 = inputPt1;
            DrawCurSymbolLine(inputPt1, inputPt1, false);
            return;
        }
        DrawNode& d = gDrawNode[n];
        d.Kind = ObjKind::Buhin;
        d.Code = 0;
        d.Points.redim(2);
        d.Points[0] = inputPt1;
        d.Points[1] = inputPt2;
        d.PointCount = 2;
        d.RecIndex = FileIOModule::AllocBuhinRec(n);
        if (BuhinRec* r = gBuhinRec.find(d.RecIndex)) {
            *r = curBuhin;
            // These fields are set after the copy of curBuhin, which would otherwise overwrite
            // them with the template's values.
            r->Owner = n;
            BuhinField::PlaceFlag(*r) = -1;
            r->SheetId = -1;
            r->EstimateFlag = 0;
        }
        UndoPoint(QStringLiteral("外構の入力"));
        UndoModule::RecordNewAdded(n);
        // The redraw comes while the step is still 3. In step 0 it would show the preview itself,
        // and the XOR draw below would then remove it.
        DrawVozur();
        cmdStep = 0;
        inputPt2 = inputPt1;
        DrawCurSymbolLine(inputPt1, inputPt1, false);
        return;
    }
    if (cmdStep == 2) {
        if (button == platform::vbLeftButton && selectNode != -1 && IsNodeIndex(selectNode)) {
            // RecIndex alone does not tell which kind's table it belongs to, so a record found
            // here counts only if the node is a fitting too.
            if (const TateguRec* t = gTateguRec.find(gDrawNode[selectNode].RecIndex);
                t && IsKindOf(gDrawNode[selectNode], ObjKind::Tategu)) {
                // A top of 2000, a height of 1800 and a storey base level of 500 give a ground
                // level of 700.
                const int64_t bottom =
                    int64_t(t->TopHeight) - t->Height + CommonETCModule::GetStoreyBaseLevel(curKai);
                GaikouSelectForm.get().SetGLHeight(clampLong(bottom));
            }
        }
        selectNode = -1;
        cmdStep = 0;
        // The redraw of step 0 shows the preview again.
        DrawVozur();
    }
}

void VozurForm::CmdChangeGaikou()
{
    // The selection runs from the palette. Loading it here would start its
    // box input and end the selection just made, so without it nothing loads.
    if (!GaikouSelectForm.loaded()) {
        // With selectNode at -1 ChangeGaikouInfo returns early, so no earlier choice can be
        // written to.
        selectNode = -1;
        return;
    }
    GaikouPalette& p = GaikouSelectForm.get();
    const std::vector<int16_t> chosen = SelectedNodesOf(kSiteList);
    // With several elements chosen, only the first is loaded and later written back.
    selectNode = chosen.empty() ? int16_t(-1) : chosen.front();
    if (selectNode != -1) {
        const DrawNode& d = gDrawNode[selectNode];
        // The nodes come from the selection, so the Selected bit is taken out before the kind is
        // compared.
        const int16_t kind = int16_t(d.Kind & KindFlag::TestMask & ~KindFlag::Selected);
        if (kind == ObjKind::Buhin) {
            if (const BuhinRec* r = gBuhinRec.find(d.RecIndex)) {
                p.SetMode(1);
                p.SetGLHeight(BuhinField::BaseHeight(*r));
                p.SetHeight(BuhinField::SetHeight(*r));
            }
        } else if (kind == ObjKind::Site) {
            if (const SiteRec* r = gSiteRec.find(d.RecIndex)) {
                p.SetMode(2);
                p.SetHeight(r->Height);
                // A site stores its base relative to its height, while the palette shows the sum:
                // height 150 and base -50 appear as level 100. ChangeGaikouInfo and InitSiteObject
                // do the reverse.
                p.SetGLHeight(clampLong(int64_t(r->Height) + r->BaseHeight));
            }
        }
    }
    p.Show();
}

void VozurForm::ChangeGaikouInfo()
{
    // Without the palette there are no values to write back.
    if (selectNode == -1 || !IsNodeIndex(selectNode) || !GaikouSelectForm.loaded())
        return;
    GaikouPalette& p = GaikouSelectForm.get();
    const DrawNode& d = gDrawNode[selectNode];
    const int16_t kind = int16_t(d.Kind & KindFlag::TestMask & ~KindFlag::Selected);
    if (kind == ObjKind::Buhin) {
        // A box without a 16-bit whole number keeps the stored value.
        if (BuhinRec* r = gBuhinRec.find(d.RecIndex)) {
            if (const std::optional<int16_t> gl = p.GLHeightBox())
                BuhinField::BaseHeight(*r) = *gl;
            if (const std::optional<int16_t> h = p.HeightBox())
                BuhinField::SetHeight(*r) = *h;
        }
    } else if (kind == ObjKind::Site) {
        if (SiteRec* r = gSiteRec.find(d.RecIndex)) {
            // The old level is taken before the height changes, so a new height alone leaves it in
            // place: height 150 and base -50 give 100, and a new height of 300 then makes the base
            // -200.
            const int32_t oldGL = clampLong(int64_t(r->Height) + r->BaseHeight);
            if (const std::optional<int16_t> h = p.HeightBox())
                r->Height = *h;
            const std::optional<int16_t> gl = p.GLHeightBox();
            r->BaseHeight = clampLong(int64_t(gl ? int32_t(*gl) : oldGL) - r->Height);
        }
    }
    // The stamp moves on even when neither box held a usable number.
    CommonModule::BumpChangeStamp(StampTag::Site);
}

// Turns an existing node into a site with the palette's heights and colour. firstColour chooses
// which of the two colours is set; the other keeps what the allocation gave it.
void VozurForm::InitSiteObject(int16_t node, int16_t code, bool firstColour)
{
    if (!IsNodeIndex(node))
        return;
    DrawNode& d = gDrawNode[node];
    d.Kind = ObjKind::Site;
    d.Code = code;
    d.RecIndex = FileIOModule::AllocSiteRec(node);
    GaikouPalette& p = GaikouSelectForm.get();
    if (SiteRec* r = gSiteRec.find(d.RecIndex)) {
        r->Height = p.GetHeight();
        r->BaseHeight = int32_t(p.GetGLHeight()) - r->Height;
    }
    if (SiteSubRec* s = gSiteSub.find(d.RecIndex)) {
        if (firstColour)
            s->BackColor = p.GetSiteColour();
        else
            s->FillColor = p.GetSiteColour();
    }
}

// Returns -1 when out holds a snapped point and 0 when nothing was found. The grid part works on
// the endless line through both points, so out may lie beyond the element's ends.
int16_t VozurForm::SnapToLineObject(int16_t node, float x, float y, PlanPoint& out)
{
    if (!IsNodeIndex(node) || gDrawNode[node].PointCount < 2 || !gDrawNode[node].Points.inRange(1))
        return 0;
    const PlanPoint p0 = gDrawNode[node].Points[0], p1 = gDrawNode[node].Points[1];
    double a = 0, b = 0, c = 0;
    CommonETCModule::LineEquation(p0, p1, a, b, c);
    int16_t result = 0;
    if (snapMode != 0) {
        // A passing auxiliary line along the element lends it the snap.
        const int16_t line = HojyoModule::AddHojyoLine(p0, p1, curKai, 1);
        const PlanPoint raw{RoundToLong(x), RoundToLong(y)};
        result = HojyoModule::SnapToHojyoLines(raw, curKai, 100, out, snapMode == 2) ? int16_t(-1) : int16_t(0);
        // The helper line must go again, or each snap would leave a line in the storey; -1 means
        // none was added.
        if (line != -1)
            HojyoModule::DeleteHojyoLine(line);
    }
    // With bit 1 of snapMode set the auxiliary lines alone decide, even when they found nothing.
    // Otherwise a miss goes on to the grid.
    if ((snapMode & 1) != 0 || result != 0)
        return result;
    if (std::abs(a) < 0.000001) {
        out = PlanPoint{OnXGrid(x), p0.y};
    } else if (std::abs(b) < 0.000001) {
        out = PlanPoint{p0.x, OnYGrid(y)};
    } else if (std::abs(a) >= std::abs(b)) {
        // The coordinate solved for is the one with the larger coefficient, which avoids dividing
        // by a small number. On the line from (0, 0) to (1000, 2000), a grid y of 910 gives x =
        // 455.
        out.y = OnYGrid(y);
        out.x = RoundToLong(-(b * out.y + c) / a);
    } else {
        out.x = OnXGrid(x);
        out.y = RoundToLong(-(a * out.x + c) / b);
    }
    return -1;
}
