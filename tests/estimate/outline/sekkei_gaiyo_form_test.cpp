// The design-outline window as the user works it: typing into its fields and
// leaving them, the pick labels, the areas from the drawing, the method
// rename and the browse of the initial-settings files.
#include "outline_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/sample_house.h"
#include "estimate/areas/area_table.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "estimate/sheets/sheet_set_view_dlg.h"
#include "modal_answer.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/vb/numeric.h"
#include "support/control_input.h"
#include "support/item_input.h"
#include "support/user_input.h"

namespace {

using Kind = platform::RecordingUiHandler::Kind;

// Key presses of the text, Japanese characters included (as an input
// method hands them over: one character at a time).
inline void keyText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        // QTest::keyClick takes a char, so it serves for ASCII. A character such as あ (0x3042)
        // goes as a key event without a key code that carries the character as its text.
        if (c.unicode() < 0x80)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}


// Rooms that count for the floor and building areas without walls of their
// own, so that their areas are the storeys' floor areas.
inline void countRoomsAsFloor(int16_t lists)
{
    for (int16_t list = 1; list <= lists; ++list)
        ForEachOnList(list, [](int16_t n) {
            // The low byte of Kind is the object kind and the bits above it are flags, so the mask
            // finds rooms whatever their flags are. The 0xE0 bits are added to Code without
            // disturbing the others.
            if ((gDrawNode[n].Kind & 0xFF) == ObjKind::Room)
                gDrawNode[n].Code = int16_t(gDrawNode[n].Code | 0xE0);
        });
}

// Drives the real window with mouse and keyboard and reads the result from three places: the
// form's own fields, the global outline and settings, and the message and input boxes that the
// recording handler answers. The form is one shared instance, so each test opens it in SetUp and
// unloads it in TearDown.
class OutlineFormTest : public OutlineTest {
protected:
    void SetUp() override
    {
        OutlineTest::SetUp();
        gAppTitle = QStringLiteral("Vozur");
        open();
    }
    void TearDown() override
    {
        // The window goes, and its pending events are handled, while the data of the base fixture
        // still stands.
        SekkeiGaiyoForm::unload();
        QCoreApplication::processEvents();
        OutlineTest::TearDown();
    }
    // Also called by tests that have to reopen the window. The ASSERT inside leaves just this
    // method, so a test calling it goes on after a failure.
    void open()
    {
        form = &SekkeiGaiyoForm::instance();
        // The fields are emptied before they are loaded, because the shared instance may still
        // hold earlier contents.
        form->DataClear();
        form->DataLoad();
        form->show();
        // Keyboard focus exists only in the active window; without this the Tab, Enter and
        // hasFocus checks would tell nothing.
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        // Whatever was recorded while loading is dropped, so that tests count from zero.
        ui->calls.clear();
    }
    // Types the text over the box's text as the user does (the box takes the
    // focus with the click); Tab then leaves it.
    static void type(platform::TextBox& box, const QString& text, bool leave = true)
    {
        QLineEdit* e = box.lineEdit();
        // The click moves the focus, so a field the user was in before is checked at this moment
        // and may keep the focus.
        ASSERT_USER_CLICK(e);
        // The input helpers answer with a text, and an empty one counts as success.
        ASSERT_EQ(userinput::selectText(e).toStdString(), "");
        // The old text is deleted by itself, so that typing an empty text leaves an empty box.
        ASSERT_EQ(userinput::keyTo(e, Qt::Key_Delete).toStdString(), "");
        keyText(e, text);
        // With leave false the cursor stays in the box, and the test chooses how the field is
        // left: by a click elsewhere or by Enter.
        if (leave)
            ASSERT_EQ(userinput::keyTo(e, Qt::Key_Tab).toStdString(), "");
    }
    QStringList messages() const { return ui->msgBoxPrompts(); }
    QString lastTitle() const
    {
        // Looks from the newest call backwards and passes over input boxes; without a message box
        // the title is empty.
        for (auto it = ui->calls.rbegin(); it != ui->calls.rend(); ++it)
            if (it->kind == Kind::MsgBox)
                return it->msgBox.title;
        return QString();
    }
    bool hasFocus(platform::TextBox& box) const { return QApplication::focusWidget() == box.lineEdit(); }

    // Not owned. After unload() it points at nothing usable until open() sets it again.
    SekkeiGaiyoForm* form = nullptr;
};

