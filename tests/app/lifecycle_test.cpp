/*
 * Checks when the plan window asks to save, what its title shows for a new or named drawing, and
 * how keys and storey buttons act on it. Dialogs go to a recording handler: a test queues an
 * answer first, triggers the question, then reads back the prompts and counts. SaveIfNeed returns
 * 0 when the caller may go on and -1 when the window must stay. Tests share the fixture's form
 * pointer, so one that unloads the window has to set it again.
 */
#include "plan_window_fixture.h"

#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"

TEST_F(PlanWindowTest, SaveQuestionOnlyForAChangedDrawing)
{
    using Kind = platform::RecordingUiHandler::Kind;
    EXPECT_EQ(form->SaveIfNeed(QString()), 0);
    EXPECT_EQ(ui->count(Kind::MsgBox), 0);

    CommonModule::BumpChangeStamp(StampTag::Room);
    ui->pushMsgBoxAnswer(vb::vbCancel);
    EXPECT_EQ(form->SaveIfNeed(QString()), -1);
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_EQ(ui->msgBoxPrompts()[0], QStringLiteral("現在の図面を保存しますか"));
    // The low three bits hold the button set, so the mask leaves out any icon or default-button
    // flags.
    EXPECT_EQ(ui->calls.back().msgBox.buttons & 7, vb::vbYesNoCancel);

    // Answering No leaves the drawing marked as changed, so the next call asks again.
    ui->pushMsgBoxAnswer(vb::vbNo);
    EXPECT_EQ(form->SaveIfNeed(QString()), 0);

    // Yes on an unnamed drawing asks for a name; cancelling it keeps the window.
    ui->pushMsgBoxAnswer(vb::vbYes);
    EXPECT_EQ(form->SaveIfNeed(QString()), -1);
    EXPECT_EQ(ui->count(Kind::FileDialog), 1);

    // Yes on a named drawing saves it.
    form->fileName = QStringLiteral("/tmp/plan.qsz");
    ui->pushMsgBoxAnswer(vb::vbYes);
    EXPECT_EQ(form->SaveIfNeed(QString()), 0);
}

TEST_F(PlanWindowTest, ClosingAChangedVisibleWindowAsks)
{
    form->show();
    CommonModule::BumpChangeStamp(StampTag::Room);
    ui->pushMsgBoxAnswer(vb::vbCancel);
    chooseItem("mnuExit");
    EXPECT_TRUE(form->isLoaded());   // Cancel keeps the program running
    ui->pushMsgBoxAnswer(vb::vbNo);
    chooseItem("mnuExit");
    EXPECT_FALSE(form->isLoaded());
}

TEST_F(PlanWindowTest, NewDrawingCaptionAndBackupDrawings)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ドミラ2010 - 新規"));
    VozurForm::unload();
    QCoreApplication::processEvents();

    rec.readOk = true;
    // The backup title depends on the exact lower-case ending: x.bak opens as a new drawing, x.BAK
    // under its own name. Trailing blanks are dropped before the file is read.
    for (const auto& [name, caption] :
         {std::pair{"/d/x.bak", "ドミラ2010 - 新規(バックアップ)"}, std::pair{"/d/x.BAK", "ドミラ2010 - x.BAK"},
          std::pair{"/d/plan.qsz  ", "ドミラ2010 - plan.qsz"}}) {
        gCmdFile = QString::fromUtf8(name);
        // The command-line file is taken up as the window loads, so gCmdFile must be set before
        // instance() makes a fresh one.
        VozurForm& f = VozurForm::instance();
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8(caption)) << name;
        EXPECT_EQ(rec.read.last(), gCmdFile.trimmed());
        VozurForm::unload();
        QCoreApplication::processEvents();
    }
    // A drawing that cannot be read leaves a new one.
    rec.readOk = false;
    gCmdFile = QStringLiteral("/d/broken.qsz");
    EXPECT_EQ(VozurForm::instance().windowTitle(), QStringLiteral("ドミラ2010 - 新規"));
    gCmdFile.clear();
    // The window form pointed to was unloaded above.
    form = &VozurForm::instance();
}

TEST_F(PlanWindowTest, DeleteKeyActsOnlyInSelectingCommands)
{
    using Kind = platform::RecordingUiHandler::Kind;
    int key = 46;
    form->curCmd = 1;
    form->OnFormKeyDown(key, 0);
    EXPECT_EQ(ui->count(Kind::MsgBox), 0);
}

TEST_F(PlanWindowTest, StoreyButtonsSwitchTheStorey)
{
    // Buttons count from 0 and storeys from 1, so index 1 selects storey 2.
    form->KaisuBtn[1]->setValue(true);
    EXPECT_EQ(form->curKai, 2);
    chooseItem("mnuInput3Kai");
    EXPECT_EQ(form->curKai, 3);
    EXPECT_TRUE(form->KaisuBtn[2]->Value());
    EXPECT_FALSE(form->KaisuBtn[1]->Value());
}

TEST_F(PlanWindowTest, CallNameDisplayStartsOff)
{
    EXPECT_EQ(form->gDispTateguKosyouFlag, 0);
    EXPECT_EQ(form->curCmd, 0);   // set by the fixture; the load sets 1
}
