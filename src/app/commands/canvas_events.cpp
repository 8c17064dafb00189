// The mouse and key events of the plan canvas: area zoom and underlay
// placement first, then the operation object of commands 69 and up, then the
// handler of the command's family; the end of a selection drag; the palette
// refresh after a selection.
#include <algorithm>
#include <cmath>

#include <QDir>
#include <QEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fittings/tategu_module.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/fixtures/bihin_select_form.h"
#include "elements/fixtures/shitazu_form.h"
#include "elements/fixtures/shitazu_module.h"
#include "model3d/store/td_module.h"
#include "app/editing/edit_tategu.h"
#include "plan/geometry/layer_codes.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/hit/hit_test.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/undo.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/vb_units.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/menu.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {
// Rounds before clamping, so the cast stays inside the int32_t range; in the default rounding mode
// halves go to the even side, 2.5 to 2 and 3.5 to 4.
int32_t nearestMm(double v)
{
    return int32_t(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
}

// Commands whose press, move and release all go to the Select handlers. Command 68 is left out
// because it shares press and move but ends in TenjyouMouseUp, so callers test it separately.
bool isSelectionCmd(int16_t c)
{
    return c == 0 || c == 4 || c == 10 || c == 20 || c == 33 || c == 59 || c == 63;
}

// The press and move handlers both ask this, so a number added here is routed in both.
bool isBoxCmd(int16_t c)
{
    return c == 1 || c == 6 || c == 28 || c == 38 || c == 42 || c == 45 || c == 55 || c == 57 || c == 66;
}

// Command 27 is not listed: it borrows the polygon move handler but has a press handler of its
// own.
bool isPolygonCmd(int16_t c)
{
    return c == 2 || c == 7 || c == 29 || c == 39 || c == 46 || c == 54 || c == 58 || c == 61 || c == 62
           || c == 65 || c == 67;
}

// Runs one canvas handler; events that arrive while another runs (a dialog
// or an event loop inside it) are dropped.
struct CanvasGuard {
    bool& busy;
    bool entered;
    // entered takes the old value of the flag before the body sets it. A nested guard therefore
    // gets false and leaves the flag alone on exit, so only the outermost one clears it.
    explicit CanvasGuard(bool& b) : busy(b), entered(!b) { busy = true; }
    ~CanvasGuard()
    {
        if (entered)
            busy = false;
    }
};
} // namespace

// Looks only at events of mainCanvas. A press is noted and passed on, while drags that carry the
// room type format are answered here; returning false for other drags lets the canvas handle them
// itself.
bool VozurForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != mainCanvas)
        return platform::DefaultForm<VozurForm>::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A press reports every button held, so left with right held is 3.
        const auto* me = static_cast<QMouseEvent*>(event);
        pressButtons_ = platform::vbMouseButtons(me->buttons() | me->button());
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* de = static_cast<QDragMoveEvent*>(event);
        if (!de->mimeData() || !de->mimeData()->hasFormat(RoomTypeDragFormat()))
            return false;
        // Converts the widget position to canvas coordinates, which the hit tests work in. The
        // last argument of the call is the drag state: 0 enter, 1 leave, 2 over.
        const QPointF p = mainCanvas->fromPixel(de->position().x(), de->position().y());
        if (OnMainCanvasDragOver(float(p.x()), float(p.y()), event->type() == QEvent::DragEnter ? 0 : 2)) {
            de->acceptProposedAction();
        } else {
            // The pointer shows "no drop"; an ignored enter would end the
            // drag over the canvas at once, so the enter stays accepted.
            de->setDropAction(Qt::IgnoreAction);
            if (event->type() == QEvent::DragEnter)
                de->accept();
            else
                de->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        OnMainCanvasDragOver(0, 0, 1);
        return true;
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(event);
        if (!de->mimeData() || !de->mimeData()->hasFormat(RoomTypeDragFormat()))
            return false;
        const QPointF p = mainCanvas->fromPixel(de->position().x(), de->position().y());
        // A drop does not come through the mouse handlers, so it needs its own guard. When another
        // handler is running, the drop changes nothing but is still accepted.
        CanvasGuard guard(canvasBusy_);
        if (guard.entered) {
            OnMainCanvasDragDrop(float(p.x()), float(p.y()));
            CheckSelectionChains();
        }
        de->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return platform::DefaultForm<VozurForm>::eventFilter(watched, event);
}

