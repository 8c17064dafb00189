// The name label's own mouse handling on the plan canvas: a room's label (or
// a fitting's call name) dragged to a new place, double-clicked to rename,
// right-clicked for the edit menu.
#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fixtures/bihin_module.h"
#include "plan/draw/plan_draw.h"
#include "plan/hit/hit_test.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "platform/vb/numeric.h"

namespace {
// The left and top edges belong to the label, the right and bottom ones do not: with Left 100 and
// Width 50, x = 100 hits and x = 150 misses.
bool labelContains(const platform::OverlayLabel& l, double x, double y)
{
    return x >= l.Left && x < l.Left + l.Width && y >= l.Top && y < l.Top + l.Height;
}
} // namespace

// Returns true when the label has taken the event, so the caller can tell it from a click on the
// plan. A press or double-click (what 0 or 3) must hit the visible label; moves and the release (1
// and 2) go by labelGrabbed instead, so a drag goes on when the pointer runs off the label.
bool VozurForm::RouteNameLabelMouse(int what, int button, int shift, double x, double y)
{
    if (!mainCanvas || !mainCanvas->hasOverlay(QStringLiteral("NameLabel"), 0))
        return false;
    platform::OverlayLabel& label = mainCanvas->Label(QStringLiteral("NameLabel"));
    // Event coordinates relative to the label, in canvas millimetres.
    const float lx = float(x - label.Left), ly = float(y - label.Top);
    switch (what) {
    case 0:
        if (!label.Visible || !labelContains(label, x, y))
            return false;
        labelGrabbed = true;
        OnNameLabelMouseDown(button, shift, lx, ly);
        return true;
    case 1:
        if (!labelGrabbed)
            return false;
        OnNameLabelMouseMove(button, shift, lx, ly);
        return true;
    case 2:
        if (!labelGrabbed)
            return false;
        // The grab ends before the handler runs, so it is over whichever way the handler returns.
        labelGrabbed = false;
        OnNameLabelMouseUp(button, shift, lx, ly);
        return true;
    case 3:
        if (!label.Visible || !labelContains(label, x, y))
            return false;
        OnNameLabelDblClick();
        return true;
    default:
        return false;
    }
}

void VozurForm::OnNameLabelDblClick()
{
    OnMnuEditRoomNameClick();
}

void VozurForm::OnNameLabelMouseDown(int button, int, float x, float y)
{
    if (button & platform::vbLeftButton) {
        // The press point is kept relative to the label's corner, the same frame the move and
        // release handlers receive.
        LabelDownX = x;
        LabelDownY = y;
        return;
    }
    if (button & platform::vbRightButton) {
        const DrawNode* d = gDrawNode.find(nameLabelNode);
        // Other kinds of node get no popup here. Adding the label's corner turns the relative
        // point back into canvas coordinates.
        if (d && (d->Kind & KindFlag::TestMask) == ObjKind::Room) {
            const platform::OverlayLabel& label = mainCanvas->Label(QStringLiteral("NameLabel"));
            ShowPopupMenu(QStringLiteral("mnuPopupEdit"), label.Left + x, label.Top + y);
        }
    }
}

void VozurForm::OnNameLabelMouseMove(int button, int, float x, float y)
{
    // A move that arrives while Refresh is still running is dropped, so the label is not shifted
    // twice for one step.
    static bool labelMoving = false;
    if (labelMoving || !(button & platform::vbLeftButton))
        return;
    // With the press at 5 and the label at 100, a pointer at 130 arrives as x = 30, so dx is 25
    // and the label goes to 125. The next x is measured from 125, so a resting pointer gives dx =
    // 0.
    const double dx = x - LabelDownX, dy = y - LabelDownY;
    labelMoving = true;
    platform::OverlayLabel& label = mainCanvas->Label(QStringLiteral("NameLabel"));
    label.Left += dx;
    label.Top += dy;
    mainCanvas->Refresh();
    labelMoving = false;
}

void VozurForm::OnNameLabelMouseUp(int button, int, float x, float y)
{
    mainCanvas->setDrawMode(13);
    platform::OverlayLabel& label = mainCanvas->Label(QStringLiteral("NameLabel"));
    if (!label.Visible || button != platform::vbLeftButton)
        return;
    // The label has already followed the moves, so this is just what the pointer did since the
    // last one.
    const double dx = x - LabelDownX, dy = y - LabelDownY;
    const int16_t node = nameLabelNode;
    const DrawNode* d = gDrawNode.find(node);
    // A missing node gives -1, which matches neither branch, and no record is changed.
    const int16_t kind = d ? int16_t(d->Kind & KindFlag::TestMask) : int16_t(-1);
    if (kind == ObjKind::Room) {
        if (RoomRec* rec = gRoomRec.find(d->RecIndex)) {
            CommonModule::BumpChangeStamp(StampTag::Room);
            // A room keeps the label's top left corner: Left 1200, dx 30 and gViewScaleX 10 store
            // 1240.
            rec->LabelPos = {vb::CLng(label.Left + dx + gViewScaleX), vb::CLng(label.Top + dy + gViewScaleY)};
            MakeRoomNameMark(node);
            UndoPoint(QStringLiteral("部屋名移動"));
        }
    } else if (kind == ObjKind::Tategu) {
        if (TateguRec* rec = gTateguRec.find(d->RecIndex)) {
            CommonModule::BumpChangeStamp(StampTag::Tategu);
            // A fitting keeps the middle of its label, not the corner, hence the half width and
            // half height.
            rec->NamePos = {vb::CLng(label.Width / 2 + label.Left + dx + gViewScaleX),
                            vb::CLng(label.Height / 2 + label.Top + dy + gViewScaleY)};
            MakeTateguCallNameMark(node);
            UndoPoint(QStringLiteral("建具呼称移動"));
        }
    }
    DrawVozur();
    // Set after the redraw, so the label ends up shown whatever the redraw did to it.
    label.Visible = true;
}

int16_t VozurForm::IsFlowDisp(int16_t node, int16_t drawType) const
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d)
        return kFalse;
    bool r = (d->Kind & KindFlag::TestMask) == drawType;
    if (drawType == 5 && r && BihinModule::GetBihinDefCategory(d->Code) >= 1000)
        r = false;
    // Added after the category limit, so that limit does not touch a Kaidan node: drawType 5 takes
    // it, but turns away a kind 5 node of category 1000 or more.
    r = r || ((d->Kind & KindFlag::TestMask) == ObjKind::Kaidan && drawType == 5);
    // With gRemodelMode set, an element that passed so far also needs a nonzero record flag.
    if (gRemodelMode != 0 && r)
        r = CommonVozurModule::GetObjectRecordFlag(node) != 0;
    return truth(r);
}
