// What the sheet window's edit menu offers as it opens, for selections made
// by clicks with the select tool.
#include <QMenu>

#include "model3d/store/model_tables.h"
#include "sheet_canvas_fixture.h"

using namespace CADModule;

namespace {

// Builds a page for each case, clicks the given points and emits the menu's opening signal, then
// compares item states with the four lists of the case. The signal has to come after the clicks,
// because the states are worked out from the selection at that moment. View and group codes are
// written straight into the element words, so no real plan or model is needed. A second test reads
// the captions and the visibility the window starts with.
class SheetEditMenuState : public SheetCanvasTest {
protected:
    void TearDown() override
    {
        // The elevation cases change this global, which outlives the window, so it is put back for
        // the tests that follow.
        gModelBuilt = 0;
        SheetCanvasTest::TearDown();
    }
    // Clicks each point, the later ones with Ctrl (added to the selection).
    void pick(const std::vector<PlanPoint>& at)
    {
        for (size_t i = 0; i < at.size(); ++i)
            clickAt(at[i].x, at[i].y, Qt::LeftButton, i ? Qt::ControlModifier : Qt::NoModifier);
    }
    // Emitting aboutToShow runs the connected handler without popping the menu up, so no event
    // loop waits for a choice. The ASSERT leaves only this helper, not the calling test.
    void openMenu()
    {
        QMenu* m = form().mnu(QStringLiteral("mnuPopup")).menu();
        ASSERT_NE(m, nullptr);
        emit m->aboutToShow();
    }
    platform::MenuItem& item(const char* name) { return form().mnu(QString::fromLatin1(name)); }
    // A placed view as the sheet lays it out: a generated group holding the
    // marked view group (word 8) with the frame rectangle coded by the view.
    static void addView(PlanPoint a, PlanPoint b, uint16_t code)
    {
        // What is added between push and pop belongs to the innermost open group, so both pops
        // must match the pushes. The entry numbers are kept so that the groups can still be coded
        // and marked once they are closed.
        const int16_t outer = PushElementGroup();
        const int16_t inner = PushElementGroup();
        // Lies on the edge of the frame at a.y, the edge the view cases click in the middle, at
        // (1500, 0).
        AddLineElement(a, {b.x, a.y}, 1, 0, 0);
        const int16_t r = AddRectElement(a, b);
        // The code arrives unsigned because the top bit may be set: 10 | 0x800 | 0x4000 | 0x8000
        // is 51210, beyond the int16_t range, and is stored with the same bits as -14326.
        SetElementGroup(r, int16_t(code));
        PopElementGroup();
        PopElementGroup();
        SetElementGroup(inner, 8);
        SetElementMark(inner, 1);
        SetElementMark(outer, 1);
    }
};

// Expected states: the items named enabled, disabled, checked, unchecked.
struct MenuCase {
    const char* name;
    // Draws the elements and returns the points to click. It runs inside the loop once the page is
    // cleared, not when the table is built.
    std::function<std::vector<PlanPoint>()> setup;
    // An item named in none of these lists is not checked, so a case pins down only what it is
    // about.
    std::vector<const char*> on, off, checked, unchecked;
};

TEST_F(SheetEditMenuState, TheMenuOffersWhatTheSelectionAllows)
{
    const auto twoPointPoly = [](PlanPoint a, PlanPoint b) {
        // The bounds are inclusive, so there is room for three points; the count of 2 passed below
        // decides how many are used.
        vb::Array<PlanPoint> pts(0, 2);
        pts[0] = a;
        pts[1] = b;
        AddPolylineElement(pts, 2, 0, 0, 1, 0);
    };
    const auto group = [](std::initializer_list<std::array<int32_t, 4>> lines, int16_t word, bool marked) {
        const int16_t g = PushElementGroup();
        for (const auto& l : lines)
            AddLineElement({l[0], l[1]}, {l[2], l[3]}, 1, 0, 0);
        PopElementGroup();
        // A word of 0 leaves the group uncoded, and without the mark it counts as a group the user
        // made.
        if (word)
            SetElementGroup(g, word);
        if (marked)
            SetElementMark(g, 1);
    };
    const std::vector<MenuCase> cases = {
        {"nothing selected", [] {
             // The line is drawn but not clicked, so the disabled items follow from the empty
             // selection and not from an empty page.
             addLine({0, 0}, {2000, 0});
             return std::vector<PlanPoint>{};
         },
         {}, {"mnuGrouping", "mnuDelete", "mnuRecordLibrary", "mnuRotation", "mnuUngroup", "mnuMarume"}, {}, {}},
        {"one group", [&] {
             group({{0, 0, 2000, 0}, {0, 500, 2000, 500}}, 0, false);
             return std::vector<PlanPoint>{{1000, 0}};
         },
         {"mnuUngroup", "mnuDelete", "mnuRotation"}, {"mnuGrouping", "mnuMarume"}, {}, {}},
        {"one generated group", [&] {
             // Differs from the case before only in the mark, which is therefore what blocks
             // ungrouping.
             group({{0, 0, 2000, 0}, {0, 500, 2000, 500}}, 0, true);
             return std::vector<PlanPoint>{{1000, 0}};
         },
         {}, {"mnuUngroup", "mnuGrouping"}, {}, {}},
        {"two groups", [&] {
             // Groups can be grouped again, so with two of them both grouping and ungrouping are
             // offered.
             group({{0, 0, 2000, 0}, {0, 500, 2000, 500}}, 0, false);
             group({{0, 2000, 2000, 2000}, {0, 2500, 2000, 2500}}, 0, false);
             return std::vector<PlanPoint>{{1000, 0}, {1000, 2000}};
         },
         {"mnuGrouping", "mnuUngroup"}, {"mnuMarume"}, {}, {}},
        {"two lines", [] {
             addLine({0, 0}, {2000, 0});
             addLine({0, 0}, {0, 2000});
             return std::vector<PlanPoint>{{1000, 0}, {0, 1000}};
         },
         {"mnuMarume", "mnuGrouping"}, {"mnuUngroup"}, {}, {}},
        {"a line and a two-point polyline", [&] {
             addLine({0, 0}, {2000, 0});
             // A polyline with two points is as good as a line for rounding a corner. The next
             // case adds a third point to the same first leg, and that alone turns the item off.
             twoPointPoly({0, 0}, {0, 2000});
             return std::vector<PlanPoint>{{1000, 0}, {0, 1000}};
         },
         {"mnuMarume"}, {}, {}, {}},
        {"a line and a three-point polyline", [] {
             addLine({0, 0}, {2000, 0});
             vb::Array<PlanPoint> pts(0, 3);
             pts[0] = {0, 0};
             pts[1] = {0, 2000};
             pts[2] = {1000, 3000};
             AddPolylineElement(pts, 3, 0, 0, 1, 0);
             return std::vector<PlanPoint>{{1000, 0}, {0, 1000}};
         },
         {}, {"mnuMarume"}, {}, {}},
        {"a line and a grouped line", [&] {
             addLine({0, 0}, {2000, 0});
             // The same corner as in the two-line case, but the second line sits in a group of its
             // own and so cannot be rounded.
             group({{0, 0, 0, 2000}}, 0, false);
             return std::vector<PlanPoint>{{1000, 0}, {0, 1000}};
         },
         {}, {"mnuMarume"}, {}, {}},
        {"a top text", [] {
             CadFont font;
             // The bit 0x8 means top, so the top item alone is checked; the 0x3 beside it must not
             // disturb the reading.
             AddTextElement({0, 0}, {2000, 600}, "top", font, 0, int16_t(0x8 | 0x3), 0);
             return std::vector<PlanPoint>{{1000, 300}};
         },
         {"mnuStrEditObject", "mnuStrVPos"}, {}, {"mnuStrVTop"}, {"mnuStrVMid", "mnuStrVBtm"}},
        {"a 1/100 plan view with dimensions and columns", [&] {
             // The low part 10 makes this a plan view, and the bits 0x800 and 0x4000 go with the
             // two checked display items. The scale bits are 0, which reads as 1/100.
             addView({0, 0}, {3000, 2000}, 10 | 0x800 | 0x4000);
             return std::vector<PlanPoint>{{1500, 0}};
         },
         {"mnuDispSunpou", "mnuDispHasira", "mnuDispGaikou", "mnuDispToorisin", "mnuSkipFloor", "mnuExpandMoji",
          "mnuScale"},
         {"mnuRotation", "mnuUngroup"}, {"mnuDispSunpou", "mnuDispHasira", "mnuChange100"},
         {"mnuDispGaikou", "mnuDispToorisin", "mnuSkipFloor", "mnuChange50"}},
        {"the same view with the skip floor", [&] {
             addView({0, 0}, {3000, 2000}, 10 | 0x800 | 0x4000 | 0x8000);
             return std::vector<PlanPoint>{{1500, 0}};
         },
         {"mnuScale"}, {}, {"mnuSkipFloor", "mnuChange100"}, {}},
        {"an elevation before the model is built", [&] {
             gModelBuilt = 0;
             // Even 1/100 stays unchecked although the scale bits are 0 as in the plan view,
             // because no scale is read for an elevation without a model.
             addView({0, 0}, {3000, 2000}, 13);
             return std::vector<PlanPoint>{{1500, 0}};
         },
         {}, {"mnuScale", "mnuRotation"}, {}, {"mnuChange100"}},
        {"an elevation of a built model at 1/50", [&] {
             // Any nonzero value counts as built. The view type sits in the low five bits and the
             // scale above them: 13 | (15 << 5) is 493, which reads as 1/50.
             gModelBuilt = -1;
             addView({0, 0}, {3000, 2000}, 13 | (15 << 5));
             return std::vector<PlanPoint>{{1500, 0}};
         },
         {"mnuScale"}, {}, {"mnuChange50"}, {"mnuChange100"}},
        {"a perspective", [&] {
             // The model still counts as built from the case before, so the scale is withheld
             // because of the view type.
             addView({0, 0}, {3000, 2000}, 17);
             return std::vector<PlanPoint>{{1500, 0}};
         },
         {}, {"mnuScale"}, {}, {"mnuChange100"}},
        {"a setback figure", [&] {
             group({{0, 0, 2000, 0}, {2000, 0, 2000, 2000}}, 1, true);
             return std::vector<PlanPoint>{{1000, 0}};
         },
         {"mnuKoutaiKyori", "mnuRotation"}, {"mnuUngroup"}, {}, {"mnuKoutaiKyori"}},
        {"a front figure image at 0.02", [] {
             // The image is told apart by its name: a character of code 1, the word, then the
             // scale after the comma. Here 0.02 is 1/50, so that item is checked.
             AddImageElement({0, 0}, 2000, 1000, QString(QChar(1)) + QStringLiteral("見附,0.02"), nullptr);
             return std::vector<PlanPoint>{{1000, 500}};
         },
         {"mnuExpandFig", "mnuScale"}, {}, {"mnuChange50"}, {"mnuChange100"}},
        {"a front figure image without a scale", [] {
             // A scale of 0 matches none of the items, so none is checked, yet the submenu stays
             // open for choosing one.
             AddImageElement({0, 0}, 2000, 1000, QString(QChar(1)) + QStringLiteral("見附,0"), nullptr);
             return std::vector<PlanPoint>{{1000, 500}};
         },
         {"mnuExpandFig", "mnuScale"}, {},
         {}, {"mnuChange50", "mnuChange100", "mnuChange150", "mnuChange200", "mnuChange250"}},
    };
    // スキップフロア, 表を配置 and 記号個数リストの作成 are never shown; made
    // visible here only to read the state the opening gives them (Qt reads a
    // hidden item as disabled).
    for (const char* name : {"mnuSkipFloor", "mnuExpandFig", "mnuFigList"})
        item(name).setVisible(true);
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        gCadPartClear();
        ClearCurrentSelection();
        form().RemakeSelectMark();
        // Stale checks from the case before must be cleared by the opening.
        for (const char* name : {"mnuChange100", "mnuChange50"})
            item(name).setChecked(true);
        const std::vector<PlanPoint> at = c.setup();
        form().AllDraw();
        pick(at);
        // A group counts as one selected element however many members it has, so the count must
        // equal the number of clicks. This also catches a click that missed.
        EXPECT_EQ(CountSelectedElements(), int16_t(at.size()));
        openMenu();
        for (const char* n : c.on)
            EXPECT_TRUE(item(n).Enabled()) << n << " enabled";
        for (const char* n : c.off)
            EXPECT_FALSE(item(n).Enabled()) << n << " disabled";
        for (const char* n : c.checked)
            EXPECT_TRUE(item(n).Checked()) << n << " checked";
        for (const char* n : c.unchecked)
            EXPECT_FALSE(item(n).Checked()) << n << " unchecked";
    }
}

