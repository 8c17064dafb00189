// The preview's text-and-font dialog: presets, the size box and its check,
// and the two buttons.
#include <QCoreApplication>
#include <QTest>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "print/preview/preview_set_form.h"
#include "support/item_input.h"
#include "support/user_input.h"

namespace {

class PreviewSetFormTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The dialog is a single instance, so each test drops it and the next one starts from a
        // fresh load. The deferred deletion is delivered by hand, as no event loop is running
        // here.
        PreviewSetForm::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Shows the dialog modally and runs `action` inside the modal loop.
    static void whileShown(PreviewSetForm& f, const std::function<void()>& action)
    {
        // Queued before showModal, which blocks until the dialog is hidden. The visibility check
        // covers actions that have already closed it with a button.
        QTimer::singleShot(0, &f, [&] {
            action();
            if (f.isVisible())
                f.hide();
        });
        f.showModal();
    }
};

TEST_F(PreviewSetFormTest, PresetSizeInTheListIsSelectedAndOtherSizesAreShownAsTyped)
{
    PreviewSetForm& f = PreviewSetForm::instance();
    f.SetText(QStringLiteral("2F"));
    platform::StdFont font;
    font.Name = QStringLiteral("no such face");
    font.Size = 12;
    f.SetFontStyle(font);
    // Rows count from 0, so 12 is the fifth size in the list.
    EXPECT_EQ(f.Combo2->ListIndex(), 4);
    EXPECT_EQ(f.GetUserFontSize(), QStringLiteral("12"));
    EXPECT_EQ(f.Combo1->ListIndex(), -1) << "an unknown face selects nothing";
    EXPECT_EQ(f.Text1->Text(), QStringLiteral("2F"));

    font.Size = 10.5;
    // 10.5 is not in the list, so no row is selected. The text must still show it and the getter
    // must return it unrounded.
    f.SetFontStyle(font);
    EXPECT_EQ(f.Combo2->ListIndex(), -1);
    EXPECT_EQ(f.Combo2->Text(), QStringLiteral("10.5"));
    EXPECT_EQ(f.GetUserFontSize(), QStringLiteral("10.5"));
}

TEST_F(PreviewSetFormTest, LettersInTheSizeBoxDisableSetAndANumberEnablesIt)
{
    PreviewSetForm& f = PreviewSetForm::instance();
    platform::StdFont font;
    font.Size = 12;
    f.SetFontStyle(font);
    whileShown(f, [&] {
        // With the old text selected, the letters replace the 12 instead of being added to it.
        f.Combo2->lineEdit()->selectAll();
        QTest::keyClicks(f.Combo2->lineEdit(), QStringLiteral("abc"));
        EXPECT_FALSE(f.SSCommand1(0).isEnabled());
        // Picking row 5, which is 14, has to run the check again and free the button that the
        // letters had disabled.
        EXPECT_EQ(userinput::chooseComboRow(f.Combo2, 5).toStdString(), "");
        EXPECT_TRUE(f.SSCommand1(0).isEnabled());
        EXPECT_EQ(f.GetUserFontSize(), QStringLiteral("14"));
    });
}

TEST_F(PreviewSetFormTest, CancelLeavesGetOKFalseAndSetMakesItTrue)
{
    PreviewSetForm& f = PreviewSetForm::instance();
    whileShown(f, [&] { EXPECT_USER_CLICK(&f.SSCommand1(1)); });
    EXPECT_FALSE(f.GetOK());
    EXPECT_FALSE(f.isVisible());
    // The same instance is shown a second time, so the earlier cancel must not stick. GetOK is
    // read after the dialog has closed.
    whileShown(f, [&] { EXPECT_USER_CLICK(&f.SSCommand1(0)); });
    EXPECT_TRUE(f.GetOK());
}

} // namespace
