// Commands, mouse and keys of the outer-wall parts editor; putting, sizing,
// deleting, resizing by handle marks and moving parts.
#include <algorithm>
#include <cmath>
#include <limits>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "program/program_globals.h"
#include "views/frm_kabe_buhin.h"
#include "elements/fittings/sumbnail_control.h"
#include "plan/commands/plan_host.h"
#include "plan/model/gaiyo.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/object_store.h"
#include "plan/model/user_settings.h"
#include "platform/draw/picturebox.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/vb/numeric.h"

using namespace KabeBuhinRec;

namespace {

// Converts pixels to twips at 15 twips to the pixel. A pane 800 pixels wide is 12000 twips, which
// at scale 2 shows 24000 elevation units.
constexpr int kTwipsPerPixel = 15;

int32_t rnd(double v)
{
    if (!std::isfinite(v))
        return 0;
    v = std::nearbyint(v);
    if (v > 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v < -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// Goes from a draw node to its part record through RecIndex. The result is null when either of
// them is missing, so callers test it before they touch a size or mounting height.
BuhinRec* recOf(int16_t node)
{
    DrawNode* d = gDrawNode.find(node);
    return d ? gBuhinRec.find(d->RecIndex) : nullptr;
}

bool numeric(const QString& text, double& v)
{
    bool ok = false;
    v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v);
}

// Every change of part objects bumps their stamp at once, so the drawing
// counts as modified and the next perspective rebuilds the model.
void partsChanged(bool& flag)
{
    flag = true;
    CommonModule::BumpChangeStamp(StampTag::Buhin);
}

} // namespace

// ---------------------------------------------------------------------------
// Tool bar and modes

void frmKabeBuhin::PressToolButton(const QString& key)
{
    // Setting the button's value changes its look; the command itself runs through the direct call
    // below, which happens even when the tool bar has no button with this key.
    if (platform::ToolbarButton* b = Toolbar1->findButton(key))
        b->setValue(platform::tbrPressed);
    OnToolbarButtonClick(key);
}

void frmKabeBuhin::OnToolbarButtonClick(const QString& key)
{
    // The form is unloaded here, so nothing in this handler may touch its state after this branch.
    if (key == QLatin1String("kReturn")) {
        frmKabeBuhin::unload();
    } else if (key == QLatin1String("kSelect") || key == QLatin1String("kPut")) {
        SetInputMode(key);
    } else if (key == QLatin1String("k1F") || key == QLatin1String("k2F") || key == QLatin1String("k3F")) {
        // The storey number is the second character of the key: "k2F" gives 2.
        const int16_t n = int16_t(key.mid(1, 1).toInt());
        // Pressing the current storey again keeps the chosen wall and the loaded parts.
        if (mKai == n)
            return;
        mKai = n;
        // The chosen wall belongs to the storey being left. Until a new one is picked, put mode is
        // refused and PutBuhin does nothing.
        mKabeChosen = false;
        mLineShapeVisible = false;
        MakeKabeList(n);
        DrawHeimen();
        // Zero counts are enough to empty both lists, since loops run up to the count and not to
        // the array's bound; the arrays keep their storage for the next wall.
        mRitumenLineCount = 0;
        mKabeBuhinCount = 0;
        RefreshRitumen();
        PressToolButton(QStringLiteral("kSelect"));
    } else if (key == QLatin1String("kZoomUp")) {
        ZoomMenu(0);
    } else if (key == QLatin1String("kZoomDown")) {
        ZoomMenu(1);
    } else if (key == QLatin1String("kZoomFit")) {
        FitRitumen();
        DrawRitumen();
    } else if (key == QLatin1String("kZoomArea")) {
        // The same button switches area zoom on and off: any state but 0 means it is active,
        // whether it waits for the first or the second corner.
        if (mZoomState != 0)
            EndZoomArea();
        else
            BeginZoomArea();
    } else if (key == QLatin1String("kPers")) {
        if (mPartsChanged)
            CommonModule::BumpChangeStamp(StampTag::Buhin);
        // The perspective window (VozurForm::PersShow) is not built yet.
        mPartsChanged = false;
    }
}

// Switches between selecting (mInputMode 0) and putting (1). Entering select mode resets the mouse
// state and hides the rubber rectangle, so a half-finished selection can't carry on; the size
// boxes are emptied and locked. Put mode needs a chosen wall and otherwise leaves mInputMode as it
// was, which OnSumbnailClick relies on to detect the refusal.
void frmKabeBuhin::SetInputMode(const QString& key)
{
    platform::ToolbarButton* sel = Toolbar1->findButton(QStringLiteral("kSelect"));
    platform::ToolbarButton* put = Toolbar1->findButton(QStringLiteral("kPut"));
    if (key == QLatin1String("kSelect")) {
        sel->setValue(platform::tbrPressed);
        put->setValue(platform::tbrUnpressed);
        mInputMode = 0;
        mMouseState = 0;
        picRitumen->Shape(QStringLiteral("rectShape"), 0).Visible = false;
        DrawRitumen();
        picBuhin->setAutoRedraw(true);
        picBuhin->Cls();
        EnableSizeBoxes(false);
    } else if (key == QLatin1String("kPut")) {
        if (!mKabeChosen) {
            put->setValue(platform::tbrUnpressed);
            sel->setValue(platform::tbrPressed);
            vb::MsgBox(QStringLiteral("平面図から編集したい壁を選択して下さい。"), vb::vbInformation, gAppTitle);
            // Records that put mode was asked for before a wall was chosen. The mode itself hasn't
            // changed at this point.
            mPendingKey = QStringLiteral("kPut");
            return;
        }
        put->setValue(platform::tbrPressed);
        sel->setValue(platform::tbrUnpressed);
        // The second point lies 1000 units along the wall from the first. It gives the part its
        // direction and not its width, and keeps the two points distinct, which PutBuhin requires
        // before it makes a part.
        mDragP2 = PlanPoint{mDragP1.x + 1000, mDragP1.y};
        // The mode must be 1 before OnSumbnailClick is called below. In mode 0 that method presses
        // kPut again and would come back here without end.
        mInputMode = 1;
        ClearBuhinSelection();
        DrawRitumen();
        if (mSumbnail && mSumbnail->ListIndex() < 0 && mSumbnail->ListCount() > 0)
            mSumbnail->setListIndex(0);
        if (mSumbnail) {
            const int32_t i = mSumbnail->ListIndex();
            // Called directly so that the current thumbnail becomes the part to put even if the
            // list index didn't change. With no entry selected it gets an empty name and returns
            // early.
            OnSumbnailClick(i >= 0 ? mSumbnail->List(i) : QString());
        }
        EnableSizeBoxes(true);
    }
    Toolbar1->update();
}

// Index 0 magnifies and any other index reduces. The scale is elevation units per twip, so a
// smaller scale means a larger picture. The factors 0.8 and 1.25 are inverses, so one step each
// way restores the view apart from float rounding. Level 8 is about 0.17 of the fitted scale and
// level -3 about 1.95 of it.
void frmKabeBuhin::ZoomMenu(int index)
{
    if (index == 0) {
        if (mZoomLevel >= 8)
            return;
        ++mZoomLevel;
        mRitumenScale[0] *= 0.8f;
        mRitumenScale[1] *= 0.8f;
    } else {
        if (mZoomLevel <= -3)
            return;
        --mZoomLevel;
        mRitumenScale[0] *= 1.25f;
        mRitumenScale[1] *= 1.25f;
    }
    const double sw = double(picRitumen->width()) * kTwipsPerPixel * mRitumenScale[0];
    const double sh = double(picRitumen->height()) * kTwipsPerPixel * mRitumenScale[1];
    picRitumen->setScaleWidth(sw);
    picRitumen->setScaleHeight(sh);
    // One scroll step is 100 units. The range is what the fitted extent exceeds the view by, plus
    // 2000: an extent of 12000 seen through 9600 gives (12000 - 9600 + 2000) / 100 = 44. A view
    // wider than that gives 0 and the picture stays centred.
    const int32_t rx = rnd(std::max(0.0, std::nearbyint(mFitView[4] - sw + 2000)) * 0.01);
    const int32_t ry = rnd(std::max(0.0, std::nearbyint(mFitView[5] - sh + 2000)) * 0.01);
    // Both bars share the smaller of the two ranges.
    const int32_t range = std::min(rx, ry);
    for (platform::ScrollBar* bar : {static_cast<platform::ScrollBar*>(VScroll1), static_cast<platform::ScrollBar*>(HScroll1)}) {
        // Changing a bar's limits or value can raise its change handler, which would move the view
        // and redraw while the bars are only half set. The lock makes the handlers return at once.
        mScrollLocked = true;
        // The old position is read before the limits change, so the view stays where it was as far
        // as the new range allows.
        const int v = std::clamp(bar->Value(), -range, range);
        bar->setMin(-range);
        bar->setMax(range);
        bar->setValue(v);
        mScrollLocked = false;
    }
    // The handlers were locked, so the origin is set here: the fitted centre, less half the view,
    // plus 100 units for each scroll step.
    picRitumen->setScaleLeft(mFitView[2] - sw / 2 + HScroll1->Value() * 100.0);
    picRitumen->setScaleTop(mFitView[3] - sh / 2 + VScroll1->Value() * 100.0);
    DrawRitumen();
}

void frmKabeBuhin::onVScrollChange()
{
    if (mScrollLocked)
        return;
    // Keeps the view's centre at the fitted centre plus 100 units per step. Half the current scale
    // height is subtracted because the scroll value describes the centre and the pane wants its
    // top edge.
    picRitumen->setScaleTop(VScroll1->Value() * 100.0 + mFitView[3] - picRitumen->ScaleHeight() / 2);
    DrawRitumen();
}

void frmKabeBuhin::onHScrollChange()
{
    if (mScrollLocked)
        return;
    picRitumen->setScaleLeft(double(int32_t(HScroll1->Value() * 100)) + mFitView[2] - picRitumen->ScaleWidth() / 2);
    DrawRitumen();
}

// Area zoom runs through mZoomState: 0 is off, 1 waits for the first corner and 2 for the second.
// While it isn't 0, presses in the elevation go to the zoom and not to marks, selection or
// putting.
void frmKabeBuhin::BeginZoomArea()
{
    mZoomState = 1;
    picRitumen->setCursor(Qt::CrossCursor);
    if (platform::ToolbarButton* b = Toolbar1->findButton(QStringLiteral("kZoomArea")))
        b->setValue(platform::tbrPressed);
}

void frmKabeBuhin::EndZoomArea()
{
    mZoomState = 0;
    picRitumen->unsetCursor();
    if (platform::ToolbarButton* b = Toolbar1->findButton(QStringLiteral("kZoomArea")))
        b->setValue(platform::tbrUnpressed);
    // Pressing the current mode's button again runs SetInputMode, which restores that mode's
    // buttons, size boxes and preview. mZoomState is already 0, so mouse input reaches the mode
    // again.
    if (mInputMode == 0)
        PressToolButton(QStringLiteral("kSelect"));
    else if (mInputMode == 1)
        PressToolButton(QStringLiteral("kPut"));
}

// Zooms so that the marked rectangle about fills the pane, but only to a whole zoom level, so that
// ZoomMenu can step on from there. It needs shpZoom for the size and both corners in mZoomRect for
// the centre.
void frmKabeBuhin::ZoomToRect()
{
    const platform::OverlayShape& z = picRitumen->Shape(QStringLiteral("shpZoom"), 0);
    const double W = double(picRitumen->width()) * kTwipsPerPixel, H = double(picRitumen->height()) * kTwipsPerPixel;
    // The larger of the two ratios is the scale at which the rectangle fits in both directions. It
    // must be above 0, as must the fitted scale, for the logarithm below.
    const double c = std::max(z.Width / W, z.Height / H);
    if (!(c > 0) || !(mRitumenFitScale[0] > 0))
        return;
    // Solves fit * 0.8^d = c for d and rounds it. With a fitted scale of 2 and c = 1, log(0.5) /
    // log(0.8) is about 3.1, so d = 3 and the scale becomes 2 * 0.512 = 1.024. Through the
    // rounding the view can be a little tighter or wider than the rectangle.
    int32_t d = rnd(std::log(c / mRitumenFitScale[0]) / std::log(0.8));
    // The upper end is the same level 8 at which ZoomMenu stops; the lower end only keeps the
    // value within int16_t.
    d = std::clamp<int32_t>(d, -32768, 8);
    mZoomLevel = int16_t(d);
    const float scale = float(std::pow(0.8, d) * mRitumenFitScale[0]);
    mRitumenScale[0] = mRitumenScale[1] = scale;
    const double sw = W * scale, sh = H * scale;
    picRitumen->setScaleWidth(sw);
    picRitumen->setScaleHeight(sh);
    const int32_t rw = rnd(std::max(0, rnd(mFitView[4] - sw + 2000)) * 0.01);
    const int32_t rh = rnd(std::max(0, rnd(mFitView[5] - sh + 2000)) * 0.01);
    const int32_t range = std::min(rw, rh);
    mScrollLocked = true;
    VScroll1->setMin(-range);
    VScroll1->setMax(range);
    // Turns the rectangle's centre into scroll steps from the fitted centre: a centre at 5000 with
    // the fitted one at 3000 gives 20. The sum is taken in 64 bits because two large coordinates
    // could overflow 32.
    VScroll1->setValue(std::clamp(rnd((((int64_t(mZoomRect[1]) + mZoomRect[3]) / 2) - mFitView[3]) / 100.0), -range, range));
    HScroll1->setMin(-range);
    HScroll1->setMax(range);
    HScroll1->setValue(std::clamp(rnd((((int64_t(mZoomRect[0]) + mZoomRect[2]) / 2) - mFitView[2]) / 100.0), -range, range));
    mScrollLocked = false;
    picRitumen->setScaleLeft(mFitView[2] - sw * 0.5 + HScroll1->Value() * 100.0);
    picRitumen->setScaleTop(mFitView[3] - sh * 0.5 + VScroll1->Value() * 100.0);
    DrawRitumen();
}

// ---------------------------------------------------------------------------
// Elevation mouse

int32_t frmKabeBuhin::markCount() const { return int32_t(mMarkTags.size()); }

QString frmKabeBuhin::MarkTag(int16_t index) const
{
    return index >= 0 && index < int32_t(mMarkTags.size()) ? mMarkTags[std::size_t(index)] : QString();
}

// Searches from the highest index down, so of overlapping marks the one placed last is found.
// Edges count as hits, element 0 is left out, and -1 means no visible mark lies there.
int16_t frmKabeBuhin::markAt(double x, double y) const
{
    for (int32_t i = markCount() - 1; i >= 1; --i) {
        if (!picRitumen->hasOverlay(QStringLiteral("lblMark"), i))
            continue;
        const platform::OverlayLabel& m = const_cast<platform::PictureBox*>(picRitumen)->Label(QStringLiteral("lblMark"), i);
        if (m.Visible && x >= m.Left && x <= m.Left + m.Width && y >= m.Top && y <= m.Top + m.Height)
            return int16_t(i);
    }
    return -1;
}

void frmKabeBuhin::unloadMarks()
{
    for (int32_t i = markCount() - 1; i >= 1; --i)
        picRitumen->UnloadOverlay(QStringLiteral("lblMark"), i);
    // One empty tag stays for element 0, so the next mark placed at markCount() gets index 1. With
    // an empty list it would get 0, which markAt and the mouse handlers ignore.
    mMarkTags.assign(1, QString());
}

// Passes a press to the first taker in a fixed order: a handle mark when no zoom is active, then
// the area zoom, then the current mode. Focus moves to the pane first so that the arrow keys reach
// it afterwards.
void frmKabeBuhin::onRitumenMouseDown(int button, int shift, double x, double y)
{
    picRitumen->setFocus();
    if (mZoomState == 0) {
        // A handle mark lies over the pane and takes the press.
        const int16_t m = markAt(x, y);
        if (m >= 1) {
            const platform::OverlayLabel& l = picRitumen->Label(QStringLiteral("lblMark"), m);
            // The mark keeps the mouse until release, so moves still go to it when the pointer has
            // left its small square. Its handlers get coordinates relative to the mark's top left
            // corner.
            mMarkHeld = m;
            OnLblMarkMouseDown(m, button, shift, float(x - l.Left), float(y - l.Top));
            return;
        }
    }
    const PlanPoint p{rnd(x), rnd(y)};
    if (mZoomState == 1) {
        if (button == 1) {
            mZoomRect[0] = p.x;
            mZoomRect[1] = p.y;
            platform::OverlayShape& z = picRitumen->Shape(QStringLiteral("shpZoom"), 0);
            z.Left = p.x;
            z.Top = p.y;
            z.Width = z.Height = 1;
            // The frame stays hidden until the mouse moves; the first move gives it a real size.
            z.Visible = false;
            mZoomState = 2;
        } else if (button == 2) {
            EndZoomArea();
        }
    } else if (mZoomState == 2) {
        picRitumen->Shape(QStringLiteral("shpZoom"), 0).Visible = false;
        if (button == 1) {
            mZoomRect[2] = p.x;
            mZoomRect[3] = p.y;
            ZoomToRect();
            // Area zoom stays on after a zoom, ready for another rectangle. A right press drops a
            // started rectangle first, and only a right press in state 1 leaves the zoom.
            mZoomState = 1;
        } else if (button == 2) {
            mZoomState = 1;
        }
    } else if (mInputMode == 0) {
        SelectModeMouseDown(button, shift, float(x), float(y));
    } else {
        PutBuhin(button, shift, float(x), float(y));
    }
}

void frmKabeBuhin::onRitumenMouseMove(int button, int shift, double x, double y)
{
    if (mMarkHeld >= 1) {
        const platform::OverlayLabel& l = picRitumen->Label(QStringLiteral("lblMark"), mMarkHeld);
        OnLblMarkMouseMove(mMarkHeld, button, shift, float(x - l.Left), float(y - l.Top));
        return;
    }
    if (mZoomState == 2) {
        if (rnd(x) != mZoomRect[2] || rnd(y) != mZoomRect[3]) {
            mZoomRect[2] = rnd(x);
            mZoomRect[3] = rnd(y);
            platform::OverlayShape& z = picRitumen->Shape(QStringLiteral("shpZoom"), 0);
            // The frame starts at the smaller coordinate, so it can be drawn in any direction.
            // From 500 back to 300 gives Left 300 and Width 201.
            z.Left = x > mZoomRect[0] ? mZoomRect[0] : rnd(x);
            z.Top = y > mZoomRect[1] ? mZoomRect[1] : rnd(y);
            z.Width = std::fabs(mZoomRect[0] - x) + 1;
            z.Height = std::fabs(mZoomRect[1] - y) + 1;
            z.Visible = true;
            picRitumen->update();
        }
    } else if (mZoomState == 0) {
        if (mInputMode == 0)
            SelectModeMouseMove(button, shift, float(x), float(y));
        else
            PutModeMouseMove(button, shift, float(x), float(y));
    }
}

void frmKabeBuhin::onRitumenMouseUp(int button, int shift, double x, double y)
{
    if (mMarkHeld >= 1) {
        const int16_t m = mMarkHeld;
        // The hold is released before the handler runs, since that handler changes the part and
        // redraws the pane; the next move is then an ordinary one.
        mMarkHeld = -1;
        const platform::OverlayLabel& l = picRitumen->Label(QStringLiteral("lblMark"), m);
        OnLblMarkMouseUp(m, button, shift, float(x - l.Left), float(y - l.Top));
        return;
    }
    if (mInputMode == 0)
        SelectModeMouseUp(button, shift, float(x), float(y));
}

// Works by mMouseState: 0 is idle, 1 has a rubber rectangle open, 5 is moving parts. The rectangle
// goes from click to click, without holding the button: one left press opens it, the next selects,
// and a right press drops it. Moving is a real drag that ends in SelectModeMouseUp.
void frmKabeBuhin::SelectModeMouseDown(int button, int shift, float x, float y)
{
    const bool ctrl = (shift & 2) != 0;
    const PlanPoint p{rnd(x), rnd(y)};
    if (mMouseState == 0 && button == 1) {
        const int32_t i = HitKabeBuhin(x, y);
        if (i == -1) {
            if (!ctrl)
                ClearBuhinSelection();
            mSelCount = 0;
            mMouseState = 1;
            mDragP1 = mDragP2 = p;
            platform::OverlayShape& s = picRitumen->Shape(QStringLiteral("rectShape"), 0);
            s.BorderWidth = 1;
            s.BorderStyle = 3;
            ShowRubberRect(mDragP1, mDragP2);
            return;
        }
        KabeBuhinItem& it = mKabeBuhin[i];
        // A plain press on an unselected part replaces the selection. On a part that is already
        // selected the group is kept, so that it can be moved as a whole.
        if (!ctrl && !it.Selected)
            ClearBuhinSelection();
        // Only a part that was selected before this press can be dragged, so the first press
        // selects and a second one moves.
        if (!ctrl && it.Selected) {
            const PlanPoint g = FindGrabPoint(x, y);
            mDragP1 = mDragP2 = g;
            // Holds the distance from the pointer to the grabbed point, so that this point, and
            // not the pointer, is snapped. A corner at 1000 pressed at 1030 gives -30; with the
            // pointer at 1230 the snap starts from 1200.
            mDragOffset = PlanPoint{rnd(g.x - x), rnd(g.y - y)};
            mMouseState = 5;
        }
        // Tested again after the drag branch: a plain press on a selected part changes nothing
        // here, while Ctrl switches the part off.
        if (!it.Selected) {
            it.Selected = -1;
            ++mSelCount;
            ShowSelectedSizes();
        } else if (ctrl) {
            it.Selected = 0;
            --mSelCount;
            ShowSelectedSizes();
        }
        DrawRitumen();
    } else if (mMouseState == 0 && button == 2) {
        mnuPop_Delete->setEnabled(mSelCount != 0);
        if (popupHook)
            popupHook(*mnuPop);
        else
            mnuPop->exec(QCursor::pos());
    } else if (mMouseState == 1 && button == 1) {
        mMouseState = 0;
        platform::OverlayShape& s = picRitumen->Shape(QStringLiteral("rectShape"), 0);
        s.Visible = false;
        // The selection takes its rectangle from the overlay shape, so the area used is the one
        // last shown and not the position of this second click.
        const PlanPoint r{rnd(s.Left), rnd(s.Top)};
        const PlanPoint q{rnd(rnd(s.Left) + s.Width), rnd(rnd(s.Top) + s.Height)};
        mSelCount = SelectBuhinInRect(r, q, ctrl);
        ShowSelectedSizes();
        DrawRitumen();
        mDragP1 = p;
    } else if (mMouseState == 1 && button == 2) {
        mMouseState = 0;
        mDragP1 = p;
        picRitumen->Shape(QStringLiteral("rectShape"), 0).Visible = false;
        picRitumen->update();
    }
}

// During a drag only the blue outlines and the circle move; the parts and their records wait for
// the release.
void frmKabeBuhin::SelectModeMouseMove(int, int, float x, float y)
{
    if (mMouseState == 1) {
        mDragP2 = PlanPoint{rnd(x), rnd(y)};
        ShowRubberRect(mDragP1, mDragP2);
    } else if (mMouseState == 5) {
        PlanPoint q;
        SnapRitumenPoint(x + mDragOffset.x, y + mDragOffset.y, q);
        if (!(q == mDragP2)) {
            // The outlines move by the step since the last snapped point. mDragP1 stays at the
            // start, so mDragP2 - mDragP1 is the whole distance at release.
            MoveSelectionLines(q.x - mDragP2.x, q.y - mDragP2.y);
            mDragP2 = q;
        }
    }
}

void frmKabeBuhin::SelectModeMouseUp(int, int, float, float)
{
    if (mMouseState != 5)
        return;
    // Applies the whole snapped distance at once, then removes the outlines and redraws the parts
    // in their new place.
    MoveSelectedParts(mDragP2.x - mDragP1.x, mDragP2.y - mDragP1.y);
    ClearLineSelect();
    DrawRitumen();
    mMouseState = 0;
}

void frmKabeBuhin::PutModeMouseMove(int, int, float x, float y)
{
    PlanPoint q;
    SnapRitumenPoint(x, y, q);
    if (!mKabeChosen)
        return;
    // The ghost is drawn and removed by the same toggle, so it must be toggled with the old points
    // before they change. Otherwise the old picture would stay in the pane. The last argument
    // holds back the refresh until the new ghost is drawn.
    if (mGhostShown)
        ToggleBuhinGhost(mDragP1, mDragP2, true);
    ShowPointMark(q);
    mDragP1 = q;
    mDragP2 = PlanPoint{q.x + 1000, q.y};
    ToggleBuhinGhost(mDragP1, mDragP2, false);
}

// Moves the selected parts by the cursor span. v runs downwards, so Up is negative: a span of 50
// gives dy = -50 and raises the mounting height by 50. Text that isn't a number gives a step of 0.
void frmKabeBuhin::OnRitumenKeyDown(int keyCode, int)
{
    const int32_t s = rnd(txtSpan->Text().toDouble());
    int32_t dx = 0, dy = 0;
    switch (keyCode) {
    case Qt::Key_Up: dy = -s; break;
    case Qt::Key_Down: dy = s; break;
    case Qt::Key_Left: dx = -s; break;
    case Qt::Key_Right: dx = s; break;
    default: return;
    }
    MoveSelectedParts(dx, dy);
    DrawRitumen();
}

bool frmKabeBuhin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picRitumen && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right) {
            OnRitumenKeyDown(k, 0);
            // Taking the arrow keys here keeps them from also acting as the toolkit's own
            // navigation keys.
            return true;
        }
    }
    if (txtSpan && watched == txtSpan->lineEdit()) {
        if (event->type() == QEvent::FocusIn) {
            // Keeps the text from before the edit, to be put back on leaving the box if the new
            // text isn't a number.
            txtSpan->Tag = txtSpan->Text();
            txtSpan->lineEdit()->selectAll();
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
            // Return only moves the focus away. The FocusOut branch below then checks and saves
            // the text, so leaving the box by mouse or by key has the same effect.
            picRitumen->setFocus();
            return true;
        } else if (event->type() == QEvent::FocusOut) {
            double v = 0;
            if (numeric(txtSpan->Text(), v))
                SaveHeimenSetting(QStringLiteral("KABEBUHIN"), QStringLiteral("CursorSpan"), txtSpan->Text());
            else
                txtSpan->setText(txtSpan->Tag);
        }
    }
    for (int16_t k = 0; k < 4; ++k)
        if (Text1[k] && watched == Text1[k]->lineEdit() && event->type() == QEvent::KeyPress &&
            (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
             static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter)) {
            // Return and the keypad's Enter both arrive as key code 13, the value
            // OnSizeBoxKeyPress accepts.
            OnSizeBoxKeyPress(k, 13);
            return true;
        }
    return platform::DefaultForm<frmKabeBuhin>::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Putting, sizing, deleting

