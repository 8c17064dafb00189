// The select command's popup: a right click on the canvas opens it with its
// items enabled from the selection, and its items edit the drawing.
#include <functional>
#include <map>

#include <QAction>
#include <QMenu>
#include <QTimer>

#include "canvas_input_fixture.h"

#include "elements/fixtures/bihin_module.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "app/palettes/hojyo_palette.h"
#include "model3d/store/td_module.h"
#include "plan/model/copy_buffer.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "support/focus_input.h"

namespace {
QAction* findAction(QMenu* menu, const QString& caption)
{
    for (QAction* a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}
} // namespace

class PopupEditTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        gBihinDef.erase();
        VozurModule::ClearCopyBuffer();
    }
    void TearDown() override
    {
        gBihinDef.erase();
        VozurModule::ClearCopyBuffer();
        CanvasInputTest::TearDown();
    }

    // Right click at a plan point; while the popup is open, `inside` sees it
    // (enabled items by caption); then the item `pick` is clicked, or the
    // popup closed when empty. Returns false when no popup opened.
    bool rightClick(double x, double y, const QString& pick = {},
                    std::function<void(QMenu*)> inside = nullptr)
    {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            opened = true;
            enabled.clear();
            for (QAction* a : menu->actions())
                if (a->isVisible() && !a->isSeparator())
                    enabled[a->text()] = a->isEnabled();
            if (inside)
                inside(menu);
            if (!pick.isEmpty())
                EXPECT_EQ(userinput::choosePopupItem(menu, pick), QString());
            if (menu->isVisible())
                QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
        });
        (void)x, (void)y;
        // The middle of the canvas: the select command's popup does not
        // depend on where it opens.
        const QPoint at = form->mainCanvas->rect().center();
        shown();
        EXPECT_EQ(userinput::press(form->mainCanvas, Qt::RightButton, {}, at), QString());
        EXPECT_EQ(userinput::release(form->mainCanvas, Qt::RightButton, {}, at), QString());
        return opened;
    }
    int16_t room(int16_t list, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        const int16_t n = add(list, ObjKind::Room, 0, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
        gDrawNode[n].RecIndex = FileIOModule::AllocRoomRec(n);
        gRoomRec[gDrawNode[n].RecIndex].LabelText = QStringLiteral("洋室");
        gRoomRec[gDrawNode[n].RecIndex].RoomName = QStringLiteral("洋室");
        return n;
    }
    void select(std::initializer_list<int16_t> nodes)
    {
        form->ClearAllSelect();
        for (int16_t n : nodes)
            form->SetSelect(n, 1);
    }
    // Puts a fixture definition of a catalogue category in the catalogue.
    static void defineFixture(int16_t code, int16_t category, const QString& name = QStringLiteral("棚"))
    {
        const int16_t i = BihinModule::AllocBihinDef();
        BihinDef def(code, name, QString(), 0, 700, category, 0);
        gBihinDef[i] = def;
    }
    std::map<QString, bool> enabled;
};