TEST_F(OutlineFormTest, FieldsLeftWithTabAreCheckedAndFormatted)
{
    // The cases run in order on one window, and a refused value brings back what the box held
    // before: "-1" in area 5 returns to the 12.50 of the case above it. Text that is no number
    // gives zero instead.
    const struct {
        const char* field;
        int index;
        const char* typed;
        const char* shown;   // after Tab
        const char* message;
    } cases[] = {
        {"area", 5, "", "0.00", nullptr},
        {"area", 5, "12.5", "12.50", nullptr},
        {"area", 5, "-1", "12.50", "範囲外の値が入力されました。"},
        {"area", 6, "abc", "0.00", "数字以外の文字が入力されました。"},
        {"pitch", 0, "4", "4.0", nullptr},
        // Three characters at most: "100.5" stops at "100".
        {"pitch", 0, "100.5", "100", nullptr},
        {"pitch", 0, "-10", "-10", nullptr},
        {"height", 4, "0", "3400", "範囲外の値が入力されました。"},
        {"height", 4, "3100.", "3100", nullptr},
        {"band", 0, "40000", "0", "範囲外の値が入力されました。"},
        {"band", 0, "12.5", "12", nullptr},
        {"band", 1, "13.5", "14", nullptr},
    };
    // In the bands a half goes to the even neighbour, so 12.5 becomes 12 and 13.5 becomes 14. A
    // null message means that the value is accepted and the focus moves on.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        const QString kind = QString::fromUtf8(c.field);
        // The pitch is the last branch and has a single box, so its index in the table is not
        // used.
        platform::TextBox& box = kind == QLatin1String("area")     ? form->gaiyoText(c.index)
                                 : kind == QLatin1String("band")   ? form->TextGaiheki(c.index)
                                 : kind == QLatin1String("height") ? form->TextSiyou(c.index)
                                                                   : form->TextSiyou(0);
        ui->calls.clear();
        type(box, QString::fromUtf8(c.typed));
        EXPECT_EQ(box.Text(), QString::fromUtf8(c.shown));
        if (c.message) {
            EXPECT_EQ(messages(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(lastTitle(), QStringLiteral("Vozur ｴﾗｰ"));
            // A refused field keeps the focus although Tab was pressed, so the user can correct it
            // at once.
            EXPECT_TRUE(hasFocus(box));
        } else {
            EXPECT_TRUE(messages().isEmpty());
            EXPECT_FALSE(hasFocus(box));
        }
    }
    // A work name of 25 full-width characters fits its 50 bytes; 26 do not.
    type(form->gaiyoText(0), QString(25, QChar(0x3042)));
    EXPECT_TRUE(messages().isEmpty());
    type(form->gaiyoText(0), QString(26, QChar(0x3042)));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("文字数が多すぎます。")});
    // The name that is too long is not cut to fit; the accepted one comes back whole.
    EXPECT_EQ(form->gaiyoText(0).Text(), QString(25, QChar(0x3042)));
    // Nothing reached the outline before OK.
    EXPECT_EQ(gGaiyou.Text[5], QStringLiteral("0.00"));
    EXPECT_FLOAT_EQ(gGaiyou.Siyou[0], 4.0f);
}

TEST_F(OutlineFormTest, TwoBadFieldsGiveOneMessageAtATime)
{
    type(form->gaiyoText(5), QStringLiteral("-1"), false);
    // Set by program, because clicking into this box to type would already set off the check of
    // the first one.
    form->gaiyoText(6).lineEdit()->setText(QStringLiteral("-2"));
    EXPECT_USER_CLICK(form->gaiyoText(6).lineEdit());
    // The click takes the focus from the first box, whose check fails and takes it back. The
    // second box is never entered, so its "-2" gives no message of its own.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("範囲外の値が入力されました。")});
    EXPECT_TRUE(hasFocus(form->gaiyoText(5)));
    EXPECT_EQ(form->gaiyoText(5).Text(), QStringLiteral("0.00"));
}

TEST_F(OutlineFormTest, EnterInABadFieldShowsTheMessageAndKeepsTheWindow)
{
    type(form->TextSiyou(1), QStringLiteral("0"), false);
    // Enter presses OK, but the field is checked first. The refused 0 gives way to the earlier
    // 600, and the window stays open.
    EXPECT_USER_KEY_TO(form->TextSiyou(1).lineEdit(), Qt::Key_Return);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("範囲外の値が入力されました。")});
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->OK());
    EXPECT_EQ(form->TextSiyou(1).Text(), QStringLiteral("600"));
    // Enter once the field is good: OK.
    type(form->TextSiyou(1), QStringLiteral("750"), false);
    EXPECT_USER_KEY_TO(form->TextSiyou(1).lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->OK());
    EXPECT_FLOAT_EQ(gGaiyou.Siyou[1], 750.0f);
}

