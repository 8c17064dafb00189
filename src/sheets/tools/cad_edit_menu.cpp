// The sheet window's edit menu: what the selection allows is offered each
// time it opens, and its commands on the selection of the current page.
#include <cmath>
#include <utility>

#include <QMenu>

#include "model3d/store/model_tables.h"
#include "plan/editing/edit_kaiten_form.h"
#include "plan/polygons/polygon_debug.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/menu.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/cad_tools.h"

using namespace CADModule;
using platform::MenuItem;

namespace {

// A failing step is skipped and the command goes on with the next.
template <class F>
void skipFailure(F&& f)
{
    // Just the runtime errors of the vb layer are swallowed; other exceptions pass. Whatever f did
    // before failing stays done.
    try {
        f();
    } catch (const vb::RuntimeError&) {
    }
}

// The entry of the first selected element when it is a text, else -1.
int32_t firstSelectedText()
{
    // Looks no further than the first selected element: a line followed by a text gives -1.
    const int16_t e = FindFirstSelectedElement();
    if (e < 0)
        return -1;
    int16_t type = 0, flags = 0;
    int32_t record = 0;
    GetElementEntry(e, type, record, flags, int16_t(-1));
    // A record missing from the table also gives -1, so callers may index gCadText with any result
    // that is not negative.
    return type == kCadEntryText && gCadText.find(record) ? record : -1;
}

} // namespace

