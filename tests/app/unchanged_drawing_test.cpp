// The design outline accepted as it stands stores again what the opened
// sample drawing holds: the drawing stays saved and quitting afterwards asks
// nothing, while an edit still marks it. The simple estimate and the plan
// print preview are looked at on a house saved before its areas were made
// (file_commands_test.cpp): the sample holds its areas already, so it would
// stay saved whatever they did.
#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "estimate/modal_answer.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "plan/model/design_outline.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "program/change_stamps.h"
#include "sample_plan_fixture.h"
#include "support/focus_input.h"
#include "support/menu_input.h"
#include "support/user_input.h"
#include "support/when_shown.h"

namespace {

const QString kSaveQuestion = QStringLiteral("現在の図面を保存しますか");

class UnchangedDrawingTest : public SamplePlanWindowTest {
public:
    void choose(const char* item)
    {
        ASSERT_EQ(userinput::chooseMenuItem(form, form->mnu(QString::fromLatin1(item)).action()).toStdString(), "")
            << item;
        QCoreApplication::processEvents();
    }
    void clickKey(const char* key)
    {
        QWidget* w = form->button(QString::fromLatin1(key)).widget();
        ASSERT_NE(w, nullptr) << key;
        EXPECT_USER_CLICK(w) << key;
        QCoreApplication::processEvents();
    }
    // 設計概要: `edit` works the window, then OK.
    void designOutline(const std::function<void(SekkeiGaiyoForm&)>& edit)
    {
        ModalAnswer<SekkeiGaiyoForm> outline({[&edit](SekkeiGaiyoForm& g) {
            QApplication::setActiveWindow(&g);
            edit(g);
            EXPECT_USER_CLICK(&g.Command1(0));
        }});
        clickKey("kGaiyou");
        EXPECT_EQ(outline.shown, 1);
        EXPECT_EQ(SekkeiGaiyoForm::existing(), nullptr);
    }
    // ファイル → 終了: a drawing that reads as saved closes without a question.
    void quitAsksNothing()
    {
        choose("mnuExit");
        EXPECT_FALSE(ui->msgBoxPrompts().contains(kSaveQuestion));
        EXPECT_FALSE(form->isLoaded());
    }
};

} // namespace

TEST_F(UnchangedDrawingTest, TheDesignOutlineAcceptedAsItStandsLeavesTheSavedDrawingSavedAndQuitAsksNothing)
{
    ASSERT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    designOutline([](SekkeiGaiyoForm&) {});
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), 0);
    quitAsksNothing();
}

// A field typed over in the design outline is a change of the drawing: OK
// marks it, and quitting asks to save it.
TEST_F(UnchangedDrawingTest, AnEditedDesignOutlineStillMarksTheDrawing)
{
    designOutline([](SekkeiGaiyoForm& g) {
        QLineEdit* e = g.gaiyoText(0).lineEdit();
        EXPECT_USER_CLICK_TO_TYPE(e);
        EXPECT_USER_KEY_TO(e, Qt::Key_End);
        EXPECT_USER_TYPE_TO(e, QStringLiteral("2"));
        EXPECT_USER_KEY_TO(e, Qt::Key_Tab);
    });
    EXPECT_TRUE(gGaiyou.Text[0].endsWith(QLatin1Char('2'))) << gGaiyou.Text[0].toStdString();
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
    ui->pushMsgBoxAnswer(vb::vbCancel);
    choose("mnuExit");
    EXPECT_EQ(ui->msgBoxPrompts().count(kSaveQuestion), 1);
    EXPECT_TRUE(form->isLoaded());
}
