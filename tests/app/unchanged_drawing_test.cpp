// Looking at a saved drawing leaves it saved: the simple estimate, the
// design outline accepted as it stands, the plan print preview with its
// keys compute and store again what the drawing holds, and quitting
// afterwards asks nothing. An edit still marks the drawing.
#include <functional>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "estimate/areas/kanni_form.h"
#include "estimate/areas/menseki_form.h"
#include "estimate/modal_answer.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "plan/model/design_outline.h"
#include "print/preview/preview_vozur_form.h"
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
    // 簡易見積: the area basis accepted as it is, the estimate looked at and closed.
    void simpleEstimate()
    {
        int shown = 0;
        ModalAnswer<MensekiForm> basis({[](MensekiForm& m) { EXPECT_USER_CLICK(&m.Command1(0)); }});
        ModalAnswer<KanniForm> estimate({[&shown](KanniForm& k) {
            ++shown;
            EXPECT_USER_CLICK(&k.Command1(1));
        }});
        clickKey("kKanniSekisan");
        EXPECT_EQ(shown, 1);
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
    // ファイル → 印刷 → 平面図, one key of the preview clicked, the preview closed.
    void planPreviewKey(const char* key)
    {
        ModalAnswer<PreviewVozurForm> preview({[key](PreviewVozurForm& f) {
            EXPECT_USER_CLICK(f.Toolbar1->Buttons(QString::fromLatin1(key)).widget()) << key;
            QCoreApplication::processEvents();
            f.close();
        }});
        choose("mnuPrintHeimen");
        EXPECT_EQ(preview.shown, 1);
    }
    // ファイル → 終了: a drawing that reads as saved closes without a question.
    void quitAsksNothing()
    {
        choose("mnuExit");
        EXPECT_FALSE(ui->msgBoxPrompts().contains(kSaveQuestion));
        EXPECT_FALSE(form->isLoaded());
    }
};

struct LookCase {
    const char* name;
    std::function<void(UnchangedDrawingTest&)> look;
};

class UnchangedDrawingLookTest : public UnchangedDrawingTest, public ::testing::WithParamInterface<LookCase> {};

} // namespace

TEST_P(UnchangedDrawingLookTest, LeavesTheSavedDrawingSavedAndQuitAsksNothing)
{
    ASSERT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    GetParam().look(*this);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), 0);
    quitAsksNothing();
}

INSTANTIATE_TEST_SUITE_P(
    Looks, UnchangedDrawingLookTest,
    ::testing::Values(LookCase{"SimpleEstimate", [](UnchangedDrawingTest& t) { t.simpleEstimate(); }},
                      LookCase{"DesignOutlineOk", [](UnchangedDrawingTest& t) { t.designOutline([](SekkeiGaiyoForm&) {}); }},
                      LookCase{"PlanPreviewAreaTableKey", [](UnchangedDrawingTest& t) { t.planPreviewKey("kMenseki"); }},
                      LookCase{"PlanPreviewFirstStoreyKey", [](UnchangedDrawingTest& t) { t.planPreviewKey("k1F"); }}),
    [](const ::testing::TestParamInfo<LookCase>& i) { return std::string(i.param.name); });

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
