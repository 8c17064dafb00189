// The plan redraw: frame, underlay, grid, the element view of the current
// command, the command's feedback and the status controls.
#include <cmath>

#include "app/app_globals.h"
#include "plan/draw/plan_draw.h"
#include "app/plan_services.h"
#include "app/view_math.h"
#include "app/vozur_form.h"
#include "plan/geometry/arcs.h"
#include "plan/geometry/outline_loops.h"
#include "plan/draw/columns.h"
#include "plan/geometry/layer_codes.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/naikan_tables.h"
#include "plan/model/object_store.h"
#include "plan/model/storeys.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

using platform::PictureBox;

namespace {

// Red sits in the low byte and blue in the third, so rgb(0, 128, 255) is 0xFF8000. The bare colour
// numbers in this code follow the same layout: 255 is red, 0xFF0000 is blue.
constexpr int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

int32_t labelSize() { return ViewMath::LabelBaseSize(); }

// Visits the nodes of a draw list in list order; stops at -1 or a broken link.
template <class F>
void walkList(int16_t list, F&& f)
{
    const DrawLink* head = Drawlinks.find(list);
    if (!head)
        return;
    int16_t n = head->First;
    // The guard ends the walk after ubound() + 1 nodes, so a chain whose links form a ring cannot
    // hang the redraw.
    for (int guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
        DrawNode* node = gDrawNode.find(n);
        if (!node)
            return;
        // The next index is read before the callback runs, so the walk goes on along the chain as
        // it stood even if the callback changes this node's links.
        const int16_t next = node->Next;
        f(n, *node);
        n = next;
    }
}

// A node without a record gives -1, which equals none of the type numbers the views compare it
// with.
int16_t kabeType(const DrawNode& node)
{
    const KabeRec* r = gKabeRec.find(node.RecIndex);
    return r ? r->LineType : int16_t(-1);
}
bool hasKabeRec(const DrawNode& node) { return node.RecIndex != -1 && gKabeRec.find(node.RecIndex); }
// A fitting without a record gives -1. The tests for "type 11" then fail and the tests for "not
// type 11" hold, so it is drawn in the passes for the other fittings.
int16_t tateguType(const DrawNode& node)
{
    const TateguRec* r = gTateguRec.find(node.RecIndex);
    return r ? r->TypeCode : int16_t(-1);
}
bool isColumnOrType1(const DrawNode& node)
{
    if (!hasKabeRec(node))
        return false;
    const int16_t t = kabeType(node);
    return Geom2Module::IsHasiraType(t, 0) || t == 1;
}

// The command lists below serve separate questions. This one and isWallViewCmd choose the view and
// share no number, so the order in which DrawVozur tests them does not matter. isLayerAware only
// governs the layer buttons. A new command has to be entered in each list it belongs to.
bool isRoofCmd(int c)
{
    switch (c) {
    case 6: case 7: case 10: case 12: case 13: case 14: case 15: case 23: case 24: case 28: case 29:
    case 38: case 39: case 50: case 65:
        return true;
    default:
        return false;
    }
}
bool isWallViewCmd(int c)
{
    switch (c) {
    case 8: case 20: case 22: case 26: case 32: case 33: case 35: case 36: case 37: case 45: case 46:
    case 48: case 49: case 73: case 74: case 79: case 82:
        return true;
    default:
        return false;
    }
}
bool isLayerAware(int c)
{
    switch (c) {
    case 0: case 1: case 2: case 5: case 16: case 17: case 20: case 21: case 22: case 27: case 35:
    case 36: case 37: case 53: case 54: case 55: case 59: case 60: case 61: case 62: case 63: case 75:
    case 76: case 77: case 78: case 79: case 80: case 81: case 82:
        return true;
    default:
        return false;
    }
}

// Runs one step of the redraw; a failing step is skipped.
template <class F>
void step(F&& f)
{
    // Canvas settings made before a throw are not undone, so the next step starts with whatever
    // colour and style the failed one left. Exceptions that are neither vb::RuntimeError nor
    // std::exception pass through.
    try {
        f();
    } catch (const vb::RuntimeError&) {
    } catch (const std::exception&) {
    }
}

// The context layers several views share, each element drawn alone.

// Stairs of a list in gray lines.
void drawStairsGray(PictureBox& c, int16_t list)
{
    PlanServices& ps = planServices();
    walkList(list, [&](int16_t n, const DrawNode& node) {
        if (IsKindOf(node, ObjKind::Kaidan)) {
            // Set again before each stair, so the style holds even if drawing the one before
            // changed it.
            c.setDrawStyle(2);
            ps.DrawObject(c, n, -1);
        }
    });
}

// Every wall-family element of a list in the given line style.
void drawWalls(PictureBox& c, int16_t list, int style)
{
    PlanServices& ps = planServices();
    c.setDrawStyle(style);
    walkList(list, [&](int16_t n, const DrawNode& node) {
        if (IsKindOf(node, ObjKind::Kabe))
            ps.DrawObject(c, n, -1);
    });
}

// Columns and type-1 walls of a list in solid lines, over the gray walls.
void drawColumnsSolid(PictureBox& c, int16_t list)
{
    PlanServices& ps = planServices();
    // Callers run this after drawWalls and, where they draw them, the gray fittings, so that the
    // solid outlines end up on top of both.
    c.setDrawStyle(0);
    walkList(list, [&](int16_t n, const DrawNode& node) {
        if (IsKindOf(node, ObjKind::Kabe) && isColumnOrType1(node))
            ps.DrawObject(c, n, -1);
    });
}

// Every fitting of a list in light gray dotted lines.
void drawFittingsGray(PictureBox& c, int16_t list)
{
    PlanServices& ps = planServices();
    // The colour is not put back: later steps that need another fore colour set it themselves.
    c.setForeColor(rgb(200, 200, 200));
    c.setDrawStyle(2);
    walkList(list, [&](int16_t n, const DrawNode&) { ps.DrawObject(c, n, -1); });
}

} // namespace

bool VozurForm::passesLayer(int16_t node, int16_t layer) const
{
    // A storey whose table is not set has no layers to tell apart, so its nodes pass whatever
    // layer is asked for. Once it is set, a node without a layer entry fails, and so does one of
    // another layer: asked for layer 1, a node of layer 0 is left out.
    if (!FileIOModule::IsStoreyTableSet(curKai, -1))
        return true;
    const int16_t* l = gNodeLayer.find(node);
    return l && *l == layer;
}

int32_t VozurForm::OnXGrid(double x) const { return ViewMath::SnapToGrid(x, gGridOriginX, gModule, gGridPitch); }
int32_t VozurForm::OnYGrid(double y) const { return ViewMath::SnapToGrid(y, gGridOriginY, gModule, gGridPitch); }