// Each row: what is selected, then the items that must be enabled and those
// that must be disabled.
TEST_F(PopupEditTest, RightClickOpensTheEditPopupWithItemsFromTheSelection)
{
    defineFixture(300, 1004);
    defineFixture(301, 12, QStringLiteral("方位マーク"));
    const int16_t r1 = room(1, 0, 0, 1820, 1820);
    const int16_t r2 = room(1, 1820, 0, 3640, 1820);
    const int16_t fit = add(4, ObjKind::Tategu, 0, {{0, 0}, {910, 0}});
    const int16_t stair = add(1, ObjKind::Kaidan, 0, {{5000, 0}, {5500, 0}, {5500, 500}});
    const int16_t chair = add(1, ObjKind::Bihin, 10, {{6000, 0}, {6500, 0}});
    const int16_t mark = add(1, ObjKind::Bihin, 300, {{7000, 0}, {7500, 0}});
    const int16_t north = add(11, ObjKind::Bihin, 301, {{8000, 0}, {8500, 0}});
    const int16_t wall3 = add(9, ObjKind::Kabe, 0, {{0, 0}, {100, 0}});
    // Two stair pieces in one group headed by the first.
    const int16_t s1 = add(1, ObjKind::Kaidan, 0, {{9000, 0}, {9500, 0}, {9500, 500}});
    const int16_t s2 = add(1, ObjKind::Kaidan, 0, {{9000, 500}, {9500, 500}, {9500, 1000}});
    gDrawNode[s1].GroupNext = s2;
    gDrawNode[s1].GroupHead = -1;
    gDrawNode[s2].GroupNext = s1;
    gDrawNode[s2].GroupHead = s1;

    struct Case {
        std::vector<int16_t> sel;
        QStringList on, off;
    };
    const std::vector<Case> cases = {
        {{}, {}, {"削除", "複製", "コピー", "回転", "部屋合成", "部屋名変更", "建具変更", "備品変更", "階段情報変更", "元に戻す", "貼り付け"}},
        {{stair}, {"削除", "複製", "回転"}, {"コピー", "階段情報変更"}},
        {{r1, r2}, {"部屋合成", "削除", "コピー"}, {"部屋名変更", "部屋属性変更...", "部屋名表示"}},
        {{r1}, {"部屋名変更", "部屋属性変更...", "部屋名表示", "部屋合成"}, {"建具変更"}},
        {{fit}, {"建具変更", "削除"}, {"備品変更"}},
        {{chair}, {"備品変更", "削除", "最前面へ"}, {"部屋合成"}},
        {{mark}, {"削除"}, {"備品変更"}},
        {{north}, {"削除"}, {"複製", "コピー"}},
        {{wall3}, {"削除", "コピー"}, {}},
        {{s1}, {"階段情報変更"}, {}},
    };
    for (const Case& c : cases) {
        form->ClearAllSelect();
        for (int16_t n : c.sel)
            form->SetSelect(n, 1);
        ASSERT_TRUE(rightClick(20000, 20000));
        for (const QString& s : c.on)
            EXPECT_TRUE(enabled[s]) << s.toStdString() << " with " << c.sel.size() << " selected";
        for (const QString& s : c.off)
            EXPECT_FALSE(enabled[s]) << s.toStdString() << " with " << c.sel.size() << " selected";
    }
    // The group count leaves no mark behind.
    for (int16_t n = 0; n <= gDrawNode.ubound(); ++n)
        EXPECT_FALSE(gDrawNode[n].Kind & KindFlag::Mark1) << n;
}

TEST_F(PopupEditTest, TheRoomNameDisplayMarksFollowTheFirstSelectedRoom)
{
    const int16_t r1 = room(1, 0, 0, 1820, 1820);
    gRoomRec[gDrawNode[r1].RecIndex].LabelMode = 1;
    select({r1});
    QStringList checked;
    ASSERT_TRUE(rightClick(20000, 20000, {}, [&](QMenu* m) {
        QAction* sub = findAction(m, QStringLiteral("部屋名表示"));
        ASSERT_TRUE(sub && sub->menu());
        for (QAction* a : sub->menu()->actions())
            if (a->isChecked())
                checked << a->text();
    }));
    EXPECT_EQ(checked, QStringList{QStringLiteral("帖数を表示")});
}

TEST_F(PopupEditTest, CopyPasteDeleteAndUndoThroughThePopup)
{
    const int16_t r1 = room(1, 0, 0, 1820, 1820);
    select({r1});
    ASSERT_TRUE(rightClick(20000, 20000, QStringLiteral("コピー")));
    EXPECT_TRUE(VozurModule::HasCopyData());

    // Paste on storey 2: a copy of the room there, selected.
    shown();
    EXPECT_USER_CLICK(form->KaisuBtn[1]);
    ASSERT_EQ(form->curKai, 2);
    ASSERT_TRUE(rightClick(20000, 20000, QStringLiteral("貼り付け")));
    const auto rooms2 = nodesOf(2, ObjKind::Room);
    ASSERT_EQ(rooms2.size(), 1u);
    EXPECT_EQ(pointsOf(rooms2[0]), pointsOf(r1));
    EXPECT_TRUE(gDrawNode[rooms2[0]].Kind & KindFlag::Selected);

    // Delete it; undo brings it back, and empties the 3D model.
    ASSERT_TRUE(rightClick(20000, 20000, QStringLiteral("削除")));
    EXPECT_TRUE(nodesOf(2, ObjKind::Room).empty());
    gTDFaceCount = 7;
    ASSERT_TRUE(rightClick(20000, 20000));
    EXPECT_TRUE(enabled[QStringLiteral("直前の入力を取り消す")]) << UndoModule::CanUndo();
    ASSERT_TRUE(rightClick(20000, 20000, QStringLiteral("直前の入力を取り消す")));
    EXPECT_EQ(nodesOf(2, ObjKind::Room).size(), 1u);
    EXPECT_EQ(gTDFaceCount, 0);
}