// Creates the items, connects their commands and sets their first state. OnMnuPopupClick finds
// them again by name each time the menu opens, so a name changed here must be changed there too.
void CADForm::buildEditMenu(MenuItem& edit)
{
    struct Item {
        const char* name;
        const char* caption;
    };
    // Returns the new item, so a command or a state can be chained to it and submenus can be hung
    // below it.
    auto add = [&](MenuItem& parent, const char* name, const char* caption) -> MenuItem& {
        return addMenu(&parent, QString::fromLatin1(name), QString::fromUtf8(caption));
    };
    add(edit, "mnuDelete", "削除").Click = [this] { OnMnuDeleteClick(); };
    add(edit, "mnuCut", "切り取り").Click = [this] { ClipCut(); };
    add(edit, "mnuCopy", "コピー").Click = [this] { ClipCopy(); };
    add(edit, "mnuPaste", "貼り付け").Click = [this] { ClipPaste(); };
    MenuItem& rev = add(edit, "mnuRevCopy", "反転複製");
    // The number is the side the mirrored copy goes to: 0 up, 1 right, 2 down, 3 left. The items
    // are listed in another order, so the codes do not run in sequence.
    add(rev, "mnuRevCopyUp", "上へ").Click = [this] { CmdRevCopy(0); };
    add(rev, "mnuRevCopyDown", "下へ").Click = [this] { CmdRevCopy(2); };
    add(rev, "mnuRevCopyRight", "右へ").Click = [this] { CmdRevCopy(1); };
    add(rev, "mnuRevCopyLeft", "左へ").Click = [this] { CmdRevCopy(3); };
    // Hidden items keep their commands. The lookup is by name, so this loop has to follow the
    // lines that create them.
    for (const char* hidden : {"mnuCut", "mnuCopy", "mnuPaste", "mnuRevCopy"})
        mnu(QString::fromLatin1(hidden)).setVisible(false);
    add(edit, "mnuPastePicture", "画像を貼り付け").setVisible(false);
    add(edit, "mnuDummyE1", "-");
    MenuItem& scale = add(edit, "mnuScale", "縮尺");
    // Each item carries the view's scale code: 1/50 is -1, 1/100 to 1/250 are 0 to 3.
    static const std::pair<int, int> scales[] = {{50, -1}, {100, 0}, {150, 1}, {200, 2}, {250, 3}};
    // The denominator makes both name and caption, so 100 gives mnuChange100 and 1/100. The
    // opening code builds the same names to tick the scale in use. The view code is copied into c
    // because a structured binding cannot be captured directly before C++20.
    for (const auto& [d, code] : scales) {
        addMenu(&scale, QStringLiteral("mnuChange%1").arg(d), QStringLiteral("1/%1").arg(d)).Click =
            [this, c = code] { ChangeScale(c); };
    }
    // The display switches start disabled; opening the menu enables them when a placed view that
    // has them is selected.
    add(edit, "mnuDispSunpou", "自動寸法").setEnabled(false);
    add(edit, "mnuDispToorisin", "通り芯").setVisible(false);
    add(edit, "mnuDispGaikou", "外構").setEnabled(false);
    add(edit, "mnuDispHasira", "柱");
    add(edit, "mnuSkipFloor", "スキップフロア").setVisible(false);
    mnu(QStringLiteral("mnuDispSunpou")).Click = [this] { OnMnuDispSunpouClick(); };
    mnu(QStringLiteral("mnuDispToorisin")).Click = [this] { OnMnuDispToorisinClick(); };
    mnu(QStringLiteral("mnuDispGaikou")).Click = [this] { OnMnuDispGaikouClick(); };
    mnu(QStringLiteral("mnuDispHasira")).Click = [this] { OnMnuDispHasiraClick(); };
    mnu(QStringLiteral("mnuSkipFloor")).Click = [this] { OnMnuSkipFloorClick(); };
    add(edit, "mnuDummyE2", "-");
    // These are created hidden so that lookups by name find them; two are shown again just below.
    for (const Item& it : {Item{"mnuSetObject", "ｵﾌﾞｼﾞｪｸﾄ設定..."}, Item{"mnuSetBihinPrint", "設備印刷設定"},
                           Item{"mnuExpandTategu", "建具を展開"}, Item{"mnuExpandMoji", "文字を展開"},
                           Item{"mnuExpandFig", "表を配置"}, Item{"mnuFigList", "記号個数リストの作成"}})
        add(edit, it.name, it.caption).setVisible(false);
    // The expansions of a placed view stay in reach: the opening of the
    // menu enables them for the views they apply to.
    mnu(QStringLiteral("mnuExpandTategu")).setVisible(true);
    mnu(QStringLiteral("mnuExpandMoji")).setVisible(true);
    mnu(QStringLiteral("mnuSetObject")).Click = [this] { OnMnuSetObjectClick(); };
    mnu(QStringLiteral("mnuExpandTategu")).Click = [this] { OnMnuExpandTateguClick(); };
    mnu(QStringLiteral("mnuExpandMoji")).Click = [this] { OnMnuExpandMojiClick(); };
    mnu(QStringLiteral("mnuExpandFig")).Click = [this] { OnMnuExpandFigClick(); };
    // This command does no more than redraw the page.
    mnu(QStringLiteral("mnuSetBihinPrint")).Click = [this] { AllDraw(); };
    add(edit, "mnuDummyE3", "-");
    add(edit, "mnuStrEditObject", "文字編集...").Click = [this] { OnMnuStrEditObjectClick(); };
    // The three positions below are ticked by the opening code from the text's Align value.
    MenuItem& vpos = add(edit, "mnuStrVPos", "文字縦位置");
    add(vpos, "mnuStrVTop", "上").Click = [this] { OnMnuStrVTopClick(); };
    add(vpos, "mnuStrVMid", "中央").Click = [this] { OnMnuStrVMidClick(); };
    add(vpos, "mnuStrVBtm", "下").Click = [this] { OnMnuStrVBtmClick(); };
    add(edit, "mnuRotation", "回転").Click = [this] { OnMnuRotationClick(); };
    MenuItem& anchor = add(edit, "mnuAnchor", "配置基準点");
    anchor.setVisible(false);
    anchor.Click = [this] { OnMnuAnchorClick(); };
    add(edit, "mnuKoutaiKyori", "後退距離設定").Click = [this] { OnMnuKoutaiKyoriClick(); };
    add(edit, "mnuMarume", "角丸め").Click = [this] { OnMnuMarumeClick(); };
    MenuItem& face = add(edit, "mnuLine2Poly", "面作成");
    face.setVisible(false);
    face.Click = [this] { OnMnuLine2PolyClick(); };
    add(edit, "mnuDummyE4", "-");
    add(edit, "mnuGrouping", "グループ化").Click = [this] { OnMnuGroupingClick(); };
    add(edit, "mnuUngroup", "グループ解除").Click = [this] { OnMnuUngroupClick(); };
    add(edit, "mnuDummy3", "-").setVisible(false);
    MenuItem& top = add(edit, "mnuMoveTop", "最前面へ移動");
    top.setVisible(false);
    top.Click = [this] { OnMnuMoveTopClick(); };
    MenuItem& bottom = add(edit, "mnuMoveBottom", "最背面へ移動");
    bottom.setVisible(false);
    bottom.Click = [this] { OnMnuMoveBottomClick(); };
    add(edit, "mnuDummyE5", "-");
    add(edit, "mnuRecordLibrary", "図形ライブラリ登録").Click = [this] { OnMnuRecordLibraryClick(); };
    MenuItem& check = add(edit, "mnuDataCheck", "データチェック");
    check.setVisible(false);
    check.Click = [this] { OnMnuDataCheckClick(); };
    // Without a menu object the items keep the state set above. The form is given as context, so
    // the connection ends when the form is destroyed.
    if (QMenu* m = edit.menu())
        QObject::connect(m, &QMenu::aboutToShow, this, [this] { OnMnuPopupClick(); });
}