// Redraws the plan from back to front: canvas scale, underlay, grid, the view chosen by the
// command, then the feedback, and at the end the status controls. The parts run inside step(), so
// a failure in one still lets the later ones run and the canvas be refreshed.
void VozurForm::DrawVozur()
{
    if (gDebug)
        FileIOModule::CheckDrawLinks();
    // A negative level holds redraws back. gDispChangeFlag is left untouched on this path, so a
    // pending change is still seen by the next redraw that runs.
    if (gDrawLevel < 0)
        return;
    // Nothing the redraw calls may redraw the plan again.
    if (drawing_)
        return;
    // The destructor clears drawing_ on every way out, a throw included. With a plain assignment
    // at the end, an exception outside step() would leave the flag set and later redraws would
    // return at once.
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(drawing_);
    PictureBox& c = *mainCanvas;
    PlanServices& ps = planServices();
    c.setAutoRedraw(true);

    // Canvas set-up.
    const int W = c.width();
    const int H = c.height();
    // One test on the horizontal scale decides both sides.
    step([&] {
        // The same arithmetic as ViewMath::ScaleExtent. With W = 404 a scale of 10 gives a width
        // of 4000 units, while a scale of -1 gives 400 / 2 = 200 units.
        if (gViewScaleX > 0) {
            c.setScaleWidth((W - 4) * gViewScaleX);
            c.setScaleHeight((H - 4) * gViewScaleY);
        } else {
            c.setScaleWidth((W - 4) / (1.0 - gViewScaleX));
            c.setScaleHeight((H - 4) / (1.0 - gViewScaleY));
        }
    });
    // Read back from the canvas, so this must follow the scale set-up above. The quotient is
    // whole: 4000 units on 404 pixels give 10, and less than one unit per pixel gives 0.
    gDxAPI = ViewMath::UnitsPerPixel(c.ScaleWidth(), W);
    gDyAPI = ViewMath::UnitsPerPixel(c.ScaleHeight(), H);
    // The size shrinks as the scale grows: at 10 it equals 1000 / 567 x twips per pixel, at 20
    // half of that. For a scale of 0 or less the font keeps the size it had.
    if (gViewScaleX > 0) {
        const double size = 1000.0 / 567.0 * platform::kTwipsPerPixel / gViewScaleX * 10.0;
        if (std::isfinite(size) && size > 0)
            c.Font().Size = size;
    }
    // drawFeedback can leave the canvas in mode 7, so the mode goes back to 13 before anything of
    // this redraw is painted.
    c.setDrawMode(13);
    c.setDrawStyle(0);
    c.setBackColor(0xFFFFFF);
    c.Cls();
    step([&] { ps.LoadBihinDrawWidth(c); });

    // Underlay.
    if (!shitazuSetMode) {
        // Key 0 means no underlay. Commands 45 and 46 take the underlay of key 1 whichever storey
        // is current; the first group follows curKai.
        int16_t key = 0;
        switch (curCmd) {
        case 0: case 1: case 2: case 3: case 5: case 16: case 17: case 18: case 21: case 27:
            key = curKai;
            break;
        case 45: case 46:
            key = 1;
            break;
        default:
            break;
        }
        if (key)
            step([&] { ps.DrawShitazu(c, key); });
    }

    // Grid.
    if (gridDispFlag)
        step([&] { drawGrid(c); });

    // Element views.
    step([&] { ps.ClassifyKabeByRegion(curKai); });
    // Cleared on each redraw; drawRoofView sets it to -1, so after the redraw it tells whether the
    // roof view was the one drawn.
    yaneViewFlag = 0;
    const int cmd = curCmd;
    // One view is drawn per redraw. A command not named in the tests lands in the editing view,
    // for example 0, 5 or 75.
    step([&] {
        if (isRoofCmd(cmd))
            drawRoofView(c);
        else if (cmd == 25)
            drawFoundationView(c);
        else if (isWallViewCmd(cmd))
            drawWallView(c);
        else if (cmd == 31)
            drawCommand31View(c);
        else if (cmd == 40 || cmd == 44 || cmd == 47)
            drawCommand40View(c);
        else if (cmd == 41 || cmd == 42 || cmd == 43 || cmd == 51 || cmd == 52 || cmd == 57 || cmd == 58
                 || cmd == 72)
            drawCommand41View(c);
        else if (cmd == -1)
            drawNoCommandView(c);
        else if (cmd == 66 || cmd == 67 || cmd == 68)
            drawCeilingView(c);
        else
            drawEditingView(c);
    });

    // Feedback.
    step([&] { drawFeedback(c); });

    // Status controls.
    step([&] { Label1->setCaption(vb::Format(gGridPitch, QStringLiteral("#.#"))); });
    step([&] { button(QStringLiteral("kUndo")).setEnabled(ps.CanUndo()); });
    // Cleared only after drawFeedback, which reads the flag under command 22 to decide whether the
    // flow labels are made again. Clearing it earlier would leave stale labels after a storey
    // change.
    gDispChangeFlag = 0;
    step([&] {
        // From command 69 on the command object can ask for the layer buttons too, which the fixed
        // list cannot know; opObject may be null and is tested first.
        const bool aware = isLayerAware(cmd) || (cmd == 69 && opObject && opObject->IsSunpou());
        if (aware) {
            Command1->setEnabled(true);
            // Each entry is a button index with the storey and layer it stands for: button 3 tests
            // storey 1, layer 2, and button 7 storey 2, layer 1.
            const std::array<std::pair<int, std::pair<int16_t, int16_t>>, 4> layerButtons{
                {{3, {1, 2}}, {5, {1, 1}}, {7, {2, 1}}, {9, {3, 1}}}};
            for (const auto& [idx, test] : layerButtons) {
                platform::SSRibbon* b = KaisuBtn[size_t(idx)];
                const bool set = FileIOModule::IsStoreyTableSet(test.first, test.second) != 0;
                // Under command 22 a layer that is not set cannot be chosen at all. Under the
                // other commands its button stays usable and bold type marks the layers that are
                // set.
                if (cmd == 22) {
                    b->setEnabled(set);
                } else {
                    b->setEnabled(true);
                    QFont f = b->font();
                    f.setBold(set);
                    b->setFont(f);
                }
            }
        } else {
            // The views above have already been drawn with the old layer, so the reset to 0 shows
            // in the plan from the next redraw on. The caption step below reads the new value.
            gCurLayer = 0;
            SSRibbon2->setValue(false);
            SSRibbon2->setEnabled(false);
            Command1->setEnabled(false);
        }
    });
    step([&] {
        // For layer 10 and above the table is not read and the caption stays as it was.
        if (SSRibbon3->isVisible() && gCurLayer < 10)
            SSRibbon3->setCaption(QString::number(FileIOModule::GetStoreyTableValue(curKai, gCurLayer)));
    });
    if (gDebug)
        FileIOModule::CheckDrawLinks();
    c.Refresh();
}

