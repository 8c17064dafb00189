// The conversion mode "-X" as the launcher starts it (a real process), the
// progress window in process, and the plan images of "-j".
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include "app/start_module.h"
#include "exchange/qsx_class.h"
#include "exchange/qsx_write_form.h"
#include "plan/model/file_io.h"
#include "platform/ui/threed.h"
#include "platform/vb/cp932.h"
#include "qsx_export_fixture.h"
#include "support/outside_tool.h"
#include "support/write_faults.h"
#include "platform/sys/uihooks.h"
#include "support/test_helpers.h"

namespace {

const QString kGolden = QStringLiteral(VOZUR_TEST_DATA "/golden");

class QsxConversionTest : public QsxExportTest {
protected:
    // Starts the program as the launcher does: "-X [-j] drawing" in the
    // drawings folder, offscreen, with a runtime folder of its own.
    int runVozur(const QStringList& args, const QString& workDir)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(workDir);
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vozur"), args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "vozur did not end";
            return -1;
        }
        stderrText = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QString chainFile() const { return runtime.path() + QStringLiteral("/vozur/chain.dat"); }
    QString saveDrawing(const QString& name)
    {
        const QString file = dir.filePath(name);
        EXPECT_EQ(FileIOModule::WriteDrawingFile(file, false), 0);
        return file;
    }

    QTemporaryDir runtime;
    QString stderrText;
};

TEST_F(QsxConversionTest, DashXWritesTheFilesAndHandsThemToTheConverter)
{
    drawHouse();
    const QString drawing = saveDrawing(QStringLiteral("見本.qsz"));
    ASSERT_EQ(runVozur({QStringLiteral("-X"), drawing}, dir.path()), 0) << stderrText.toStdString();
    for (const QString& name : qsxFileNames())
        EXPECT_TRUE(QFile::exists(path(name))) << name.toStdString();
    // The drawing read back gives the same rooms as the one drawn.
    EXPECT_EQ(readAll(path(QStringLiteral("heya1.qsx"))), readAll(kGolden + QStringLiteral("/heya1.qsx")));
    EXPECT_EQ(readAll(path(QStringLiteral("kaidan1.qsx"))), readAll(kGolden + QStringLiteral("/kaidan1.qsx")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("1F.jpg"))));
    const QByteArray line = vb::toCp932(QStringLiteral("\\corvex.exe \"") + dir.path() + QStringLiteral("/見本.qsx\"\r\n"));
    EXPECT_EQ(readAll(chainFile()), line);
}

TEST_F(QsxConversionTest, DashXInAReadOnlyFolderWritesNoHandOverLine)
{
    drawHouse();
    const QString drawing = saveDrawing(QStringLiteral("plan.qsz"));
    // Root writes into any folder: the kernel's /proc takes no files.
    const bool root = ::geteuid() == 0;
    if (!root)
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    const int code = runVozur({QStringLiteral("-X"), drawing}, root ? QStringLiteral("/proc") : dir.path());
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(QFile::exists(chainFile()));
}

TEST_F(QsxConversionTest, ProgressWindowShowsItsCaptionAndFillsUpInProcess)
{
    drawHouse();
    gCmdFile = saveDrawing(QStringLiteral("plan.qsz"));
    const QString savedTemp = gTempFolder;
    gTempFolder = runtime.path();
    std::vector<int> seen;
    QString caption;
    bool visible = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QSXWriteForm* f = QSXWriteForm::existing()) {
            caption = f->windowTitle();
            visible = visible || f->isVisible();
            if (seen.empty() || seen.back() != f->SSPanel1->FloodPercent())
                seen.push_back(f->SSPanel1->FloodPercent());
        }
    });
    poll.start();
    const int code = StartModule::RunQsxConversion(0);
    poll.stop();
    gTempFolder = savedTemp;
    gCmdFile.clear();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(caption, QStringLiteral("QSX出力"));
    EXPECT_TRUE(visible);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(seen.size(), 5u);
    EXPECT_EQ(readAll(runtime.path() + QStringLiteral("/chain.dat")),
              QByteArray("\\corvex.exe \"") + QFile::encodeName(dir.path()) + "/plan.qsx\"\r\n");
}

