// Fixture input (command 17) and the north mark and symbols that share its
// clicks (48, 49, 60): two clicks give the reference line of a catalogue
// fixture; the palette changes the fixture being input through the setters.
#include <array>

#include <QPointer>
#include <QtGlobal>

#include "app/vozur_form.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/fixtures/bihin_select_form.h"
#include "estimate/sheet_module.h"
#include "plan/model/naikan_tables.h"
#include "plan/dispatch/hit_symbols.h"
#include "plan/hit/hit_test.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/undo.h"
#include "program/program_globals.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"

namespace {
constexpr platform::COLORREF kPreviewColour = 0xFF8000;   // RGB(0, 128, 255)
} // namespace

void VozurForm::InstallBihinHost()
{
    // The palette may outlive this window; a call after that does nothing.
    QPointer<VozurForm> self(this);
    BihinPaletteHost& h = BihinHost();
    h.SetCurBihinType = [self](int16_t ty, int32_t bw, int32_t bh, int32_t bd, int16_t hk) {
        if (self)
            self->SetCurBihinType(ty, bw, bh, bd, hk);
    };
    h.SetCurBihinKijyun = [self](int16_t hk) {
        if (self)
            self->SetCurBihinKijyun(hk);
    };
    h.CmdGetBihinH = [self](bool on) {
        if (self)
            self->CmdGetBihinH(on ? -1 : 0);
    };
}

::BihinSelectForm* VozurForm::bihinPalette()
{
    // Gives null when no palette is loaded or it is not the real window; callers test for that and
    // go on without it.
    if (!BihinSelectForm.loaded())
        return nullptr;
    auto* w = dynamic_cast<BihinPaletteWindow*>(&BihinSelectForm.get());
    return w ? &w->form() : nullptr;
}

// Tells a setter whether an outline is on the canvas to be erased and redrawn. XOR drawing over a
// canvas without one would leave stray figures behind.
bool VozurForm::BihinPreviewShown() const
{
    return (curCmd == 17 && (cmdStep == 0 || cmdStep == 1))
           || ((curCmd == 0 || curCmd == 18) && (cmdStep == 1 || cmdStep == 3)) || (curCmd == 59 && cmdStep == 2);
}

// Draws with the mode the caller set. Callers use mode 7, the XOR pen, so a second call with the
// same points and fixture values takes the outline off again.
void VozurForm::DrawCurBihinOutline(PlanPoint a, PlanPoint b)
{
    if (curBihin < 0)
        return;
    // Equal points show the fixture pointing along +x.
    if (a == b)
        b = PlanPoint{a.x + 1000, a.y};
    // Side -1 is drawn like side 0, but stays -1 in curBihinKijyun.
    const int16_t side = curBihinKijyun == -1 ? int16_t(0) : curBihinKijyun;
    const PointArray o = BihinModule::BuildBihinOutline(curBihin, a, b, curBihinWidth, curBihinDepth, side);
    if (!o.inRange(3) || (o[0] == o[1] && o[1] == o[2]))
        return;
    for (int i = 0; i < 4; ++i) {
        const PlanPoint& p = o[i];
        const PlanPoint& q = o[(i + 1) % 4];
        mainCanvas->Line(p.x, p.y, q.x, q.y);
    }
}

// The second size goes to the depth and the third to the height. An hk of -2 leaves the current
// side alone. The old outline is erased before the first field changes, since it is computed from
// these fields.
void VozurForm::SetCurBihinType(int16_t ty, int32_t bw, int32_t bh, int32_t bd, int16_t hk)
{
    mainCanvas->setDrawMode(7);
    const bool shown = BihinPreviewShown();
    if (shown)
        DrawCurBihinOutline(inputPt1, inputPt2);
    curBihin = ty;
    curBihinWidth = bw;
    curBihinDepth = bh;
    curBihinHeight = bd;
    if (hk != -2)
        curBihinKijyun = hk;
    if (shown)
        DrawCurBihinOutline(inputPt1, inputPt2);
    mainCanvas->Refresh();
}

void VozurForm::SetCurBihinKijyun(int16_t hk)
{
    mainCanvas->setDrawMode(7);
    const bool shown = BihinPreviewShown();
    if (shown)
        DrawCurBihinOutline(inputPt1, inputPt2);
    curBihinKijyun = hk;
    if (shown)
        DrawCurBihinOutline(inputPt1, inputPt2);
    mainCanvas->Refresh();
}

// Any value but 0 makes a first click also pick a height from the fixture under it; the click
// handler reads this without clearing it.
void VozurForm::CmdGetBihinH(int16_t md) { bihinHeightPick = md; }