void VozurForm::drawGrid(PictureBox& c)
{
    c.setDrawWidth(1);
    // Bit 1 of snapMode hides the grid lines only; the border box at the end is drawn either way.
    if (!(snapMode & 1)) {
        const double L = c.ScaleLeft();
        const double T = c.ScaleTop();
        const double R = L + c.ScaleWidth();
        const double B = T + c.ScaleHeight();
        const double Bn = std::nearbyint(B);
        const double Rn = std::nearbyint(R);
        const int32_t fine = rgb(230, 230, 230);
        const int32_t coarse = rgb(200, 200, 200);
        // A step of 0 or less would never end, and more lines than pixels
        // only paint the canvas grey: such a grid is left out.
        const double limit = 4.0 * std::max(c.width(), c.height()) + 16;
        // On a canvas of 800 by 600 the limit is 4 x 800 + 16 = 3216 lines. A span of 40000 at a
        // pitch of 10 would need 4000 and is left out; at a pitch of 100 it needs 400 and is
        // drawn.
        auto drawable = [&](double stepMm, double span) { return stepMm > 0 && span / stepMm < limit; };
        if (drawable(gGridPitch, R - L))
            for (double x = OnXGrid(L); x <= R; x += gGridPitch)
                c.Line(x, T, x, Bn, fine);
        // Module lines come after the pitch lines because many share a position, and the darker
        // one has to win. The start is the module line at or left of the canvas edge: L = -100,
        // origin 0 and module 910 give floor(-0.11) x 910 = -910.
        if (drawable(gModule, R - L))
            for (double x = std::floor((L - gGridOriginX) / gModule) * gModule + gGridOriginX; x <= R; x += gModule)
                c.Line(x, T, x, Bn, coarse);
        if (drawable(gGridPitch, B - T))
            for (double y = OnYGrid(T); y <= B; y += gGridPitch)
                c.Line(L, y, Rn, y, fine);
        if (drawable(gModule, B - T))
            for (double y = std::floor((T - gGridOriginY) / gModule) * gModule + gGridOriginY; y <= B; y += gModule)
                c.Line(L, y, Rn, y, coarse);
    }
    c.setDrawStyle(0);
    // Fill style 1 is transparent in the VB numbering. With a solid fill the box below, which
    // spans the 16-bit coordinate range, would cover the grid just drawn.
    c.setFillStyle(1);
    c.Line(-32768, -32768, 32767, 32767, 0, PictureBox::LineBox::B);
}

// ---- small drawing routines ---------------------------------------------------

void VozurForm::DrawSameType(int16_t start, int16_t kind)
{
    // The argument is a node index, not a list number: callers pass the First of a list, and -1
    // for an empty list draws nothing. Colour and style are whatever the caller has set.
    for (int16_t n = start, guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
        const DrawNode* node = gDrawNode.find(n);
        if (!node)
            return;
        if (IsKindOf(*node, kind))
            planServices().DrawObject(*mainCanvas, n, -1);
        n = node->Next;
    }
}

void VozurForm::DrawSameTypeAndSub(int16_t start, int16_t kind, int16_t code)
{
    for (int16_t n = start, guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
        const DrawNode* node = gDrawNode.find(n);
        if (!node)
            return;
        if (IsKindOf(*node, kind) && node->Code == code)
            planServices().DrawObject(*mainCanvas, n, -1);
        n = node->Next;
    }
}

void VozurForm::DrawSunpouIfneed()
{
    // The flag switches the dimensions off altogether. Otherwise snapMode picks the kind: 0 and 5
    // give the room dimensions, other modes those of the auxiliary lines, the same modes in which
    // DrawHojyoLineIfneed draws the lines themselves.
    if (!gDispSunpouFlag)
        return;
    if (snapMode == 0 || snapMode == 5)
        planServices().DrawRoomSunpou(*mainCanvas, curKai);
    else
        planServices().DrawHojyoSunpou(*mainCanvas, curKai);
}

void VozurForm::DrawHojyoLineIfneed()
{
    if (snapMode != 0 && snapMode != 5)
        planServices().DrawHojyoLines(*mainCanvas, curKai, 0);
}

void VozurForm::DrawGaikou(int16_t, int16_t)
{
    // Part objects with code 1 are passed over; the editing view later draws those of code 0 and
    // the site objects once more in its own style.
    walkList(11, [&](int16_t n, const DrawNode& node) {
        if (IsKindOf(node, ObjKind::Bihin) || (IsKindOf(node, ObjKind::Buhin) && node.Code != 1)
            || IsKindOf(node, ObjKind::Site))
            planServices().DrawObject(*mainCanvas, n, -1);
    });
}

void VozurForm::DrawPoints(PictureBox& canvas)
{
    canvas.setFillStyle(0);
    canvas.setFillColor(255);
    // The radius is in plan units, not pixels, so the dot grows and shrinks with the zoom: at 10
    // units per pixel it is 10 pixels. A gap in the point table ends the loop.
    for (int i = 0; i < movePtCount; ++i) {
        const PlanPoint* p = movePts.find(i);
        if (!p)
            break;
        canvas.Circle(p->x, p->y, 100, 255);
    }
}

void VozurForm::highlight(PictureBox& c, int16_t node)
{
    PlanServices& ps = planServices();
    // The mode is set on the shared service rather than passed with the call, so it has to go back
    // to 0 before other objects are drawn.
    ps.SetHighlightAllMode(1);
    ps.DrawObject(c, node, 0);
    ps.SetHighlightAllMode(0);
}

// ---- the editing view -------------------------------------------------------------

