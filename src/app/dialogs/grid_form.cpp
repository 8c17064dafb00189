/*
 * Edits the grid table in place and makes the shown entry current when the dialog closes. Picks
 * and typing change shown_, button presses change its record, and the lists are refilled from that
 * record. A typed length adds a provisional last entry, marked by pending_, which later becomes
 * permanent or is dropped by lowering gGridCount. Double-clicks only store a chosen index and
 * unload the form; OnFormUnload then writes the choices to the record before the grid is applied.
 * Line numbers serve as table indexes, so a list has to be refilled after entries move.
 */
#include "app/dialogs/grid_form.h"

#include <QLineEdit>

#include "app/vozur_form.h"
#include "plan/model/grid_table.h"
#include "plan/model/object_store.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/number_input.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {
int px(double twips) { return platform::twipsToPixels(twips); }

// A bump does not prove that the table changed: OnSSRibbon1Click and SetNewBase make it before
// their early returns.
void bumpGrid() { CommonModule::BumpChangeStamp(StampTag::Grid); }

// Gives null for an index outside 0 to gGridCount - 1, even if the table still holds a record
// there, so a dropped or spare entry is not reached through it.
GridRec* entry(int16_t index) { return index >= 0 && index < gGridCount ? gGridTable.find(index) : nullptr; }

// The module lengths a grid entry is made with: four digits at most, and
// below 100 the divisions cannot be set.
constexpr platform::NumberRange kModuleRange{100, 9999};

// One spare entry after the last, as the table keeps.
void growTable()
{
    // With gGridCount 4 the upper bound becomes at least 4: slots 0 to 3 hold entries and slot 4
    // is the spare.
    if (gGridTable.ubound() < gGridCount)
        gGridTable.redimPreserve(gGridCount);
}
} // namespace

GridForm::GridForm()
{
    setWindowTitle(QStringLiteral("グリッド"));
    resize(px(2040), px(3300));
    setBorderStyle(platform::vbFixedToolWindow);

    Label1 = new platform::Label(this, QStringLiteral("ﾓｼﾞｭｰﾙ"));
    Label1->setGeometry(px(60), px(60), px(780), px(300));
    Label1->setAutoFillBackground(true);
    QPalette lp = Label1->palette();
    lp.setColor(QPalette::Window, QColor(0, 0, 128));
    lp.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(lp);
    Label1->setAlignment(platform::vbCenter);

    Combo1 = new platform::ComboBox(this);
    Combo1->setGeometry(px(900), px(45), px(1080), px(330));
    // Typing shows what was typed: no completion from the list.
    Combo1->setCompleter(nullptr);
    Combo1->Click = [this] { OnCombo1Click(); };
    // Only typing is a text change; a pick from the list is a selection.
    connect(Combo1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) { OnCombo1Change(); });

    SSPanel3 = new platform::SSPanel(this, QStringLiteral("基点"));
    SSPanel3->setGeometry(px(60), px(420), px(1140), px(300));
    SSPanel3->setBevelOuter(platform::ssRaised);
    SSPanel3->Click = [this] { OnSSPanel3Click(); };
    // A way to close that does not depend on the window's frame; Escape
    // presses it. Closing applies the shown entry like every closing.
    cmdClose = new platform::CommandButton(this, QStringLiteral("閉じる"));
    cmdClose->setGeometry(px(1260), px(420), px(720), px(300));
    cmdClose->setCancel(true);
    cmdClose->Click = [] { GridForm::unload(); };

    const QRect page(px(60), px(780), px(1920), px(2460));
    for (int i = 0; i < 2; ++i) {
        SSPanel2[size_t(i)] = new platform::SSPanel(this);
        SSPanel2[size_t(i)]->setIndex(int16_t(i));
        SSPanel2[size_t(i)]->setBevelOuter(platform::ssNone);
        SSPanel2[size_t(i)]->setGeometry(page);
    }
    // The base point page waits below the visible area until it is shown.
    SSPanel2[1]->move(page.left(), page.top() + px(4000));
    SSPanel2[1]->setVisible(false);
    SSPanel2[1]->setEnabled(false);

    List1 = new platform::ListBox(SSPanel2[0]);
    List1->setGeometry(0, 0, px(1920), px(1200));
    // The font has a fixed width, so the pitches that ShowDivisions pads on the left line up at
    // the decimal point.
    List1->setFontName(QStringLiteral("ＭＳ ゴシック"));
    List1->setFontSize(9);
    List1->DblClick = [this] { OnList1DblClick(); };

    SSFrame1 = new platform::SSFrame(SSPanel2[0], QStringLiteral("分割数"));
    SSFrame1->setGeometry(0, px(1260), px(1920), px(1200));
    for (int i = 0; i < 10; ++i) {
        auto* r = new platform::SSRibbon(SSFrame1, QString::number(i + 1));
        r->setIndex(int16_t(i));
        // Three buttons to a row: i = 9 lands in column 0 of row 3, at 120 and 930 twips.
        r->setGeometry(px(120 + (i % 3) * 600), px(240 + (i / 3) * 230), px(540), px(220));
        r->Click = [this, i](int value) { OnSSRibbon1Click(int16_t(i), value); };
        SSRibbon1[size_t(i)] = r;
    }

    List2 = new platform::ListBox(SSPanel2[1]);
    List2->setGeometry(0, 0, px(1920), px(1900));
    List2->DblClick = [this] { OnList2DblClick(); };
    List2->Click = [this] { UpdateBaseButtons(); };
    static const char* const captions[] = {"新規", "変更", "削除"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new platform::SSCommand(SSPanel2[1], QString::fromUtf8(captions[i]));
        b->setIndex(int16_t(i));
        b->setGeometry(px(i * 640), px(1980), px(620), px(360));
        b->Click = [this, i] { OnSSCommand2Click(int16_t(i)); };
        SSCommand2[size_t(i)] = b;
    }
    SSCommand2[1]->setVisible(false);
}