// ---- opening ------------------------------------------------------------------------

void CADForm::OnMnuPopupClick()
{
    // The order matters: items are first set from the plain counts or switched off, then the
    // branch for a single selected element turns on what it allows. Moving a reset further down
    // would undo those choices.
    auto item = [this](const char* name) -> MenuItem& { return mnu(QString::fromLatin1(name)); };
    const int16_t groups = SelectionHasGroups();
    const int16_t selected = CountSelectedElements();
    bool marked = false;
    if (groups != 0) {
        int16_t start = 0;
        // The search starts at element 0 and may find no group, so the index is tested before the
        // mark is read.
        const int16_t g = FindNextSelectedOfType(kCadEntryGroup, start);
        marked = g >= 0 && IsElementMarked(g);
    }
    // One group by itself cannot be grouped again: selected 1 and groups 1 give false. Two groups,
    // or a group with another element, can. With nothing selected 0 equals 0 and the item is off.
    item("mnuGrouping").setEnabled(selected != groups || groups > 1);
    // A marked group stays together: ungrouping is not offered while the first selected group
    // carries the mark.
    item("mnuUngroup").setEnabled(groups != 0 && !marked);
    item("mnuDelete").setEnabled(selected != 0);
    item("mnuRecordLibrary").setEnabled(selected != 0);
    item("mnuStrEditObject").setEnabled(false);
    item("mnuStrVPos").setEnabled(false);
    // The tick read here is the one from before this opening; the last statement of this function
    // renews it from the guide count. Reading it after that would make the second condition
    // pointless.
    item("mnuKoutaiKyori").setEnabled(GuideCount != 0 && item("mnuKoutaiKyori").Checked());
    item("mnuRotation").setEnabled(selected != 0);
    const char* const switches[] = {"mnuDispGaikou", "mnuDispSunpou", "mnuDispToorisin", "mnuDispHasira",
                                    "mnuSkipFloor"};
    for (const char* name : switches)
        item(name).setEnabled(false);
    item("mnuScale").setEnabled(false);
    item("mnuSetObject").setEnabled(false);
    // All scales are cleared first, so a tick from the last opening does not stay beside the one
    // set below.
    for (const char* name : {"mnuChange50", "mnuChange100", "mnuChange150", "mnuChange200", "mnuChange250"})
        item(name).setChecked(false);
    item("mnuExpandMoji").setEnabled(false);
    item("mnuExpandFig").setEnabled(false);

    // Corner rounding: exactly two straight elements, nothing grouped.
    int straight = 0;
    if (selected == 2 && groups == 0) {
        const CadPartRec* pr = gCadPart.find(GetCurrentPart());
        // The null test on pr sits in the loop condition, so without a current page nothing is
        // counted.
        for (int32_t i = 0; pr && i < pr->Count; ++i) {
            const CadElemRef& e = pr->Elems[i];
            if (!(e.Flags & kCadSelected))
                continue;
            // A polyline counts as straight when it has exactly two points; one with more leaves
            // the total below 2 and rounding disabled.
            if (e.Type == kCadEntryLine)
                ++straight;
            else if (e.Type == kCadEntryPolyline && gCadPoly.find(e.Record) && gCadPoly[e.Record].PointCount == 2)
                ++straight;
        }
    }
    item("mnuMarume").setEnabled(straight == 2);

    // A generated figure image: its kind and scale follow its name.
    auto figureTest = [&](int32_t record) {
        if (!IsFieldCodeText(record))
            return;
        // The first part is the kind and must match; the second is the scale as a decimal factor,
        // such as 0.01 for 1/100.
        const QStringList parts = SplitFieldCodeText(record);
        if (parts.isEmpty() || parts[0] != QStringLiteral("見附"))
            return;
        // Enabled before the scale is looked at, so a figure with an unreadable scale can still be
        // given a new one.
        item("mnuExpandFig").setEnabled(true);
        item("mnuScale").setEnabled(true);
        // A scale that is no positive number checks nothing.
        if (parts.size() < 2 || !vb::IsNumeric(parts[1]))
            return;
        const double v = vb::Val(parts[1]);
        // Keeps zero, negative and tiny factors away from CInt, whose range ends at 32767.
        if (!(v > 0) || !std::isfinite(1.0 / v) || 1.0 / v > 32767)
            return;
        // Rounding absorbs a shortened factor: 0.00667 gives 149.9 and ticks 1/150, while 0.0067
        // gives 149 and matches no item.
        const int n = vb::CInt(1.0 / v);
        const QString name = QStringLiteral("mnuChange%1").arg(n);
        if ((n == 50 || n == 100 || n == 150 || n == 200 || n == 250) && hasMenu(name))
            mnu(name).setChecked(true);
    };

    // A selected group counts as one element here, which is why the chain below also has a branch
    // for group starts.
    if (selected == 1) {
        const int16_t e = FindFirstSelectedElement();
        int16_t type = 0, flags = 0;
        int32_t record = 0;
        if (e >= 0)
            GetElementEntry(e, type, record, flags, int16_t(-1));
        // No element was found, so type and record hold nothing to judge and the whole chain is
        // passed over.
        if (e < 0) {
        } else if (type == kCadEntryText) {
            if (groups == 0 && gCadText.find(record)) {
                item("mnuStrEditObject").setEnabled(true);
                item("mnuStrVPos").setEnabled(true);
                // Bits 3 and 4 hold the vertical position: 0 middle, 1 top, 2 bottom. Align 0x0A
                // shifted by 3 gives 1, so the top item is ticked. The value 3 has no item and
                // leaves the ticks as they were.
                const int v = (uint16_t(gCadText[record].Align) >> 3) & 3;
                if (v != 3) {
                    item("mnuStrVMid").setChecked(v == 0);
                    item("mnuStrVTop").setChecked(v == 1);
                    item("mnuStrVBtm").setChecked(v == 2);
                }
            }
        } else if (type == kCadEntryImage) {
            figureTest(record);
        } else if (type == kCadEntryObject) {
            item("mnuSetObject").setEnabled(true);
        } else if (IsGroupStart(e)) {
            // A copy is searched with, so e itself stays on the group's start.
            int16_t start = e;
            item("mnuSetObject").setEnabled(FindNextSelectedOfType(kCadEntryObject, start) >= 0);
            // A group with id 1 offers the setback distance even with no guide on the page,
            // overriding the setting made above.
            if (FindSelectedGroupById(1) >= 0) {
                item("mnuKoutaiKyori").setEnabled(true);
                item("mnuRotation").setEnabled(true);
            }
            const int16_t view = FindSelectedGroupById(8);
            if (view >= 0) {
                // The search begins behind the group's start. The second search relies on the
                // first having moved from past r1; r2 is then another rectangle, or -1 when there
                // is none.
                int16_t from = int16_t(view + 1);
                const int16_t r1 = FindNextSelectedOfType(kCadEntryRect, from);
                const int16_t r2 = r1 >= 0 ? FindNextSelectedOfType(kCadEntryRect, from) : int16_t(-1);
                if (r1 >= 0) {
                    // Takes back the general setting above: a placed view cannot be rotated from
                    // here.
                    item("mnuRotation").setEnabled(false);
                    // The rectangle's group number packs the view's settings. It is read unsigned
                    // because the top bit is a switch, not a sign. Bits 0 to 4 with 0x1000 are the
                    // kind, bits 5 to 8 the scale code, and higher bits the switches. For 0x0C4A
                    // the kind is 10, the scale code 2, and the switches 0x400 and 0x800 are on.
                    const uint16_t code = uint16_t(GetElementGroup(r1));
                    const int k = code & 0x101F;
                    auto checkSwitches = [&] {
                        item("mnuDispGaikou").setChecked(code & 0x400);
                        item("mnuDispSunpou").setChecked(code & 0x800);
                        item("mnuDispToorisin").setChecked(code & 0x2000);
                        item("mnuDispHasira").setChecked(code & 0x4000);
                        item("mnuSkipFloor").setChecked(code & 0x8000);
                    };
                    if (k == 10 || k == 11 || k == 12 || k == 18) {
                        // With a second rectangle in the group the ticks are left alone, though
                        // the switches are still enabled.
                        if (r2 < 0)
                            checkSwitches();
                        for (const char* name : switches)
                            item(name).setEnabled(true);
                        item("mnuExpandMoji").setEnabled(true);
                    } else if (k == 0x100D || k == 0x100E || k == 0x100F) {
                        // For these kinds the ticks are set whether or not there is a second
                        // rectangle.
                        checkSwitches();
                        for (const char* name : switches)
                            item(name).setEnabled(true);
                    } else if (k >= 0x1010 && k <= 0x1015) {
                        for (const char* name : switches)
                            item(name).setEnabled(false);
                        // These kinds have no display switches, but their scale can be changed
                        // even when the group holds a second rectangle.
                        item("mnuScale").setEnabled(true);
                        item("mnuFigList").setEnabled(true);
                        item("mnuExpandMoji").setEnabled(true);
                    }
                    if (r2 < 0 && k != 17) {
                        // Kinds 13 to 16 need the 3D model before a scale is offered. The kinds
                        // 0x100D to 0x100F carry the extra bit 0x1000, so they fall outside this
                        // range and do not wait for the model.
                        const bool elevation = k >= 13 && k <= 16;
                        if (!elevation || gModelBuilt) {   // the 3D model is built
                            item("mnuScale").setEnabled(true);
                            // The code's four scale bits choose the tick: 0x0C4A shifted right by
                            // 5 and masked with 15 gives 2, the code of 1/200.
                            SelectScaleMenu(int16_t((code >> 5) & 15));
                        }
                    }
                }
            }
            // A group may also hold a figure image; the first one found decides, by the same test
            // as an image selected by itself.
            int16_t first = FindFirstSelectedElement();
            const int16_t image = FindNextSelectedOfType(kCadEntryImage, first);
            if (image >= 0)
                figureTest(GetElementRecord(image));
        }
    }
    // Set last, because the enabling near the top reads the tick's earlier value.
    item("mnuKoutaiKyori").setChecked(GuideCount != 0);
}