// A room type may be dropped only on a room that agrees with it in bit 0x80: Code 0x81 takes a
// type with flags 0x80 but refuses one with 0x01. A node that does not exist is refused.
bool VozurForm::CheckRoomDrag(int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d)
        return false;
    const int16_t type = RoomSelectForm.get().GetRoomInfo().flags;
    return (d->Code & 0x80) == (type & 0x80);
}

// Answers whether a drop at this point would be taken and changes nothing itself. A leave returns
// before the hit test, so its 0, 0 position is never used.
bool VozurForm::OnMainCanvasDragOver(float x, float y, int16_t state)
{
    if (state == 1)
        return false;
    const PlanPoint p{RoundToLong(x), RoundToLong(y)};
    const int16_t room = CommonVozurModule::HitTestListPolygons(p, GetRoomType(), ObjKind::Room, gCurLayer);
    return room != -1 && CheckRoomDrag(room);
}

// Repeats the test of the drag-over at the drop point, so a drop beside a room or on an unsuitable
// one leaves the drawing as it is.
void VozurForm::OnMainCanvasDragDrop(float x, float y)
{
    const PlanPoint p{RoundToLong(x), RoundToLong(y)};
    const int16_t room = CommonVozurModule::HitTestListPolygons(p, GetRoomType(), ObjKind::Room, gCurLayer);
    if (room == -1 || !CheckRoomDrag(room))
        return;
    // The old record is freed while RecIndex still names it; after that the index is set to -1 so
    // that the room no longer refers to the freed record.
    if (gRoomRec.find(gDrawNode[room].RecIndex))
        FileIOModule::FreeRoomRec(gDrawNode[room].RecIndex);
    gDrawNode[room].RecIndex = -1;
    // Fixture flag 0: the room keeps the fixtures it has.
    InitNewRoom(room, 0);
    if (gRemodelMode != 0) {
        DrawNode& d = gDrawNode[room];
        // Clears bit 0x20 and copies the result to the record so that node and record agree, for
        // example 0xA1 becomes 0x81 in both. This has to follow InitNewRoom, because RecIndex was
        // -1 before it.
        d.Code = int16_t(d.Code & ~0x20);
        if (RoomRec* rec = gRoomRec.find(d.RecIndex))
            rec->Flags = d.Code;
    }
    UndoModule::CommitUndo();
    UndoPoint(QStringLiteral("部屋の変更"));
    DrawVozur();
}

