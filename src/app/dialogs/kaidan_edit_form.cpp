/*
 * Lets the user change the step counts of a stair's parts and the stair's top and bottom levels in
 * a modal dialog. SetCurData follows the ring of grouped nodes, copies each part that has a record
 * into parts_ and fills the level boxes from the head's record. A click in the preview picks a
 * part, and checkStepBox takes its typed count into parts_. Step edits live only in that working
 * copy until OnSetClick writes them, with the levels, into nodes and records, so cancelling drops
 * them. SetCurData must run before the dialog is shown.
 */
#include "app/dialogs/kaidan_edit_form.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>


#include "app/vozur_form.h"
#include "elements/structure/stairs/kaidan_module.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "program/settings_files.h"
#include "plan/model/storey_levels.h"
#include "plan/polygons/regions.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/number_input.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {
int px(double twips) { return platform::twipsToPixels(twips); }

const char* const kKindNames[] = {"直上り口", "左からの登り口", "右からの登り口", "直上り", "踊り場",
                                  "左曲がり", "右曲がり", "直降り口", "左曲がり降り口", "右曲がり降り口"};

// Digits and control keys pass; Enter is swallowed quietly, anything else
// with a beep.
void filterDigits(int& key)
{
    if (key == 13) {
        key = 0;
        return;
    }
    // Codes below 33 include Backspace and the control characters, so editing keys keep working.
    // The space passes as well and is left to the check of the whole text.
    if (key < 33)
        return;
    if (CommonETCModule::IsDigitKey(int16_t(key)))
        return;
    key = 0;
    vb::Beep();
}

// The levels a stair takes: millimetres below 100 m; "自動" or nothing for
// the automatic level.
const platform::NumberBoxRule kLevelRule{{0, 99999}, {}, {QStringLiteral("自動"), QString()}};

// A level box's value: the number it reads as, held to 32 bits; 0 otherwise.
int32_t levelOf(const QString& text)
{
    if (!vb::IsNumeric(text))
        return 0;
    const double v = vb::Val(text);
    if (!std::isfinite(v))
        return 0;
    const double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // The clamp comes first because CLng cannot take a value beyond 32 bits: 3000000000 is held to
    // 2147483647 before the conversion.
    return vb::CLng(std::clamp(v, lo, hi));
}
} // namespace

KaidanEditForm::KaidanEditForm()
{
    setWindowTitle(QStringLiteral("階段情報変更"));
    resize(px(4905), px(2865));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);

    Picture1 = new platform::PictureBox(this);
    Picture1->setGeometry(0, 0, px(2805), px(2625));
    Picture1->setAutoRedraw(true);
    Picture1->setBackColor(0xFFFFFF);
    Picture1->setScaleMode(3);
    // The coordinates arrive in the picture's own scale, which DrawPreview sets to plan units, so
    // HitTestPart compares them with node points without converting.
    Picture1->onMouseDown = [this](int b, int s, double x, double y) {
        OnPicture1MouseDown(b, s, float(x), float(y));
    };

    const int x0 = px(2925);
    lblSteps = new platform::Label(this, QStringLiteral("段数"));
    lblSteps->setGeometry(x0, px(120), px(800), px(240));
    txtSteps = new platform::TextBox(this);
    txtSteps->setGeometry(x0 + px(840), px(90), px(1000), px(300));
    txtSteps->setAlignment(platform::vbCenter);
    txtSteps->GotFocus = [this] { stepsAtFocus_ = txtSteps->Text(); };
    txtSteps->LostFocus = [this] { checkStepBox(); };
    txtSteps->KeyPress = [](int& key) { filterDigits(key); };

    static const char* const levelCaptions[] = {"終点高", "起点高"};
    for (int i = 0; i < 2; ++i) {
        lblLevel[size_t(i)] = new platform::Label(this, QString::fromUtf8(levelCaptions[i]));
        lblLevel[size_t(i)]->setGeometry(x0, px(600 + i * 420), px(800), px(240));
        auto* box = new platform::TextBox(this);
        box->setIndex(int16_t(i));
        box->setGeometry(x0 + px(840), px(570 + i * 420), px(1000), px(300));
        box->setAlignment(platform::vbRightJustify);
        // Selecting the whole text lets the first digit replace 自動, which could not be edited into
        // a number.
        box->GotFocus = [box] {
            box->setSelStart(0);
            box->setSelLength(int(box->Text().size()));
        };
        box->KeyPress = [](int& key) { filterDigits(key); };
        platform::GuardNumberBox(*box, kLevelRule);
        txtLevel[size_t(i)] = box;
    }

    chkNo3D = new platform::CheckBox(this, QStringLiteral("３次元化しない"));
    chkNo3D->setGeometry(x0, px(1440), px(1800), px(240));
    chkNo3D->setVisible(false);
    chkNo3D->Click = [this] {
        const bool on = chkNo3D->Value() == platform::vbChecked;
        for (platform::TextBox* b : txtLevel)
            b->setEnabled(!on);
    };
    lblKind = new platform::Label(this);
    lblKind->setGeometry(x0, px(1740), px(1800), px(240));
    lblKind->setVisible(false);

    cmdSet = new platform::CommandButton(this, QStringLiteral("設定"));
    cmdSet->setGeometry(x0, px(2160), px(900), px(360));
    cmdSet->setDefault(true);
    cmdSet->Click = [this] { OnSetClick(); };
    cmdCancel = new platform::CommandButton(this, QStringLiteral("ｷｬﾝｾﾙ"));
    cmdCancel->setGeometry(x0 + px(960), px(2160), px(900), px(360));
    cmdCancel->setCancel(true);
    cmdCancel->Click = [] { KaidanEditForm::unload(); };
    // Buttons take the focus, so a typed step count is checked before "設定".
    cmdSet->setFocusPolicy(Qt::StrongFocus);
    cmdCancel->setFocusPolicy(Qt::StrongFocus);
}

