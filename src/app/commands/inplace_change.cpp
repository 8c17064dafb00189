// In-place change of the selected fitting ("建具変更", step 2 of the
// selection command) or fixture ("備品変更", step 3): the element is hidden,
// its palette shows its settings, and one left press replaces it by a new
// element made from the palette at the same points. Another button shows the
// old element again. The new element is made before the old one goes, so a
// full node table leaves the drawing as it was.
#include <QGuiApplication>
#include <QScreen>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fittings/tategu_module.h"
#include "elements/fittings/tategu_select_form.h"
#include "elements/fixtures/bihin_select_form.h"
#include "plan/model/naikan_tables.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/hit/hit_test.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/undo.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"

namespace {
constexpr platform::COLORREF kFixturePreviewColour = 0xFF8000;   // as fixture input

// The first element of a kind on a list's selection chain, -1 for none.
int16_t firstSelectedOfKind(int16_t list, int16_t kind)
{
    const DrawLink* chain = gSelectChain.find(list);
    if (!chain)
        return -1;
    int16_t n = chain->First;
    for (int32_t guard = 0; n != -1 && guard <= gDrawNode.ubound(); ++guard) {
        const DrawNode* d = gDrawNode.find(n);
        if (!d)
            return -1;
        if (IsKindOf(*d, kind))
            return n;
        n = d->SelectNext;
    }
    return -1;
}

// The changed element is hidden for the change, and held out of the undo
// record's reach meanwhile: a commit deletes the recorded elements that are
// hidden, and a pasted element is recorded.
void hideNode(int16_t node, bool on)
{
    if (DrawNode* d = gDrawNode.find(node))
        d->Kind = on ? int16_t(d->Kind | KindFlag::Hidden) : int16_t(d->Kind & ~KindFlag::Hidden);
    UndoModule::HoldNode(on ? node : int16_t(-1));
}

// The old element goes: off its selection chain, then out of its list.
void removeChanged(int16_t node)
{
    hideNode(node, false);
    CommonETCModule::RemoveFromSelection(node);
    CommonETCModule::DeleteDrawObject(node);
}

// The fitting palette beside the element: to its right when the element lies
// in the left half of the screen, else to its left; centred on it vertically
// and kept on the screen.
void placeBeside(VozurForm& f, QWidget& palette, PlanPoint a, PlanPoint b)
{
    const QPointF px = f.mainCanvas->toPixel((double(a.x) + b.x) / 2, (double(a.y) + b.y) / 2);
    const QPoint g = f.mainCanvas->mapToGlobal(px.toPoint());
    const QScreen* screen = f.mainCanvas->screen() ? f.mainCanvas->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect s = screen->availableGeometry();
    const QSize size = palette.frameGeometry().size();
    int x = g.x() < s.center().x() ? g.x() + 40 : g.x() - 40 - size.width();
    int y = g.y() - size.height() / 2;
    x = std::clamp(x, s.left(), std::max(s.left(), s.right() - size.width()));
    y = std::clamp(y, s.top(), std::max(s.top(), s.bottom() - size.height()));
    palette.move(x, y);
}
} // namespace

// ---- beginning -----------------------------------------------------------------------------

void VozurForm::StartTateguChange()
{
    if (curCmd != 0 || cmdStep != 0)
        return;
    const int16_t node = firstSelectedOfKind(GetTateguType(), ObjKind::Tategu);
    const DrawNode* d = gDrawNode.find(node);
    const TateguRec* rec = d ? gTateguRec.find(d->RecIndex) : nullptr;
    if (!rec || d->PointCount < 2 || !d->Points.inRange(1))
        return;
    inputPt1 = d->Points[0];
    inputPt2 = d->Points[1];
    installTateguPalette();
    TateguPalette& palette = TateguSelectForm.get();
    tateguPlace = d->Code;
    gCurTategu = *rec;
    selectNode = node;
    hideNode(node, true);
    if (tateguPaletteIsWindow()) {
        ::TateguSelectForm& w = ::TateguSelectForm::instance();
        placeBeside(*this, w, inputPt1, inputPt2);
        palette.Show();
        w.SetupModifyTategu();
    } else {
        palette.Show();
    }
    DisposeHandleMark();
    DrawVozur();
    cmdStep = 2;
    mainCanvas->setDrawWidth(1);
    mainCanvas->setDrawMode(7);
    drawTateguPreview(tateguPlace);
    mainCanvas->Refresh();
}