// Every mode tested ahead of the command families returns by itself, so a click meant for a zoom
// or an underlay never advances the step of the current command.
void VozurForm::OnMainCanvasMouseDown(int button, int shift, double x, double y)
{
    CanvasGuard guard(canvasBusy_);
    if (!guard.entered)
        return;
    // areaZoomMode is 0 when off, 1 while the first corner is awaited and 2 while the second is.
    // The right button ends the zoom in state 1 but only takes back the first corner in state 2.
    if (areaZoomMode == 1) {
        if (button == platform::vbLeftButton) {
            areaZoomPoints[0] = {nearestMm(x), nearestMm(y)};
            // The frame starts as 1 by 1 on the first corner and is not made visible here; the
            // move handler shows it.
            platform::OverlayShape& z = mainCanvas->Shape(QStringLiteral("ZoomShape"));
            z.Left = areaZoomPoints[0].x;
            z.Top = areaZoomPoints[0].y;
            z.Width = 1;
            z.Height = 1;
            areaZoomMode = 2;
        } else if (button == platform::vbRightButton) {
            TermAreaZoom();
        }
        return;
    }
    if (areaZoomMode == 2) {
        // The frame goes away whichever button is pressed. After a zoom the mode returns to 1, so
        // another area can be picked at once until the right button ends it.
        mainCanvas->Shape(QStringLiteral("ZoomShape")).Visible = false;
        if (button == platform::vbLeftButton) {
            areaZoomPoints[1] = {nearestMm(x), nearestMm(y)};
            AreaZoom();
            areaZoomMode = 1;
        } else if (button == platform::vbRightButton) {
            areaZoomMode = 1;
        }
        mainCanvas->Refresh();
        return;
    }
    if (shitazuSetMode) {
        PlaceShitazuClick(button, x, y);
        return;
    }
    // These commands are left wholly to opObject. Without one the click is swallowed, and the
    // selection chain check at the end is not reached.
    if (curCmd >= 69) {
        if (opObject)
            opObject->MouseDown(button, shift, float(x), float(y));
        return;
    }
    if (curCmd < 0)
        return;
    // The tests run in order and the first match takes the click. A command with no branch, such
    // as 22, falls through to the chain check alone.
    if (isSelectionCmd(curCmd) || curCmd == 68)
        SelectMouseDown(button, shift, float(x), float(y));
    else if (isBoxCmd(curCmd))
        BoxInputMouseDown(button, shift, float(x), float(y));
    else if (isPolygonCmd(curCmd))
        PolygonInputMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 53)
        ArcInputMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 21)
        DivideInputMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 5)
        TateguInputMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 34)
        PointMoveMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 26)
        GridBaseMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 16)
        KabeInputMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 30)
        HasiraInputMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 17 || curCmd == 48 || curCmd == 49 || curCmd == 60)
        BihinInputMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 14 || curCmd == 23 || curCmd == 24)
        RoofPartMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 15)
        NokiSetMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 27)
        KaidanPatternMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 8)
        KabeChangeMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 25)
        KisoInputMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 35)
        HojyoSelectMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 36)
        HojyoInput2MouseDown(button, shift, float(x), float(y));
    else if (curCmd == 37)
        HojyoOffsetMouseDown(button, shift, float(x), float(y));
    else if (curCmd == 32)
        GaikouInputMouseDown(button, shift, float(x), float(y));
    CheckSelectionChains();
}

