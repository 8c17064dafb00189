// 送信 from the File menu: a recording xdg-email on PATH receives the
// subject, the body and a copy of the drawing that reads back; the drawing
// keeps its unsaved state; a missing or failing mail tool is reported.
#include "plan_window_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "plan/model/design_outline.h"
#include "plan/model/file_io.h"
#include "platform/ui/menu.h"
#include "program/change_stamps.h"

namespace {

// Puts a shell stub in place of the mail tool. send() picks the menu item, the stub leaves one
// file per argument under logPath(), and recordedArgs() and arg() read them back for the checks.
// installStub() has to run before send(); without it the search path holds no xdg-email.
class PlanMailTest : public PlanWindowTest {
protected:
    void SetUp() override
    {
        PlanWindowTest::SetUp();
        // Saved before the assertion below, because GoogleTest still runs TearDown after a fatal
        // failure in SetUp and would otherwise restore an empty PATH.
        oldPath = qgetenv("PATH");
        ASSERT_TRUE(bin.isValid());
        // PATH is replaced, not extended, so an xdg-email installed on the machine can't be
        // started by the test.
        qputenv("PATH", bin.path().toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("PATH", oldPath);
        PlanWindowTest::TearDown();
    }
    // An xdg-email that writes each argument to a file of its own and exits
    // with the given code.
    void installStub(int exitCode)
    {
        // The files are numbered from 1 in argument order. printf '%s' adds no newline, so each
        // file holds exactly the argument, and the interpreter's absolute path works without the
        // usual PATH.
        const QString script = QStringLiteral("#!/bin/sh\ni=0\nfor a in \"$@\"; do i=$((i+1)); printf '%s' \"$a\" > '")
                               + logPath() + QStringLiteral("/'$i; done\nexit ") + QString::number(exitCode)
                               + QLatin1Char('\n');
        QFile f(bin.path() + QStringLiteral("/xdg-email"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString logPath() const { return bin.path() + QStringLiteral("/args"); }
    // Reads 1, 2, 3 and so on until a number is missing. Files left by an earlier, longer call
    // would be read too, so the folder must be emptied between calls.
    QStringList recordedArgs() const
    {
        QStringList out;
        for (int i = 1;; ++i) {
            QFile f(logPath() + QStringLiteral("/") + QString::number(i));
            if (!f.open(QIODevice::ReadOnly))
                return out;
            out << QString::fromUtf8(f.readAll());
        }
    }
    // Gives the argument after the option: for "--subject", "X" it returns "X". An absent option,
    // or one in last place, gives an empty string.
    QString arg(const QStringList& args, const QString& option) const
    {
        const qsizetype i = args.indexOf(option);
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
    }
    void send()
    {
        // The stub's redirection creates files but no folders, so the folder must exist before the
        // tool starts.
        QDir().mkpath(logPath());
        chooseItem("mnuNetwork");
        QCoreApplication::processEvents();
    }

    QByteArray oldPath;
    QTemporaryDir bin;
};

TEST_F(PlanMailTest, TheMailClientGetsSubjectBodyAndACopyThatReadsBack)
{
    struct Case {
        const char* name;
        const char* site;
        const char* subject;
        const char* file;
        const char* nameLine;
    };
    // In the third case the slashes and the backslash drop out of the file name but the dots stay,
    // while subject and body keep the name as typed.
    const Case cases[] = {
        {"山田邸", "東京都港区", "山田邸平面図", "山田邸図面.qsz", "工事名称：山田邸"},
        {"", "", "平面図", "図面.qsz", "工事名称："},
        // A name with folder separators still gives a file in the mail folder.
        {"../a/b\\c", "", "../a/b\\c平面図", "..abc図面.qsz", "工事名称：../a/b\\c"},
    };
    installStub(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(logPath()).removeRecursively();
        gGaiyou.Text[0] = QString::fromUtf8(c.name);
        gGaiyou.Text[1] = QString::fromUtf8(c.site);
        // Makes the drawing count as changed (-1), so the same check after sending can show that
        // the state was kept.
        CommonModule::BumpChangeStamp(StampTag::Gaiyou);
        ASSERT_EQ(CommonModule::IsModifiedSinceSave(), -1);
        ui->calls.clear();

        send();

        const QStringList args = recordedArgs();
        EXPECT_EQ(arg(args, QStringLiteral("--subject")), QString::fromUtf8(c.subject));
        const QStringList body = arg(args, QStringLiteral("--body")).split(QLatin1Char('\n'));
        EXPECT_TRUE(body.contains(QString::fromUtf8(c.nameLine))) << body.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(body.contains(QStringLiteral("建築場所：") + QString::fromUtf8(c.site)));
        EXPECT_FALSE(arg(args, QStringLiteral("--body")).contains(QLatin1Char('*')));
        EXPECT_FALSE(arg(args, QStringLiteral("--body")).contains(QLatin1Char('\r')));
        const QFileInfo attached(arg(args, QStringLiteral("--attach")));
        EXPECT_EQ(attached.fileName(), QString::fromUtf8(c.file));
        // Only this user can look into the folder of the copy.
        EXPECT_EQ(QFileInfo(attached.path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                                                               | QFileDevice::ExeGroup | QFileDevice::ExeOther),
                  QFileDevice::Permissions());
        EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
        // Mailing is no save: closing would still ask.
        EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);

        // Overwrites the name in memory, so the match below can only come from reading the
        // attached copy.
        gGaiyou.Text[0] = QStringLiteral("other");
        ASSERT_EQ(FileIOModule::ReadDrawingFile(attached.filePath(), 0, QString()), -1);
        EXPECT_EQ(gGaiyou.Text[0], QString::fromUtf8(c.name));
        EXPECT_EQ(gGaiyou.Text[1], QString::fromUtf8(c.site));
        QDir(attached.path()).removeRecursively();
    }
}

TEST_F(PlanMailTest, AMissingOrFailingMailToolIsReported)
{
    struct Case {
        int stubExit;  // -1: no xdg-email on PATH
        const char* message;
    };
    // A missing tool is reported as 127. Exit code 3 shares its wording, while 4 gets a different
    // message.
    const Case cases[] = {
        {-1, "通信機能でエラー：127が発生しました。"},
        {3, "通信機能でエラー：3が発生しました。"},
        {4, "送信中にエラー：4が発生しました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stubExit);
        // Each round starts without a stub, so the -1 case holds wherever it stands in the table.
        QFile::remove(bin.path() + QStringLiteral("/xdg-email"));
        if (c.stubExit >= 0)
            installStub(c.stubExit);
        ui->calls.clear();
        send();
        EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QString::fromUtf8(c.message)});
    }
}

} // namespace