void KaidanEditForm::OnFormLoad()
{
    centerOnScreen();
    // With -1 checkStepBox returns at once, so the empty step box is not reported as a bad count
    // before a part is picked.
    selected_ = -1;
    txtSteps->setText(QString());
    txtSteps->setEnabled(true);
}

void KaidanEditForm::SetCurData(int16_t node)
{
    if (!IsNodeIndex(node))
        return;
    // The head: the first part on the ring whose group head is -1.
    head_ = node;
    int16_t n = node;
    // The bound allows one pass for each node slot, so the walk ends even on a ring that never
    // comes back to its start. If no part has group head -1, head_ stays at the node passed in.
    for (int32_t steps = 0; steps <= gDrawNode.ubound(); ++steps) {
        if (gDrawNode[n].GroupHead == -1) {
            head_ = n;
            break;
        }
        const int16_t next = gDrawNode[n].GroupNext;
        if (!IsNodeIndex(next) || next == node)
            break;
        n = next;
    }

    // The parts from the head's successor round to the head itself.
    count_ = 0;
    parts_.erase();
    // With head 5 and the ring 5, 6, 7, the parts are stored as 6, 7, 5. A head without a valid
    // successor is visited alone.
    const int16_t first = IsNodeIndex(gDrawNode[head_].GroupNext) ? gDrawNode[head_].GroupNext : head_;
    n = first;
    for (int32_t steps = 0; steps <= gDrawNode.ubound(); ++steps) {
        DrawNode& d = gDrawNode[n];
        if (!gKaidanRec.find(d.RecIndex))
            CommonModule::CreateKaidanRecord(n);
        // RecIndex is read from the node again because a record may just have been created for it.
        // A part that still has no record is left out of parts_, and later lookups then skip it.
        if (const KaidanRec* rec = gKaidanRec.find(gDrawNode[n].RecIndex)) {
            // The array grows ten slots at a time: at count_ 10 with upper bound 9 the new bound
            // is 19. The parts already copied are preserved.
            if (count_ > parts_.ubound())
                parts_.redimPreserve(count_ + 9);
            parts_[count_] = KaidanPart{n, rec->Steps, rec->Flags, gDrawNode[n].Code};
            ++count_;
        }
        const int16_t next = gDrawNode[n].GroupNext;
        if (!IsNodeIndex(next) || next == first)
            break;
        n = next;
    }

    const KaidanRec* headRec = gKaidanRec.find(gDrawNode[head_].RecIndex);
    const int32_t bottom = headRec ? headRec->StartHeight : 0;
    const int32_t top = headRec ? headRec->EndHeight : 0;
    // Only the pair of -1 values means a stair without 3D; OnSetClick writes the same pair when
    // the box is ticked. A head without a record reads as 0 and 0, which both show as automatic.
    if (bottom == -1 && top == -1) {
        chkNo3D->setValue(platform::vbChecked);
        txtLevel[0]->setText(QStringLiteral("0"));
        txtLevel[1]->setText(QStringLiteral("0"));
        txtLevel[0]->setEnabled(false);
        txtLevel[1]->setEnabled(false);
    } else {
        txtLevel[0]->setText(QString::number(top));
        txtLevel[1]->setText(QString::number(bottom));
    }
    ShowAutoLevel(0);
    ShowAutoLevel(1);
    DrawPreview();
}

// Works on parts_ alone, so the nodes keep their codes until OnSetClick. A code of 0x13 with mask
// 0x10 becomes 0x03.
void KaidanEditForm::AllFlagOff(int16_t mask)
{
    for (int16_t i = 0; i < count_; ++i)
        parts_[i].Code = int16_t(parts_[i].Code & ~mask);
}