void VozurForm::drawEditingView(PictureBox& c)
{
    // The steps paint over one another, so their order decides what stays visible: surroundings
    // and the storey below first, then rooms, walls, fittings and fixtures, with labels and
    // dimensions near the end. Moving a step changes what covers what.
    PlanServices& ps = planServices();
    const int16_t R = GetRoomType(), F = GetTateguType(), W = GetKabeType();
    // Two layer values are in use: gCurLayer is the chosen layer itself, level what
    // GetCurrentLayerList makes of it. Steps pass one or the other, and the two must not be
    // swapped without checking the step.
    const int16_t level = CommonVozurModule::GetCurrentLayerList(-1);
    // With this set, most of the plan is drawn dotted as a backdrop, and the storey below, the
    // rooms and the fitting names are left out.
    const bool special = CommonVozurModule::IsLayer10To12(-1) != 0;
    const int style = special ? 2 : 0;
    auto draw = [&](int16_t n) { ps.DrawObject(c, n, -1); };

    // 1. Exterior elements as context.
    step([&] {
        c.setDrawStyle(2);
        DrawGaikou(curKai, gCurLayer);
        c.setDrawStyle(0);
    });
    // 2-3. The storey below.
    bool lower = curKai > 1;
    // In remodel mode the storey below appears only on request through gDispUnderFloorFlag or
    // while the underlay is being set. Storey 1 has nothing below it.
    if (gRemodelMode && !gDispUnderFloorFlag && !shitazuSetMode)
        lower = false;
    if (special)
        lower = false;
    if (lower) {
        const int16_t k = int16_t(curKai - 1);
        const int16_t lr = CommonETCModule::ClampStorey(k);
        const int16_t lw = CommonETCModule::GetKabeListOfStorey(k);
        const int16_t lf = CommonETCModule::GetTateguListOfStorey(k);
        step([&] {
            c.setDrawStyle(2);
            ps.DrawDrawList(c, lr, -1);
        });
        step([&] { drawStairsGray(c, lr); });
        step([&] { drawWalls(c, lw, 2); });
        // Fittings of type 11 go in before the columns and the other types after them, so the
        // columns cover the first group and are covered by the second.
        step([&] {
            c.setForeColor(rgb(200, 200, 200));
            c.setDrawStyle(2);
            walkList(lf, [&](int16_t n, const DrawNode& node) {
                if (IsKindOf(node, ObjKind::Tategu) && tateguType(node) == 11)
                    draw(n);
            });
        });
        step([&] { drawColumnsSolid(c, lw); });
        step([&] {
            c.setDrawStyle(2);
            ps.DrawFixtureList(c, lr, 0, -1);
        });
        step([&] {
            c.setDrawStyle(0);
            // Set again because the steps in between may have left another colour on the canvas.
            c.setForeColor(rgb(200, 200, 200));
            c.setDrawStyle(2);
            walkList(lf, [&](int16_t n, const DrawNode& node) {
                if (IsKindOf(node, ObjKind::Tategu) && tateguType(node) != 11)
                    draw(n);
            });
        });
        step([&] {
            c.setDrawStyle(0);
            ps.DrawStoreyColumns(c, k, 0);
        });
        step([&] { ps.DrawObjectLabel(c, lr, rgb(200, 200, 200), int32_t(c.BackColor()), labelSize(), -1); });
    }
    // 4. Part objects of code 0 and site objects.
    step([&] {
        c.setDrawStyle(style);
        walkList(11, [&](int16_t n, const DrawNode& node) {
            if ((IsKindOf(node, ObjKind::Buhin) && node.Code == 0) || IsKindOf(node, ObjKind::Site))
                draw(n);
        });
    });
    // 5-7. Rooms of the current storey.
    const int mode = c.DrawMode();
    if (!special) {
        step([&] {
            // With a layer table, the other layers are drawn dotted first and the current one
            // solid over them. At level 1 with layer 2 set the order is 2, 0, 1; at level 0 it is
            // 2, 0. Without a table the whole list is drawn solid at once.
            if (FileIOModule::IsStoreyTableSet(curKai, -1)) {
                if (level != 0) {
                    c.setDrawStyle(2);
                    ps.DrawFixtureList(c, R, 0, -1);
                    if (FileIOModule::IsStoreyTableSet(curKai, 2))
                        ps.DrawDrawList(c, R, 2);
                    ps.DrawDrawList(c, R, 0);
                } else if (FileIOModule::IsStoreyTableSet(curKai, 2)) {
                    c.setDrawStyle(2);
                    ps.DrawDrawList(c, R, 2);
                }
                c.setDrawStyle(0);
                ps.DrawDrawList(c, R, level);
            } else {
                c.setDrawStyle(0);
                ps.DrawDrawList(c, R, -1);
            }
        });
    }
    // The room drawing may change the mode, and the walls that follow need the one from before.
    c.setDrawMode(mode);
    c.setDrawStyle(style);
    // 8-10. Walls.
    step([&] {
        // First of three passes over the same list: the ordinary walls go by gCurLayer, the two
        // passes after it by level.
        walkList(W, [&](int16_t n, const DrawNode& node) {
            if (IsKindOf(node, ObjKind::Kabe) && node.Code == 0 && passesLayer(n, gCurLayer))
                draw(n);
        });
    });
    step([&] {
        // Type-1 walls are drawn a second time so that walls later in the list do not cover them.
        walkList(W, [&](int16_t n, const DrawNode& node) {
            if (IsKindOf(node, ObjKind::Kabe) && node.Code == 0 && hasKabeRec(node) && kabeType(node) == 1
                && passesLayer(n, level))
                draw(n);
        });
    });
    step([&] {
        // This pass does not ask for code 0, so a marked wall with another code is drawn here
        // although the first pass left it out.
        walkList(W, [&](int16_t n, const DrawNode& node) {
            if (IsKindOf(node, ObjKind::Kabe) && ps.IsKabe(node.RecIndex) && ps.IsKabeMarked2(n)
                && passesLayer(n, level))
                draw(n);
        });
    });
    // 11-12. Room outlines.
    step([&] {
        walkList(R, [&](int16_t n, const DrawNode& node) {
            // Rooms with bit 0x80 get no outline here; drawNoCommandView is the view that picks
            // out exactly those, from list 1.
            if (IsKindOf(node, ObjKind::Room) && !(node.Code & 0x80) && passesLayer(n, level))
                ps.DrawObjectOutline(c, n, 0);
        });
    });
    if (gRemodelMode) {
        // Rooms with a positive EstimateFlag have their outline drawn again after the others, so
        // the edge shared with a neighbour shows theirs.
        step([&] {
            walkList(R, [&](int16_t n, const DrawNode& node) {
                if (IsKindOf(node, ObjKind::Room) && !(node.Code & 0x80) && passesLayer(n, level)) {
                    const RoomRec* r = gRoomRec.find(node.RecIndex);
                    if (r && r->EstimateFlag > 0)
                        ps.DrawObjectOutline(c, n, 0);
                }
            });
        });
    }
    // 13. Fittings backwards.
    step([&] {
        c.setDrawStyle(0);
        c.setForeColor(0);
        int16_t last = -1;
        // The walk only finds the last index; the loop below then follows Prev back to the start.
        // The first fitting of the list is therefore painted last and lies on top. An empty list
        // leaves last at -1 and draws nothing.
        walkList(F, [&](int16_t n, const DrawNode&) { last = n; });
        for (int16_t n = last, guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
            const DrawNode* node = gDrawNode.find(n);
            if (!node)
                break;
            if (passesLayer(n, level))
                draw(n);
            n = node->Prev;
        }
    });
    // 14. Stairs.
    step([&] {
        c.setDrawStyle(style);
        walkList(R, [&](int16_t n, const DrawNode& node) {
            if (IsKindOf(node, ObjKind::Kaidan) && passesLayer(n, level))
                draw(n);
        });
    });
    // 15. Fixtures.
    step([&] {
        c.setDrawStyle(style);
        ps.DrawFixtureList(c, R, 0, gCurLayer);
    });
    // 16. Fittings forwards, not of type 11.
    step([&] {
        c.setDrawStyle(style);
        c.setForeColor(0);
        // Runs in list order, the reverse of step 13, and over the stairs and fixtures drawn
        // since. Type-11 fittings are not repeated, so they stay beneath.
        walkList(F, [&](int16_t n, const DrawNode& node) {
            if (IsKindOf(node, ObjKind::Tategu) && tateguType(node) != 11 && passesLayer(n, level))
                draw(n);
        });
    });
    // 17. Columns.
    step([&] {
        c.setDrawStyle(style);
        ps.DrawStoreyColumns(c, curKai, 0);
        c.setDrawStyle(style);
        c.setDrawStyle(0);
    });
    // 18. Polygon elements and dimension lines.
    step([&] {
        walkList(R, [&](int16_t n, const DrawNode& node) {
            // Here a node without a layer entry counts as layer 0, unlike in passesLayer. With
            // level 0, gCurLayer 10 and special set, a node of layer 0 is dotted, one of layer 10
            // solid, and one of layer 1 skipped.
            const int16_t* l = gNodeLayer.find(n);
            const int16_t nl = l ? *l : int16_t(0);
            if (nl == level)
                c.setDrawStyle(style);
            else if (nl == gCurLayer)
                c.setDrawStyle(0);
            else
                return;
            if ((IsKindOf(node, ObjKind::Polygon) && !(node.Code & 0x20)) || IsKindOf(node, ObjKind::Sunpou))
                draw(n);
        });
    });
    // 19-20. Labels and names.
    step([&] {
        // When the plan is only a backdrop its labels turn mid gray and the fitting names below
        // are dropped.
        ps.DrawObjectLabel(c, R, special ? rgb(128, 128, 128) : 0, int32_t(c.BackColor()), labelSize(), gCurLayer);
    });
    if (!special)
        step([&] { ps.DrawTateguNames(c, F, 0, int32_t(c.BackColor()), labelSize(), gCurLayer); });
    // 21. Exterior fixtures.
    step([&] {
        // Step 1 already drew these as part of the surroundings; the second pass brings them above
        // the building.
        walkList(11, [&](int16_t n, const DrawNode& node) {
            if (IsKindOf(node, ObjKind::Bihin))
                draw(n);
        });
    });
    // 22.
    step([&] { DrawHojyoLineIfneed(); });
    step([&] { DrawSunpouIfneed(); });
}