void VozurForm::CmdChangeBihin()
{
    if (curCmd != 0 || cmdStep != 0)
        return;
    // A fixture only: a room or another element first on the chain stays as it is.
    int16_t node = firstSelectedOfKind(GetRoomType(), ObjKind::Bihin);
    if (node == -1)
        node = firstSelectedOfKind(11, ObjKind::Bihin);
    const DrawNode* d = gDrawNode.find(node);
    const BihinRec* rec = d ? gBihinRec.find(d->RecIndex) : nullptr;
    if (!rec || d->PointCount < 2 || !d->Points.inRange(1))
        return;
    InstallBihinHost();
    if (!BihinSelectForm.factory)
        BihinSelectForm.factory = [] { return std::make_unique<BihinPaletteWindow>(); };
    BihinSelectForm.get().Show();
    curBihin = d->Code;
    const int16_t* sub = gBihinSub.find(d->RecIndex);
    curBihinKijyun = sub ? *sub : int16_t(-1);
    inputPt1 = d->Points[0];
    inputPt2 = d->Points[1];
    curBihinWidth = rec->Width;
    curBihinDepth = rec->Depth;
    const NaikanBihinRec* in = gNaikanBihin.find(d->RecIndex);
    curBihinHeight = in ? in->OwnHeight : 0;
    if (::BihinSelectForm* p = bihinPalette()) {
        p->SetMode(QStringLiteral("kSelect"));
        p->SetBihin(curBihin, curBihinKijyun);
        // The palette writes the sizes it takes back.
        int32_t w = curBihinWidth, dp = curBihinDepth, h = curBihinHeight;
        p->SetBihinSize(w, dp, h);
        curBihinWidth = w;
        curBihinDepth = dp;
        curBihinHeight = h;
        if (in)
            p->SetBihinPutPos(in->HeightMode, in->Offset);
        p->LockPanel(false);
    }
    selectNode = node;
    hideNode(node, true);
    DisposeHandleMark();
    DrawVozur();
    cmdStep = 3;
    mainCanvas->setDrawMode(7);
    mainCanvas->setForeColor(kFixturePreviewColour);
    DrawCurBihinOutline(inputPt1, inputPt2);
    mainCanvas->Refresh();
}

// ---- the canvas in steps 2 and 3 ------------------------------------------------------------

void VozurForm::ChangeInPlaceMouseMove(int button, int shift, float x, float y)
{
    (void)button, (void)shift;
    if (cmdStep != 2)
        return;
    const int16_t code = CommonVozurModule::GetSegmentQuadrant(inputPt1.x, inputPt1.y, inputPt2.x, inputPt2.y,
                                                               RoundToLong(x), RoundToLong(y));
    if (code == tateguPlace)
        return;
    drawTateguPreview(tateguPlace);
    tateguPlace = code;
    drawTateguPreview(tateguPlace);
    mainCanvas->Refresh();
}

void VozurForm::ChangeInPlaceMouseDown(int button, int shift, float x, float y)
{
    (void)shift, (void)x, (void)y;
    platform::PictureBox& c = *mainCanvas;
    const int16_t old = selectNode;
    auto showOldAgain = [&] {
        hideNode(old, false);
        RemakeHandleMarks();
        DrawVozur();
    };
    if (cmdStep == 2) {
        c.OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
        cmdStep = 0;
        // The palette's boxes are read as they stand, typed values included.
        const bool window = tateguPaletteIsWindow();
        TateguPalette& palette = TateguSelectForm.get();
        drawTateguPreview(tateguPlace);
        c.setDrawMode(13);
        palette.LockSize(0);
        palette.LockPanel(0);
        if (button != platform::vbLeftButton) {
            palette.Hide();
            showOldAgain();
            return;
        }
        if (window)
            takeTateguPalette();
        palette.Hide();
        const int16_t node = MakeTateguObject();
        if (node == -1) {
            showOldAgain();
            return;
        }
        removeChanged(old);
        selectNode = -1;
        planServices().DrawObject(c, node, -1);
        const TateguRec* rec = gTateguRec.find(gDrawNode[node].RecIndex);
        if (gDispTateguKosyouFlag != 0 && rec && rec->NameDisplay != 0)
            TateguModule::DrawTateguCallNameMark(c, node);
        // The elements still selected get their marks back.
        RemakeHandleMarks();
        UndoPoint(QStringLiteral("建具の入力"));
        c.Refresh();
        return;
    }
    if (cmdStep != 3)
        return;
    cmdStep = 0;
    if (BihinSelectForm.loaded())
        BihinSelectForm.get().Hide();
    const DrawNode* d = gDrawNode.find(old);
    if (button != platform::vbLeftButton || !d) {
        showOldAgain();
        return;
    }
    const int16_t node = addFixtureNode(d->List, true);
    if (node == -1) {
        showOldAgain();
        return;
    }
    // Its use count drops with the old element.
    removeChanged(old);
    selectNode = -1;
    RemakeHandleMarks();
    UndoPoint(QStringLiteral("備品の入力"));
    DrawVozur();
}