void GridForm::OnFormLoad()
{
    // The state is reset before the selection, because selectInCombo runs OnCombo1Click, which
    // would act on a typed_ or pending_ left from before.
    typed_.clear();
    pending_ = false;
    chosenDiv_ = -1;
    chosenBase_ = -1;
    shown_ = gCurGrid;
    FillModuleCombo();
    selectInCombo(shown_);
    SSPanel3->setEnabled(true);
}

// A typed length that is no module length the grid can use (no number, a
// negative or too short one, more than four digits) is refused with a word
// when the user leaves it: its pending entry goes and the dialog's entry
// stays what it was. True when something was refused.
bool GridForm::refuseTypedLength()
{
    const QString typed = typed_;
    // Cleared before anything else, so one typed text is refused only once, even when the pick
    // handler or the closing calls this again.
    typed_.clear();
    if (typed.isEmpty())
        return false;
    const QString refusal = platform::NumberRefusal(typed, kModuleRange);
    if (refusal.isEmpty())
        return false;
    if (pending_) {
        // The pending entry is the last one, so lowering the count drops it: with three lengths
        // and a typed 50, gGridCount goes from 4 back to 3.
        --gGridCount;
        pending_ = false;
        shown_ = gCurGrid;
        chosenDiv_ = -1;
        chosenBase_ = -1;
        FillModuleCombo();
    }
    platform::ShowNumberRefusal(refusal);
    return true;
}

