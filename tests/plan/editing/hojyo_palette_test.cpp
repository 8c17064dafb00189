// The auxiliary-line palette over the plan window.
#include "palette_fixture.h"

#include "app/palettes/hojyo_palette.h"
#include "platform/ui/controls.h"
#include "support/user_input.h"
#include "support/opened.h"

class HojyoPaletteTest : public PaletteTest {
protected:
    // Goes through the menu item as a user would, so the command wiring is exercised too. The
    // returned reference is good only while the palette stays loaded.
    HojyoForm& open()
    {
        chooseItem("mnuInputHojyosen");   // 入力 > 補助線
        return testsupport::opened(HojyoForm::existing(), "the guide line palette");
    }
};

TEST_F(HojyoPaletteTest, OpensWithTheTwoPointToolAndTheLineTypePanel)
{
    HojyoForm& p = open();
    EXPECT_EQ(p.parentWidget(), form);
    EXPECT_EQ(p.frameGeometry().topLeft(), corner());
    EXPECT_EQ(p.Caption(), QStringLiteral("補助線"));
    EXPECT_EQ(PaletteForm::PressedKey(*p.Toolbar1), QStringLiteral("point2"));
    EXPECT_TRUE(p.TypePanel->isVisible());
    EXPECT_FALSE(p.OffsetPanel->isVisible());
    // The panel of the current tool sits directly under the toolbar, and the form is exactly as
    // tall as the two together.
    EXPECT_EQ(p.TypePanel->y(), p.Toolbar1->height());
    EXPECT_EQ(p.height(), p.Toolbar1->height() + p.TypePanel->height());
    // The option index is not the line type: the type is 1 on opening, and clicking Option1[0]
    // makes it 2.
    EXPECT_EQ(form->HojyoForm.get().GetLineType(), 1);
    EXPECT_USER_CLICK(p.Option1[0]);
    EXPECT_EQ(form->HojyoForm.get().GetLineType(), 2);
}

TEST_F(HojyoPaletteTest, ToolsStartTheirCommandsAndFitThePalette)
{
    HojyoForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("select"));
    EXPECT_EQ(form->curCmd, 35);
    EXPECT_FALSE(p.TypePanel->isVisible());
    EXPECT_EQ(p.height(), p.Toolbar1->height());
    clickTool(*p.Toolbar1, QStringLiteral("para"));
    EXPECT_EQ(form->curCmd, 37);
    EXPECT_TRUE(p.OffsetPanel->isVisible());
    EXPECT_EQ(p.height(), p.Toolbar1->height() + p.OffsetPanel->height());
    // The automatic lines keep the tool, the layout and the command, and the
    // button comes back up.
    const int h = p.height();
    clickTool(*p.Toolbar1, QStringLiteral("auto"));
    EXPECT_EQ(form->curCmd, 37);
    EXPECT_EQ(p.height(), h);
    EXPECT_EQ(p.Toolbar1->Buttons(QStringLiteral("auto")).Value(), platform::tbrUnpressed);
    EXPECT_EQ(PaletteForm::PressedKey(*p.Toolbar1), QStringLiteral("para"));
    EXPECT_EQ(HojyoForm::existing(), &p);
    // A starter from the plan window presses its tool here.
    form->CmdHojyoSelect();
    EXPECT_EQ(PaletteForm::PressedKey(*p.Toolbar1), QStringLiteral("select"));
}

TEST_F(HojyoPaletteTest, OffsetOutsideOneTo32000BecomesTheModuleLength)
{
    // The module length has to be a known value here, because it is the answer for each refused
    // offset.
    gModule = 910;
    HojyoForm& p = open();
    struct Case {
        const char* text;
        int answer;
        const char* after;
        bool selected;
    };
    // Both limits are accepted. 12.6 is answered as 13 while the box keeps its text. Refused
    // numbers are replaced and selected, whereas empty or non-numeric text is replaced without a
    // selection.
    const Case cases[] = {{"0", 910, "910", true},         {"32000", 32000, "32000", false},
                          {"32001", 910, "910", true},     {"12.6", 13, "12.6", false},
                          {"1", 1, "1", false},            {"abc", 910, "910", false},
                          {"", 910, "910", false},         {"-5", 910, "910", true}};
    for (const Case& c : cases) {
        p.Text1->setText(QString::fromLatin1(c.text));
        // Clears the selection, so one found afterwards was made by GetOffset.
        p.Text1->setSelLength(0);
        // GetOffset corrects the box as it reads it, so it must run before the text and selection
        // are checked.
        EXPECT_EQ(form->HojyoForm.get().GetOffset(), c.answer) << c.text;
        EXPECT_EQ(p.Text1->Text(), QString::fromLatin1(c.after)) << c.text;
        EXPECT_EQ(p.Text1->SelLength() == int(p.Text1->Text().size()), c.selected) << c.text;
    }
}

TEST_F(HojyoPaletteTest, OffsetBoxTakesDigitsOnly)
{
    HojyoForm& p = open();
    clickTool(*p.Toolbar1, QStringLiteral("para"));
    QWidget* box = static_cast<QWidget*>(p.Text1->lineEdit());
    box->setFocus();
    p.Text1->setText(QString());
    for (char c : std::string("4-5.a"))
        QTest::keyClick(box, c);
    // Return must add no beep: the three counted below belong to the minus sign, the point and the
    // letter.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(p.Text1->Text(), QStringLiteral("45"));
    EXPECT_EQ(beeps(), 3);
}

TEST_F(HojyoPaletteTest, LeavingTheAuxiliaryLinesUnloadsIt)
{
    open();
    // Moving to another auxiliary-line command keeps the palette loaded; only the select command
    // after it unloads it.
    form->CmdHojyoOffset();
    EXPECT_TRUE(form->HojyoForm.loaded());
    form->cmdSelect();
    // Deletion is deferred in Qt, so the pending delete events are delivered here before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->HojyoForm.loaded());
    EXPECT_EQ(HojyoForm::existing(), nullptr);
}