void frmKabeBuhin::OnSumbnailClick(const QString& file)
{
    if (mInputMode == 0) {
        PressToolButton(QStringLiteral("kPut"));
        if (mInputMode == 0)
            return;
    }
    if (file.isEmpty())
        return;
    const QString name = Gaiyo::PathChangeExt(mBuhinFolderRel + file, QStringLiteral(".tdd"));
    mSet3DBihinChange(name, 0);
    const int32_t i = mSumbnail ? mSumbnail->ListIndex() : -1;
    // The list index serves directly as the index into mBuhinLib, so both must keep the same
    // order. A shape is read only on its first use, under a wait cursor.
    if (BuhinShape* e = mBuhinLib.find(i)) {
        if (!e->Loaded) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ReadBuhinShape(int16_t(i), e->FileName);
            QApplication::restoreOverrideCursor();
        }
        DrawBuhinPreview(i);
    }
}

// Makes a part at the ghost's position: a new node in draw list 11, its record, and the item shown
// in the elevation. The ghost is toggled at the start and again at the end, so the code between
// must not return early or the pair would be broken.
void frmKabeBuhin::PutBuhin(int button, int, float, float)
{
    if (!mKabeChosen)
        return;
    ToggleBuhinGhost(mDragP1, mDragP2, false);
    if (button == 1 && !(mDragP1 == mDragP2)) {
        const int32_t li = mSumbnail ? mSumbnail->ListIndex() : -1;
        // Without a chosen file the part would have no 3D model: nothing is made.
        if (li < 0 || mCurBuhin.PartName.isEmpty()) {
            vb::Beep();
        } else if (const int16_t n = CommonETCModule::AddDrawLink(11); n >= 0) {
            const BuhinShape* e = mBuhinLib.find(li);
            // For a shape with dOffset set, the part is shifted by its own depth against the
            // wall's outward distance.
            const double t = e && e->dOffset ? -double(e->Depth) : 0.0;
            // The start depth is read from its box here, so a typed value counts even without
            // Return. The other three sizes come from members that OnSizeBoxKeyPress sets. Text
            // that isn't an integer gives 0.
            mPutDepthStart = Text1[3]->Text().toInt();
            const double s = t + mKabeOffset + gKabeAtu[1] + mPutDepthStart;
            const double dx = mKabeDir[0], dy = mKabeDir[1];
            const double u1 = mDragP1.x, u2 = mDragP2.x;
            // The mounting height is the part's lower edge; elevation v is the negative height,
            // hence the sign.
            MountHeight(mCurBuhin) = -mDragP1.y;
            DrawNode& d = gDrawNode[n];
            d.Kind = ObjKind::Buhin;
            d.Code = 1;
            d.PointCount = 2;
            d.Points.redim(2);
            // Turns the elevation back into plan: P = -u * d + s * (dy, -dx), with s the distance
            // square to the wall. For d = (1, 0), u = -3000 and s = 100 this gives (3000, -100).
            // Projecting P on d returns 3000, which is -u.
            d.Points[0] = PlanPoint{rnd(-u1 * dx + s * dy), rnd(-u1 * dy - s * dx)};
            d.Points[1] = PlanPoint{rnd(-u2 * dx + s * dy), rnd(-u2 * dy - s * dx)};
            const int16_t r = FileIOModule::AllocBuhinRec(n);
            d.RecIndex = r;
            BuhinRec& rec = gBuhinRec[r];
            // AllocBuhinRec has set the owner in the new record. Copying mCurBuhin over it would
            // lose that, so the value is saved and put back.
            const int16_t owner = rec.Owner;
            rec = mCurBuhin;
            rec.Owner = owner;
            RecHeight(rec) = mPutHeight;
            RecWidth(rec) = mPutWidth;
            RecDepth(rec) = mPutDepth;
            PutFlag(rec) = -1;
            // Grows the list by ten before the write, so the index mKabeBuhinCount is within
            // bounds.
            if (mKabeBuhinCount >= mKabeBuhin.ubound())
                mKabeBuhin.redimPreserve(mKabeBuhinCount + 10);
            KabeBuhinItem& it = mKabeBuhin[mKabeBuhinCount];
            it = KabeBuhinItem{};
            it.FileName = mCurBuhin.PartName;
            it.Node = n;
            it.x = mDragP1.x;
            it.y = mDragP1.y;
            it.x2 = mDragP2.x;
            it.y2 = mDragP2.y;
            // The shown size is the stored one.
            it.Width = mPutWidth;
            it.Height = mPutHeight;
            if (e) {
                it.SegCount = e->SegCount;
                it.Segs = e->Segs;
            }
            SetBuhinCorners(mKabeBuhinCount);
            ScalePartShape(mKabeBuhinCount);
            // Counted only once corners and segments are set. The two calls above take the index
            // directly and don't depend on the count.
            ++mKabeBuhinCount;
            DrawRitumen();
            partsChanged(mPartsChanged);
        }
    }
    ToggleBuhinGhost(mDragP1, mDragP2, false);
}