// With an empty buffer both 貼り付け items are off and so is Ctrl+V: the
// handler itself.
TEST_F(PopupEditTest, PasteHandlerClearsTheSelectionEvenWithAnEmptyBuffer)
{
    const int16_t r1 = room(1, 0, 0, 1820, 1820);
    select({r1});
    ASSERT_TRUE(rightClick(20000, 20000));
    EXPECT_FALSE(enabled[QStringLiteral("貼り付け")]);
    form->mnu(QStringLiteral("mnuPaste")).trigger();
    EXPECT_FALSE(gDrawNode[r1].Kind & KindFlag::Selected);
    EXPECT_EQ(gSelectChain[1].Count, 0);
}

TEST_F(PopupEditTest, SelectAllTakesTheStoreysPlanButNotSymbolsOrGroupMembers)
{
    defineFixture(300, 1004);
    const int16_t r1 = room(1, 0, 0, 1820, 1820);
    const int16_t chair = add(1, ObjKind::Bihin, 10, {{6000, 0}, {6500, 0}});
    const int16_t mark = add(1, ObjKind::Bihin, 300, {{7000, 0}, {7500, 0}});
    const int16_t wall = add(7, ObjKind::Kabe, 0, {{0, 0}, {100, 0}});
    const int16_t otherWall = add(7, ObjKind::Kabe, 5, {{0, 0}, {100, 0}});
    const int16_t site = add(11, ObjKind::Bihin, 10, {{0, 0}, {100, 0}});
    const int16_t fit = add(4, ObjKind::Tategu, 0, {{0, 0}, {910, 0}});
    const int16_t other = room(2, 0, 0, 910, 910);
    form->show();
    QApplication::setActiveWindow(form);
    EXPECT_USER_KEY_TO(form, Qt::Key_A, Qt::ControlModifier);
    auto sel = [](int16_t n) { return bool(gDrawNode[n].Kind & KindFlag::Selected); };
    EXPECT_TRUE(sel(r1));
    EXPECT_TRUE(sel(chair));
    EXPECT_TRUE(sel(wall));
    EXPECT_TRUE(sel(fit));
    EXPECT_FALSE(sel(mark));
    EXPECT_FALSE(sel(otherWall));
    EXPECT_FALSE(sel(site));
    EXPECT_FALSE(sel(other));

    // In any other command nothing is selected: the item is off there, and
    // Ctrl+A selects nothing.
    clickToolKey("kInputRoom");
    ASSERT_EQ(form->curCmd, 1);
    EXPECT_USER_FRONT(form);
    EXPECT_USER_KEY_TO(form, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form->CountAllSelected(), 0);
    EXPECT_FALSE(form->mnu(QStringLiteral("mnuAllSelect")).Enabled());

    // The roof command selects the storey's roof planes and eaves outlines.
    const int16_t plane1 = add(10, ObjKind::YanePlane, 1);
    const int16_t plane2 = add(10, ObjKind::YanePlane, 2);
    const int16_t line1 = add(10, ObjKind::YaneLine, 1);
    const int16_t noki1 = add(10, ObjKind::Noki, 1);
    roofTool("select");
    ASSERT_EQ(form->curCmd, 10);
    chooseItem("mnuAllSelect");
    EXPECT_TRUE(sel(plane1));
    EXPECT_TRUE(sel(noki1));
    EXPECT_FALSE(sel(plane2));
    EXPECT_FALSE(sel(line1));
}

TEST_F(PopupEditTest, FixtureOrderingThroughThePopupPrefersTheRoomList)
{
    const int16_t a = add(11, ObjKind::Bihin, 10), b = add(11, ObjKind::Bihin, 10);
    // List 11 runs b, a: 最前面へ puts a at the head.
    select({a});
    EXPECT_EQ(choosePopupItem({QStringLiteral("最前面へ")}), QString());
    EXPECT_EQ(Drawlinks[11].First, a);
    // A room of the storey and one fixture of list 11: the room moves.
    const int16_t r = room(1, 0, 0, 910, 910), chair = add(1, ObjKind::Bihin, 10);
    ASSERT_EQ(Drawlinks[1].First, chair);
    select({b, r});
    EXPECT_EQ(choosePopupItem({QStringLiteral("最前面へ")}), QString());
    EXPECT_EQ(Drawlinks[1].First, r);
    EXPECT_EQ(Drawlinks[11].First, a);
    select({chair});
    EXPECT_EQ(choosePopupItem({QStringLiteral("最背面へ")}), QString());
    EXPECT_NE(Drawlinks[1].First, chair);
    int16_t last = Drawlinks[1].First;
    while (gDrawNode[last].Next != -1)
        last = gDrawNode[last].Next;
    EXPECT_EQ(last, chair);
}