// ---- roof, foundation, wall and exterior views ------------------------------------

void VozurForm::drawRoofView(PictureBox& c)
{
    PlanServices& ps = planServices();
    const int16_t R = GetRoomType();
    yaneViewFlag = -1;
    step([&] {
        c.setDrawStyle(2);
        ps.DrawDrawList(c, R, -1);
    });
    // Planes carry their storey in Code: at storey 2 this step picks those with code 1 and the
    // next one those with code 2. This one sets no style and goes by the dotted one of the step
    // before.
    step([&] { DrawSameTypeAndSub(Drawlinks[10].First, ObjKind::YanePlane, int16_t(curKai - 1)); });
    step([&] {
        c.setDrawStyle(1);
        DrawSameTypeAndSub(Drawlinks[10].First, ObjKind::YanePlane, curKai);
    });
    // Rooms of the storey above are shown for reference; storey 3 has none above it.
    if (curKai == 1 || curKai == 2) {
        step([&] {
            c.setDrawStyle(2);
            DrawSameType(Drawlinks[CommonETCModule::ClampStorey(int16_t(curKai + 1))].First, ObjKind::Room);
            c.setDrawStyle(0);
        });
    }
    step([&] { ps.DrawStoreyColumns(c, curKai, 0); });
    step([&] {
        walkList(10, [&](int16_t n, const DrawNode& node) {
            if ((IsKindOf(node, ObjKind::Noki) || IsKindOf(node, ObjKind::AutoNoki)) && node.Code == curKai)
                ps.DrawObject(c, n, -1);
        });
    });
    step([&] { DrawSameTypeAndSub(Drawlinks[10].First, ObjKind::YaneLine, curKai); });
    step([&] { drawRoofItems(c); });
    step([&] { DrawHojyoLineIfneed(); });
}

void VozurForm::drawRoofItems(PictureBox& c)
{
    PlanServices& ps = planServices();
    walkList(12, [&](int16_t n, const DrawNode& node) {
        if (IsKindOf(node, ObjKind::Bihin)) {
            // A fixture's Code does not hold its storey, so the storey comes from YaneFloorNo. The
            // other roof items are matched by Code directly.
            if (ps.YaneFloorNo(n) == curKai)
                ps.DrawObject(c, n, -1);
        } else if (node.Code == curKai
                   && (IsKindOf(node, ObjKind::Douma) || IsKindOf(node, ObjKind::Entotu)
                       || IsKindOf(node, ObjKind::RoofWind))) {
            ps.DrawObject(c, n, -1);
        }
    });
}

void VozurForm::drawFoundationView(PictureBox& c)
{
    PlanServices& ps = planServices();
    // Rooms, foundations and labels come from the fixed lists 1 and 14, so they do not follow
    // curKai; only the auxiliary lines do.
    step([&] {
        c.setDrawStyle(2);
        DrawSameType(Drawlinks[1].First, ObjKind::Room);
    });
    step([&] {
        c.setDrawStyle(0);
        DrawSameType(Drawlinks[14].First, ObjKind::Kiso);
    });
    step([&] { ps.DrawObjectLabel(c, 1, rgb(126, 126, 126), int32_t(c.BackColor()), labelSize(), -1); });
    step([&] { DrawHojyoLineIfneed(); });
}