void GridForm::OnFormUnload(int& cancel)
{
    (void)cancel;
    refuseTypedLength();
    // A typed length that never became a usable module is not kept: a pitch
    // of 0 would break the plan's snapping. The grid of the opening stays.
    if (pending_) {
        // Erased text gets here: typing 9 and deleting it leaves typed_ empty, so nothing was
        // refused, yet the pending entry still holds 9.
        const GridRec* r = entry(int16_t(gGridCount - 1));
        if (r && r->Module < 100) {
            --gGridCount;
            shown_ = gCurGrid;
            chosenDiv_ = -1;
            chosenBase_ = -1;
        }
        pending_ = false;
    }
    // With an empty table this gives -1, and then no entry is made current.
    if (shown_ >= gGridCount)
        shown_ = int16_t(gGridCount - 1);
    if (shown_ >= 0) {
        gCurGrid = shown_;
        if (GridRec* r = entry(shown_)) {
            if (chosenDiv_ >= 0)
                r->CurDiv = chosenDiv_;
            if (chosenBase_ >= 0)
                r->CurOrigin = chosenBase_;
        }
    }
    // Runs after gCurGrid, CurDiv and CurOrigin are stored; the caption below reads gGridPitch
    // only after this call.
    CommonETCModule::ApplyCurrentGrid();
    if (VozurForm* plan = VozurForm::existing()) {
        if (plan->Label1)
            plan->Label1->setCaption(vb::Format(gGridPitch, QStringLiteral("#.#")));
        plan->GridBaseModeCancel();
        plan->DrawVozur();
    }
}

void GridForm::SetCurGrid(int16_t index)
{
    // The list is refilled before the selection because selectInCombo ignores an index the list
    // does not hold.
    shown_ = index;
    FillModuleCombo();
    selectInCombo(index);
}

void GridForm::FillModuleCombo()
{
    Combo1->Clear();
    // OnCombo1Click takes the line number as the table index, which holds as long as every entry
    // below gGridCount has a record.
    for (int16_t i = 0; i < gGridCount; ++i)
        if (const GridRec* r = entry(i))
            Combo1->AddItem(QString::number(r->Module));
}

// Selecting a line runs the selection handler, as a pick by the user does;
// a line already selected is selected again.
void GridForm::selectInCombo(int16_t index)
{
    if (index < -1 || index >= Combo1->ListCount())
        return;
    if (Combo1->ListIndex() == index)
        OnCombo1Click();
    else
        Combo1->setListIndex(index);
}

// Also serves as a signal: while the buttons are off, OnSSRibbon1Click takes a press as the
// dialog's own and ignores it.
void GridForm::EnableDivisionButtons(bool on)
{
    for (platform::SSRibbon* r : SSRibbon1)
        r->setEnabled(on);
}

void GridForm::enableDivisionPage(bool on)
{
    List1->setEnabled(on);
    SSFrame1->setEnabled(on);
}

void GridForm::ShowDivisions()
{
    EnableDivisionButtons(false);
    for (platform::SSRibbon* r : SSRibbon1)
        r->setValue(false);
    List1->Clear();
    if (const GridRec* r = entry(shown_)) {
        // Module 910 with division 3 gives 303.3, padded to seven characters, or to six from eight
        // divisions on. 9999.0 needs six, so neither width cuts a length within kModuleRange.
        const int width = r->DivCount < 8 ? 7 : 6;
        for (int16_t i = 0; i < r->DivCount; ++i) {
            const int16_t* d = r->Divs.find(i);
            if (!d || *d == 0)
                continue;
            const QString line = QString(10, QLatin1Char(' '))
                                 + vb::Format(double(r->Module) / double(*d), QStringLiteral("#.0"));
            List1->AddItem(line.right(width));
            // Divisions from a drawing may lie outside the buttons.
            if (*d >= 1 && *d <= 10)
                SSRibbon1[size_t(*d - 1)]->setValue(true);
        }
    }
    EnableDivisionButtons(true);
}

void GridForm::OnCombo1Click()
{
    // Read first, because the refills below clear the list and its selection.
    const int16_t picked = int16_t(Combo1->ListIndex());
    // The pick is taken whatever was refused; a refused pending entry is no line of the list.
    if (!inChange_ && refuseTypedLength() && picked >= gGridCount) {
        selectInCombo(shown_);
        return;
    }
    if (pending_) {
        // A pending length of 100 or more stays as a permanent entry at the end of the list; a
        // shorter one is dropped.
        const GridRec* r = entry(int16_t(gGridCount - 1));
        if (r && r->Module > 99) {
            FillModuleCombo();
        } else {
            --gGridCount;
            FillModuleCombo();
        }
    }
    pending_ = false;
    enableDivisionPage(true);
    SSPanel3->setEnabled(true);
    if (picked < 0 || picked >= gGridCount)
        return;
    shown_ = picked;
    // Closing without a double-click in List1 therefore stores the first division as CurDiv.
    chosenDiv_ = 0;
    // A refill left no line selected. The second run finds pending_ false and the line already
    // selected, so the nesting ends there.
    if (Combo1->ListIndex() != picked)
        Combo1->setListIndex(picked);   // runs this handler again for the same line
    ShowDivisions();
}