// Two fixtures leave the items off in the pop-up: the handler itself, which
// takes the first of the storey's room list.
TEST_F(PopupEditTest, MoveTopHandlerWithTwoFixturesTakesTheRoomListsFirst)
{
    const int16_t a = add(11, ObjKind::Bihin, 10), b = add(11, ObjKind::Bihin, 10);
    const int16_t chair = add(1, ObjKind::Bihin, 10), c2 = add(1, ObjKind::Bihin, 10);
    (void)c2;
    select({b, chair});
    ASSERT_TRUE(rightClick(20000, 20000));
    EXPECT_FALSE(enabled[QStringLiteral("最前面へ")]);
    form->mnu(QStringLiteral("mnuMoveTop")).Click();
    EXPECT_EQ(Drawlinks[1].First, chair);
    EXPECT_EQ(Drawlinks[11].First, b);
    (void)a;
}

// The wall command's pop-up never shows its ordering items.
TEST_F(PopupEditTest, WallOrderingIsReversedByTheHiddenItemsHandler)
{
    const int16_t w1 = add(7, ObjKind::Kabe), w2 = add(7, ObjKind::Kabe);
    (void)w1;
    // The wall popup's 最前面へ sends the wall to the list's tail.
    select({w2});
    form->mnu(QStringLiteral("mnuKabeMoveTop")).Click();
    int16_t last = Drawlinks[7].First;
    while (gDrawNode[last].Next != -1)
        last = gDrawNode[last].Next;
    EXPECT_EQ(last, w2);
    form->mnu(QStringLiteral("mnuKabeMoveBottom")).Click();
    EXPECT_EQ(Drawlinks[7].First, w2);
}

// 軒設定変更... is never shown in the roof pop-up: the pop-up, opened by a
// right click in the roof selection, sets its state with the others.
TEST_F(PopupEditTest, RoofPopupOpenedByARightClickEnablesTheNeverShownEavesChangeOnlyForOneEavesOutline)
{
    const int16_t plane = add(10, ObjKind::YanePlane, 1);
    const int16_t noki = add(10, ObjKind::Noki, 1);
    roofTool("select");
    ASSERT_EQ(form->curCmd, 10);
    // Made visible here only to read it: Qt reads a hidden item as disabled.
    form->mnu(QStringLiteral("mnuNokiChange")).setVisible(true);
    auto open = [&] {
        EXPECT_TRUE(rightClick(20000, 20000));
        return std::pair{enabled[QStringLiteral("軒設定変更...")], enabled[QStringLiteral("削除")]};
    };
    form->ClearAllSelect();
    EXPECT_EQ(open(), std::pair(false, false));
    select({plane});
    EXPECT_EQ(open(), std::pair(false, true));
    select({noki});
    EXPECT_EQ(open(), std::pair(true, true));
    select({noki, plane});
    EXPECT_EQ(open(), std::pair(false, true));
}

TEST_F(PopupEditTest, AuxiliaryLinePopupDeletesTheSelectedLine)
{
    form->ZoomToRect({-1000, -1000}, {7000, 5000});
    const int16_t line = HojyoModule::AddHojyoLine({0, 1820}, {5460, 1820}, 1, 1);
    ASSERT_NE(line, -1);
    // 補助線 from the 入力 menu, then the palette's select tool.
    chooseItem("mnuInputHojyosen");
    ASSERT_TRUE(form->HojyoForm.loaded());
    ::HojyoForm* palette = ::HojyoForm::existing();
    ASSERT_NE(palette, nullptr);
    EXPECT_USER_CLICK(palette->Toolbar1->Buttons(QStringLiteral("select")).widget());
    ASSERT_EQ(form->curCmd, 35);
    click(2730, 1820);
    ASSERT_TRUE(HojyoModule::IsHojyoLineSelected(line));
    ASSERT_TRUE(rightClick(0, 0, QStringLiteral("削除")));
    EXPECT_TRUE(enabled[QStringLiteral("削除")]);
    EXPECT_TRUE(enabled[QStringLiteral("補助線⇔通り芯")]);
    EXPECT_FALSE(HojyoModule::HasHojyoSelection());
    EXPECT_EQ(HojyoModule::HitTestHojyoLine({2730, 1820}, 1), -1) << "the line is gone";
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
    form->cmdSelect();
}
