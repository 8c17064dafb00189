// The plan window's data export item (kept hidden, as installed): it writes
// the 3D text files into the drawings folder, and says so when it cannot.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "plan_window_fixture.h"
#include "platform/ui/menu.h"
#include "program/program_globals.h"
#include "sample_house.h"

namespace {

// Sends the export to a temporary folder by swapping the global gVozurFolder. The swap follows the
// base SetUp and is undone before the base TearDown, so the next test finds the old value.
class DataExportMenuTest : public PlanWindowTest {
protected:
    void SetUp() override
    {
        PlanWindowTest::SetUp();
        saved = gVozurFolder;
        gVozurFolder = dir.path();
    }
    void TearDown() override
    {
        gVozurFolder = saved;
        PlanWindowTest::TearDown();
    }
    QTemporaryDir dir;
    QString saved;
};

TEST_F(DataExportMenuTest, TheHiddenItemsHandlerWritesTheFilesWithoutPlanImages)
{
    SampleHouse::Build(2, 2, 2);
    form->mnu(QStringLiteral("mnuDataout")).Click();
    // size() is 0 for a missing file too, so this checks existence and content at once.
    EXPECT_GT(QFile(dir.filePath(QStringLiteral("heya1.qsx"))).size(), 0);
    EXPECT_GT(QFile(dir.filePath(QStringLiteral("heya2.qsx"))).size(), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("gaiyou.qsx"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("1F.jpg"))));
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
}

TEST_F(DataExportMenuTest, TheHiddenItemsHandlerReportsAFolderThatTakesNoFiles)
{
    // Neither folder level exists in the fresh temporary folder, so opening a file there for
    // writing fails.
    gVozurFolder = dir.filePath(QStringLiteral("missing/folder"));
    form->mnu(QStringLiteral("mnuDataout")).Click();
    // front() below needs a non-empty list.
    ASSERT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 1);
    EXPECT_TRUE(ui->msgBoxPrompts().front().contains(QStringLiteral("書き出せない")));
}

} // namespace