void GridForm::OnCombo1Change()
{
    if (inChange_)
        return;
    inChange_ = true;
    // Clears inChange_ on every way out of the handler, including the return after the beep.
    struct Reset {
        bool& f;
        ~Reset() { f = false; }
    } reset{inChange_};
    bumpGrid();
    typed_ = Combo1->Text();
    // Four characters keep plain digits within int16_t. A typed 12345 counts as 2345 for the
    // moment, and refuseTypedLength refuses the full text when the user leaves it.
    const QString text = typed_.right(4);
    // Stays off until an existing length is matched or a line is picked, so the page cannot be
    // switched while a new length is being typed.
    SSPanel3->setEnabled(false);
    int16_t a = 0;
    try {
        if (!vb::IsNumeric(text))
            throw vb::RuntimeError(vb::ErrTypeMismatch);
        a = vb::CInt(text);
    } catch (const vb::RuntimeError&) {
        // Text that is no number leaves a pending entry at the last number it was given.
        vb::Beep();
        return;
    }
    // The pending entry itself is not an existing length: typing its own
    // length again keeps it pending.
    const int16_t searched = pending_ ? int16_t(gGridCount - 1) : gGridCount;
    for (int16_t k = 0; k < searched; ++k) {
        const GridRec* r = entry(k);
        if (!r || r->Module != a)
            continue;
        // With three entries, 910 among them but neither 9 nor 91, typing 9 adds a pending fourth
        // and 91 rewrites it; at 910 the fourth goes and the existing entry is shown.
        if (pending_) {
            --gGridCount;
            pending_ = false;
        }
        shown_ = k;
        enableDivisionPage(true);
        SSPanel3->setEnabled(true);
        ShowDivisions();
        return;
    }
    if (pending_) {
        if (GridRec* r = entry(int16_t(gGridCount - 1)))
            r->Module = a;
    } else {
        pending_ = true;
        enableDivisionPage(false);
        // The count goes up before growTable, which then makes room for both the new last entry
        // and the spare one.
        ++gGridCount;
        growTable();
        GridRec r;
        r.Module = a;
        // A new entry starts with the whole module as its pitch and with one base point, so
        // neither of its lists is empty.
        r.DivCount = 1;
        r.Divs.redim(1);
        r.Divs[0] = 1;
        r.OriginCount = 1;
        r.Origins.redim(1);
        gGridTable[gGridCount - 1] = std::move(r);
        shown_ = int16_t(gGridCount - 1);
    }
    // Typing a new 455 keeps the division page locked at 4 and 45 and opens it at 455.
    if (a < 100) {
        enableDivisionPage(false);
    } else {
        ShowDivisions();
        enableDivisionPage(true);
    }
}