void VozurForm::OnMainCanvasMouseMove(int button, int shift, double x, double y)
{
    // Moves that arrive while a press handler has a dialog open are dropped here, before the guide
    // message is touched.
    CanvasGuard guard(canvasBusy_);
    if (!guard.entered)
        return;
    GuideMessage(curCmd);
    if (areaZoomMode == 1)
        return;
    if (areaZoomMode == 2) {
        // Redraws only when the pointer has left the last stored point; that point then follows
        // the pointer as the provisional second corner.
        if (float(x) != float(areaZoomPoints[1].x) || float(y) != float(areaZoomPoints[1].y)) {
            const PlanPoint p{nearestMm(x), nearestMm(y)};
            areaZoomPoints[1] = p;
            const PlanPoint c0 = areaZoomPoints[0];
            platform::OverlayShape& z = mainCanvas->Shape(QStringLiteral("ZoomShape"));
            // Left and Top take the smaller coordinate, so the frame can be pulled in any
            // direction. From corner 1000 to pointer 400, Left is 400 and Width 601; the added 1
            // keeps the size above zero.
            z.Left = c0.x < x ? double(c0.x) : double(p.x);
            z.Top = c0.y < y ? double(c0.y) : double(p.y);
            z.Width = std::abs(c0.x - x) + 1;
            z.Height = std::abs(c0.y - y) + 1;
            z.Visible = true;
            mainCanvas->Refresh();
        }
        return;
    }
    if (shitazuSetMode) {
        // The placement point: a red dot of 200 mm at the snapped pointer.
        PlanPoint p;
        SnapToGridOrAux(float(x), float(y), p, shift);
        platform::OverlayShape& z = mainCanvas->Shape(QStringLiteral("ZoomShape"));
        z.Shape = 3;
        z.FillColor = 0xFF;
        z.FillStyle = 0;
        z.BorderStyle = 1;
        // Half the size is taken off to centre the dot on the snapped point: x 5000 gives an
        // extent from 4900 to 5100.
        z.Left = p.x - 100.0;
        z.Top = p.y - 100.0;
        z.Width = 200;
        z.Height = 200;
        z.Visible = true;
        mainCanvas->Refresh();
        return;
    }
    PlanPoint snapped;
    SnapToGridOrAux(float(x), float(y), snapped, shift);
    // The border is 0xFF00 while some bit of snapMode is absent from snapHit, and 0xFFFF once none
    // is. With snapMode 3, snapHit 1 leaves bit 2 and gives 0xFF00, snapHit 3 gives 0xFFFF. The
    // handlers below receive the raw pointer position, not the snapped one.
    mainCanvas->Shape(QStringLiteral("rectShape")).BorderColor = (snapMode & ~snapHit) != 0 ? 0xFF00 : 0xFFFF;
    // Follows the routing of the press handler with a few differences: 34 and 35 use the selection
    // move, 27 the polygon move, and 15 has no move handler. A new command needs a look at both
    // chains.
    if (curCmd >= 69) {
        if (opObject)
            opObject->MouseMove(button, shift, float(x), float(y));
    } else if (isSelectionCmd(curCmd) || curCmd == 68) {
        SelectMouseMove(button, shift, float(x), float(y));
    } else if (isBoxCmd(curCmd)) {
        BoxInputMouseMove(button, shift, float(x), float(y));
    } else if (isPolygonCmd(curCmd)) {
        PolygonInputMouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 53) {
        ArcInputMouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 21) {
        DivideInputMouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 5) {
        TateguInputMouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 34) {
        SelectMouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 16) {
        KabeInputMouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 30) {
        HasiraInputMouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 17 || curCmd == 48 || curCmd == 49 || curCmd == 60) {
        BihinInputMouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 14 || curCmd == 23 || curCmd == 24) {
        RoofPartMouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 27) {
        // The course follows the pointer like any point-list input.
        PolygonInputMouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 8) {
        KabeChangeMouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 25) {
        KisoInputMouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 35) {
        SelectMouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 36) {
        HojyoInput2MouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 37) {
        HojyoOffsetMouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 32) {
        GaikouInputMouseMove(button, shift, float(x), float(y));
    } else if (curCmd == 26) {
        GridBaseMouseMove(button, shift, float(x), float(y));
    }
    // One repaint after the handler, whichever ran, shows the overlay changes of this move
    // together.
    mainCanvas->Refresh();
}

void VozurForm::OnMainCanvasMouseUp(int button, int shift, double x, double y)
{
    CanvasGuard guard(canvasBusy_);
    if (!guard.entered)
        return;
    // The area zoom works on presses alone, so a release during it must not reach the command
    // underneath.
    if (areaZoomMode != 0)
        return;
    // Few commands react to a release. Command 22 acts here only, having no press or move branch,
    // and of the commands from 69 up just 73 passes the release to its object.
    if (isSelectionCmd(curCmd)) {
        SelectMouseUp(button, shift, float(x), float(y));
    } else if (curCmd == 22) {
        TDModule::DiscardModel();
    } else if (curCmd == 68) {
        TenjyouMouseUp();
    } else if (curCmd == 73 && opObject) {
        opObject->MouseUp(button, shift, float(x), float(y));
    }
    CheckSelectionChains();
}

