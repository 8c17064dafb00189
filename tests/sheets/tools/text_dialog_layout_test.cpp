// The text dialog as the text tool opens it: its tool bar shows every button
// whole, the link button's caption included, and that button opens the
// field panel.
#include <QToolButton>

#include "sheet_tools_fixture.h"
#include "support/layout_check.h"

TEST_F(SheetToolsTest, TheTextDialogShowsItsLinkButtonWithItsWholeCaption)
{
    bool seen = false;
    whenModal<TextEditForm>([&](TextEditForm& d) {
        seen = true;
        platform::ToolbarButton* link = nullptr;
        for (int i = 1; i <= d.Toolbar1->ButtonCount(); ++i)
            if (d.Toolbar1->Buttons(i).Caption() == QStringLiteral("リンク文字"))
                link = &d.Toolbar1->Buttons(i);
        ASSERT_TRUE(link) << "no リンク文字 button";
        std::vector<layoutcheck::Fault> faults;
        layoutcheck::checkChildren(&d, QStringLiteral("文字"), faults);
        for (const layoutcheck::Fault& fault : faults)
            ADD_FAILURE() << fault.where.toStdString() << ": " << fault.what.toStdString();
        EXPECT_EQ(layoutcheck::textCut(link->widget()).toStdString(), "");
        // The caption under the picture is the button's: the tool bar holds it all.
        const QRect button(link->widget()->mapTo(d.Toolbar1, QPoint(0, 0)), link->widget()->size());
        EXPECT_TRUE(d.Toolbar1->rect().contains(button));
        EXPECT_EQ(userinput::click(link->widget()).toStdString(), "");
        EXPECT_TRUE(d.SSPanel1->isVisible()) << "the link button shows the field panel";
        EXPECT_EQ(userinput::click(&d.Command1(1)).toStdString(), "");
    });
    useTool("kString");
    clickAt(1440, 1440);
    EXPECT_TRUE(seen) << "the text dialog did not open";
    EXPECT_EQ(count(), 0) << "ｷｬﾝｾﾙ adds no text";
}