void VozurForm::drawWallView(PictureBox& c)
{
    PlanServices& ps = planServices();
    const int16_t R = GetRoomType(), F = GetTateguType(), W = GetKabeType();
    const int16_t level = CommonVozurModule::GetCurrentLayerList(-1);
    const int cmd = curCmd;
    auto draw = [&](int16_t n) { ps.DrawObject(c, n, -1); };
    // Flow type 12 concerns the roof: only the roof planes and roof items of the storey are drawn,
    // and the walls, fittings and labels of the other branch are skipped.
    if (gFlowType == 12) {
        step([&] {
            c.setDrawStyle(2);
            walkList(10, [&](int16_t n, const DrawNode& node) {
                if (IsKindOf(node, ObjKind::YanePlane) && node.Code == curKai)
                    draw(n);
            });
        });
        step([&] { drawRoofItems(c); });
    } else {
        step([&] {
            c.setDrawStyle(2);
            ps.DrawDrawList(c, R, level);
        });
        step([&] {
            walkList(R, [&](int16_t n, const DrawNode& node) {
                if (IsKindOf(node, ObjKind::Kaidan) && passesLayer(n, level)) {
                    c.setDrawStyle(2);
                    draw(n);
                }
            });
        });
        // Command 20 shows the walls solid, the other commands dotted as a backdrop. No layer test
        // is made here, while the fittings below are limited to level.
        step([&] { drawWalls(c, W, cmd == 20 ? 0 : 2); });
        step([&] {
            c.setForeColor(rgb(200, 200, 200));
            c.setDrawStyle(2);
            walkList(F, [&](int16_t n, const DrawNode&) {
                if (passesLayer(n, level))
                    draw(n);
            });
        });
        step([&] { drawColumnsSolid(c, W); });
        if (cmd == 20)
            step([&] {
                // Sets no style of its own and goes by what drawColumnsSolid leaves behind, so it
                // has to stay directly after that step.
                walkList(W, [&](int16_t n, const DrawNode& node) {
                    if (IsKindOf(node, ObjKind::Kabe) && ps.IsKabe(node.RecIndex) && ps.IsKabeMarked2(n)
                        && passesLayer(n, level))
                        draw(n);
                });
            });
        if (cmd == 8)
            step([&] {
                // Brings the type-2 walls out over the dotted ones, again in the style left by
                // drawColumnsSolid. Walls of other layers are included.
                walkList(W, [&](int16_t n, const DrawNode& node) {
                    if (IsKindOf(node, ObjKind::Kabe) && hasKabeRec(node) && kabeType(node) == 2)
                        draw(n);
                });
            });
        step([&] {
            c.setDrawStyle(2);
            ps.DrawFixtureList(c, R, 0, level);
        });
        step([&] {
            c.setDrawStyle(0);
            ps.DrawStoreyColumns(c, curKai, 0);
        });
        // The surroundings are drawn only for these commands and come after the columns, not
        // before the building as in the editing view.
        switch (cmd) {
        case 32: case 33: case 45: case 46: case 48: case 49: case 73: case 74:
            step([&] { DrawGaikou(curKai, level); });
            break;
        default:
            break;
        }
        step([&] { ps.DrawObjectLabel(c, R, rgb(200, 200, 200), int32_t(c.BackColor()), labelSize(), level); });
        step([&] { ps.DrawTateguNames(c, F, rgb(200, 200, 200), int32_t(c.BackColor()), labelSize(), level); });
    }
    step([&] { DrawHojyoLineIfneed(); });
    // Unlike DrawSunpouIfneed this does not look at gDispSunpouFlag, so under these snap modes the
    // dimensions show even when they are switched off elsewhere.
    if (snapMode != 0 && snapMode != 5)
        step([&] { ps.DrawHojyoSunpou(c, curKai); });
    if (cmd == 35)
        step([&] { ps.DrawSelectedHojyoLines(c, curKai); });
}

// ---- views of the other commands -----------------------------------------------------

void VozurForm::drawCommand31View(PictureBox& c)
{
    PlanServices& ps = planServices();
    const int16_t R = GetRoomType();
    // The rooms are a dotted backdrop; the elements of kind 18 from the wall list follow in solid
    // lines over them.
    step([&] {
        c.setDrawStyle(2);
        DrawSameType(Drawlinks[R].First, ObjKind::Room);
    });
    step([&] {
        c.setDrawStyle(0);
        DrawSameType(Drawlinks[GetKabeType()].First, 18);
    });
    step([&] { ps.DrawObjectLabel(c, R, rgb(126, 126, 126), int32_t(c.BackColor()), labelSize(), -1); });
    step([&] { ps.DrawTateguNames(c, GetTateguType(), rgb(126, 126, 126), int32_t(c.BackColor()), labelSize(), -1); });
}

void VozurForm::drawCommand40View(PictureBox& c)
{
    PlanServices& ps = planServices();
    const int16_t R = GetRoomType(), F = GetTateguType(), W = GetKabeType();
    const int16_t level = CommonVozurModule::GetCurrentLayerList(-1);
    auto draw = [&](int16_t n) { ps.DrawObject(c, n, -1); };
    // Rooms, stairs, walls and fittings are drawn whatever their layer; only the fixtures are
    // limited to level.
    step([&] {
        c.setDrawStyle(2);
        ps.DrawDrawList(c, R, -1);
    });
    step([&] { drawStairsGray(c, R); });
    step([&] { drawWalls(c, W, 2); });
    step([&] { drawFittingsGray(c, F); });
    step([&] { drawColumnsSolid(c, W); });
    step([&] {
        c.setDrawStyle(2);
        ps.DrawFixtureList(c, R, 0, level);
    });
    step([&] {
        c.setDrawStyle(2);
        walkList(12, [&](int16_t n, const DrawNode& node) {
            if (IsKindOf(node, ObjKind::RoofWind) && node.Code == curKai)
                draw(n);
        });
    });
    step([&] {
        c.setDrawStyle(0);
        ps.DrawStoreyColumns(c, curKai, 0);
    });
    step([&] { ps.DrawObjectLabel(c, R, rgb(126, 126, 126), int32_t(c.BackColor()), labelSize(), -1); });
    step([&] { DrawSunpouIfneed(); });
}