// Finishes a selection drag, which is marked by cmdStep 5. The step is reset even if no node was
// dragged, but then the function returns before the undo point, the redraw and the discarding of
// the model. After a real drag it walks the selection chains and updates what depends on each
// moved node.
void VozurForm::SelectMouseUp(int button, int shift, float x, float y)
{
    (void)button, (void)shift, (void)x, (void)y;
    if (cmdStep != 5)
        return;
    cmdStep = 0;
    if (dragNode < 0)
        return;
    for (int16_t list = 1; list <= 15; ++list) {
        const DrawLink* chain = gSelectChain.find(list);
        if (!chain)
            continue;
        int16_t n = chain->First;
        // The counter stops a chain that is linked into a ring: with ubound 9 at most 10 nodes are
        // visited. A link to a node that does not exist ends the chain as well.
        for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
            const DrawNode* node = gDrawNode.find(n);
            if (!node)
                break;
            // The mask takes the kind out of the flag bits before it is compared. Kinds without a
            // case get no stamp of their own and are covered by the Nodes stamp after the loops.
            switch (node->Kind & KindFlag::TestMask) {
            case ObjKind::Room:
                MoveRoom(n, 0, 0);
                CommonModule::BumpChangeStamp(StampTag::Room);
                break;
            case ObjKind::Tategu:
                // The rooms of a moved fitting are looked up again, since it may now lie between
                // others; the second argument is -1 when TateguKosyouOneRoom() holds and 0
                // otherwise.
                TateguModule::FindTateguRooms(n, TateguKosyouOneRoom() ? int16_t(-1) : int16_t(0));
                CommonModule::BumpChangeStamp(StampTag::Tategu);
                break;
            case ObjKind::Kabe:
                CommonModule::BumpChangeStamp(StampTag::Kabe);
                break;
            case ObjKind::Douma:
                CommonModule::BumpChangeStamp(StampTag::Douma);
                break;
            case ObjKind::Entotu:
                CommonModule::BumpChangeStamp(StampTag::Entotu);
                break;
            default:
                break;
            }
            // The link is read after the work on the node, so the calls above must leave the node
            // and its place in the chain intact.
            n = node->SelectNext;
        }
    }
    CommonModule::BumpChangeStamp(StampTag::Nodes);
    // Must be reset, or the next release in step 5 would count as a drag of the old node.
    dragNode = -1;
    UnloadLineShapes();
    // Set once after all chains are done, so the whole selection shares one undo point.
    UndoPoint(QStringLiteral("移動"));
    DrawVozur();
    TDModule::DiscardModel();
}

// Refreshes the guide text only; the key itself is not evaluated here.
void VozurForm::OnMainCanvasKeyDown(int keyCode, int shift)
{
    (void)keyCode, (void)shift;
    GuideMessage(curCmd);
}

// Cancels a running step from the keyboard by imitating a right-button press at the last pointer
// position, so each mode's own right-button handling does the work. For commands from 69 up an
// existing opObject is enough, since cmdStep is consulted only for the lower ones.
void VozurForm::CancelStepByKey()
{
    // Only a press: a release would end a drag as if it were completed.
    const bool inStep = areaZoomMode != 0 || shitazuSetMode
                        || (curCmd >= 69 ? opObject != nullptr : curCmd >= 0 && cmdStep != 0);
    // Does nothing while a handle is grabbed, or when no step is under way: command 5 with cmdStep
    // 0 is left alone, with cmdStep 2 it gets the press.
    if (!inStep || grabbedHandle >= 0)
        return;
    // Goes through the normal entry point, so the press is dropped if another canvas handler is
    // still running.
    OnMainCanvasMouseDown(platform::vbRightButton, 0, lastPointer_.x(), lastPointer_.y());
}