void VozurForm::BihinInputMouseMove(int button, int shift, float x, float y)
{
    (void)button;
    PlanPoint p;
    SnapToGridOrAux(x, y, p, shift);
    if (cmdStep == 0) {
        if (p != inputPt1) {
            mainCanvas->setDrawMode(7);
            mainCanvas->setForeColor(kPreviewColour);
            DrawCurBihinOutline(inputPt1, inputPt1);
            inputPt1 = p;
            DrawCurBihinOutline(inputPt1, inputPt1);
        }
        // Both points stay equal at step 0, so a setter redrawing from inputPt1 to inputPt2 hits
        // the same +x outline that was drawn here from inputPt1 alone.
        inputPt2 = inputPt1;
        DrawPointMark(inputPt1);
    } else if (cmdStep == 1) {
        if (p == inputPt2)
            return;
        mainCanvas->setDrawMode(7);
        mainCanvas->setForeColor(kPreviewColour);
        DrawCurBihinOutline(inputPt1, inputPt2);
        inputPt2 = p;
        DrawCurBihinOutline(inputPt1, inputPt2);
    }
}

void VozurForm::BihinInputMouseDown(int button, int shift, float x, float y)
{
    mainCanvas->setDrawMode(7);
    mainCanvas->setForeColor(kPreviewColour);
    if (cmdStep == 0 && curCmd == 60 && !symbolTwoPoint && button == platform::vbLeftButton) {
        // One click places the symbol pointing along +x.
        DrawCurBihinOutline(inputPt1, inputPt1);
        // Snapping before the erasing call above would overwrite the point it needs. The second
        // point lies 10 further along x, as (500,500) to (510,500); it gives the direction and
        // passes the test for unequal points below, where this branch goes on.
        SnapToGridOrAux(x, y, inputPt1, shift);
        inputPt2 = PlanPoint{inputPt1.x + 10, inputPt1.y};
        cmdStep = 1;
        DrawCurBihinOutline(inputPt1, inputPt2);
    } else if (cmdStep == 0) {
        if (button != platform::vbLeftButton)
            return;
        // The pick uses inputPt1 as the last move left it and takes the first hit of three tries.
        // It is an extra: the click goes on to set the first point in either case.
        if (bihinHeightPick != 0) {
            const int16_t r = GetRoomType();
            int16_t hit = CommonVozurModule::HitTestFixture(inputPt1, r, 0, 1000, -1);
            if (hit == -1)
                hit = CommonVozurModule::HitTestFixture(inputPt1, 11, 0, 1000, -1);
            if (hit == -1)
                hit = CommonVozurModule::HitTestFixture(inputPt1, r, 2000, 2001, -1);
            if (hit != -1)
                if (::BihinSelectForm* pal = bihinPalette())
                    pal->SetBihinRelH(hit);
        }
        DrawCurBihinOutline(inputPt1, inputPt1);
        cmdStep = 1;
        SnapToGridOrAux(x, y, inputPt1, shift);
        inputPt2 = inputPt1;
        DrawCurBihinOutline(inputPt1, inputPt2);
        mainCanvas->Refresh();
        return;
    } else if (cmdStep != 1) {
        return;
    }

    // Step 3 holds while the element is made: both mouse handlers ignore it and BihinPreviewShown
    // does not count it for command 17, so a setter called meanwhile draws no outline.
    cmdStep = 3;
    DrawCurBihinOutline(inputPt1, inputPt2);
    if (button == platform::vbLeftButton && inputPt1 != inputPt2)
        makeFixtureElement();
    cmdStep = 0;
    // The next fixture starts from the first point of the last one, shown along +x until the
    // pointer moves.
    inputPt2 = inputPt1;
    mainCanvas->setDrawMode(7);
    mainCanvas->setForeColor(kPreviewColour);
    DrawCurBihinOutline(inputPt1, inputPt2);
    mainCanvas->Refresh();
}

void VozurForm::makeFixtureElement()
{
    const int16_t cmd = curCmd;
    if (cmd == 48) {
        // The drawing keeps one north mark. The old ones are removed one by
        // one so that nothing else selected in the list goes with them.
        for (int guard = 0; guard <= gDrawNode.ubound(); ++guard) {
            // The loop ends when no mark of this code is left; the guard bounds it by the number
            // of nodes in case a delete leaves its node in place.
            const int16_t old = CommonVozurModule::FindObjectOfKindAndCode(11, ObjKind::Bihin, curBihin);
            if (old == -1)
                break;
            CommonETCModule::DeleteDrawObject(old);
        }
    }
    // List 11 takes the north mark and the symbols of command 49; fixtures and the symbols of
    // command 60 join the current room type's list.
    const int16_t list = (cmd == 48 || cmd == 49) ? int16_t(11) : GetRoomType();
    const int16_t n = addFixtureNode(list, cmd == 17);
    if (n == -1)
        return;
    UndoPoint(QStringLiteral("備品の入力"));
    UndoModule::RecordNewAdded(n);
    DrawVozur();
}