// "-X" on a disk that fills up: the converter must find the old set whole,
// never a mix of old and new files, nothing is handed on, and the user is
// told which file could not be written.
TEST_F(QsxConversionTest, AFullDiskLeavesTheOldSetWholeAndNamesTheFile)
{
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    drawHouse();
    gCmdFile = saveDrawing(QStringLiteral("plan.qsz"));
    const QString savedTemp = gTempFolder;
    gTempFolder = runtime.path();
    // The set an earlier conversion left, and the plan images of "-j".
    for (const QString& name : qsxFileNames() + QStringList{QStringLiteral("1F.jpg"), QStringLiteral("3F.jpg")}) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier " + name.toUtf8() + "\r\n");
    }
    const writefault::Folder before = writefault::folderState(dir.path());
    const QString chain = runtime.path() + QStringLiteral("/chain.dat");

    // What the set takes when the disk has room (the hand-over line after it).
    qint64 setBytes = 0;
    {
        platform::SafeFileFault count(std::numeric_limits<qint64>::max());
        ASSERT_EQ(StartModule::RunQsxConversion(-1), 0);
        setBytes = platform::SafeFileFault::written() - QFileInfo(chain).size();
    }
    ASSERT_GT(setBytes, 0);
    writefault::restoreFolder(dir.path(), before);
    QFile::remove(chain);

    const QRegularExpression told(QStringLiteral("「") + QRegularExpression::escape(dir.path())
                                  + QStringLiteral("/([^/」]+)」を書き込めませんでした。")
                                  + QRegularExpression::escape(vb::errorDescription(vb::ErrDiskFull)));
    for (qint64 cut : writefault::cutPoints(setBytes)) {
        SCOPED_TRACE(cut);
        ui->calls.clear();
        int code = 0;
        {
            platform::SafeFileFault full(cut);
            code = StartModule::RunQsxConversion(-1);
        }
        EXPECT_EQ(code, 1);
        const writefault::Folder after = writefault::folderState(dir.path());
        EXPECT_TRUE(after == before) << qPrintable(writefault::describeChange(before, after));
        EXPECT_FALSE(QFileInfo::exists(chain));
        ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
        const QRegularExpressionMatch m = told.match(ui->msgBoxPrompts()[0]);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(ui->msgBoxPrompts()[0]);
        EXPECT_TRUE(before.contains(m.captured(1)) || m.captured(1) == QStringLiteral("2F.jpg"))
            << qPrintable(m.captured(1));
    }
    // With room again the new set is written whole, the images of "-j" too.
    ui->calls.clear();
    EXPECT_EQ(StartModule::RunQsxConversion(-1), 0);
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
    for (const QString& name : qsxFileNames() + QStringList{QStringLiteral("1F.jpg"), QStringLiteral("3F.jpg")})
        EXPECT_FALSE(readAll(path(name)).startsWith("earlier")) << qPrintable(name);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("2F.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(chain));
    gTempFolder = savedTemp;
    gCmdFile.clear();
}

// identify's answer for a JPEG: "width height quality".
QString identify(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h %Q"), file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST_F(QsxConversionTest, PlanImagesAreOneCentimetrePerMetreCappedAt2048)
{
    REQUIRE_OUTSIDE_TOOLS(QStringLiteral("identify"));
    // Storey 1 is 25 x 15 m (30 x 20 m with the margins), storey 2 75 m wide.
    shape(1, ObjKind::Room, {{0, 0}, {25000, 0}, {25000, 15000}, {0, 15000}});
    shape(2, ObjKind::Room, {{0, 0}, {75000, 0}, {75000, 15000}, {0, 15000}});
    // An old picture of storey 3, which now has nothing drawn.
    QImage old(10, 10, QImage::Format_RGB32);
    old.fill(Qt::red);
    ASSERT_TRUE(old.save(path(QStringLiteral("3F.jpg"))));

    QSXClass q;
    q.setPrevMode(1);   // any non-zero value asks for them
    bool ok = false;
    q.Done = [&](bool& d) { ok = d; };
    q.WriteSRS();
    EXPECT_TRUE(ok);
    EXPECT_EQ(identify(path(QStringLiteral("1F.jpg"))), QStringLiteral("1134 756 89"));
    // 80 x 20 m: the width is capped, the height follows.
    EXPECT_EQ(identify(path(QStringLiteral("2F.jpg"))), QStringLiteral("2048 512 89"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("3F.jpg"))));
    // The plan is drawn: the room's outline darkens pixels of the white picture.
    QImage img(path(QStringLiteral("1F.jpg")));
    int dark = 0;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            dark += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);
}

} // namespace
