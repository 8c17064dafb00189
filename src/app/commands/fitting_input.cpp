// Fitting input (command 5): doors and windows placed on room edges by one
// click at the palette's width or by two points, then a last click on the
// side the fitting opens to. Also the palette's setters for the fitting
// being input, which redraw a preview on the canvas at once.
#include <algorithm>
#include <cmath>
#include <limits>

#include "program/program_globals.h"
#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fittings/tategu_module.h"
#include "elements/fittings/tategu_select_form.h"
#include "app/editing/edit_tategu.h"
#include "plan/geometry/layer_codes.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/hit/hit_test.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/edge_finders.h"
#include "plan/model/kind_records.h"
#include "plan/model/undo.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/numeric.h"

namespace {
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int32_t kYellow = 0xFFFF;
constexpr int32_t kPreviewColour = 0xFFFF00;

// The palette the user sees; the plan window's slot forwards to it.
class TateguFormPalette : public TateguPalette {
public:
    ~TateguFormPalette() override { ::TateguSelectForm::unload(); }
    void Show() override
    {
        TateguPalette::Show();
        ::TateguSelectForm::instance().show();
    }
    void Hide() override
    {
        TateguPalette::Hide();
        ::TateguSelectForm::instance().hide();
    }
    void LockSize(int16_t on) override { ::TateguSelectForm::instance().LockSize(on != 0); }
    void LockPanel(int16_t on) override { ::TateguSelectForm::instance().LockPanel(on != 0); }
    void SetModifyMode(int16_t on) override { ::TateguSelectForm::instance().SetModifyMode(on != 0); }
    void InputMode(int16_t m) override { ::TateguSelectForm::instance().InputMode(m); }
};

::TateguSelectForm& tateguForm() { return ::TateguSelectForm::instance(); }

// The pointer moved onto the line of the edge e0-e1.
void projectOnEdge(PlanPoint e0, PlanPoint e1, float& x, float& y)
{
    double a = 0, b = 0, c = 0;
    CommonETCModule::LineEquation(e0, e1, a, b, c);
    CommonETCModule::ProjectPointOnLineF(a, b, c, x, y);
}

// A room edge (or, with none near, a wall edge) of the current storey near
// the pointer; the pointer is moved onto the edge's line.
bool findEdge(VozurForm& f, float& x, float& y, int16_t tolerance, PlanPoint& e0, PlanPoint& e1, PlanVec& u)
{
    const int16_t n = CommonETCModule::FindObjectEdgeNearPoint(f.GetRoomType(), RoundToLong(x), RoundToLong(y), 0,
                                                               tolerance, 1, e0, e1, gCurLayer);
    if (n == -1)
        return false;
    double len = 0;
    CommonETCModule::VectorAndLength(e0, e1, u, len);
    projectOnEdge(e0, e1, x, y);
    return true;
}

// A snapped end of a two-point fitting put back on its edge: the snap may
// leave the edge's line (an edge off the grid, an auxiliary crossing) or
// run past its ends, and a fitting belongs in the wall it was begun on.
PlanPoint onEdgeRun(PlanPoint p, PlanPoint e0, PlanPoint e1)
{
    // A level or upright edge is clamped in whole numbers and keeps its exact line. An edge of no
    // length also ends here, so the division below has dx and dy both non-zero.
    if (e0.y == e1.y)
        return {std::clamp(p.x, std::min(e0.x, e1.x), std::max(e0.x, e1.x)), e0.y};
    if (e0.x == e1.x)
        return {e0.x, std::clamp(p.y, std::min(e0.y, e1.y), std::max(e0.y, e1.y))};
    // Example: edge (0,0)-(3000,4000) and p (1000,3000) give t = 15,000,000 / 25,000,000 = 0.6, so
    // the result is (1800,2400). A t outside 0 to 1 is cut to the nearer end. Doubles keep the
    // products from overflowing 32 bits.
    const double dx = double(e1.x) - e0.x, dy = double(e1.y) - e0.y;
    const double t
        = std::clamp(((p.x - double(e0.x)) * dx + (p.y - double(e0.y)) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return {RoundToLong(e0.x + t * dx), RoundToLong(e0.y + t * dy)};
}

void placeLabel(VozurForm& f, PlanPoint s, PlanPoint e, const QString& caption)
{
    f.SetSizeLabelCaption(0, caption);
    platform::OverlayLabel& l = f.SizeLabel(0);
    // The sum is made in 64 bits because two large coordinates could overflow 32. The label's
    // whole width is taken off, so its right edge ends at the midpoint.
    l.Left = (int64_t(s.x) + e.x) / 2 - l.Width;
    l.Top = (int64_t(s.y) + e.y) / 2 - l.Height;
    l.Visible = true;
}

// Builds the option bits from zero out of the palette's current state, so a bit that has no line
// here does not survive into the fitting when takeTateguPalette stores the result.
int16_t composedOptions()
{
    const ::TateguSelectForm& p = tateguForm();
    int16_t bits = 0;
    if (p.GetAmido())
        bits |= TateguModule::kFlagAmido;
    if (p.GetAmado())
        bits |= TateguModule::kFlagAmado;
    if (p.GetHisashi())
        bits |= TateguModule::kFlagHisashi;
    // The design outline's frame material: building material marks the fitting.
    if (gGaiyou.Tategu[1] != 0)
        bits |= TateguModule::kFlagKenzai;
    if (p.GetAmadoType())
        bits |= TateguModule::kFlagAmadoType;
    if (p.GetKousi())
        bits |= TateguModule::kFlagKousi;
    return bits;
}

// A value that does not fit in 16 bits becomes 0 instead of wrapping: 2100.4 gives 2100, 40000
// gives 0.
int16_t toInt16(double v)
{
    const int32_t r = RoundToLong(v);
    if (r > std::numeric_limits<int16_t>::max() || r < std::numeric_limits<int16_t>::min())
        return 0;
    return int16_t(r);
}
} // namespace

// ---- the starter --------------------------------------------------------------------------

void VozurForm::installTateguPalette()
{
    // Factory and hooks are set up together once; later calls leave both alone. The hooks hold a
    // bare pointer to this window, so they must be reset when it is destroyed, which the
    // connection at the end does.
    if (!TateguSelectForm.factory) {
        TateguSelectForm.factory = [] { return std::make_unique<TateguFormPalette>(); };
        // The palette's choices go through this window so a preview follows them.
        TateguPaletteHost& h = TateguHost();
        h.SetCurTateguType = [this](int16_t n, const QString& name) { SetCurTateguType(n, name); };
        h.SetCurTateguMaisu = [this](int16_t n) { SetCurTateguMaisu(n); };
        h.SetCurTateguTukuri = [this](const QString& m) { SetCurTateguTukuri(m); };
        h.SetCurTateguFlag = [this](int16_t m, int16_t f) { SetCurTateguFlag(m, f); };
        h.SetCurTateguWidth = [this](int16_t n) { SetCurTateguWidth(n); };
        h.SetTateguInputMode = [this](int16_t m) { SetTateguInputMode(m); };
        QObject::connect(this, &QObject::destroyed, [] { ResetTateguHost(); });
    }
}

bool VozurForm::tateguPaletteIsWindow()
{
    return dynamic_cast<TateguFormPalette*>(&TateguSelectForm.get()) != nullptr;
}

// Copies the values that are read from the palette at the moment of placing. Type, name, panel
// count and width are not among them; they reach gCurTategu through the setters or the mouse
// input. Returns false, with nothing changed, when the palette is not the real window.
bool VozurForm::takeTateguPalette()
{
    if (!tateguPaletteIsWindow())
        return false;
    const ::TateguSelectForm& p = tateguForm();
    gCurTategu.MetalFlag = p.GetKinzoku();
    gCurTategu.Options = composedOptions();
    gCurTategu.Height = toInt16(p.GetHight());
    gCurTategu.TopHeight = RoundToLong(vb::Val(p.GetUwaba()));
    return true;
}

void VozurForm::CmdInputTategu()
{
    installTateguPalette();
    CancelCommand(5);
    // Input starts in two-point mode. Mode 1 runs through steps 2 (first point), 3 (second point),
    // 1 (side) and back to 2; mode 0 goes from step 0 (one click at the palette's width) to 1 and
    // back to 0.
    curTateguInputMode = 1;
    cmdStep = 2;
    curCmd = 5;
    gridDispFlag = true;
    TateguSelectForm.get().Show();
    TateguPalette& t = TateguSelectForm.get();
    t.LockPanel(0);
    t.SetModifyMode(0);
    if (dynamic_cast<TateguFormPalette*>(&t))
        tateguForm().SetTateguButton(gCurTategu.TypeCode);
    t.InputMode(curTateguInputMode);
    DrawVozur();
}

// ---- preview ------------------------------------------------------------------------------

void VozurForm::drawTateguPreview(int16_t dir)
{
    platform::PictureBox& c = *mainCanvas;
    // Mode 7 is the XOR pen: drawing the same figure twice restores the canvas. To erase, the
    // type, name, panel count, options, both points and dir must therefore be just what they were
    // when it was drawn.
    c.setDrawMode(7);
    c.setDrawWidth(1);
    int32_t colour = kPreviewColour;
    int16_t rec = -1;
    TateguModule::DrawTateguWithPattern(c, gCurTategu.TypeCode, inputPt1.x, inputPt1.y, inputPt2.x, inputPt2.y, dir,
                                        gCurTategu.PanelCount, colour, gCurTategu.Options, 0, rec,
                                        TateguModule::GetTateguNameLine2(gCurTategu.Name));
}

bool VozurForm::tateguPreviewActive() const
{
    return (curCmd == 5 && cmdStep == 1) || ((curCmd == 0 || curCmd == 11) && cmdStep == 2);
}

// Puts the preview onto a canvas that does not hold it, with the side last chosen; called while
// the preview is showing, it would erase it.
void VozurForm::DrawAtTateguInputTime()
{
    drawTateguPreview(tateguPlace);
}

// ---- mouse --------------------------------------------------------------------------------

void VozurForm::TateguInputMouseMove(int button, int shift, float x, float y)
{
    (void)button, (void)shift;
    platform::PictureBox& c = *mainCanvas;
    platform::OverlayShape& mark = c.Shape(QStringLiteral("rectShape"));
    PlanPoint e0, e1;
    PlanVec u;
    switch (cmdStep) {
    case 0: {
        c.setDrawMode(13);
        LoadLineShape(0, 3, 1, 13, kYellow);
        platform::OverlayLine& line = c.OverlayLineItem(QStringLiteral("LineShape"), 0);
        line.BorderColor = kYellow;
        // findEdge also moves x and y onto the edge. With no edge within reach the line is hidden,
        // and that makes a click do nothing, since step 0 of TateguInputMouseDown tests
        // line.Visible.
        if (!findEdge(*this, x, y, 100, e0, e1, u)) {
            line.Visible = false;
            SizeLabel(0).Visible = false;
            mark.Visible = false;
            return;
        }
        // Kind 3 (corner bay window) and the full-length switch take the bare width.
        const double W = (gCurTategu.TypeCode == 3 || gTateguWModify != 0) ? double(gCurTategu.Width)
                                                                             : double(gCurTategu.Width) + gKabeAtu[0];
        PlanPoint s, e;
        // On a slanted edge nothing is snapped: the fitting is centred on the projected pointer.
        // With W 1000, u (0.6, 0.8) and the pointer at (2000,3000) the ends are (2300,3400) and
        // (1700,2600).
        if (std::abs(u.x) >= 0.0001 && std::abs(u.y) >= 0.0001) {
            s = {RoundToLong(x + W * u.x / 2), RoundToLong(y + W * u.y / 2)};
            e = {RoundToLong(x - W * u.x / 2), RoundToLong(y - W * u.y / 2)};
        } else {
            const bool alongX = std::abs(u.x) >= 0.0001;
            const double w = W * (alongX ? std::abs(u.x) : std::abs(u.y));
            const double t = alongX ? x : y;
            auto along = [alongX](const PlanPoint& p) { return alongX ? p.x : p.y; };
            // Across the edge the fitting keeps the edge's own line: the snap
            // would take it off an edge that lies off the grid.
            const int32_t across = alongX ? e0.y : e0.x;
            auto make = [alongX, across](int32_t tv) {
                return alongX ? PlanPoint{tv, across} : PlanPoint{across, tv};
            };
            // Base 0 puts one end of the fitting on a snap point. Both ends are tried and the
            // snapped one nearer the pointer wins, p0 on a tie. With t 4100 and w 900 the tries
            // are 3650 and 4550; if they snap to 3500 and 4500, the distances are 600 and 400, so
            // the fitting runs from 4500 back to 3600.
            if (curTateguPosBase == 0) {
                const int32_t h = RoundToLong(w) / 2;
                PlanPoint p0, p1;
                SnapToGridOrAux(alongX ? float(t - h) : x, alongX ? y : float(t - h), p0, 0);
                SnapToGridOrAux(alongX ? float(t + h) : x, alongX ? y : float(t + h), p1, 0);
                const double d0 = std::abs(t - along(p0));
                const double d1 = std::abs(t - along(p1));
                if (d1 < d0) {
                    s = make(along(p1));
                    e = make(RoundToLong(along(p1) - w));
                } else {
                    s = make(along(p0));
                    e = make(RoundToLong(along(p0) + w));
                }
                DrawPointMark(s);
            } else {
                // Any other base centres the fitting on the snap point; the pointer's side decides
                // which end is s. With the snap at 4000 and w 900, a pointer at 4100 gives 4450 to
                // 3550 and one at 3900 gives 3550 to 4450.
                PlanPoint p;
                SnapToGridOrAux(x, y, p, 0);
                int32_t st = 0;
                int32_t et = 0;
                if (t - along(p) > 0) {
                    st = RoundToLong(along(p) + w / 2);
                    et = RoundToLong(st - w);
                } else {
                    st = RoundToLong(along(p) - w / 2);
                    et = RoundToLong(st + w);
                }
                s = make(st);
                e = make(et);
                DrawPointMark(CommonModule::Midpoint(s, e));
            }
        }
        // The points are kept for the click, which does not look at its own x and y: what is
        // placed is what the last move showed.
        inputPt1 = s;
        inputPt2 = e;
        // A corner bay window needs one of its ends exactly on an end of the edge. Elsewhere the
        // line is hidden, so the click is not taken.
        if (gCurTategu.TypeCode == 3 && !CommonModule::PointsEqual(s, e0) && !CommonModule::PointsEqual(s, e1)
            && !CommonModule::PointsEqual(e, e0) && !CommonModule::PointsEqual(e, e1)) {
            line.Visible = false;
            SizeLabel(0).Visible = false;
            return;
        }
        ShowLineShape(0, s, e);
        line.DrawMode = 13;
        line.BorderColor = kYellow;
        placeLabel(*this, s, e, vb::Format(int32_t(gCurTategu.Width), QStringLiteral("0")));
        return;
    }
    case 1: {
        const int16_t code = CommonVozurModule::GetSegmentQuadrant(inputPt1.x, inputPt1.y, inputPt2.x, inputPt2.y,
                                                                   RoundToLong(x), RoundToLong(y));
        // Nothing is redrawn while the pointer stays on the same side. On a change the old side
        // must be erased before tateguPlace takes the new code, or the erasing call would draw a
        // second figure.
        if (code != tateguPlace) {
            drawTateguPreview(tateguPlace);
            tateguPlace = code;
            drawTateguPreview(tateguPlace);
            c.Refresh();
        }
        return;
    }
    case 2:
        // The edge is kept for step 3, which confines the second point to it. Hiding the mark when
        // there is no edge makes the click at this step do nothing.
        if (findEdge(*this, x, y, 100, e0, e1, u)) {
            PlanPoint p;
            SnapToGridOrAux(x, y, p, 0);
            tateguEdge = {e0, e1};
            inputPt1 = onEdgeRun(p, e0, e1);
            DrawPointMark(inputPt1);
        } else {
            mark.Visible = false;
        }
        return;
    case 3: {
        // The second point follows the pointer along the first point's edge
        // only: a pointer off the edge, in the room or by another wall, must
        // not turn the fitting across the room.
        projectOnEdge(tateguEdge[0], tateguEdge[1], x, y);
        PlanPoint p;
        SnapToGridOrAux(x, y, p, 0);
        inputPt2 = onEdgeRun(p, tateguEdge[0], tateguEdge[1]);
        platform::OverlayLine& line = c.OverlayLineItem(QStringLiteral("LineShape"), 0);
        line.X2 = inputPt2.x;
        line.Y2 = inputPt2.y;
        const PlanPoint s = inputPt1;
        DrawPointMark(inputPt2);
        const double d = std::sqrt(double(s.y - inputPt2.y) * (s.y - inputPt2.y)
                                   + double(s.x - inputPt2.x) * (s.x - inputPt2.x));
        // The distance is cut, not rounded, to three decimals: (0,0) to (1000,1000) shows
        // 1414.213. It is the full distance, before the wall thickness is taken off.
        placeLabel(*this, s, inputPt2, vb::Format(std::floor(d * 1000) / 1000));
        return;
    }
    default:
        return;
    }
}

void VozurForm::TateguInputMouseDown(int button, int shift, float x, float y)
{
    (void)shift, (void)x, (void)y;
    platform::PictureBox& c = *mainCanvas;
    platform::OverlayShape& mark = c.Shape(QStringLiteral("rectShape"));
    switch (cmdStep) {
    case 0: {
        platform::OverlayLine& line = c.OverlayLineItem(QStringLiteral("LineShape"), 0);
        if (button == kLeft && line.Visible) {
            line.Visible = false;
            mark.Visible = false;
            // tateguPlace must match the side just drawn, because the next move or click erases
            // with it.
            tateguPlace = 0;
            drawTateguPreview(0);
            c.Refresh();
            cmdStep = 1;
            TateguSelectForm.get().LockSize(1);
        }
        line.Visible = false;
        SizeLabel(0).Visible = false;
        return;
    }
    case 1: {
        c.OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
        cmdStep = 0;
        // The preview goes before anything it depends on changes: takeTateguPalette rewrites
        // Options, and erasing after that would leave traces.
        drawTateguPreview(tateguPlace);
        c.setDrawMode(13);
        TateguSelectForm.get().LockSize(0);
        if (button != kLeft) {
            c.Refresh();
            // In two-point mode the right button goes back one step: the first point stays and the
            // second is chosen again. In one-click mode step 0, set above, already is the step
            // back.
            if (button == kRight && curTateguInputMode == 1) {
                ShowLineShape(0, inputPt1, inputPt2);
                c.OverlayLineItem(QStringLiteral("LineShape"), 0).BorderColor = kYellow;
                DrawPointMark(inputPt2);
                cmdStep = 3;
                TateguSelectForm.get().InputMode(1);
            }
            return;
        }
        const bool realPalette = takeTateguPalette();
        const int16_t node = MakeTateguObject();
        if (node != -1) {
            UndoPoint(QStringLiteral("建具の入力"));
            UndoModule::RecordNewAdded(node);
            DrawVozur();
        }
        if (curTateguInputMode == 1) {
            TateguSelectForm.get().InputMode(1);
            cmdStep = 2;
        } else {
            TateguSelectForm.get().LockSize(0);
        }
        if (realPalette)
            tateguForm().SetHight(gCurTategu.Height);
        return;
    }
    case 2:
        if (button == kLeft && mark.Visible) {
            LoadLineShape(0, 3, 1, 7, kYellow);
            ShowLineShape(0, inputPt1, inputPt1);
            c.OverlayLineItem(QStringLiteral("LineShape"), 0).BorderColor = kYellow;
            // Both points start equal, so a second click without a move between has distance 0 and
            // is refused at step 3.
            inputPt2 = inputPt1;
            cmdStep = 3;
        }
        return;
    case 3:
        if (button == kLeft) {
            const int32_t dist = CommonModule::Distance(inputPt1, inputPt2);
            if (dist == 0)
                return;
            // The stored width is the distance less the wall thickness: 1000 drawn with
            // gKabeAtu[0] at 100 gives 900, or 1000 when gTateguWModify is on. Kind 3 takes off
            // gKabeAtu[1] whatever the switch says.
            int32_t width = dist;
            if (gCurTategu.TypeCode == 3)
                width = dist - gKabeAtu[1];
            else if (gTateguWModify == 0)
                width = dist - gKabeAtu[0];
            // The width is a 16-bit field: a longer fitting cannot be stored.
            if (width > std::numeric_limits<int16_t>::max()) {
                vb::Beep();
                return;
            }
            c.OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
            mark.Visible = false;
            SizeLabel(0).Visible = false;
            tateguPlace = 0;
            drawTateguPreview(0);
            c.Refresh();
            cmdStep = 1;
            gCurTategu.Width = int16_t(width);
        } else if (button == kRight) {
            c.OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
            SizeLabel(0).Visible = false;
            DrawPointMark(inputPt2);
            cmdStep = 2;
        }
        return;
    default:
        return;
    }
}

// ---- the palette's setters ------------------------------------------------------------------

void VozurForm::SetCurTateguMaisu(int16_t n)
{
    // Erase with the old count, change it, draw with the new one; the type and flag setters follow
    // the same order. The assignment after the block serves the case with no preview.
    if (tateguPreviewActive()) {
        drawTateguPreview(tateguPlace);
        gCurTategu.PanelCount = n;
        drawTateguPreview(tateguPlace);
        mainCanvas->Refresh();
    }
    gCurTategu.PanelCount = n;
}

void VozurForm::SetCurTateguWidth(int16_t n)
{
    if (curCmd == 5 && cmdStep == 1) {
        drawTateguPreview(tateguPlace);
        // The reverse of the subtraction at step 3: 800 with a wall of 100 asks for a segment of
        // 900 unless the full-length switch is on. The segment is altered between erasing and
        // redrawing because the drawing depends on its ends.
        const int32_t length = gTateguWModify != 0 ? n : int32_t(n) + gKabeAtu[0];
        CommonETCModule::ShortenSegmentTo(inputPt1, inputPt2, length);
        gCurTategu.Width = n;
        drawTateguPreview(tateguPlace);
        mainCanvas->Refresh();
    }
    gCurTategu.Width = n;
}

void VozurForm::SetCurTateguType(int16_t n, const QString& newName2d)
{
    const QString name
        = TateguModule::JoinTateguName(TateguModule::GetTateguNameLine1(gCurTategu.Name), newName2d);
    if (tateguPreviewActive()) {
        drawTateguPreview(tateguPlace);
        gCurTategu.TypeCode = n;
        gCurTategu.Name = name;
        drawTateguPreview(tateguPlace);
        mainCanvas->Refresh();
    }
    gCurTategu.TypeCode = n;
    gCurTategu.Name = name;
}

void VozurForm::SetCurTateguTukuri(const QString& m)
{
    // Any text but "kinzoku" gives 0. No redraw is needed, as drawTateguPreview does not read
    // MetalFlag.
    gCurTategu.MetalFlag = m == QLatin1String("kinzoku") ? 1 : 0;
}

void VozurForm::SetCurTateguFlag(int16_t m, int16_t f)
{
    // Clears the bits of m, then sets those of f: options 5 with m 6 and f 2 give 3. The other
    // bits keep their state.
    const int16_t bits = int16_t((uint16_t(gCurTategu.Options) & ~uint16_t(m)) | uint16_t(f));
    if (tateguPreviewActive()) {
        drawTateguPreview(tateguPlace);
        gCurTategu.Options = bits;
        drawTateguPreview(tateguPlace);
        mainCanvas->Refresh();
    }
    gCurTategu.Options = bits;
}

void VozurForm::SetTateguInputMode(int16_t m)
{
    // During the choice of side the mode cannot change: leaving step 1 here would strand the XOR
    // preview on the canvas.
    if (curCmd != 5 || cmdStep == 1)
        return;
    curTateguInputMode = m;
    platform::PictureBox& c = *mainCanvas;
    if (m == 0) {
        cmdStep = 0;
    } else if (m == 1) {
        cmdStep = 2;
        c.setDrawWidth(1);
    }
    c.setDrawMode(13);
    LoadLineShape(0, 4, 1, 7, kYellow);
    platform::OverlayLine& line = c.OverlayLineItem(QStringLiteral("LineShape"), 0);
    line.BorderWidth = 4;
    // With line and mark hidden, a click made before the next move is ignored in either mode.
    line.Visible = false;
    c.Shape(QStringLiteral("rectShape")).Visible = false;
}

void VozurForm::TateguPosBase(int16_t idx)
{
    curTateguPosBase = idx;
    DrawVozur();
}