// ---- commands -----------------------------------------------------------------------

void CADForm::TakeUndoSnapshot() { SaveUndo(); }

void CADForm::OnMnuStrEditObjectClick()
{
    const int32_t record = firstSelectedText();
    if (record >= 0)
        sheettools::editTextInDialog(*this, record);
}

void CADForm::OnMnuGroupingClick()
{
    if (CountSelectedElements() == 0)
        return;
    // Taken after the empty test, so a command without a selection does not replace the undo page.
    SaveUndo();
    GroupSelected();
    RemakeSelectMark();
    AllDraw();
}

void CADForm::OnMnuDeleteClick()
{
    // Nothing to delete: the one undo page keeps the step before.
    if (CountSelectedElements() == 0)
        return;
    SaveUndo();
    int16_t part = -1;
    DeleteSelectedElements(part);
    RemakeSelectMark();
    // Guides may belong to what was just deleted, so they go too.
    ClearAllGuide();
    AllDraw();
}

// These seven run the same code as the functions connected to the menu items, so a change in
// ClipCut, ClipCopy, ClipPaste or CmdRevCopy reaches both ways in.
void CADForm::OnMnuCutClick() { ClipCut(); }
void CADForm::OnMnuCopyClick() { ClipCopy(); }
void CADForm::OnMnuPasteClick() { ClipPaste(); }
void CADForm::OnMnuRevCopyUpClick() { CmdRevCopy(0); }
void CADForm::OnMnuRevCopyDownClick() { CmdRevCopy(2); }
void CADForm::OnMnuRevCopyRightClick() { CmdRevCopy(1); }
void CADForm::OnMnuRevCopyLeftClick() { CmdRevCopy(3); }