TEST_F(SheetEditMenuState, TheItemsStandInTheirOrderWithTheirCaptions)
{
    platform::MenuItem& edit = item("mnuPopup");
    QStringList captions;
    // Hidden items are read too, so スキップフロア stands in the list although it is not shown, and
    // separators read as a dash.
    for (int i = 0; i < edit.ItemCount(); ++i)
        captions << edit.Item(i).Caption();
    const QStringList want = {
        "削除", "切り取り", "コピー", "貼り付け", "反転複製", "画像を貼り付け", "-", "縮尺", "自動寸法", "通り芯",
        "外構", "柱", "スキップフロア", "-", "ｵﾌﾞｼﾞｪｸﾄ設定...", "設備印刷設定", "建具を展開", "文字を展開",
        "表を配置", "記号個数リストの作成", "-", "文字編集...", "文字縦位置", "回転", "配置基準点", "後退距離設定",
        "角丸め", "面作成", "-", "グループ化", "グループ解除", "-", "最前面へ移動", "最背面へ移動", "-",
        "図形ライブラリ登録", "データチェック"};
    // Comparing the whole list makes an added, missing or moved item fail, not just a changed
    // caption.
    EXPECT_EQ(captions, want);
    EXPECT_TRUE(item("mnuRevCopy").Visible()) << "shown when the window loads";
    // The menu has not been opened in this test, so this is the state the window sets up by
    // itself.
    EXPECT_FALSE(item("mnuAnchor").Visible());
}

} // namespace