// Locking the boxes also empties them; unlocking leaves their text alone, so values filled in
// beforehand by ShowSelectedSizes survive.
void frmKabeBuhin::EnableSizeBoxes(bool enable)
{
    for (platform::TextBox* t : Text1) {
        if (!enable)
            t->setText(QString());
        t->setEnabled(enable);
        t->setBackColor(enable ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
    }
}

// Fills the size boxes from the selected parts. A box shows a value only if all of them agree:
// widths 900, 900 and 1200 leave it empty, and it can't fill again because a number never equals
// the empty text. Parts without a record or points are passed over.
void frmKabeBuhin::ShowSelectedSizes()
{
    bool first = true;
    const double dx = mKabeDir[0], dy = mKabeDir[1];
    for (int32_t i = 0; i < mKabeBuhinCount; ++i) {
        const KabeBuhinItem& it = mKabeBuhin[i];
        if (!it.Selected)
            continue;
        BuhinRec* r = recOf(it.Node);
        const DrawNode* d = gDrawNode.find(it.Node);
        if (!r || !d || d->Points.size() < 1)
            continue;
        const PlanPoint p0 = d->Points[0];
        // The part's distance square to the wall, measured from the same base PutBuhin adds. For a
        // shape with dOffset it includes the shift by its depth, so it differs from the start
        // depth typed when putting.
        const double e = (p0.x * dy - p0.y * dx) - (gKabeAtu[1] + mKabeOffset);
        const QString v[4] = {QString::number(it.Width), QString::number(it.Height), QString::number(RecDepth(*r)),
                              QString::number(e)};
        for (int k = 0; k < 4; ++k) {
            if (first)
                Text1[k]->setText(v[k]);
            else if (Text1[k]->Text() != v[k])
                Text1[k]->setText(QString());
        }
        first = false;
    }
    // first is still true when no usable part is selected; the boxes are then emptied and locked.
    EnableSizeBoxes(!first);
    if (first)
        return;
}

// Writes one box (0 width, 1 height, 2 depth, 3 distance from the wall) to every selected part
// that has a node and a record. Width and height are kept both in the record and in the shown item
// and must change together.
void frmKabeBuhin::ApplySizeToSelected(int16_t k)
{
    const double dx = mKabeDir[0], dy = mKabeDir[1];
    const int32_t v = Text1[k]->Text().toInt();
    for (int32_t i = 0; i < mKabeBuhinCount; ++i) {
        KabeBuhinItem& it = mKabeBuhin[i];
        if (!it.Selected)
            continue;
        BuhinRec* r = recOf(it.Node);
        DrawNode* d = gDrawNode.find(it.Node);
        if (!r || !d)
            continue;
        if (k == 0) {
            RecWidth(*r) = v;
            it.Width = v;
        } else if (k == 1) {
            RecHeight(*r) = v;
            it.Height = v;
        } else if (k == 2) {
            RecDepth(*r) = v;
        } else {
            for (int32_t j = 0; j < 2 && j < int32_t(d->Points.size()); ++j) {
                PlanPoint& P = d->Points[j];
                // Keeps the position along the wall and replaces only the distance square to it.
                // With d = (1, 0), P = (3000, -100), a base of 100 and v = 50, u is -3000 and s is
                // 150, so P becomes (3000, -150).
                const double u = std::nearbyint(-(P.x * dx + P.y * dy));
                const double s = std::nearbyint(v + gKabeAtu[1] + mKabeOffset);
                P = PlanPoint{rnd(-u * dx + s * dy), rnd(-u * dy - s * dx)};
            }
        }
        // Corners and scaled segments are derived from the item's size, so both are renewed before
        // the redraw.
        SetBuhinCorners(i);
        ScalePartShape(i);
    }
    DrawRitumen();
    partsChanged(mPartsChanged);
}

// Width, height and depth must lie within 1 to 30000; the distance from the wall may also be zero
// or negative, down to -30000. Other input only beeps and leaves the text in the box. In select
// mode the value goes to the selected parts, in put mode to the next part.
void frmKabeBuhin::OnSizeBoxKeyPress(int16_t k, int key)
{
    if (key != 13 || k < 0 || k > 3)
        return;
    double v = 0;
    const bool ok = numeric(Text1[k]->Text(), v) &&
                    (k == 3 ? (v >= -30000 && v <= 30000) : (v >= 1 && v <= 30000));
    if (!ok) {
        vb::Beep();
        return;
    }
    if (mInputMode == 0) {
        ApplySizeToSelected(k);
    } else {
        // Removes the ghost while the old size still holds, because the toggle must draw the same
        // figure to erase it. It is drawn again below with the new size.
        ToggleBuhinGhost(mDragP1, mDragP2, true);
        int32_t* f[4] = {&mPutWidth, &mPutHeight, &mPutDepth, &mPutDepthStart};
        *f[k] = rnd(v);
        ToggleBuhinGhost(mDragP1, mDragP2, false);
    }
}

void frmKabeBuhin::OnMnuPopDelete()
{
    PlanHost& plan = planHost();
    // Deleting works on the plan's own selection, so that is emptied first. Otherwise objects
    // selected earlier in the plan could go too.
    plan.ClearAllSelect();
    for (int32_t i = 0; i < mKabeBuhinCount; ++i)
        if (mKabeBuhin[i].Selected)
            plan.SetSelect(mKabeBuhin[i].Node, -1);
    CommonETCModule::DeleteSelectedObjects(11);
    // The items refer to nodes that may be gone now, so the list is built again before anything
    // draws or measures it.
    LoadKabeBuhin();
    DrawRitumen();
    ShowSelectedSizes();
    partsChanged(mPartsChanged);
}

// ---------------------------------------------------------------------------
// Handle marks and resizing

void frmKabeBuhin::PlaceMark(int16_t index, PlanPoint centre, int16_t a, const QString& tag)
{
    platform::OverlayLabel& m = picRitumen->Label(QStringLiteral("lblMark"), index);
    m.Left = centre.x - a / 2;
    m.Top = centre.y - a / 2;
    m.Width = m.Height = a;
    m.Visible = true;
    m.BackColor = vb::RGB(0, 255, 0);
    m.BackStyle = 1;
    if (int32_t(mMarkTags.size()) <= index)
        mMarkTags.resize(std::size_t(index) + 1);
    mMarkTags[std::size_t(index)] = tag;
}

// Places eight handles on a part, clockwise from the top left: even numbers are corners, odd ones
// the middles of the sides. Tag "3@2" is the top right corner of part 3. Each PlaceMark lengthens
// the tag list, so markCount() gives the next free index every time.
void frmKabeBuhin::ShowPartMarks(int32_t i)
{
    const KabeBuhinItem* it = mKabeBuhin.find(i);
    if (!it)
        return;
    if (mMarkTags.empty())
        mMarkTags.assign(1, QString());
    // The side is 10 pixels in elevation units, so handles keep their size on screen at any zoom:
    // at scale 2 it is 10 * 15 * 2 = 300.
    const int16_t a = int16_t(std::clamp(rnd(10.0 * kTwipsPerPixel * mRitumenScale[0]), -32768, 32767));
    for (int j = 0; j < 4; ++j) {
        PlaceMark(int16_t(markCount()), it->C[j], a, QStringLiteral("%1@%2").arg(i).arg(2 * j));
        const PlanPoint& p = it->C[j];
        const PlanPoint& q = it->C[(j + 1) % 4];
        const PlanPoint mid{rnd((double(p.x) + q.x) / 2), rnd((double(p.y) + q.y) / 2)};
        PlaceMark(int16_t(markCount()), mid, a, QStringLiteral("%1@%2").arg(i).arg(2 * j + 1));
    }
}

namespace {
// Splits "part@handle" and accepts handles 0 to 7 only. The part index isn't checked against the
// list, so callers look it up themselves. Both outputs may be written even when the result is
// false.
bool splitTag(const QString& tag, int32_t& i, int16_t& n)
{
    const int at = tag.indexOf(QLatin1Char('@'));
    if (at < 0)
        return false;
    bool ok1 = false, ok2 = false;
    i = tag.left(at).toInt(&ok1);
    n = int16_t(tag.mid(at + 1).toInt(&ok2));
    return ok1 && ok2 && n >= 0 && n <= 7;
}
} // namespace

void frmKabeBuhin::OnLblMarkMouseDown(int16_t index, int, int, float, float)
{
    int32_t i = 0;
    int16_t n = 0;
    if (!splitTag(MarkTag(index), i, n) || !mKabeBuhin.find(i))
        return;
    unloadLineSelectAbove0();
    mLineSelectCount = 0;
    const KabeBuhinItem& it = mKabeBuhin[i];
    for (int k = 0; k < 4; ++k) {
        // Element 0 remains after the unloading, so the four sides get elements 1 to 4.
        // OnLblMarkMouseMove counts on these numbers when it reshapes the outline.
        mLineSelectCount = lineSelectCount();
        platform::OverlayLine& l = picRitumen->OverlayLineItem(QStringLiteral("LineSelect"), mLineSelectCount);
        l.X1 = it.C[k].x;
        l.Y1 = it.C[k].y;
        l.X2 = it.C[(k + 1) % 4].x;
        l.Y2 = it.C[(k + 1) % 4].y;
        l.BorderWidth = 3;
        l.BorderColor = vb::RGB(0, 0, 255);
        l.DrawMode = 6;
        l.Visible = true;
    }
    // The drag starts from the handle's centre, not from the pointer. Even handles use corner n /
    // 2, odd ones the middle between two corners; for handle 7 these are C[3] and C[0].
    if (n % 2 == 0) {
        mDragP1 = it.C[n / 2];
    } else {
        const PlanPoint& p = it.C[(n - 1) / 2];
        const PlanPoint& q = it.C[((n + 1) / 2) % 4];
        mDragP1 = PlanPoint{rnd((double(p.x) + q.x) / 2), rnd((double(p.y) + q.y) / 2)};
    }
    mMarkDragDX = mMarkDragDY = 0;
    mMarkDrag = true;
    picRitumen->update();
}

// Reshapes only the outline and keeps the result in mMarkDragDX and mMarkDragDY; the part changes
// on release. The handles stay in place during the drag, so DX and DY are the whole distance from
// the start and not a step.
void frmKabeBuhin::OnLblMarkMouseMove(int16_t index, int button, int shift, float x, float y)
{
    int32_t i = 0;
    int16_t n = 0;
    if (!mMarkDrag || !splitTag(MarkTag(index), i, n) || !mKabeBuhin.find(i))
        return;
    (void)button;
    const KabeBuhinItem& it = mKabeBuhin[i];
    const float qx = float(mDragP1.x + x), qy = float(mDragP1.y + y);
    PlanPoint P;
    SnapRitumenPoint(qx, qy, P);
    float DX = float(int64_t(P.x) - mDragP1.x), DY = float(int64_t(P.y) - mDragP1.y);
    const bool leftE = n == 0 || n == 6 || n == 7, rightE = n == 2 || n == 3 || n == 4;
    const bool topE = n == 0 || n == 1 || n == 2, bottomE = n == 4 || n == 5 || n == 6;
    // Stops a moved edge 10 units short of the opposite one. With the left edge at 0 and the right
    // one at 900, DX for the left edge ends at 890. Only edges that belong to the handle are
    // limited; the other direction has no effect on the outline.
    auto limits = [&] {
        if (leftE && double(it.C[3].x) + DX > double(it.C[2].x) - 10)
            DX = float(double(it.C[2].x) - 10 - it.C[3].x);
        if (rightE && double(it.C[1].x) + DX < double(it.C[0].x) + 10)
            DX = float(double(it.C[0].x) + 10 - it.C[1].x);
        if (topE && double(it.C[0].y) + DY > double(it.C[3].y) - 10)
            DY = float(double(it.C[3].y) - 10 - it.C[0].y);
        if (bottomE && double(it.C[2].y) + DY < double(it.C[0].y) + 10)
            DY = float(double(it.C[0].y) + 10 - it.C[2].y);
    };
    limits();
    // Shift at a corner keeps the proportions. At the top left and bottom right DX and DY have the
    // same sign, at the other two corners opposite signs. For a part of 1000 x 500 pulled at the
    // bottom right by 200 and 50, the ratios are 0.2 and 0.1, so DY becomes 100.
    if ((shift & 1) && n % 2 == 0 && it.Width != 0 && it.Height != 0) {
        const double w = it.Width, h = it.Height;
        const double rx = DX / w, ry = DY / h;
        if (n == 0 || n == 4) {
            if (ry < rx)
                DY = float(DX * h / w);
            else
                DX = float(DY * w / h);
        } else {
            if (ry < rx)
                DY = float(-DX * h / w);
            else
                DX = float(-DY * w / h);
        }
        // The limits again, so that no side shrinks below 10 mm.
        limits();
    }
    const double L = leftE ? it.C[3].x + DX : it.C[3].x;
    const double R = rightE ? it.C[1].x + DX : it.C[1].x;
    const double T = topE ? it.C[0].y + DY : it.C[0].y;
    const double B = bottomE ? it.C[2].y + DY : it.C[2].y;
    const double xs[5] = {L, R, R, L, L}, ys[5] = {T, T, B, B, T};
    for (int k = 0; k < 4; ++k) {
        if (!picRitumen->hasOverlay(QStringLiteral("LineSelect"), k + 1))
            break;
        platform::OverlayLine& l = picRitumen->OverlayLineItem(QStringLiteral("LineSelect"), k + 1);
        l.X1 = xs[k];
        l.Y1 = ys[k];
        l.X2 = xs[k + 1];
        l.Y2 = ys[k + 1];
    }
    mMarkDragDX = DX;
    mMarkDragDY = DY;
    picRitumen->update();
}

// Applies the distance found during the drag to the item and its record alike. The outline is
// removed first, so it disappears even if the part can't be found.
void frmKabeBuhin::OnLblMarkMouseUp(int16_t index, int, int, float, float)
{
    int32_t i = 0;
    int16_t n = 0;
    if (MarkTag(index).isEmpty())
        return;
    unloadLineSelectAbove0();
    mLineSelectCount = 0;
    mMarkDrag = false;
    if (!splitTag(MarkTag(index), i, n) || !mKabeBuhin.find(i))
        return;
    const double DX = mMarkDragDX, DY = mMarkDragDY;
    KabeBuhinItem& it = mKabeBuhin[i];
    BuhinRec* R = recOf(it.Node);
    DrawNode* node = gDrawNode.find(it.Node);
    if (!R || !node)
        return;
    auto add = [](int32_t& v, double d) { v = rnd(v + d); };
    bool leftMoved = false;
    switch (n) {
    // x is the left edge and y the lower one, with v running downwards. A top left drag of (100,
    // -50) makes the part 100 narrower and 50 higher and moves x by 100. The lower edge stays, so
    // the mounting height doesn't change; only the handles on the lower side alter it.
    case 0: add(it.Width, -DX); add(RecWidth(*R), -DX); add(it.Height, -DY); add(RecHeight(*R), -DY); add(it.x, DX); leftMoved = true; break;
    case 1: add(it.Height, -DY); add(RecHeight(*R), -DY); break;
    case 2: add(it.Width, DX); add(RecWidth(*R), DX); add(it.Height, -DY); add(RecHeight(*R), -DY); break;
    case 3: add(it.Width, DX); add(RecWidth(*R), DX); break;
    case 4: add(it.Width, DX); add(RecWidth(*R), DX); add(it.Height, DY); add(RecHeight(*R), DY); add(it.y, DY); add(MountHeight(*R), -DY); break;
    case 5: add(it.Height, DY); add(RecHeight(*R), DY); add(it.y, DY); add(MountHeight(*R), -DY); break;
    case 6: add(it.Width, -DX); add(RecWidth(*R), -DX); add(it.Height, DY); add(RecHeight(*R), DY); add(it.x, DX); add(it.y, DY); add(MountHeight(*R), -DY); leftMoved = true; break;
    case 7: add(it.Width, -DX); add(RecWidth(*R), -DX); add(it.x, DX); leftMoved = true; break;
    default: break;
    }
    SetBuhinCorners(i);
    ScalePartShape(i);
    if (leftMoved && node->Points.size() >= 2) {
        // The node's points mark the left end, so they follow only when that edge moved. u runs
        // against the wall's direction, hence the minus: with d = (1, 0) and DX = 100 the points
        // move by -100 in x.
        const int32_t ex = rnd(-DX * mKabeDir[0]), ey = rnd(-DX * mKabeDir[1]);
        for (int j = 0; j < 2; ++j) {
            node->Points[j].x += ex;
            node->Points[j].y += ey;
        }
    }
    DrawRitumen();
    partsChanged(mPartsChanged);
}

// Fits the library outline to the part's current size. It always starts from the unscaled library
// segments, so repeated resizing doesn't add up rounding errors. A part without a library shape
// keeps the segments it has.
void frmKabeBuhin::ScalePartShape(int32_t i)
{
    KabeBuhinItem* it = mKabeBuhin.find(i);
    if (!it)
        return;
    int16_t k = -1;
    FindBuhinShape(*it, k);
    if (k == -1)
        return;
    if (!mBuhinLib[k].Loaded)
        ReadBuhinShape(k, mBuhinLib[k].FileName);
    const BuhinShape& e = mBuhinLib[k];
    BuhinRec* R = recOf(it->Node);
    if (!R)
        return;
    it->SegCount = e.SegCount;
    // The extent of the model itself, which resizing leaves alone; only the stored width and
    // height change. A model from -450 to 450 shown 1800 wide gives a factor of 2, and a segment
    // point at x = 300 goes to 600.
    const double ew = double(MaxX(*R)) - MinX(*R), eh = double(MaxHeight(*R)) - MinHeight(*R);
    // A model without extent keeps its shape unscaled.
    const float sx = ew != 0 ? float(it->Width / ew) : 1.0f;
    const float sy = eh != 0 ? float(it->Height / eh) : 1.0f;
    // The argument is the upper bound: n segments need points 0 to 2n - 1. Without segments one
    // unused element remains.
    it->Segs.redim(std::max<int32_t>(2 * e.SegCount - 1, 0));
    for (int32_t p = 0; p < 2 * e.SegCount && p < int32_t(e.Segs.size()); ++p)
        it->Segs[p] = PlanPoint{rnd(sx * e.Segs[p].x), rnd(sy * e.Segs[p].y)};
}

// ---------------------------------------------------------------------------
// Grab point and moving

PlanPoint frmKabeBuhin::FindGrabPoint(float x, float y)
{
    mLineSelectCount = 0;
    unloadLineSelectAbove0();
    PlanPoint best{0, 0};
    double bd = 0;
    bool first = true;
    for (int32_t i = 0; i < mKabeBuhinCount; ++i) {
        if (!mKabeBuhin[i].Selected)
            continue;
        const PlanPoint p = NearestPartPoint(int16_t(i), x, y);
        const double d = (double(p.x) - x) * (double(p.x) - x) + (double(p.y) - y) * (double(p.y) - y);
        if (first || d < bd) {
            best = p;
            bd = d;
            first = false;
        }
    }
    platform::OverlayShape& c = picRitumen->Shape(QStringLiteral("crclShape"), 0);
    c.Shape = 3;
    c.BorderColor = 0;
    c.BorderWidth = 1;
    c.DrawMode = 13;
    c.FillStyle = 0;
    c.FillColor = vb::RGB(255, 255, 255);
    c.Width = 10.0 * kTwipsPerPixel * mRitumenScale[0];
    c.Height = 10.0 * kTwipsPerPixel * mRitumenScale[1];
    c.Left = best.x - c.Width / 2;
    c.Top = best.y - c.Height / 2;
    c.Visible = true;
    picRitumen->update();
    return best;
}

// Compares nine points: the centre, four corners and four side middles. Only a strictly smaller
// distance replaces the best so far, so on a tie the earlier one wins, beginning with the centre.
// Distances stay squared and in double, as products of large coordinates would overflow 32 bits.
PlanPoint frmKabeBuhin::NearestPartPoint(int16_t i, float x, float y)
{
    const KabeBuhinItem* it = mKabeBuhin.find(i);
    if (!it)
        return PlanPoint{0, 0};
    auto d2 = [&](PlanPoint p) { return (double(p.x) - x) * (double(p.x) - x) + (double(p.y) - y) * (double(p.y) - y); };
    PlanPoint best{rnd((double(it->C[0].x) + it->C[2].x) / 2), rnd((double(it->C[0].y) + it->C[2].y) / 2)};
    double bd = d2(best);
    for (int k = 0; k < 4; ++k) {
        const PlanPoint a = it->C[k], b = it->C[(k + 1) % 4];
        {
            // Element 0 serves the first line; later ones are loaded on use.
            platform::OverlayLine& l = picRitumen->OverlayLineItem(QStringLiteral("LineSelect"), mLineSelectCount);
            l.X1 = a.x;
            l.Y1 = a.y;
            l.X2 = b.x;
            l.Y2 = b.y;
            l.BorderWidth = 3;
            l.BorderColor = vb::RGB(0, 0, 255);
            l.DrawMode = 6;
            l.Visible = true;
            ++mLineSelectCount;
        }
        if (d2(a) < bd) {
            bd = d2(a);
            best = a;
        }
        const PlanPoint m{rnd((double(a.x) + b.x) / 2), rnd((double(a.y) + b.y) / 2)};
        if (d2(m) < bd) {
            bd = d2(m);
            best = m;
        }
    }
    return best;
}

// Shifts every outline, element 0 included, together with the grab circle. It takes a step and not
// a total, because the new positions build on the present ones.
void frmKabeBuhin::MoveSelectionLines(int32_t dx, int32_t dy)
{
    const int32_t n = lineSelectCount();
    for (int32_t k = 0; k < n; ++k) {
        platform::OverlayLine& l = picRitumen->OverlayLineItem(QStringLiteral("LineSelect"), k);
        l.X1 += dx;
        l.X2 += dx;
        l.Y1 += dy;
        l.Y2 += dy;
    }
    platform::OverlayShape& c = picRitumen->Shape(QStringLiteral("crclShape"), 0);
    c.Left += dx;
    c.Top += dy;
    picRitumen->update();
}

// Moves the selected parts in the elevation and in the model. dx runs along the wall and shifts
// the plan points; dy changes only the mounting height. Redrawing is left to the caller.
void frmKabeBuhin::MoveSelectedParts(int32_t dx, int32_t dy)
{
    // A step along the elevation is the opposite step along d: for d = (0.6, 0.8) and dx = 100 the
    // plan points move by (-60, -80). It is worked out once, so all parts of a group shift equally
    // and keep their spacing.
    const int32_t ex = rnd(dx * -mKabeDir[0]), ey = rnd(dx * -mKabeDir[1]);
    bool moved = false;
    for (int32_t i = 0; i < mKabeBuhinCount; ++i) {
        KabeBuhinItem& it = mKabeBuhin[i];
        if (!it.Selected)
            continue;
        it.x += dx;
        it.y += dy;
        it.x2 += dx;
        it.y2 += dy;
        // The corners are shifted along with the item, so they needn't be computed again. The
        // segments need no change: ScalePartShape fills them without the part's position.
        for (PlanPoint& c : it.C) {
            c.x += dx;
            c.y += dy;
        }
        if (DrawNode* d = gDrawNode.find(it.Node); d && d->Points.size() >= 2) {
            for (int j = 0; j < 2; ++j) {
                d->Points[j].x += ex;
                d->Points[j].y += ey;
            }
        }
        if (BuhinRec* r = recOf(it.Node))
            MountHeight(*r) = -it.y;
        moved = true;
    }
    // Without a selected part nothing counts as changed, so an arrow key pressed with no selection
    // doesn't mark the drawing as modified.
    if (moved)
        partsChanged(mPartsChanged);
}