void CADForm::CmdRevCopy(int16_t side)
{
    if (CountSelectedElements() == 0)
        return;
    // Saved before the mirrored copies are added, so undo returns to the page without them.
    SaveUndo();
    MirrorSelection(side);
    RemakeSelectMark();
    AllDraw();
}

void CADForm::OnMnuSetObjectClick()
{
    // Form objects have no settings of their own yet: the entry is only read.
    const int16_t e = FindFirstSelectedElement();
    if (e < 0)
        return;
    int16_t type = 0, flags = 0;
    int32_t record = 0;
    GetElementEntry(e, type, record, flags, int16_t(-1));
}

// Changes the vertical bits of the first selected text and keeps the horizontal ones. Other
// selected texts are not touched. The frame stays as it is, so the selection marks need no
// remaking.
void CADForm::setFirstTextVertical(int16_t clear, int16_t set)
{
    const int32_t record = firstSelectedText();
    if (record < 0)
        return;
    SaveUndo();
    int16_t& a = gCadText[record].Align;
    a = int16_t((a & ~clear) | set);
    AllDraw();
}

// Each command clears the bits it does not want before setting its own: a bottom text, 0x10,
// becomes 0x08 for top. The combination 0x18 cannot result from any of the three.
void CADForm::OnMnuStrVTopClick() { setFirstTextVertical(0x10, 0x8); }
void CADForm::OnMnuStrVMidClick() { setFirstTextVertical(0x18, 0); }
void CADForm::OnMnuStrVBtmClick() { setFirstTextVertical(0x8, 0x10); }