// Brings the fixture and room palettes into line with the selection, for four of the selection
// commands only. The two palettes are decided independently, so both can be updated in one call.
void VozurForm::SelectDisp()
{
    if (curCmd != 0 && curCmd != 10 && curCmd != 33 && curCmd != 59)
        return;
    // The room type also serves as the number of the selection list to look in.
    const int16_t r = GetRoomType();
    const DrawLink* chain = gSelectChain.find(r);
    const int fixtures = CountSelectedOfKind(r, ObjKind::Bihin);
    // The fixture palette shows the one fixture selected, with its reference
    // side; a palette not loaded yet is loaded for it (and stays hidden).
    const auto showFixture = [this](const DrawNode& n) {
        InstallBihinHost();
        // The factory has to be in place before get() loads the palette.
        if (!BihinSelectForm.factory)
            BihinSelectForm.factory = [] { return std::make_unique<BihinPaletteWindow>(); };
        BihinSelectForm.get();
        const int16_t* side = gBihinSub.find(n.RecIndex);
        // The palette hands the fixture back as the one to input, which
        // leaves the canvas in XOR mode for a preview this command lacks.
        const int mode = mainCanvas->DrawMode();
        // Without an entry in gBihinSub, or with a negative RecIndex, the reference side is passed
        // as -1.
        if (::BihinSelectForm* p = bihinPalette())
            p->SetBihin(n.Code, side && n.RecIndex >= 0 ? *side : int16_t(-1));
        mainCanvas->setDrawMode(mode);
    };
    // The chain must hold one node and that node must be a fixture. A lone fixture of category
    // 1004 is not shown, and as this branch was taken, list 11 is not tried either.
    if (chain && chain->Count == 1 && fixtures == 1) {
        const DrawNode* n = gDrawNode.find(chain->First);
        if (n && BihinModule::GetBihinDefCategory(n->Code) != 1004)
            showFixture(*n);
    } else if (const DrawLink* c11 = gSelectChain.find(11); c11 && c11->Count == 1) {
        const DrawNode* n = gDrawNode.find(c11->First);
        // List 11 was checked for its count only, so the kind of the node is tested here.
        if (n && IsKindOf(*n, ObjKind::Bihin))
            showFixture(*n);
    }
    // Counts rooms alone, so one room selected together with several fixtures still brings up the
    // palette.
    if (CountSelectedOfKind(r, ObjKind::Room) == 1) {
        RoomPalette& p = RoomSelectForm.get();
        p.SetMode(QStringLiteral("select"));
        if (!p.Visible())
            p.Show();
    } else if (RoomSelectForm.loaded()) {
        // Reached only if the palette is loaded, so that hiding it does not first create it.
        RoomSelectForm.get().SetMode(QString());
        RoomSelectForm.get().Hide();
    }
}

void VozurForm::PlaceShitazuClick(int button, double x, double y)
{
    // The picture set up in "下図設定" goes to the clicked point as the grid
    // origin; the right button goes back to the window.
    if (button == platform::vbLeftButton) {
        PlanPoint p;
        SnapToGridOrAux(float(x), float(y), p, 0);
        const int16_t layer = CommonVozurModule::GetCurrentLayerList(1);
        QString name = ShitazuModule::ShitazuBaseName(curKai, layer);
        ShitazuForm& form = ShitazuForm::instance();
        int error = 0;
        // The picture is written to the underlay folder first and loaded from there only if that
        // worked; otherwise the error text is shown and no underlay is loaded.
        if (form.SaveJPG(QDir(ShitazuModule::GetShitazuDir()).filePath(name), &error))
            ShitazuModule::LoadShitazu(curKai, p, name, layer);
        else
            vb::MsgBox(QStringLiteral("下図を保存できません。") + QLatin1Char('\n') + vb::errorDescription(error),
                       vb::vbExclamation);
        // Runs after success and failure alike, so placement ends with this click. The form can go
        // only now because SaveJPG was called on it.
        ShitazuForm::unload();
        shitazuSetMode = false;
        mainCanvas->Shape(QStringLiteral("ZoomShape")).Visible = false;
        mnu(QStringLiteral("mnuDispShitazu")).setChecked(true);
        DrawVozur();
    } else if (button == platform::vbRightButton) {
        ShitazuForm& form = ShitazuForm::instance();
        // OK is cleared before showing, so closing the window in any way that does not set it
        // counts as a cancel.
        form.setOK(false);
        // The press handler's guard is still held during this modal call, so canvas mouse events
        // are dropped until the window closes.
        form.showModal();
        // existing() is asked first so that instance() is not called when the form was unloaded
        // meanwhile. After OK the placement mode stays on and the next click places the picture.
        if (!ShitazuForm::existing() || !ShitazuForm::instance().OK()) {
            ShitazuForm::unload();
            shitazuSetMode = false;
            mainCanvas->Shape(QStringLiteral("ZoomShape")).Visible = false;
            DrawVozur();
        }
    }
    // Updated after every click, since placing a picture can change whether curKai has an underlay
    // to display.
    mnu(QStringLiteral("mnuDispShitazu")).setEnabled(ShitazuModule::ExistShitazu(curKai, 0));
}