TEST_F(OutlineFormTest, ClickingOkWithABadFieldStopsAtTheMessage)
{
    type(form->TextGaiheki(0), QStringLiteral("40000"), false);
    EXPECT_USER_CLICK(&form->Command1(0));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("範囲外の値が入力されました。")});
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->OK());
    // The refused 40000 has been replaced by now, so the same click finds a good field and goes
    // through.
    EXPECT_USER_CLICK(&form->Command1(0));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->OK());
}

TEST_F(OutlineFormTest, PickLabelsFillTheWorkNameDistrictAndFireZone)
{
    const auto pick = [&](int n) {
        platform::Label& l = form->meisyoSelectBtn(n);
        // An ASSERT in a lambda leaves just the lambda; the number in the message tells which
        // label was not visible.
        ASSERT_TRUE(l.isVisible()) << n;
        EXPECT_EQ(userinput::click(&l, Qt::LeftButton, {}, QPoint(2, l.height() / 2)).toStdString(), "");
    };
    pick(10);
    EXPECT_EQ(form->gaiyoText(2).Text(), QStringLiteral("準工業地域"));
    pick(11);
    EXPECT_EQ(form->gaiyoText(2).Text(), QStringLiteral("工業地域"));
    pick(15);
    EXPECT_EQ(form->gaiyoText(2).Text(), QStringLiteral("指定なし"));
    pick(17);
    EXPECT_EQ(form->gaiyoText(3).Text(), QStringLiteral("準防火地域"));
    pick(0);
    pick(1);
    EXPECT_EQ(form->gaiyoText(0).Text(), QStringLiteral("新築工事"));
    // The label under the mouse turns blue, the one before grey again.
    EXPECT_EQ(userinput::move(&form->meisyoSelectBtn(3), QPoint(2, 2)).toStdString(), "");
    // It takes two moves: a label loses its blue when the mouse reaches the next one.
    EXPECT_EQ(userinput::move(&form->meisyoSelectBtn(4), QPoint(2, 2)).toStdString(), "");
    EXPECT_EQ(form->meisyoSelectBtn(4).ForeColor(), QColor(0, 0, 255));
    EXPECT_EQ(form->meisyoSelectBtn(3).ForeColor(), QColor(128, 128, 128));
}

TEST_F(OutlineFormTest, AreasFromTheDrawingFillTheCutStoreyAreasAndTheirSum)
{
    SampleHouse::Build(2, 1, 2);
    // Without these bits on the rooms of both lists the areas would not be the storeys' floor
    // areas.
    countRoomsAsFloor(2);
    EXPECT_USER_CLICK(form->Command2);
    const auto cut = [](std::size_t k) {
        return vb::Format(RoomModule::CutToHundredths(gAreaTable[k]), QStringLiteral("0.00"));
    };
    EXPECT_EQ(form->gaiyoText(8).Text(), cut(0));
    EXPECT_EQ(form->gaiyoText(9).Text(), cut(1));
    EXPECT_EQ(form->gaiyoText(10).Text(), cut(2));
    // Guards the comparisons above, which would also hold if all the areas were zero.
    EXPECT_NE(form->gaiyoText(8).Text(), QStringLiteral("0.00"));
    // The total is the sum of the cut areas, not the cut of the sum. Two areas of 10.009 give
    // 10.00 + 10.00 = 20.00, whereas cutting their sum 20.018 would give 20.01, and the total
    // would not match the figures shown above it.
    const float sum = float(RoomModule::CutToHundredths(gAreaTable[0])) +
                      float(RoomModule::CutToHundredths(gAreaTable[1])) +
                      float(RoomModule::CutToHundredths(gAreaTable[2]));
    EXPECT_EQ(form->gaiyoText(7).Text(), vb::Format(sum, QStringLiteral("0.00")));
    EXPECT_TRUE(hasFocus(form->gaiyoText(10)));
    EXPECT_TRUE(form->Command1(2).isEnabled());

    // Any value but 0 locks the button, as -1 and 5 show.
    form->setButtonLock(-1);
    EXPECT_FALSE(form->Command2->isEnabled());
    form->setButtonLock(5);
    EXPECT_FALSE(form->Command2->isEnabled());
    form->setButtonLock(0);
    EXPECT_TRUE(form->Command2->isEnabled());
}