// Level 0 stands for automatic: it is shown as the word 自動, which levelOf reads back as 0 when the
// dialog is confirmed.
void KaidanEditForm::ShowAutoLevel(int16_t index)
{
    platform::TextBox* box = txtLevel[size_t(index)];
    if (levelOf(box->Text()) == 0)
        box->setText(QStringLiteral("自動"));
}

int16_t KaidanEditForm::FindPart(int16_t node) const
{
    for (int16_t i = 0; i < count_; ++i)
        if (parts_[i].Node == node)
            return i;
    // count_ is one past the last part and means not found, so callers must test the result
    // against count_ before they index parts_.
    return count_;
}

void KaidanEditForm::DrawPreview()
{
    if (!IsNodeIndex(head_))
        return;
    PlanPoint mn, mx;
    bool first = true;
    ForEachGroupMember(head_, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (d.PointCount <= 0)
            return;
        CommonETCModule::GetPointsBounds(d.Points, d.PointCount, mn, mx, first);
        first = false;
    });
    // No part has any points, so there is no extent to scale to and the picture is left as it was.
    if (first)
        return;
    const double W = Picture1->width(), H = Picture1->height();
    const double dx = double(mx.x) - mn.x, dy = double(mx.y) - mn.y;
    // The scale is in plan units per pixel, and the larger ratio fits both directions. In a
    // picture of 184 by 174 pixels, an extent of 3600 by 1700 gives 20 and 10, so 20 is taken and
    // becomes 24 below. Adding 4 after the floor leaves a margin and keeps the scale above zero
    // for an extent of nothing.
    double s = std::max(dx / (W - 4), dy / (H - 4));
    s = std::floor(s) + 4;

    // The drawer reads the plan view scales; the plan's own stay as they were.
    const double savedX = gViewScaleX, savedY = gViewScaleY;
    gViewScaleX = s;
    gViewScaleY = s;
    const double sw = (W - 4) * s, sh = (H - 4) * s;
    Picture1->setScaleWidth(sw);
    Picture1->setScaleHeight(sh);
    // Centres the stair: with x from 1000 to 4600 and a visible width of 4320 the left edge is 640
    // and the right edge 4960, which leaves 360 on either side.
    Picture1->setScaleLeft((double(mn.x) + mx.x - sw) / 2);
    Picture1->setScaleTop((double(mn.y) + mx.y - sh) / 2);
    Picture1->Cls();
    ForEachGroupMember(head_, [&](int16_t n) {
        DrawNode& d = gDrawNode[n];
        const int16_t i = FindPart(n);
        KaidanRec* rec = gKaidanRec.find(d.RecIndex);
        if (i >= count_ || !rec)
            return;
        // The low byte of a colour is red, so 255 draws the picked part in red and the others in
        // black.
        int32_t colour = n == selected_ ? 255 : 0;
        int16_t pointCount = d.PointCount;
        int16_t code = d.Code;
        int16_t width = rec->Width;
        // Steps come from the working copy, so a count that was checked but not yet confirmed
        // already shows in the preview.
        int16_t steps = parts_[i].Steps;
        int16_t flags = parts_[i].Flags;
        int16_t noNeighbour = -1, unused = -1;
        KaidanModule::DrawKaidan(*Picture1, d.Points, pointCount, code, width, colour, steps, flags, noNeighbour,
                                 unused);
    });
    gViewScaleX = savedX;
    gViewScaleY = savedY;
    Picture1->Refresh();
}

int16_t KaidanEditForm::HitTestPart(float x, float y) const
{
    if (!IsNodeIndex(head_))
        return -1;
    const int32_t px = vb::CLng(double(x)), py = vb::CLng(double(y));
    int16_t hit = -1;
    ForEachGroupMember(head_, [&](int16_t n) {
        // The callback cannot stop the walk, so once a part is hit the remaining members are
        // passed over and the first hit stands.
        if (hit != -1)
            return;
        const DrawNode& d = gDrawNode[n];
        // The count is held to the size of the point array, so the span below cannot reach past
        // it. Fewer than three points enclose no area.
        const int count = std::min<int>(d.PointCount, int(d.Points.size()));
        if (count < 3)
            return;
        const PlanRegion r = PlanRegion::fromPolygon(std::span<const PlanPoint>(d.Points.data(), size_t(count)));
        if (r.contains(px, py))
            hit = n;
    });
    return hit;
}

void KaidanEditForm::ShowPartInfo()
{
    // No selection is mapped to count_, so it shares the branch for a part that is not found,
    // which empties and disables the step box.
    const int16_t i = selected_ == -1 ? count_ : FindPart(selected_);
    if (i < count_) {
        txtSteps->setEnabled(true);
        txtSteps->setText(QString::number(parts_[i].Steps));
        // The low four bits of the code are the kind and index kKindNames: 0x25 gives 5, 左曲がり. The
        // names end at 9, so higher values must not reach the table.
        const int kind = parts_[i].Code & 0xF;
        if (kind <= 9)
            lblKind->setCaption(QString::fromUtf8(kKindNames[kind]));
    } else {
        txtSteps->setText(QString());
        txtSteps->setEnabled(false);
        lblKind->setCaption(QString());
    }
}