int16_t VozurForm::addFixtureNode(int16_t list, bool putPos)
{
    const int16_t n = CommonETCModule::AddDrawLink(list);
    if (n == -1)
        return -1;
    const int16_t r = FileIOModule::AllocBihinRec();
    {
        DrawNode& d = gDrawNode[n];
        d.Kind = ObjKind::Bihin;
        d.Code = curBihin;
        d.PointCount = 2;
        d.Points.redim(2);
        d.Points[0] = inputPt1;
        d.Points[1] = inputPt2;
        d.RecIndex = r;
    }
    BihinRec& rec = gBihinRec[r];
    rec.Owner = n;
    rec.SheetId = -1;
    try {
        SheetModule::GetBihinDefaultSheet(curBihin, rec.SheetId);
    } catch (const vb::RuntimeError& e) {
        // The fixture is made all the same; it has no estimate sheet.
        rec.SheetId = 0;
        qWarning("fixture %d: no default estimate sheet (%s)", int(curBihin), qPrintable(e.description()));
    }
    NaikanBihinRec* in = gNaikanBihin.find(r);
    // The input sizes are stored for kinds whose name begins with 汎用 or when gBihinModifyOption is
    // on; for the rest width, depth and own height are 0.
    if (BihinModule::GetBihinKindName(curBihin).left(2) == QStringLiteral("汎用") || gBihinModifyOption != 0) {
        rec.Width = curBihinWidth;
        rec.Depth = curBihinDepth;
        if (in) {
            in->OwnHeight = curBihinHeight;
            // With putPos false or no palette window, HeightMode and Offset stay as the record
            // came.
            if (putPos)
                if (::BihinSelectForm* pal = bihinPalette())
                    pal->GetBihinPutPos(in->HeightMode, in->Offset);
        }
    } else {
        rec.Width = 0;
        rec.Depth = 0;
        if (in) {
            in->OwnHeight = 0;
            // A kind of the shipped catalogue stands at the height its line
            // gives (a ceiling light hangs from the ceiling), not on the floor.
            in->HeightMode = 0;
            in->Offset = 0;
            if (curBihin < 200)
                BihinModule::GetBihinDefHeightBase(curBihin, in->HeightMode, in->Offset);
        }
    }
    if (int16_t* sub = gBihinSub.find(r))
        *sub = curBihinKijyun;
    // Counted last, so the early return for a missing node leaves the use count alone.
    BihinModule::ChangeBihinUseCount(curBihin, 1);
    return n;
}

namespace {
// The extents are differences of the rectangle's sides: {-300, 0, 300, 450} gives w 600 and d 450.
// The height is dropped.
void catalogueExtent(int16_t code, int32_t& w, int32_t& d)
{
    std::array<int32_t, 4> r{};
    int32_t h = 0;
    BihinModule::GetBihinRect(code, r, h);
    w = r[2] - r[0];
    d = r[3] - r[1];
}
} // namespace

void VozurForm::CmdHoui()
{
    const int16_t code = BihinModule::GetNorthMarkDef();
    // The old command takes its own preview away before the values change.
    CancelCommand(48);
    mainCanvas->setDrawMode(7);
    curBihin = code;
    catalogueExtent(code, curBihinWidth, curBihinDepth);
    curBihinKijyun = BihinModule::GetBihinDefFlags(code);
    inputPt2 = inputPt1;
    curCmd = 48;
    gridDispFlag = true;
    DrawVozur();
}

void VozurForm::CmdInputSymbol(const QString& fname, int16_t symflag, int32_t x, int32_t y)
{
    // An unknown file returns before CancelCommand, so the running command goes on undisturbed.
    const int16_t code = BihinModule::FindBihinDefByFile(fname);
    if (code == -1)
        return;
    const int16_t next = symflag != 0 ? 60 : 49;
    CancelCommand(next);
    mainCanvas->setDrawMode(7);
    curBihin = code;
    int32_t w = 0, d = 0;
    catalogueExtent(code, w, d);
    // A zero size falls back to the catalogue, each by itself: x 500 and y 0 on a 600 by 300
    // symbol give 500 by 300.
    curBihinWidth = x != 0 ? x : w;
    curBihinDepth = y != 0 ? y : d;
    curBihinHeight = 0;
    inputPt2 = inputPt1;
    curCmd = next;
    gridDispFlag = true;
    curBihinKijyun = -1;
    DrawVozur();
}