void CADForm::OnMnuRotationClick()
{
    // Unloads the dialog on every way out, exceptions included. It must not happen sooner, because
    // the OK state and the angle are read from the dialog after it closes.
    struct Unload {
        ~Unload() { KaitenSetForm::unload(); }
    } unloadLater;
    KaitenSetForm& dlg = KaitenSetForm::instance();
    // Each opening starts from angle 0 instead of the last one entered.
    dlg.SetKakudo(0);
    dlg.showModal();
    // The selection is tested after the dialog, so it opens even with nothing selected; a
    // cancelled or empty rotation leaves the undo page alone.
    if (!dlg.OK() || CountSelectedElements() == 0)
        return;
    SaveUndo();
    const double angle = double(dlg.GetRad());
    float cx = 0, cy = 0;
    // The centre is taken once, before anything turns, and rounded to whole units for the
    // rotation.
    GetSelectionCenter(cx, cy);
    platform::PictureBox* pic = Picture1;
    GaisyuModule::DebugDrawPoint(vb::CLng(cx), vb::CLng(cy), 255, pic);
    RotateSelection(vb::CLng(cx), vb::CLng(cy), angle, -1);
    RemakeSelectMark();
    AllDraw();
}

void CADForm::OnMnuAnchorClick()
{
    // Works in tool state 11 alone. It switches the selection mode and leaves the page's elements
    // unchanged, so no undo snapshot is taken.
    if (ToolState != 11)
        return;
    SelMode = 3;
    RemakeSelectMark();
    AllDraw();
}

void CADForm::OnMnuUngroupClick()
{
    // Tests for groups rather than for a selection: plain selected elements have nothing to
    // dissolve.
    if (SelectionHasGroups() == 0)
        return;
    SaveUndo();
    UngroupSelected();
    RemakeSelectMark();
    AllDraw();
}

void CADForm::OnMnuMoveTopClick()
{
    if (CountSelectedElements() == 0)
        return;
    SaveUndo();
    // The drawing order changes but no position does, so the selection marks are kept.
    BringSelectionToFront();
    AllDraw();
}

void CADForm::OnMnuMoveBottomClick()
{
    if (CountSelectedElements() == 0)
        return;
    SaveUndo();
    SendSelectionToBack();
    AllDraw();
}

void CADForm::OnMnuRecordLibraryClick() { CadSaveParts(); }

void CADForm::OnMnuLine2PolyClick()
{
    vb::Array<PlanPoint> outline;
    // When no outline can be built the array stays as declared, and the test on n decides whether
    // a face is added.
    skipFailure([&] { outline = CADSubModule::BuildOutlineFromSelection(); });
    // The upper bound serves both as the test for a usable outline and as the point count passed
    // on.
    const int32_t n = outline.ubound();
    if (n > 0) {
        // Guarded apart from the next step, so the face is added even when the snapshot fails.
        skipFailure([] { SaveUndo(); });
        skipFailure([&] {
            // The flags are 1 plus the fill bit 2 that ModifySelectPoly also uses: 3 with fill on,
            // 1 with it off.
            AddPolylineElement(outline, int16_t(n), CurLineColor, CurFillColor, CurLineWidth,
                               int16_t(1 | (CurFillOn ? 2 : 0)));
        });
    }
    AllDraw();
}

void CADForm::OnMnuDataCheckClick()
{
    // Checks the current page as a whole, whatever is selected, and takes no undo snapshot here.
    CheckPartData(GetCurrentPart());
}