// A press inserts division index + 1 and a release removes it. The isEnabledTo test looks at the
// button's own state and not at the frame's, so a locked frame is not mistaken for the dialog's
// own pressing.
void GridForm::OnSSRibbon1Click(int16_t index, int value)
{
    bumpGrid();
    // The dialog's own pressing and releasing while it shows an entry.
    if (!SSRibbon1[size_t(index)]->isEnabledTo(SSFrame1))
        return;
    GridRec* r = entry(shown_);
    if (!r)
        return;
    const int16_t v = int16_t(index + 1);
    if (value != 0) {
        if (r->Divs.ubound() < r->DivCount)
            r->Divs.redimPreserve(r->DivCount);
        // 1000 is above every division a button can give, so the loop always meets an equal or
        // larger value and stops. It sits in the spare slot after the last division.
        r->Divs[r->DivCount] = 1000;
        for (int16_t i = 0; i <= r->DivCount; ++i) {
            if (r->Divs[i] == v)
                break;
            if (r->Divs[i] > v) {
                // Adding 2 to 1, 3 stops at i = 1: the count becomes 3, then 1000 and 3 each move
                // up a slot, which gives 1, 2, 3 with 1000 behind them.
                ++r->DivCount;
                r->Divs.redimPreserve(r->DivCount);
                for (int16_t j = r->DivCount; j > i; --j)
                    r->Divs[j] = r->Divs[j - 1];
                r->Divs[i] = v;
                break;
            }
        }
    } else {
        // The table has to keep one entry with one division, so this release is undone.
        if (gGridCount == 1 && r->DivCount == 1) {
            vb::MsgBox(QStringLiteral("このデータがなくなるとグリッドが表示できなくなるので削除できません"),
                       vb::vbCritical | vb::vbOKOnly);
            SSRibbon1[size_t(index)]->setValue(true);
            return;
        }
        for (int16_t i = 0; i < r->DivCount; ++i) {
            if (r->Divs[i] != v)
                continue;
            // Removing 2 from 1, 2, 3 moves the 3 down and leaves a count of 2.
            for (int16_t j = i; j < r->DivCount - 1; ++j)
                r->Divs[j] = r->Divs[j + 1];
            --r->DivCount;
            r->Divs.redimPreserve(r->DivCount);
            break;
        }
        if (r->DivCount == 0) {
            const int answer
                = vb::MsgBox(QStringLiteral("ﾓｼﾞｭｰﾙ：") + QString::number(r->Module) + QStringLiteral("を削除しますか"),
                             vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2);
            if (answer == vb::vbYes) {
                const int16_t removed = shown_;
                // The entries behind the deleted one move down a place, so their indexes change
                // and the list has to be refilled.
                for (int16_t k = removed; k < gGridCount - 1; ++k)
                    gGridTable[k] = gGridTable[k + 1];
                --gGridCount;
                // The current grid keeps pointing at its own entry.
                if (removed < gCurGrid)
                    --gCurGrid;
                FillModuleCombo();
                // Deleting entry 3 of 0 to 3 while it is current leaves gGridCount 3, so shown_
                // and gCurGrid both become 2. The plan is redrawn at once, without waiting for the
                // dialog to close.
                if (removed == gCurGrid || gCurGrid >= gGridCount) {
                    if (shown_ > gGridCount - 1)
                        shown_ = int16_t(gGridCount - 1);
                    gCurGrid = shown_;
                    if (GridRec* cur = entry(gCurGrid))
                        cur->CurDiv = 0;
                    CommonETCModule::ApplyCurrentGrid();
                    VozurForm& plan = VozurForm::instance();
                    if (plan.Label1)
                        plan.Label1->setCaption(vb::Format(gGridPitch, QStringLiteral("#.#")));
                    plan.DrawVozur();
                } else if (shown_ > gGridCount - 1) {
                    shown_ = int16_t(gGridCount - 1);
                }
                selectInCombo(shown_);
            } else {
                // A kept entry must not stay without a division, so it falls back to 1, and
                // ShowDivisions presses that button again.
                r->DivCount = 1;
                r->Divs.redim(1);
                r->Divs[0] = 1;
            }
        }
    }
    ShowDivisions();
}

void GridForm::OnList1DblClick()
{
    if (List1->ListIndex() < 0)
        return;
    bumpGrid();
    // The line number serves as the index into Divs; OnFormUnload writes it to CurDiv.
    chosenDiv_ = int16_t(List1->ListIndex());
    GridForm::unload();
}