void VozurForm::drawCommand41View(PictureBox& c)
{
    PlanServices& ps = planServices();
    const int16_t R = GetRoomType(), F = GetTateguType(), W = GetKabeType();
    const int cmd = curCmd;
    auto draw = [&](int16_t n) { ps.DrawObject(c, n, -1); };
    step([&] {
        c.setDrawStyle(2);
        ps.DrawDrawList(c, R, -1);
    });
    step([&] { DrawSameType(Drawlinks[R].First, ObjKind::Kaidan); });
    step([&] {
        c.setDrawStyle(2);
        DrawSameType(Drawlinks[W].First, ObjKind::Kabe);
    });
    step([&] { drawFittingsGray(c, F); });
    step([&] {
        c.setDrawStyle(0);
        walkList(W, [&](int16_t n, const DrawNode& node) {
            if (!IsKindOf(node, ObjKind::Kabe) || !hasKabeRec(node))
                return;
            const int16_t t = kabeType(node);
            // Type-1 walls are brought out under each command of this view, columns under all of
            // them but 51.
            if (t == 1 || (Geom2Module::IsHasiraType(t, 0) && cmd != 51))
                draw(n);
        });
    });
    step([&] {
        c.setDrawStyle(2);
        ps.DrawFixtureList(c, R, 0, gCurLayer);
    });
    step([&] {
        c.setDrawStyle(0);
        // Site objects are looked for in the room list here, not in list 11, and only those with
        // bit 0x20 are drawn.
        if (cmd == 41 || cmd == 52 || cmd == 57 || cmd == 58)
            walkList(R, [&](int16_t n, const DrawNode& node) {
                if (IsKindOf(node, ObjKind::Site) && (node.Code & 0x20))
                    draw(n);
            });
    });
    step([&] { ps.DrawStoreyColumns(c, curKai, 0); });
    step([&] { ps.DrawObjectLabel(c, R, rgb(126, 126, 126), int32_t(c.BackColor()), labelSize(), -1); });
    step([&] {
        walkList(W, [&](int16_t n, const DrawNode& node) {
            // The mask strips the flag bits so that the kind compares as a plain number. Commands
            // 41, 51 and 52 show kinds 21 and 25, commands 42 and 43 kind 22; under 57, 58 and 72
            // this pass draws nothing.
            const int16_t k = int16_t(node.Kind & KindFlag::TestMask);
            if (((k == 21 || k == 25) && (cmd == 41 || cmd == 51 || cmd == 52))
                || (k == 22 && (cmd == 42 || cmd == 43)))
                draw(n);
        });
    });
    step([&] { DrawHojyoLineIfneed(); });
}

void VozurForm::drawNoCommandView(PictureBox& c)
{
    PlanServices& ps = planServices();
    step([&] {
        c.setDrawStyle(2);
        walkList(1, [&](int16_t n, const DrawNode& node) {
            if (IsKindOf(node, ObjKind::Room) && (node.Code & 0x80)) {
                c.setDrawStyle(0);
                ps.DrawObject(c, n, -1);
            }
        });
    });
    c.setDrawStyle(0);
    c.setDrawWidth(1);
    step([&] {
        walkList(7, [&](int16_t, const DrawNode& node) {
            if (!IsKindOf(node, ObjKind::Gaisyu))
                return;
            // The stored count is held to the size of the point array: a PointCount of 6 with
            // ubound() 3 gives 4, so the span passed to Split stays inside the array.
            const int count = std::min<int>(node.PointCount, int(node.Points.ubound()) + 1);
            if (count <= 0)
                return;
            // Each building (and courtyard) its own closed line.
            for (const auto& loop : OutlineLoops::Split({node.Points.data(), std::size_t(count)})) {
                // Starting at the last point makes the first LineTo the closing side: a square of
                // p0 to p3 is drawn as p3-p0, p0-p1, p1-p2, p2-p3.
                c.setCurrentX(loop.back().x);
                c.setCurrentY(loop.back().y);
                for (const PlanPoint& p : loop)
                    c.LineTo(p.x, p.y, 0);
            }
        });
    });
    step([&] {
        walkList(11, [&](int16_t n, const DrawNode& node) {
            if (IsKindOf(node, ObjKind::Buhin))
                ps.DrawObject(c, n, -1);
        });
    });
    step([&] { DrawHojyoLineIfneed(); });
}

void VozurForm::drawCeilingView(PictureBox& c)
{
    PlanServices& ps = planServices();
    const int16_t R = GetRoomType();
    const int16_t level = CommonVozurModule::GetCurrentLayerList(-1);
    const bool layers = FileIOModule::IsStoreyTableSet(curKai, -1) != 0;
    step([&] {
        c.setDrawStyle(2);
        ps.DrawDrawList(c, R, -1);
    });
    step([&] {
        c.setDrawStyle(0);
        // The room being edited is drawn solid over the dotted plan. The node index comes from
        // editNode, not from a list walk.
        ps.DrawObject(c, editNode, -1);
    });
    auto layerOf = [](int16_t n) {
        const int16_t* l = gNodeLayer.find(n);
        return l ? *l : int16_t(0);
    };
    // At level 0 of a layered storey the rooms with bit 0x200 are taken from layer 1 of the same
    // storey. At level 1, or without layers, they come from layer 0 of the next storey, so storey
    // 3 has no second case.
    if (level == 0 && layers)
        step([&] {
            walkList(R, [&](int16_t n, const DrawNode& node) {
                if (layerOf(n) == 1 && (node.Code & 0x200)) {
                    c.setDrawStyle(2);
                    ps.DrawObject(c, n, -1);
                }
            });
        });
    if ((level == 1 || !layers) && (curKai == 1 || curKai == 2))
        step([&] {
            walkList(CommonETCModule::ClampStorey(int16_t(curKai + 1)), [&](int16_t n, const DrawNode& node) {
                if (layerOf(n) == 0 && (node.Code & 0x200)) {
                    c.setDrawStyle(2);
                    ps.DrawObject(c, n, -1);
                }
            });
        });
    // Command 68 works on the live nodes of list 15, where the selected ones turn red. The other
    // commands show the polygons stored for the edited room, found through the room's record
    // index, in one colour.
    if (curCmd == 68) {
        step([&] {
            walkList(15, [&](int16_t, const DrawNode& node) {
                ps.DrawHatchPolygon(c, node.Points, node.PointCount,
                                    (node.Kind & KindFlag::Selected) ? 255 : 0xFFFF00);
            });
        });
    } else {
        step([&] {
            const DrawNode* room = gDrawNode.find(editNode);
            if (!room)
                return;
            const TenjyouList* l = gTenjyouPolys.find(room->RecIndex);
            if (!l)
                return;
            for (int i = 0; i < l->Count; ++i)
                if (const TenjyouPoly* t = l->Polys.find(i))
                    ps.DrawHatchPolygon(c, t->Points, t->PointCount, 0xFFFF00);
        });
    }
}

// ---- input feedback --------------------------------------------------------------------