// An exterior sheet chosen in its list on the 外部仕様 tab: its name goes into
// the box beside it and its id into the property's settings; なし empties
// both.
TEST_F(OutlineFormTest, AnExteriorSheetChosenInItsListWritesItsNameAndId)
{
    // SetUp has already opened the window with its lists filled. It must go and come back after
    // the insert for the new sheets to appear.
    SekkeiGaiyoForm::unload();
    QCoreApplication::processEvents();
    sql(QStringLiteral("INSERT INTO \"外部マスタ\" VALUES (31, '瓦', 3, 1), (32, 'スレート', 3, 2)"));
    SekkeiGaiyoModel::ClearSheetSettings();
    open();
    EXPECT_USER_TAB(form->SSTab1, 1);
    platform::ComboBox& roof = form->SheetSelectCmb(3);
    // なし and the two roof sheets. Row 2 is therefore スレート with id 32.
    ASSERT_EQ(roof.ListCount(), 3);
    EXPECT_EQ(userinput::chooseComboRow(&roof, 2).toStdString(), "");
    EXPECT_EQ(form->Textgaibu(3).Text(), QStringLiteral("スレート"));
    // The lists are numbered by シート属性 and the roof is 3, but its id is kept in Values[0].
    EXPECT_EQ(gBukkenSheetSet.Values[0], 32);
    EXPECT_TRUE(form->Command1(2).isEnabled());
    EXPECT_EQ(userinput::chooseComboRow(&roof, 0).toStdString(), "");
    EXPECT_EQ(form->Textgaibu(3).Text(), QString());
    EXPECT_EQ(gBukkenSheetSet.Values[0], 0);
}

TEST_F(OutlineFormTest, UpdateStoresTheTextsHidesAndLeavesOk)
{
    type(form->gaiyoText(1), QStringLiteral("東京都"));
    // Button 2 stores the texts and hides the window as OK does, but OK() stays false, and the
    // button is disabled again.
    form->Command1_Click(2);
    EXPECT_EQ(gGaiyou.Text[1], QStringLiteral("東京都"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->OK());
    EXPECT_FALSE(form->Command1(2).isEnabled());
}

TEST_F(OutlineFormTest, DoubleClickOnTheSecondMethodRenamesIt)
{
    platform::OptionButton& o = form->KouhouOpt(1);
    const int width = o.width();
    const QString tooLong = QStringLiteral("とても長い工法名前です長い");
    // This name has 13 characters where 10 are allowed, so it is refused and the input box comes a
    // second time, taking the next queued answer.
    ui->pushInputAnswer(tooLong);
    ui->pushInputAnswer(QStringLiteral("新工法ですね"));
    EXPECT_EQ(userinput::doubleClick(&o, Qt::LeftButton, {}, QPoint(4, o.height() / 2)).toStdString(), "");
    EXPECT_EQ(o.Caption(), QStringLiteral("新工法ですね"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("工法名が長すぎます。")});
    std::vector<platform::InputBoxRequest> asked;
    for (const auto& c : ui->calls)
        if (c.kind == Kind::InputBox)
            asked.push_back(c.inputBox);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].prompt, QStringLiteral("工法名入力（全角10文字まで）"));
    EXPECT_EQ(asked[0].title, QStringLiteral("工法名編集"));
    EXPECT_EQ(asked[0].defaultText, QStringLiteral("２X４工法"));
    EXPECT_EQ(asked[1].prompt, QStringLiteral("工法名が長すぎます。"));
    // The refused name is offered again, so the user can shorten it instead of typing it anew.
    EXPECT_EQ(asked[1].defaultText, tooLong);
    const QFontMetrics fm(o.font());
    // The change in width is compared, not the width itself, so the space for the button's mark
    // cancels out.
    EXPECT_EQ(o.width() - width,
              fm.horizontalAdvance(QStringLiteral("新工法ですね")) - fm.horizontalAdvance(QStringLiteral("２X４工法")));
    // OK keeps the name for the next time.
    form->Command1_Click(0);
    EXPECT_EQ(preference(QStringLiteral("Kouhou2Name")), QStringLiteral("新工法ですね"));
    // A double-click on the first method asks nothing (OK closed the
    // window: it is opened again).
    open();
    EXPECT_EQ(userinput::doubleClick(&form->KouhouOpt(0), Qt::LeftButton, {}, QPoint(4, 4)).toStdString(), "");
    EXPECT_EQ(ui->count(Kind::InputBox), 0);
}

