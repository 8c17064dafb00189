// Start-up with a data folder whose text files are not what they should be:
// a link to a device that never ends, a pipe nobody writes, a file far too
// large. The start must go on, telling the user which file it left alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/io/textfile.h"
#include "start_fixture.h"

namespace {

enum class Bad { DeviceLink, Pipe, TooLarge, Empty, Garbage };

struct Case {
    const char* file;   // below the data folder
    Bad bad;
};

// Puts the bad thing where the data file was.
void spoil(const QString& path, Bad bad)
{
    QFile::remove(path);
    switch (bad) {
    case Bad::DeviceLink:
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
        break;
    case Bad::Pipe:
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Bad::Empty:
    case Bad::Garbage: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (bad == Bad::Garbage)
            f.write("\x89PNG\r\n\x1a\n garbage\xff\xfe\r\n\r\n");
        break;
    }
    case Bad::TooLarge: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(platform::kTextFileLimit + 1));   // sparse: no disk taken
        break;
    }
    }
}

class BadDataFilesTest : public ProgramStartTest {};

TEST_F(BadDataFilesTest, TheStartGoesOnAndNamesTheFileItRefused)
{
    const Case cases[] = {
        {"grid.txt", Bad::DeviceLink},
        {"bihin.txt", Bad::DeviceLink},
        {"keisan.txt", Bad::DeviceLink},
        {"keisan2.txt", Bad::DeviceLink},
        {"テクスチャ設定/外観/標準.dat", Bad::DeviceLink},
        {"grid.txt", Bad::Pipe},
        {"bihin.txt", Bad::Pipe},
        {"keisan.txt", Bad::Pipe},
        {"keisan2.txt", Bad::Pipe},
        {"grid.txt", Bad::TooLarge},
        {"bihin.txt", Bad::TooLarge},
        {"keisan2.txt", Bad::TooLarge},
        {"テクスチャ設定/外観/標準.dat", Bad::TooLarge},
        {"bihin.txt", Bad::Empty},
        {"bihin.txt", Bad::Garbage},
    };
    StartModule::StartOptions opt;
    opt.programFolder = makeProgramFolder(dir);
    opt.singleInstance = false;
    opt.show = false;
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../data/");
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " #" + std::to_string(i));
        const QString bad = dir.path() + QStringLiteral("/data/") + QString::fromUtf8(c.file);
        spoil(bad, c.bad);
        ui->calls.clear();
        ASSERT_EQ(StartModule::Main(QString(), opt), -1);
        ASSERT_NE(VozurForm::existing(), nullptr);
        const QString why = c.bad == Bad::TooLarge                          ? QStringLiteral("大きすぎる")
                            : c.bad == Bad::Empty || c.bad == Bad::Garbage ? QStringLiteral("備品の形")
                                                                           : QStringLiteral("通常のファイルではない");
        int told = 0;
        for (const QString& p : ui->msgBoxPrompts())
            told += p.contains(QStringLiteral("「") + bad + QStringLiteral("」")) && p.contains(why);
        EXPECT_EQ(told, 1) << ui->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
        VozurForm::unload();
        QCoreApplication::processEvents();
        QFile::remove(bad);
        ASSERT_TRUE(QFile::copy(built + QString::fromUtf8(c.file), bad));
        ++i;
    }
}

} // namespace