void VozurForm::drawFeedback(PictureBox& c)
{
    // Runs after the view, so its marks lie on top. The blocks are tested one after another and do
    // not exclude each other: command 0 at step 3 gets both the fixture outline and the symbol
    // line.
    PlanServices& ps = planServices();
    const int cmd = curCmd;
    const int st = cmdStep;
    switch (cmd) {
    case 1: case 6: case 28: case 42: case 45: case 55: case 57:
        // The size labels are hidden on each redraw and only step 1 goes on to DrawRect, so labels
        // of a finished or abandoned rectangle do not stay on the plan.
        for (int i = 0; i <= 2; ++i)
            if (c.hasOverlay(QStringLiteral("SizeLabel"), i))
                c.Label(QStringLiteral("SizeLabel"), i).Visible = false;
        if (st == 1)
            DrawRect(inputPt1, inputPt2);
        break;
    default:
        break;
    }
    switch (cmd) {
    case 2: case 21: case 29: case 38: case 39: case 46: case 54: case 58:
        if (lineShapeCount > 0 && polyPtCount > 0) {
            step([&] {
                // With three shapes, shape 0 joins points 0 and 1, shape 1 joins points 1 and 2,
                // and shape 2 starts at point 2. The last one keeps its end as it was unless the
                // outline is being closed, when it runs back to point 0.
                const int n = lineShapeCount;
                for (int i = 0; i <= n - 2; ++i) {
                    platform::OverlayLine& l = c.OverlayLineItem(QStringLiteral("LineShape"), i);
                    l.X1 = polyPts[i].x;
                    l.Y1 = polyPts[i].y;
                    l.X2 = polyPts[i + 1].x;
                    l.Y2 = polyPts[i + 1].y;
                }
                const int i = n - 1;
                platform::OverlayLine& l = c.OverlayLineItem(QStringLiteral("LineShape"), i);
                if (polyPtCount >= i) {
                    l.X1 = polyPts[i].x;
                    l.Y1 = polyPts[i].y;
                }
                if ((cmd == 39 && st < 0) || (cmd == 38 && st > 1)) {
                    l.X2 = polyPts[0].x;
                    l.Y2 = polyPts[0].y;
                }
            });
            if (cmd == 38 && st == 3)
                step([&] { ps.DrawMeasureLine(c, basePt, inputPt2, 0xFFFF00, 7, 1.0f); });
        }
        break;
    default:
        break;
    }
    if ((cmd == 5 && st == 1) || (cmd == 0 && st == 2))
        step([&] { DrawAtTateguInputTime(); });
    if (((cmd == 17 || cmd == 48 || cmd == 49 || cmd == 60) && st < 2) || (cmd == 0 && st == 3)
        || (cmd == 59 && st == 16)) {
        // Mode 7 is the Xor pen in the VB numbering: drawing the same outline a second time takes
        // it off again. The mode stays on until the next redraw sets 13.
        c.setDrawMode(7);
        c.setForeColor(rgb(0, 128, 255));
        step([&] { DrawCurBihinOutline(inputPt1, inputPt2); });
    }
    if ((cmd == 14 || cmd == 23 || cmd == 24) && st == 1)
        step([&] { DrawRoofPartPreview(); });
    if ((cmd == 32 && st < 2) || (cmd == 0 && st == 3) || (cmd == 59 && st == 16)) {
        c.setDrawMode(7);
        c.setForeColor(rgb(0, 128, 255));
        step([&] { DrawCurSymbolLine(inputPt1, inputPt2, false); });
    }
    if (cmd == 32 && st == 2 && selectNode != -1)
        step([&] { highlight(c, selectNode); });
    if ((cmd == 33 || cmd == 10 || cmd == 68) && st > 11) {
        step([&] {
            c.setForeColor(0xFF0000);
            static const QString marks[] = {QStringLiteral("①"), QStringLiteral("②"), QStringLiteral("③"), QString()};
            // The table holds four marks; later steps show no more than those.
            const int last = std::min(st - 12, 3);
            // Step 12 shows the first mark, step 13 the first two, and from step 15 on four. Half
            // the text width is taken off x, so the text is centred on its point.
            for (int i = 0; i <= last; ++i) {
                const QString text = marks[i] + QString::number(heightMarks[size_t(i)].value);
                c.setCurrentX(heightMarks[size_t(i)].x - c.TextWidth(text) / 2);
                c.setCurrentY(heightMarks[size_t(i)].y);
                c.Print(text);
            }
        });
    }
    if (cmd == 53) {
        step([&] {
            platform::OverlayLine& l = c.OverlayLineItem(QStringLiteral("LineShape"), 0);
            // The ends are filled in as they become known: the start from step 1, the end from
            // step 2. Before that the shape keeps its old coordinates.
            if (st > 0) {
                l.X1 = inputPt1.x;
                l.Y1 = inputPt1.y;
            }
            if (st > 1) {
                l.X2 = inputPt2.x;
                l.Y2 = inputPt2.y;
            }
        });
        if (st == 2) {
            c.setDrawMode(7);
            c.setForeColor(0xFFFF);
            step([&] { Geom2Module::DrawChordArc(c, inputPt1, inputPt2, arcBulge); });
            c.Refresh();
        }
    }
    if (cmd == 22) {
        if (selectNode != -1)
            step([&] { highlight(c, selectNode); });
        // Still set at this point because DrawVozur clears it only after the feedback. Without the
        // test the flow labels would be made again on each redraw.
        if (gDispChangeFlag) {
            // A changed storey is followed before the labels are made again.
            SetChangeFlowType();
            // gFlowType is read only now because SetChangeFlowType may have changed it. These
            // calls have no step of their own, so a throw here ends the rest of the feedback.
            if (gFlowType == 12)
                SetupFlowsForYane(curKai, gFlowType, gFlowDrawType);
            else
                SetupFlows(gFlowType, gFlowDrawType, gFlowType);
        }
    }
    if (cmd == 44 && selectNode != -1)
        step([&] { highlight(c, selectNode); });
    if (cmd == 8 && st == 1)
        step([&] {
            platform::OverlayLine& l = c.OverlayLineItem(QStringLiteral("LineShape"), 0);
            l.X1 = inputPt1.x;
            l.Y1 = inputPt1.y;
        });
    if (cmd == 34)
        step([&] { DrawPoints(c); });
    // From command 69 on the feedback belongs to the command object, which draws its own; the
    // fixed blocks above do not cover these commands.
    if (cmd >= 69 && opObject)
        step([&] { opObject->Redraw(); });
    if (gridBaseMode)
        step([&] { DrawCurGridBaseMark(); });
    if (handleCount != 0) {
        // From step 9 on these commands only have their marks hidden, and the count is set to the
        // number loaded. Otherwise the marks are made anew, since the scale may have changed since
        // the last redraw.
        if ((cmd == 33 || cmd == 10 || cmd == 0 || cmd == 68) && st >= 9) {
            HideHandleMarks();
            handleCount = markLoaded;
        } else {
            HideHandleMarks();
            RemakeHandleMarks();
        }
    }
    // A name label that is showing is placed again for its node, so that it follows the plan after
    // a scroll or zoom; a hidden one is left alone.
    if (c.hasOverlay(QStringLiteral("NameLabel"), 0) && c.Label(QStringLiteral("NameLabel")).Visible)
        MakeRoomNameMark(nameLabelNode);
}