// Switches between the two pages. The plan's base mode starts when the base page appears and is
// cancelled when it goes; OnFormUnload cancels it as well, in case the dialog closes on the base
// page.
void GridForm::OnSSPanel3Click()
{
    bumpGrid();
    VozurForm& plan = VozurForm::instance();
    if (!basePage_) {
        baseMode_ = 0;
        basePage_ = true;
        SSPanel3->setBevelOuter(platform::ssInset);
        SSPanel2[1]->move(SSPanel2[0]->pos());
        SSPanel2[1]->setVisible(true);
        SSPanel2[1]->setEnabled(true);
        SSPanel2[0]->setVisible(false);
        SSPanel2[0]->setEnabled(false);
        FillBaseList();
        UpdateBaseButtons();
        plan.GridBaseModeStart();
    } else {
        plan.GridBaseModeCancel();
        basePage_ = false;
        SSPanel3->setBevelOuter(platform::ssRaised);
        SSPanel2[1]->setVisible(false);
        SSPanel2[1]->setEnabled(false);
        SSPanel2[0]->setVisible(true);
        SSPanel2[0]->setEnabled(true);
    }
}

void GridForm::FillBaseList()
{
    List2->Clear();
    const GridRec* r = entry(shown_);
    if (!r)
        return;
    // Line k stands for Origins[k], with the origin at 0, so OnList2DblClick can store the line
    // number as it is.
    for (int16_t i = 0; i < r->OriginCount; ++i)
        List2->AddItem(i == 0 ? QStringLiteral("原点") : QString::number(i));
}

void GridForm::UpdateBaseButtons()
{
    // False both without a selection (-1) and for the origin (0), which SetNewBase refuses to
    // delete.
    const bool other = List2->ListIndex() > 0;
    SSCommand2[1]->setEnabled(other);
    SSCommand2[2]->setEnabled(other);
}

void GridForm::OnSSCommand2Click(int16_t index)
{
    bumpGrid();
    VozurForm& plan = VozurForm::instance();
    if (index == 0 || index == 1) {
        // 1 stands for a new point and 2 for a changed one; 0 is the value of a page just opened.
        baseMode_ = int16_t(index + 1);
        plan.GridBaseModeCancel();
        plan.GridBaseModeStart();
        if (index == 0)
            plan.CmdInputGridBase(shown_);
        else
            plan.CmdChangeGridBase(shown_);
    }
}

void GridForm::SetNewBase(int32_t x, int32_t y)
{
    bumpGrid();
    GridRec* r = entry(shown_);
    if (!r)
        return;
    const PlanPoint p{x, y};
    // Only an exact match of both coordinates counts as an existing point, so no point is stored
    // twice.
    for (int16_t k = 0; k < r->OriginCount; ++k) {
        const PlanPoint* o = r->Origins.find(k);
        if (!o || !(*o == p))
            continue;
        if (k == 0) {
            vb::Beep();   // the origin stays
            return;
        }
        if (vb::MsgBox(QString::number(k) + QStringLiteral("を削除しますか"),
                       vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2)
            != vb::vbYes)
            return;
        // Deleting point 1 of 0 to 2 moves point 2 down, and the refilled list shows it as 1.
        for (int16_t j = k; j < r->OriginCount - 1; ++j)
            r->Origins[j] = r->Origins[j + 1];
        --r->OriginCount;
        r->Origins.redimPreserve(r->OriginCount);
        FillBaseList();
        // The plan drops the deleted point's mark.
        VozurForm::instance().DrawVozur();
        return;
    }
    // With only the origin stored, the new point goes to slot 1 and the count becomes 2; the
    // second resize leaves slot 2 spare for the next one.
    if (r->Origins.ubound() < r->OriginCount)
        r->Origins.redimPreserve(r->OriginCount);
    r->Origins[r->OriginCount] = p;
    ++r->OriginCount;
    r->Origins.redimPreserve(r->OriginCount);
    FillBaseList();
    VozurForm::instance().DrawVozur();
}

void GridForm::OnList2DblClick()
{
    if (List2->ListIndex() < 0)
        return;
    bumpGrid();
    VozurForm::instance().CancelGridBase();
    // Kept in the form until OnFormUnload writes it to CurOrigin of the shown entry.
    chosenBase_ = int16_t(List2->ListIndex());
    GridForm::unload();
}