// Takes the typed count into the selected part, or puts back the text the box had at focus and
// leaves the part's count alone. It can run several times on the same text, since losing the
// focus, a click in the preview and the confirm all call it.
void KaidanEditForm::checkStepBox()
{
    if (selected_ == -1)
        return;
    const int16_t i = FindPart(selected_);
    if (i >= count_)
        return;
    const QString text = txtSteps->Text();
    // A count of at most five characters that a 16-bit field holds.
    const std::optional<double> v = text.size() <= 5 ? platform::ReadNumber(text, {-32768, 32767}) : std::nullopt;
    // "12" is stored as 12, while "99999" has five characters but lies above 32767 and is refused.
    if (v) {
        parts_[i].Steps = vb::CInt(*v);
        return;
    }
    vb::Beep();
    // The old text goes back before the message box opens, so a check set off by the focus moving
    // there reads the restored text and not the refused one.
    txtSteps->setText(stepsAtFocus_);
    vb::MsgBox(QStringLiteral("段数が不正なため変更は無視されます"), vb::vbExclamation | vb::vbOKOnly);
}

void KaidanEditForm::OnPicture1MouseDown(int button, int, float x, float y)
{
    // The check must come before selected_ changes: the text still belongs to the part picked
    // earlier and would otherwise be stored in the new one.
    checkStepBox();
    if (button != platform::vbLeftButton)
        return;
    selected_ = HitTestPart(x, y);
    ShowPartInfo();
    DrawPreview();
    txtSteps->setSelStart(0);
    txtSteps->setSelLength(int(txtSteps->Text().size()));
    if (txtSteps->isEnabled()) {
        txtSteps->setFocus();
        // When the box already has the focus no new focus event need come, so the text to restore
        // is taken here for the newly picked part.
        stepsAtFocus_ = txtSteps->Text();
    }
}

void KaidanEditForm::OnSetClick()
{
    // The step count typed last counts even when the box never lost the
    // focus; a count checked before is taken again unchanged.
    checkStepBox();
    // A level the stair cannot take keeps the dialog open on its box;
    // nothing is written.
    if (chkNo3D->Value() != platform::vbChecked)
        for (platform::TextBox* box : txtLevel) {
            const QString refusal = platform::NumberBoxRefusal(box->Text(), kLevelRule);
            if (!refusal.isEmpty()) {
                platform::ShowNumberRefusal(refusal);
                box->SetFocus();
                return;
            }
        }
    // Runs only after both level boxes have passed, so a refused level leaves the step counts
    // unwritten too. Codes are written as well, which is how the bits cleared by AllFlagOff reach
    // the nodes.
    ForEachGroupMember(head_, [&](int16_t n) {
        DrawNode& d = gDrawNode[n];
        const int16_t i = FindPart(n);
        KaidanRec* rec = gKaidanRec.find(d.RecIndex);
        if (i >= count_ || !rec)
            return;
        rec->Steps = parts_[i].Steps;
        d.Code = parts_[i].Code;
    });
    // Only the head's record receives the levels, the same record SetCurData reads them from.
    if (const DrawNode* h = gDrawNode.find(head_)) {
        if (KaidanRec* rec = gKaidanRec.find(h->RecIndex)) {
            // A stair without 3D stays so: the hidden box keeps its tick.
            if (chkNo3D->Value() == platform::vbChecked) {
                rec->StartHeight = -1;
                rec->EndHeight = -1;
            } else {
                rec->EndHeight = levelOf(txtLevel[0]->Text());
                rec->StartHeight = levelOf(txtLevel[1]->Text());
            }
        }
    }
    CommonModule::BumpChangeStamp(StampTag::Kaidan);
    KaidanEditForm::unload();
}

// The drawing is refreshed after a cancel as well, since this does not ask how the dialog was
// closed.
void VozurForm::CmdChangeKaidan(int16_t node)
{
    KaidanEditForm& dlg = KaidanEditForm::instance();
    dlg.SetCurData(node);
    dlg.showModal();
    KaidanEditForm::unload();
    DrawVozur();
}

void VozurForm::OnMnuKaidanChangeClick()
{
    for (int16_t n : SelectedNodesOf(GetRoomType())) {
        if (IsKindOf(gDrawNode[n], ObjKind::Kaidan)) {
            CmdChangeKaidan(n);
            // One stair is enough: SetCurData finds the whole ring from whichever part is
            // selected, so the remaining selected nodes are not looked at.
            return;
        }
    }
}