TEST_F(OutlineFormTest, TheTabsLieInsideTheWindow)
{
    const QRect client = form->rect();
    EXPECT_TRUE(client.contains(form->SSTab1->geometry()));
    EXPECT_TRUE(client.contains(form->Command1(0).geometry()));
    EXPECT_TRUE(client.contains(form->Command1(1).geometry()));
    // Every control of both tabs shows when its tab is chosen.
    for (int tab = 0; tab < 2; ++tab) {
        EXPECT_USER_TAB(form->SSTab1, tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(form->SSTab1->Tab(), tab);
        // findChildren goes down through all levels of the page, so controls inside frames are
        // checked as well.
        for (QWidget* w : form->SSTab1->page(tab)->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(form))
                continue;
            // A control's own position is relative to its parent; mapped to the form it can be
            // compared with the client area.
            const QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
            EXPECT_TRUE(client.contains(r)) << w->metaObject()->className();
        }
    }
    EXPECT_TRUE(form->KouhouOpt(0).isVisible() || form->SSTab1->Tab() == 1);
}

// The browse of the method's initial-settings files: the preview dialog's
// choice becomes the list's choice, and its box makes it the default.
TEST_F(OutlineFormTest, BrowseChoosesTheFileAndWritesTheDefaultWhenTicked)
{
    // The list of files is filled when the window opens, so the files are written while it is
    // closed.
    SekkeiGaiyoForm::unload();
    QCoreApplication::processEvents();
    const QString kFolder = QStringLiteral("初期設定/在来工法/");
    const QString head = QStringLiteral("\"Ver.3.00\",\"1\",\"\",\"\",\"\"\r\n"
                                        "\"種別ID\",\"リストID\",\"シートID\",\"リスト名\",\"シート名\"\r\n");
    writeFile(kFolder + QStringLiteral("a.bsd"), head + QStringLiteral("\"2\",\"1\",\"201\",\"洋室\",\"洋室A\"\r\n"));
    writeFile(kFolder + QStringLiteral("b.bsd"), head + QStringLiteral("\"2\",\"1\",\"202\",\"洋室\",\"洋室B\"\r\n"));
    open();
    ASSERT_EQ(form->BukkenCmb->Text(), QStringLiteral("a.bsd"));

    const auto browse = [&](int entry, bool tick, bool ok) {
        // The answer has to stand ready before the button is clicked, because the click does not
        // return until the dialog has closed.
        ModalAnswer<SheetSetViewDlg> answer({[entry, tick, ok](SheetSetViewDlg& d) {
            QListWidgetItem* item = d.List1->item(entry);
            EXPECT_EQ(userinput::click(d.List1->viewport(), Qt::LeftButton, {}, d.List1->visualItemRect(item).center())
                          .toStdString(),
                      "");
            // A click turns the box over, so it is clicked just when its state differs from the
            // wanted one.
            if ((d.Check1->Value() == platform::vbChecked) != tick)
                EXPECT_EQ(userinput::click(d.Check1, Qt::LeftButton, {}, QPoint(6, d.Check1->height() / 2)).toStdString(),
                          "");
            EXPECT_USER_CLICK(&d.Command1(ok ? 1 : 2));
        }});
        EXPECT_USER_CLICK(form->Command4);
        EXPECT_EQ(answer.shown, 1);
    };
    // Cancelled: nothing.
    browse(2, true, false);
    EXPECT_EQ(form->BukkenCmb->Text(), QStringLiteral("a.bsd"));
    EXPECT_EQ(preference(QStringLiteral("DefBukkenSheet")), QStringLiteral("<none>"));
    // Not ticked: chosen, no default.
    browse(2, false, true);
    EXPECT_EQ(form->BukkenCmb->Text(), QStringLiteral("b.bsd"));
    EXPECT_EQ(gBukkenSheetSet.FileName, QStringLiteral("b.bsd"));
    // The sheet name inside the file shows that b.bsd was really read, not merely selected in the
    // list.
    EXPECT_EQ(gBukkenSheetSet.Entries[0].Text2, QStringLiteral("洋室B"));
    EXPECT_EQ(preference(QStringLiteral("DefBukkenSheet")), QStringLiteral("<none>"));
    // Ticked: chosen and the default of the framing method.
    browse(1, true, true);
    EXPECT_EQ(form->BukkenCmb->Text(), QStringLiteral("a.bsd"));
    EXPECT_EQ(gBukkenSheetSet.Entries[0].Text2, QStringLiteral("洋室A"));
    EXPECT_EQ(preference(QStringLiteral("DefKouhou")), QStringLiteral("1"));
    EXPECT_EQ(preference(QStringLiteral("DefBukkenSheet")), QStringLiteral("a.bsd"));
}

} // namespace
