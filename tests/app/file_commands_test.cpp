// The drawing file commands as a user meets them: a program started on a
// file, then New, Open and Save from the File menu, with the dialogs answered
// by the recording handler; what counts is the file left on disk.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>

#include "support/data_copy.h"
#include "support/menu_input.h"
#include "support/user_input.h"
#include "exchange/shape_files.h"
#include "model3d/store/td_module.h"
#include "app/app_globals.h"
#include "app/plan_services.h"
#include "app/start_module.h"
#include "app/vozur_form.h"
#include "plan/file/foreign_files.h"
#include "plan/model/backup.h"
#include "plan/model/file_io.h"
#include "plan/model/design_outline.h"
#include "plan/model/object_store.h"
#include "platform/io/ini.h"
#include "platform/sys/database.h"
#include "program/settings_files.h"
#include "platform/sys/single_instance.h"
#include "app/wait_form.h"
#include "app/work_form.h"
#include <sys/stat.h>
#include "platform/vb/cp932.h"
#include "print/printer_module.h"
#include "platform/io/lz.h"
#include "platform/io/safe_file.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "sample_house.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "model3d/builders/build_driver.h"
#include "model3d/support/test_house.h"
#include "plan/model/kind_records.h"
#include "plan/model/naikan_tables.h"
#include "support/bad_model_files.h"
#include "views/pers_form.h"
#include "estimate/modal_answer.h"
#include "print/preview/preview_vozur_form.h"
#include "estimate/areas/kanni_form.h"
#include "estimate/areas/menseki_form.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "estimate/outline/sekkei_gaiyo_model.h"

namespace {

using Kind = platform::RecordingUiHandler::Kind;

const QString kFailed = QStringLiteral("読み込みに失敗しました");

// The message of a file the user opened that does not read as a drawing:
// the reader's words, why, and the file.
QString failedRead(const QString& path, const QString& reason)
{
    return kFailed + QLatin1Char('\n') + reason + QStringLiteral("\n「") + path + QStringLiteral("」");
}

// The same for a drawing read from a scratch copy, where the reader only
// knows the content is no drawing.
QString failedRead(const QString& path)
{
    return failedRead(path, QStringLiteral("図面ファイルではないか、内容が壊れています。"));
}

bool isFailedRead(const QString& prompt, const QString& path)
{
    return prompt.startsWith(kFailed + QLatin1Char('\n')) && prompt.endsWith(QStringLiteral("\n「") + path + QStringLiteral("」"));
}
const QString kNewCaption = QStringLiteral("ドミラ2010 - 新規");
const QString kNewerVersion = QStringLiteral("新しいバージョンの図面ファイルです。\r\n"
                                             "誤って上書きしてしまわないために、新規ファイルとして扱いますか？");

QByteArray slurp(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The version word of a drawing file: section 17's position is header entry 17.
int16_t versionOf(const QByteArray& file)
{
    const auto at = [&](qsizetype i) { return uint32_t(uint8_t(file.at(i))); };
    const qsizetype e = 2 + 17 * 4;
    const qsizetype pos = qsizetype(at(e) | at(e + 1) << 8 | at(e + 2) << 16 | at(e + 3) << 24);
    return int16_t(at(pos + 1) | at(pos + 2) << 8);
}

QByteArray withVersion(QByteArray file, int16_t version)
{
    const qsizetype e = 2 + 17 * 4;
    const auto at = [&](qsizetype i) { return uint32_t(uint8_t(file.at(i))); };
    const qsizetype pos = qsizetype(at(e) | at(e + 1) << 8 | at(e + 2) << 16 | at(e + 3) << 24);
    file[pos + 1] = char(version & 0xFF);
    file[pos + 2] = char(version >> 8);
    return file;
}

} // namespace

class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        setPlanServices(nullptr);
        saved = QDir::currentPath();
        // A start without a drawing makes the drawings folder below the
        // documents folder: keep it in the test folder.
        oldHome = qgetenv("HOME");
        qputenv("HOME", dir.path().toUtf8());
        drawings = dir.path() + QStringLiteral("/drawings");
        QDir().mkpath(drawings);
        // A start with a drawing writes beside the current folder: keep that in the test folder too.
        QDir::setCurrent(drawings);
    }
    void TearDown() override
    {
        close();
        QDir::setCurrent(saved);
        qputenv("HOME", oldHome);
        gCmdFile.clear();
    }

    QString path(const QString& name) const { return drawings + QLatin1Char('/') + name; }

    QString put(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }

    // A house of cols x 1 rooms on storey 1 with a design outline, saved.
    QString writeHouse(const QString& name, int cols, const QString& owner = QStringLiteral("山田邸"))
    {
        FileIOModule::ResetFileSections();
        SampleHouse::Build(cols, 1, 1);
        gGaiyou.Text[0] = owner;
        gGaiyou.Siyou[4] = 2900.0f;
        EXPECT_EQ(FileIOModule::WriteDrawingFile(path(name), false), 0);
        FileIOModule::ResetFileSections();
        FileIOModule::InitDrawingData();
        return path(name);
    }

    // Starts the program as the launcher does, with the given command line.
    VozurForm* start(const QString& commandLine, int expected = -1)
    {
        const QString prog = dir.path() + QStringLiteral("/prog");
        QDir().mkpath(prog);
        // A copy of the build's data folder: the start writes into it.
        const QString data = copyBuildDataFolder(dir.path() + QStringLiteral("/data"));
        platform::WritePrivateProfileString(kProgramTitle, QStringLiteral("DATA"), data,
                                            prog + QStringLiteral("/heimen.ini"));
        StartModule::StartOptions opt;
        opt.programFolder = prog;
        opt.singleInstance = false;
        opt.show = false;
        EXPECT_EQ(StartModule::Main(commandLine, opt), expected);
        VozurForm* f = VozurForm::existing();
        if (f)
            f->show();
        return f;
    }

    // Chosen through the shown window's menu bar, as the user chooses.
    static void choose(VozurForm* f, const char* item)
    {
        EXPECT_EQ(userinput::chooseMenuItem(f, f->mnu(QString::fromLatin1(item)).action()), QString()) << item;
    }

    void close()
    {
        if (VozurForm* f = VozurForm::existing())
            f->hide();   // closed without the save question
        VozurForm::unload();
        QCoreApplication::processEvents();
    }

    QStringList prompts() const { return ui->msgBoxPrompts(); }

    // The file dialogs shown so far, save dialogs marked.
    QList<platform::FileDialogRequest> fileDialogs() const
    {
        QList<platform::FileDialogRequest> r;
        for (const auto& c : ui->calls)
            if (c.kind == Kind::FileDialog)
                r << c.fileDialog;
        return r;
    }

    QStringList folderEntries() const { return QDir(drawings).entryList(QDir::Files | QDir::Hidden); }

    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    QTemporaryDir dir;
    QString drawings;
    QString saved;
    QByteArray oldHome;
};

// A file that is not a drawing must not become an empty drawing under its
// name: Save would write over it.
TEST_F(FileCommandsTest, FileThatIsNotADrawingOpensUnnamedAndSaveAsksForAName)
{
    for (const ForeignFile& c : ForeignFiles::All()) {
        SCOPED_TRACE(c.kind);
        ui->calls.clear();
        const QString p = put(QStringLiteral("plan.qsz"), c.bytes);
        VozurForm* f = start(p);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(prompts().size(), 1);
        EXPECT_TRUE(isFailedRead(prompts()[0], p)) << qPrintable(prompts()[0]);
        EXPECT_EQ(f->windowTitle(), kNewCaption);
        choose(f, "mnuFileSave");
        ASSERT_EQ(fileDialogs().size(), 1);   // cancelled
        EXPECT_TRUE(fileDialogs()[0].save);
        EXPECT_EQ(slurp(p), c.bytes);
        close();
    }
}

// A file that does not read as a drawing throws nothing away: the drawing
// on the screen, its name and its changed state stay as they were, and the
// message says which file and why.
TEST_F(FileCommandsTest, FailedOpenKeepsTheDrawingItsNameAndItsChangedState)
{
    const QString house = writeHouse(QStringLiteral("house.qsz"), 3);
    const QByteArray houseBytes = slurp(house);
    const QString other = writeHouse(QStringLiteral("other.qsz"), 5);
    const QByteArray otherBytes = slurp(other);
    VozurForm* f = start(house);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - house.qsz"));
    ASSERT_EQ(Drawlinks[1].Count, 3);

    // Cancelling the dialog changes nothing.
    choose(f, "mnuOpenFile");
    ASSERT_EQ(fileDialogs().size(), 1);
    EXPECT_FALSE(fileDialogs()[0].save);
    EXPECT_EQ(fileDialogs()[0].filter, QStringLiteral("図面データ (*.qsz)|*.qsz"));
    EXPECT_EQ(fileDialogs()[0].initDir, drawings);
    EXPECT_TRUE(fileDialogs()[0].fileName.isEmpty());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - house.qsz"));
    EXPECT_EQ(Drawlinks[1].Count, 3);

    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"truncated drawing", otherBytes.left(otherBytes.size() * 2 / 3),
         QStringLiteral("ファイルが壊れているか、途中で切れています。")},
        {"png renamed", ForeignFiles::Png(), QStringLiteral("図面ファイルではありません。")},
        {"random bytes", ForeignFiles::Random(3000, 7), QStringLiteral("図面ファイルではありません。")},
        {"empty file", QByteArray(), QStringLiteral("ファイルが空です。")},
    };
    for (bool changed : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (changed ? ", drawing changed" : ""));
            ui->calls.clear();
            // A changed drawing: the user answers No to the save question.
            if (changed) {
                CommonModule::BumpChangeStamp(StampTag::Room);
                ui->pushMsgBoxAnswer(vb::vbNo);
            }
            const QString bad = put(QStringLiteral("bad.qsz"), c.bytes);
            f->curCmd = 1;
            ui->pushFileAnswer({true, bad, {}, 1});
            choose(f, "mnuOpenFile");
            const QStringList shown = prompts();
            ASSERT_EQ(shown.size(), changed ? 2 : 1);
            EXPECT_EQ(shown.last(), failedRead(bad, c.reason));
            EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - house.qsz"));
            EXPECT_EQ(f->fileName, house);
            EXPECT_EQ(Drawlinks[1].Count, 3);
            EXPECT_EQ(CommonModule::IsModifiedSinceSave(), changed ? -1 : 0);
            EXPECT_EQ(slurp(bad), c.bytes);
        }
    }
    // The drawing kept is whole: saved, it is the house again, and the bad
    // files stay untouched.
    ui->calls.clear();
    choose(f, "mnuFileSave");
    EXPECT_TRUE(fileDialogs().isEmpty());
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    ASSERT_EQ(FileIOModule::ReadDrawingFile(house, 0), -1);
    EXPECT_EQ(Drawlinks[1].Count, 3);
    EXPECT_EQ(slurp(other), otherBytes);

    // A file that cannot be opened at all says so, and why.
    ui->calls.clear();
    const QString missing = path(QStringLiteral("gone.qsz"));
    ui->pushFileAnswer({true, missing, {}, 1});
    choose(f, "mnuOpenFile");
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("「") + missing + QStringLiteral("」を開くことができません\n")
                                     + vb::errorDescription(vb::ErrFileNotFound)});
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - house.qsz"));

    // The drawing opens again under its name.
    ui->calls.clear();
    ui->pushFileAnswer({true, other, {}, 1});
    choose(f, "mnuOpenFile");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - other.qsz"));
    EXPECT_EQ(Drawlinks[1].Count, 5);
    EXPECT_TRUE(prompts().isEmpty());
}

// The dialogs start where the drawing is, whatever folder the program was
// started in; a new drawing's dialogs start in the drawings folder.
TEST_F(FileCommandsTest, FileDialogsStartInTheDrawingsFolderNotTheStartFolder)
{
    const QString house = writeHouse(QStringLiteral("house.qsz"), 2);
    const QString elsewhere = dir.path() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    QDir::setCurrent(elsewhere);
    QDir().mkpath(dir.path() + QStringLiteral("/Documents"));
    VozurForm* f = start(house);
    ASSERT_NE(f, nullptr);
    const QString documentsDrawings = dir.path() + QStringLiteral("/Documents/ドミラ2010/図面");

    choose(f, "mnuOpenFile");
    choose(f, "mnuFileSaveAs");
    choose(f, "mnuNewFile");
    choose(f, "mnuOpenFile");
    choose(f, "mnuFileSaveAs");
    const auto d = fileDialogs();
    ASSERT_EQ(d.size(), 4);
    const struct {
        const char* what;
        bool save;
        QString initDir;
        QString fileName;
    } expected[] = {
        {"open, named drawing", false, drawings, QString()},
        {"save as, named drawing", true, drawings, path(QStringLiteral("house"))},
        {"open, new drawing", false, documentsDrawings, QString()},
        {"save as, new drawing", true, documentsDrawings, QString()},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].what);
        EXPECT_EQ(d[i].save, expected[i].save);
        EXPECT_EQ(d[i].initDir, expected[i].initDir);
        EXPECT_EQ(d[i].fileName, expected[i].fileName);
    }
    EXPECT_TRUE(QDir(documentsDrawings).exists());
}

TEST_F(FileCommandsTest, NewerVersionIsOfferedAsANewDrawing)
{
    const QString house = writeHouse(QStringLiteral("base.qsz"), 2);
    const QByteArray base = slurp(house);
    ASSERT_EQ(versionOf(base), 36);
    const struct {
        const char* name;
        int16_t version;
        int answer;              // 0: no question expected
        const char* caption;
        bool saveAsksForName;
    } cases[] = {
        {"current version", 36, 0, "ドミラ2010 - v.qsz", false},
        {"older version", 20, 0, "ドミラ2010 - v.qsz", false},
        {"newer, taken as new", 37, vb::vbYes, "ドミラ2010 - 新規（v.qsz）", true},
        {"newer, kept under its name", 37, vb::vbNo, "ドミラ2010 - v.qsz", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui->calls.clear();
        const QByteArray bytes = withVersion(base, c.version);
        const QString p = put(QStringLiteral("v.qsz"), bytes);
        if (c.answer)
            ui->pushMsgBoxAnswer(c.answer);
        VozurForm* f = start(p);
        ASSERT_NE(f, nullptr);
        if (c.answer) {
            ASSERT_EQ(prompts(), QStringList{kNewerVersion});
            EXPECT_EQ(ui->calls[0].msgBox.buttons, vb::vbExclamation | vb::vbYesNo);
        } else {
            EXPECT_TRUE(prompts().isEmpty());
        }
        EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(Drawlinks[1].Count, 2);   // the drawing is there either way

        choose(f, "mnuFileSave");
        EXPECT_EQ(fileDialogs().size(), c.saveAsksForName ? 1 : 0);
        if (c.saveAsksForName)
            EXPECT_EQ(slurp(p), bytes);   // the newer file is left alone
        else
            EXPECT_EQ(versionOf(slurp(p)), 36);
        close();
    }

    // The same question for a drawing opened from the menu.
    ui->calls.clear();
    VozurForm* f = start(QString());
    ASSERT_NE(f, nullptr);
    const QString p = put(QStringLiteral("v.qsz"), withVersion(base, 37));
    ui->pushFileAnswer({true, p, {}, 1});
    ui->pushMsgBoxAnswer(vb::vbYes);
    choose(f, "mnuOpenFile");
    EXPECT_EQ(prompts(), QStringList{kNewerVersion});
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - 新規（v.qsz）"));
    choose(f, "mnuFileSave");
    EXPECT_EQ(fileDialogs().size(), 2);
    EXPECT_EQ(versionOf(slurp(p)), 37);
}

TEST_F(FileCommandsTest, NewDrawingForgetsTheOutlineStoreyAndCommandOfThePreviousOne)
{
    const QString house = writeHouse(QStringLiteral("house.qsz"), 3, QStringLiteral("山田邸"));
    const QByteArray houseBytes = slurp(house);
    VozurForm* f = start(house);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(gGaiyou.Text[0], QStringLiteral("山田邸"));
    EXPECT_USER_CLICK(f->KaisuBtn[1]);
    ASSERT_EQ(f->curKai, 2);
    ASSERT_EQ(f->curCmd, 0);

    choose(f, "mnuNewFile");
    EXPECT_TRUE(prompts().isEmpty());   // the drawing was not changed
    EXPECT_EQ(f->windowTitle(), kNewCaption);
    EXPECT_EQ(Drawlinks[1].Count, 0);
    EXPECT_EQ(f->curKai, 1);
    EXPECT_TRUE(f->KaisuBtn[0]->Value());
    EXPECT_FALSE(f->KaisuBtn[1]->Value());
    EXPECT_EQ(f->curCmd, 1);
    EXPECT_EQ(f->button(QStringLiteral("kInputRoom")).Value(), platform::tbrPressed);
    EXPECT_TRUE(gGaiyou.Text[0].isEmpty());
    EXPECT_EQ(gGaiyou.Siyou[4], 3400.0f);

    // Save asks for a name, and what it writes has none of the old outline.
    const QString fresh = path(QStringLiteral("fresh.qsz"));
    ui->pushFileAnswer({true, fresh, {}, 1});
    choose(f, "mnuFileSave");
    ASSERT_EQ(fileDialogs().size(), 1);
    EXPECT_TRUE(fileDialogs()[0].save);
    EXPECT_EQ(slurp(house), houseBytes);
    gGaiyou.Text[0] = QStringLiteral("x");
    ASSERT_EQ(FileIOModule::ReadDrawingFile(fresh, 0), -1);
    EXPECT_TRUE(gGaiyou.Text[0].isEmpty());
    EXPECT_EQ(gGaiyou.Siyou[4], 3400.0f);
}

// A compressed drawing beside a drawing of the expanded name.
TEST_F(FileCommandsTest, CompressedDrawingBesideAnExistingOne)
{
    const QString plain = writeHouse(QStringLiteral("packed.tmp"), 4);
    const QByteArray packedPlain = slurp(plain);
    const QString packed = path(QStringLiteral("plan.qs_"));
    ASSERT_GT(platform::LzCompressFile(plain, packed), 0);
    QFile::remove(plain);
    const QString existing = writeHouse(QStringLiteral("plan.qsz"), 2);
    const QByteArray existingBytes = slurp(existing);
    const QString question = QStringLiteral("「") + existing
                             + QStringLiteral("」は既にあります。展開した図面で置き換えますか?");
    const QStringList files{QStringLiteral("plan.qs_"), QStringLiteral("plan.qsz")};

    // No (the default button): the drawing that is there opens, untouched.
    VozurForm* f = start(packed);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(prompts(), QStringList{question});
    EXPECT_EQ(ui->calls[0].msgBox.buttons & vb::vbDefaultButton2, vb::vbDefaultButton2);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - plan.qsz"));
    EXPECT_EQ(Drawlinks[1].Count, 2);
    EXPECT_EQ(slurp(existing), existingBytes);
    EXPECT_EQ(folderEntries(), files);
    close();

    // Yes: the expanded drawing takes its place.
    ui->calls.clear();
    ui->pushMsgBoxAnswer(vb::vbYes);
    f = start(packed);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(prompts(), QStringList{question});
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - plan.qsz"));
    EXPECT_EQ(Drawlinks[1].Count, 4);
    EXPECT_EQ(slurp(existing), packedPlain);
    EXPECT_EQ(folderEntries(), files);
}

// What a ".qs_" holds must be a drawing before it is put beside it, let alone
// over a drawing of that name.
TEST_F(FileCommandsTest, CompressedFileThatIsNotADrawingWritesNothing)
{
    const QString existing = writeHouse(QStringLiteral("old.qsz"), 2);
    const QByteArray existingBytes = slurp(existing);
    const struct {
        const char* name;
        const char* file;
        QByteArray bytes;
    } cases[] = {
        {"plain text", "memo.qs_", QByteArrayLiteral("間取りメモ\n")},
        {"packed random bytes", "noise.qs_", platform::LzCompressBuffer(ForeignFiles::Random(700, 5), 'z')},
        {"packed text beside a drawing", "old.qs_", platform::LzCompressBuffer(QByteArrayLiteral("memo"), 'z')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui->calls.clear();
        const QString p = put(QString::fromLatin1(c.file), c.bytes);
        const QStringList before = folderEntries();
        VozurForm* f = start(p);
        ASSERT_NE(f, nullptr);
        // The message names the file the user asked for, not the scratch copy.
        EXPECT_EQ(prompts(), QStringList{failedRead(p)});
        EXPECT_EQ(f->windowTitle(), kNewCaption);
        EXPECT_EQ(folderEntries(), before);
        EXPECT_EQ(slurp(existing), existingBytes);
        choose(f, "mnuFileSave");
        EXPECT_EQ(fileDialogs().size(), 1);   // a name is asked for
        close();
        QFile::remove(p);
    }
}

TEST_F(FileCommandsTest, SaveDialogsSuggestTheNameWithoutItsDrawingExtension)
{
    VozurForm* f = start(QString());
    ASSERT_NE(f, nullptr);
    const struct {
        const char* current;
        const char* suggested;
    } saveAs[] = {
        {"a.b\\plan.qsz", "a.b\\plan"}, {"plan.QSZ", "plan.QSZ"}, {"plan", "plan"},
        {"house.orva.qsz", "house.orva"}, {"old.zpp", "old"}, {"", ""},
    };
    for (const auto& c : saveAs) {
        SCOPED_TRACE(c.current);
        ui->calls.clear();
        f->fileName = QString::fromUtf8(c.current);
        choose(f, "mnuFileSaveAs");
        ASSERT_EQ(fileDialogs().size(), 1);
        const platform::FileDialogRequest d = fileDialogs()[0];
        EXPECT_TRUE(d.save);
        EXPECT_EQ(d.fileName, QString::fromUtf8(c.suggested));
        EXPECT_EQ(d.filter, QStringLiteral("図面データ (*.qsz)|*.qsz"));
        EXPECT_EQ(d.flags, 0x806u);
        EXPECT_EQ(d.defaultExt, QStringLiteral("qsz"));
        // Cancelled: the drawing keeps its name.
        EXPECT_EQ(f->fileName, QString::fromUtf8(c.current));
    }
    const struct {
        const char* current;
        const char* suggested;
    } orva[] = {{"x.orva.QSZ", "x"}, {"y.Qsz", "y"}, {"z.txt", "z.txt"}};
    for (const auto& c : orva) {
        SCOPED_TRACE(c.current);
        ui->calls.clear();
        f->fileName = QString::fromUtf8(c.current);
        f->SaveAsOrvaFile();
        ASSERT_EQ(fileDialogs().size(), 1);
        EXPECT_EQ(fileDialogs()[0].fileName, QString::fromUtf8(c.suggested));
        EXPECT_EQ(fileDialogs()[0].filter, QStringLiteral("図面データ (*.orva.qsz)|*.orva.qsz"));
        EXPECT_EQ(fileDialogs()[0].flags, 6u);
    }
}

TEST_F(FileCommandsTest, SaveAsWritesTheChosenNameAndShowsIt)
{
    VozurForm* f = start(QString());
    ASSERT_NE(f, nullptr);
    f->curCmd = 1;
    f->cmdStep = 1;
    ui->pushFileAnswer({true, path(QStringLiteral("plan.qsz")), {}, 1});
    choose(f, "mnuFileSaveAs");
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("plan.qsz")});
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - plan.qsz"));
    EXPECT_EQ(f->fileName, path(QStringLiteral("plan.qsz")));
    EXPECT_EQ(f->cmdStep, 0);   // the running command ended
    EXPECT_EQ(versionOf(slurp(path(QStringLiteral("plan.qsz")))), 36);

    // Save goes to that name without a dialog; the brand-marked save writes
    // a copy and the drawing keeps its name.
    ui->calls.clear();
    choose(f, "mnuFileSave");
    EXPECT_TRUE(fileDialogs().isEmpty());
    ui->pushFileAnswer({true, path(QStringLiteral("plan.orva.qsz")), {}, 1});
    f->SaveAsOrvaFile();
    EXPECT_EQ(slurp(path(QStringLiteral("plan.orva.qsz"))).isEmpty(), false);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - plan.qsz"));
    EXPECT_EQ(f->fileName, path(QStringLiteral("plan.qsz")));
}

namespace {

// The file dialogs shown for real, typed into by the test as a user types;
// every call recorded as before.
class RealFileDialogs : public platform::RecordingUiHandler {
public:
    RealFileDialogs() { gui.showHeadless = true; }
    platform::FileDialogResult fileDialog(const platform::FileDialogRequest& req) override
    {
        RecordingUiHandler::fileDialog(req);
        return gui.fileDialog(req);
    }
    platform::GuiUiHandler gui;
};

// Acts on the next modal file dialog once it shows.
void inFileDialog(std::function<void(QFileDialog&)> act, int tries = 500)
{
    QTimer::singleShot(10, [act, tries] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            return act(*d);
        if (tries > 0)
            return inFileDialog(act, tries - 1);
        ADD_FAILURE() << "no file dialog";
    });
}

// Types a name into the dialog's name box, key by key, and presses Return.
void typeName(QFileDialog& d, const QString& name)
{
    auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_USER_CLICK(edit);
    edit->selectAll();
    for (const QChar c : name)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    EXPECT_EQ(edit->text(), name);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The names the dialog's list shows, once its folder has been read.
QStringList listed(QFileDialog& d, const QStringList& awaited)
{
    auto* view = d.findChild<QListView*>(QStringLiteral("listView"));
    EXPECT_NE(view, nullptr);
    QStringList names;
    if (!view)
        return names;
    QTest::qWaitFor([&] {
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            names << view->model()->index(r, 0, root).data().toString();
        for (const QString& a : awaited)
            if (!names.contains(a))
                return false;
        return true;
    });
    names.sort();
    return names;
}

} // namespace

// 名前を付けて保存 as the user meets it: a name typed without the drawing
// extension is saved with it, so that 開く lists the drawing and opens it.
TEST_F(FileCommandsTest, SaveAsGivesATypedNameTheDrawingExtensionAndOpenListsIt)
{
    // A plan window of an earlier test still waiting to be deleted goes now,
    // not in the file dialog's own event loop with the dialog as its child.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString house = writeHouse(QStringLiteral("house.qsz"), 2);
    VozurForm* f = start(house);
    ASSERT_NE(f, nullptr);
    QApplication::setActiveWindow(f);
    scoped.reset();
    ui = std::make_shared<RealFileDialogs>();
    scoped = std::make_unique<platform::ScopedUiHandler>(ui);

    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {{"新しい案", "新しい案.qsz"}, {"第2案.v2", "第2案.v2.qsz"}, {"第3案.qsz", "第3案.qsz"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        inFileDialog([&](QFileDialog& d) { typeName(d, QString::fromUtf8(c.typed)); });
        choose(f, "mnuFileSaveAs");
        EXPECT_EQ(f->fileName, path(QString::fromUtf8(c.saved)));
        EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - ") + QString::fromUtf8(c.saved));
        EXPECT_EQ(versionOf(slurp(path(QString::fromUtf8(c.saved)))), 36);
    }
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("house.qsz"), QStringLiteral("新しい案.qsz"),
                                            QStringLiteral("第2案.v2.qsz"), QStringLiteral("第3案.qsz")}));

    // 開く lists every one of them; the typed name opens it.
    QStringList shown;
    inFileDialog([&](QFileDialog& d) {
        shown = listed(d, {QStringLiteral("第2案.v2.qsz")});
        typeName(d, QStringLiteral("第2案.v2.qsz"));
    });
    choose(f, "mnuOpenFile");
    EXPECT_EQ(shown, (QStringList{QStringLiteral("house.qsz"), QStringLiteral("新しい案.qsz"),
                                  QStringLiteral("第2案.v2.qsz"), QStringLiteral("第3案.qsz")}));
    EXPECT_EQ(f->fileName, path(QStringLiteral("第2案.v2.qsz")));
    EXPECT_EQ(gGaiyou.Text[0], QStringLiteral("山田邸"));
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(QLatin1Char('|')).toStdString();
}

// The drawing takes the new name only once the file is written: a save as
// into a folder that cannot be written leaves the name and caption, so the
// next save goes where the drawing is.
TEST_F(FileCommandsTest, FailedWriteInSaveAsReportsAndKeepsTheName)
{
    const QString house = writeHouse(QStringLiteral("house.qsz"), 2);
    VozurForm* f = start(house);
    ASSERT_NE(f, nullptr);
    put(QStringLiteral("plain"), "a file, not a folder");
    const struct {
        const char* name;
        QString target;
        int error;
    } cases[] = {
        {"missing folder", dir.path() + QStringLiteral("/missing/plan.qsz"), vb::ErrPathNotFound},
        {"folder that is a file", path(QStringLiteral("plain/plan.qsz")), vb::ErrPathNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui->calls.clear();
        CommonModule::BumpChangeStamp(StampTag::Room);
        ui->pushFileAnswer({true, c.target, {}, 1});
        choose(f, "mnuFileSaveAs");
        EXPECT_EQ(prompts(), QStringList{QStringLiteral("書き込みに失敗しました。\n") + vb::errorDescription(c.error)
                                         + QStringLiteral("\n「") + c.target + QStringLiteral("」")});
        EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - house.qsz"));
        EXPECT_EQ(f->fileName, house);
        EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
        EXPECT_FALSE(QFileInfo::exists(c.target));
        // Save (Ctrl+S) saves the drawing where it is.
        ui->calls.clear();
        choose(f, "mnuFileSave");
        EXPECT_TRUE(prompts().isEmpty());
        EXPECT_TRUE(fileDialogs().isEmpty());
        EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    }
    // Save as to a good name takes it.
    ui->calls.clear();
    ui->pushFileAnswer({true, path(QStringLiteral("copy.qsz")), {}, 1});
    EXPECT_EQ(f->CmdFileSaveAs(), 0);
    EXPECT_EQ(f->fileName, path(QStringLiteral("copy.qsz")));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - copy.qsz"));
}

// Save on a disk that fills up: the writer's message with "Disk full", the old
// file as it was and the drawing still changed, so a close asks again. The
// save ends the running command first, whose backup of the changed drawing
// fails the same way and says so too.
TEST_F(FileCommandsTest, SaveOnAFullDiskShowsDiskFullAndTheDrawingStaysChanged)
{
    const QString house = writeHouse(QStringLiteral("house.qsz"), 3);
    const QByteArray houseBytes = slurp(house);
    VozurForm* f = start(house);
    ASSERT_NE(f, nullptr);
    CommonModule::BumpChangeStamp(StampTag::Room);
    // The writer's message names the file it could not write.
    const auto diskFullAt = [](const QString& file) {
        return QStringLiteral("書き込みに失敗しました。\n") + vb::errorDescription(vb::ErrDiskFull) + QStringLiteral("\n「")
            + file + QStringLiteral("」");
    };
    const QString backupFull = diskFullAt(CommonVozurModule::AutosavePath());
    const QString diskFull = diskFullAt(house);
    for (qint64 cut : {qint64(0), qint64(4096), qint64(houseBytes.size() - 1)}) {
        SCOPED_TRACE(cut);
        ui->calls.clear();
        {
            platform::SafeFileFault full(cut);
            choose(f, "mnuFileSave");
        }
        EXPECT_EQ(prompts(), (QStringList{backupFull, diskFull}));   // the backup, then the save
        EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
        EXPECT_EQ(slurp(house), houseBytes);
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("house.qsz")});
        EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - house.qsz"));
    }
    // The close asks to save; the save fails again and the window stays.
    ui->calls.clear();
    ui->pushMsgBoxAnswer(vb::vbYes);
    {
        platform::SafeFileFault full(0);
        choose(f, "mnuExit");
    }
    EXPECT_TRUE(f->isLoaded());
    EXPECT_EQ(prompts(), (QStringList{QStringLiteral("現在の図面を保存しますか"), backupFull, diskFull}));
    EXPECT_EQ(slurp(house), houseBytes);
    // With room again the save goes through.
    ui->calls.clear();
    choose(f, "mnuFileSave");
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    EXPECT_NE(slurp(house), houseBytes);
}

TEST_F(FileCommandsTest, OpenReportsAFailedReadAsNoSuccess)
{
    const QString house = writeHouse(QStringLiteral("house.qsz"), 2);
    const QString notes = put(QStringLiteral("notes.qsz"), QByteArrayLiteral("not a drawing\n"));
    VozurForm* f = start(QString());
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->OpenDrawingFile(notes, QString(), QString()));
    EXPECT_EQ(prompts(), QStringList{failedRead(notes, QStringLiteral("図面ファイルではありません。"))});
    EXPECT_TRUE(f->fileName.isEmpty());
    EXPECT_TRUE(f->OpenDrawingFile(house, QString(), QString()));
    EXPECT_EQ(f->fileName, house);
    // Cancelling the dialog is no success either.
    EXPECT_FALSE(f->OpenDrawingFile(QString(), QString(), QString()));
    EXPECT_EQ(f->fileName, house);
}

TEST_F(FileCommandsTest, OpeningADrawingWritesItsDefaultSheetsAndRoomExtents)
{
    const QString db = dir.path() + QStringLiteral("/master.db");
    {
        platform::Database d;
        ASSERT_TRUE(d.open(db, QStringLiteral("file_commands_master"), platform::Database::OpenMode::Create));
        ASSERT_TRUE(d.executeScript(QStringLiteral(
            "CREATE TABLE \"部屋リスト\" (\"部屋ID\" INTEGER, \"部屋名\" TEXT, \"デフォルト\" INTEGER);"
            "CREATE TABLE \"部屋マスタ\" (\"シートID\" INTEGER, \"シート名\" TEXT);"
            "CREATE TABLE \"備品リスト\" (\"備品ID\" INTEGER, \"デフォルト\" INTEGER);"
            "CREATE TABLE \"その他リスト\" (\"項目ID\" INTEGER, \"デフォルト\" INTEGER);"
            "INSERT INTO \"部屋リスト\" VALUES (1, '洋室', 0), (2, '和室', 0);"
            "INSERT INTO \"部屋マスタ\" VALUES (50, '洋室仕上'), (60, '和室仕上');"
            "INSERT INTO \"備品リスト\" VALUES (7, 0);"
            "INSERT INTO \"その他リスト\" VALUES (9, 0);")));
    }
    FileIOModule::ResetFileSections();
    SampleHouse::Build(2, 1, 1);
    gInitSettingRec.Values[9] = 4;
    gInitSettingRec.Entries.redim(4);
    gInitSettingRec.Entries[0] = {2, 1, 50, QStringLiteral("洋室"), QStringLiteral("洋室仕上")};
    gInitSettingRec.Entries[1] = {2, 2, 60, QStringLiteral("和室(旧)"), QStringLiteral("和室仕上")};   // renamed since
    gInitSettingRec.Entries[2] = {4, 7, 70, QStringLiteral("x"), QStringLiteral("y")};
    gInitSettingRec.Entries[3] = {5, 9, 90, {}, {}};
    const QString house = path(QStringLiteral("sheets.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(house, false), 0);
    FileIOModule::ResetFileSections();
    FileIOModule::InitDrawingData();

    VozurForm* f = start(QString());
    ASSERT_NE(f, nullptr);
    gMasterDBPath = db;
    gStoreyRoomMask = 0;
    ui->pushFileAnswer({true, house, {}, 1});
    choose(f, "mnuOpenFile");
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - sheets.qsz"));
    EXPECT_EQ(gStoreyRoomMask, 1);
    EXPECT_EQ(gStoreyExtents[0].MaxX - gStoreyExtents[0].MinX, 2 * 1820);

    platform::Database d;
    ASSERT_TRUE(d.open(db, QStringLiteral("file_commands_check"), platform::Database::OpenMode::ReadOnly));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT \"デフォルト\" FROM \"部屋リスト\" WHERE \"部屋ID\" = 1")).toInt(), 50);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT \"デフォルト\" FROM \"部屋リスト\" WHERE \"部屋ID\" = 2")).toInt(), 0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT \"デフォルト\" FROM \"備品リスト\"")).toInt(), 70);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT \"デフォルト\" FROM \"その他リスト\"")).toInt(), 90);
}

namespace {
QByteArray chainFile() { return slurp(gTempFolder + QStringLiteral("/chain.dat")); }

// A stand-in "povray" in bin, so the hand-over finds POV-Ray on the path.
void putPovRay(const QString& bin)
{
    QDir().mkpath(bin);
    QFile exe(bin + QStringLiteral("/povray"));
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.write("#!/bin/sh\n");
    exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The stand-in "povray" in bin, first on the path until restore() or the end
// of the scope (a test that stops at an assertion puts the path back too).
class PovRayOnPath {
public:
    explicit PovRayOnPath(const QString& bin) : old_(qgetenv("PATH"))
    {
        putPovRay(bin);
        qputenv("PATH", bin.toUtf8() + ":" + old_);
    }
    ~PovRayOnPath() { restore(); }
    void restore() { qputenv("PATH", old_); }

private:
    QByteArray old_;
};

// The test house with its stair and roofs, saved as name.
QString writeTestHouse(const QString& path)
{
    FileIOModule::ResetFileSections();
    TestHouse::Build();
    EXPECT_EQ(FileIOModule::WriteDrawingFile(path, false), 0);
    FileIOModule::ResetFileSections();
    FileIOModule::InitDrawingData();
    return path;
}
const QString kKibiroiQuestion = QStringLiteral("「木拾い」を行うためにために図面を保存する必要があります。\r\n保存しますか?");
} // namespace

TEST_F(FileCommandsTest, LumberTakeOffSavesTheDrawingAndHandsItOnQuoted)
{
    const QString house = writeHouse(QStringLiteral("my house.qsz"), 2);
    VozurForm* f = start(house);
    ASSERT_NE(f, nullptr);
    QFile::remove(gTempFolder + QStringLiteral("/chain.dat"));

    // Cancel: nothing is saved or handed on.
    ui->pushMsgBoxAnswer(vb::vbCancel);
    EXPECT_USER_CLICK(f->button(QStringLiteral("kKibiroi")).widget());
    EXPECT_EQ(prompts(), QStringList{kKibiroiQuestion});
    EXPECT_EQ(ui->calls[0].msgBox.buttons, vb::vbQuestion | vb::vbOKCancel);
    EXPECT_FALSE(QFileInfo::exists(gTempFolder + QStringLiteral("/chain.dat")));
    EXPECT_TRUE(f->isVisible());

    f->curCmd = 1;
    ui->pushMsgBoxAnswer(vb::vbOK);
    EXPECT_USER_CLICK(f->button(QStringLiteral("kKibiroi")).widget());
    const QString line = QStringLiteral("\\Fenlox.exe \"") + path(QStringLiteral("my house.qsx")) + QStringLiteral("\"\r\n");
    EXPECT_EQ(chainFile(), vb::toCp932(line));
    EXPECT_FALSE(f->isLoaded());   // the window is unloaded: the program ends
    EXPECT_EQ(versionOf(slurp(house)), 36);
}

TEST_F(FileCommandsTest, LumberTakeOffWithoutRoomsDoesNothingNotEvenAsk)
{
    VozurForm* f = start(QString());
    ASSERT_NE(f, nullptr);
    QFile::remove(gTempFolder + QStringLiteral("/chain.dat"));
    EXPECT_USER_CLICK(f->button(QStringLiteral("kKibiroi")).widget());
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(gTempFolder + QStringLiteral("/chain.dat")));
    EXPECT_NE(VozurForm::existing(), nullptr);
}

TEST_F(FileCommandsTest, PovRayHandOverOfAModelFileNeedsPovRayOnThePath)
{
    const QByteArray oldPath = qgetenv("PATH");
    const QString bin = dir.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    {
        QFile exe(bin + QStringLiteral("/povray"));
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.write("#!/bin/sh\n");
        exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString chain = QStringLiteral("/chain.dat");
    // A hand-over of an earlier test in the same private folder is no answer here.
    QFile::remove(CommonETCModule::GetTempFolder() + QStringLiteral("chain.dat"));

    qputenv("PATH", QByteArray());
    gTempFolder.clear();
    start(QStringLiteral("-po model.tdd"), 1);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Pov－Rayがインストールされていません。")});
    EXPECT_FALSE(QFileInfo::exists(gTempFolder + chain));

    ui->calls.clear();
    qputenv("PATH", bin.toUtf8());
    start(QStringLiteral("-po model.tdd"), 0);
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_EQ(chainFile(), QByteArrayLiteral("\\rendbay\\velkor.exe -tdd \"model.tdd\"\r\n"));

    // Mode 2 hands nothing over and leaves the program running.
    QFile::remove(gTempFolder + chain);
    start(QStringLiteral("-po2 model.tdd"), -1);
    EXPECT_FALSE(QFileInfo::exists(gTempFolder + chain));
    EXPECT_EQ(VozurForm::existing(), nullptr);
    qputenv("PATH", oldPath);
}

TEST_F(FileCommandsTest, PovRayHandOverOfTheDrawingWritesTheModelAsPovrayTdd)
{
    const QByteArray oldPath = qgetenv("PATH");
    const QString bin = dir.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    {
        QFile exe(bin + QStringLiteral("/povray"));
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.write("#!/bin/sh\n");
        exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("PATH", bin.toUtf8() + ":" + oldPath);
    start(QStringLiteral("-po2"), -1);
    qputenv("PATH", oldPath);
    const QString tdd = gVozurFolder + QStringLiteral("/povray.tdd");
    ASSERT_TRUE(QFileInfo::exists(tdd));
    const QByteArray bytes = slurp(tdd);
    EXPECT_TRUE(bytes.startsWith("Head{\r\nVer=1.03\r\n"));
    // Our reader takes it back without a message.
    ui->calls.clear();
    TDModule::InitModel();
    float scale = 1;
    EXPECT_TRUE(TDXModule::LoadShapeFile(tdd, scale, QStringLiteral("tdd"), -1));
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(FileCommandsTest, PovRayHandOverOfAHouseBuildsItWholeWithItsInteriorAndPlacedModels)
{
    const QByteArray oldPath = qgetenv("PATH");
    const QString bin = dir.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    {
        QFile exe(bin + QStringLiteral("/povray"));
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.write("#!/bin/sh\n");
        exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The test house with the shipped gate post as its part object and a
    // 100 mm slab round it.
    FileIOModule::ResetFileSections();
    TestHouse::Build();
    ForEachOnList(11, [](int16_t n) {
        DrawNode& d = gDrawNode[n];
        if (IsKindOf(d, ObjKind::Buhin)) {
            BuhinRec& r = gBuhinRec[d.RecIndex];
            r.PartName = QStringLiteral("外構部品\\門柱.tdd");
            r.Point1 = {0, 0}, r.Point2 = {300, 300}, r.Point3 = {0, 1200};
        } else if (IsKindOf(d, ObjKind::Site)) {
            gSiteRec[d.RecIndex].Height = 100;
        }
    });
    const QString house = path(QStringLiteral("house.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(house, false), 0);
    FileIOModule::ResetFileSections();
    FileIOModule::InitDrawingData();

    qputenv("PATH", bin.toUtf8() + ":" + oldPath);
    start(QStringLiteral("-po ") + house, 0);
    qputenv("PATH", oldPath);
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(QLatin1Char('|')).toStdString();
    const QString tdd = gVozurFolder + QStringLiteral("/povray.tdd");
    EXPECT_EQ(chainFile(), vb::toCp932(QStringLiteral("\\rendbay\\velkor.exe -tdd \"") + tdd + QStringLiteral("\"\r\n")));

    // The model in memory: the rooms seen from inside, the part object and
    // the slab; and the faces the file holds (a hole also as its own face).
    std::set<int32_t> types;
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f)
        if (const FaceMarkRec* m = gTDFace[f].Mark >= 0 ? gFaceMarks.find(gTDFace[f].Mark) : nullptr)
            types.insert(m->markType);
    for (int32_t t : {27, 30, 31, 32, 33, 34, 35})
        EXPECT_TRUE(types.count(t)) << "mark type " << t;
    const int16_t open1 = TDModule::RegisterTextureMap(QStringLiteral("開口.bmp"), QString(), 0);
    const int16_t open2 = TDModule::RegisterTextureMap(QStringLiteral("建具\\開口.bmp"), QString(), 0);
    auto written = [&](int32_t i) {
        const TDFace& f = gTDFace[i];
        return f.VertexMax > 0 && !(f.Flags & kFaceHidden)
               && !((f.Texture == open1 || f.Texture == open2) && f.ParentIndex == i);
    };
    int32_t expected = 0;
    for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
        if (!written(i))
            continue;
        ++expected;
        if (gTDFace[i].ParentIndex == i)
            for (int32_t s = gTDFace[i].NextSub; s >= 0 && s < gTDFaceCount; s = gTDFace[s].NextSub)
                if (gTDFace[s].Flags & kFaceHole)
                    ++expected;
    }
    ASSERT_GT(expected, 0);

    TDModule::InitModel();
    float scale = 1;
    ASSERT_TRUE(TDXModule::LoadShapeFile(tdd, scale, QStringLiteral("tdd"), -1));
    EXPECT_EQ(gTDFaceCount - gTDRenderFirst, expected);
}

// A material file whose real size the texture scales cannot hold must not
// stop the build: the user learns the file and the value, the texture gets
// the default size and the whole house is handed over.
TEST_F(FileCommandsTest, PovRayHandOverNamesATextureSizeTooLargeAndBuildsTheWholeHouse)
{
    PovRayOnPath povray(dir.path() + QStringLiteral("/bin"));
    const QString house = writeTestHouse(path(QStringLiteral("house.qsz")));
    start(QStringLiteral("-po ") + house, 0);
    ASSERT_TRUE(prompts().isEmpty()) << prompts().join(QLatin1Char('|')).toStdString();
    const int32_t whole = gTDFaceCount - gTDRenderFirst;
    ASSERT_GT(whole, 0);

    // The room walls' material, 10 km wide.
    const QString atd = dir.path() + QStringLiteral("/data/内観/洋室_壁.atd");
    {
        QFile f(atd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(vb::toCp932(QStringLiteral("[Attribute]\r\nname=洋室 壁\r\nsizex=10000000\r\nsizey=900\r\n")));
    }
    QFile::remove(gTempFolder + QStringLiteral("/chain.dat"));
    QFile::remove(gVozurFolder + QStringLiteral("/povray.tdd"));
    // A new process: no model, no texture read yet.
    TDModule::InitModel();
    TDModule::ClearTextureMaps();
    ui->calls.clear();
    start(QStringLiteral("-po ") + house, 0);
    povray.restore();
    ASSERT_EQ(prompts().size(), 1) << prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompts()[0].contains(QStringLiteral("「") + atd + QStringLiteral("」")));
    EXPECT_TRUE(prompts()[0].contains(QStringLiteral("sizeX=10000000")));
    EXPECT_EQ(gTDFaceCount - gTDRenderFirst, whole);
    EXPECT_TRUE(QFileInfo::exists(gVozurFolder + QStringLiteral("/povray.tdd")));
    EXPECT_FALSE(chainFile().isEmpty());
}

namespace {
// The test house with the catalogue's ceiling light in its first room, the
// light's model renamed 壊れた.tdd in the data folder's bihin.ini (the copy of
// the data folder keeps a file that is there). Returns the model's path.
QString houseWithALight(const QString& house, const QString& data)
{
    FileIOModule::ResetFileSections();
    TestHouse::Build();
    const int16_t n = TestHouse::element(1, ObjKind::Bihin, {{500, 500}, {1000, 500}}, 17);
    const int16_t r = gDrawNode[n].RecIndex;
    gBihinRec[r].Width = 500;
    gBihinRec[r].Depth = 500;
    gBihinSub[r] = 0;
    gNaikanBihin[r] = {1, 0, 0, QString()};
    EXPECT_EQ(FileIOModule::WriteDrawingFile(house, false), 0);
    FileIOModule::ResetFileSections();
    FileIOModule::InitDrawingData();
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../data/");
    QDir().mkpath(data);
    QString ini = vb::fromCp932(slurp(built + QStringLiteral("bihin.ini")));
    EXPECT_TRUE(ini.contains(QStringLiteral("\\シーリングライト.tdd")));
    ini.replace(QStringLiteral("\\シーリングライト.tdd"), QStringLiteral("\\壊れた.tdd"));
    EXPECT_EQ(platform::WriteWholeFile(data + QStringLiteral("/bihin.ini"), vb::toCp932(ini)), 0);
    // The built catalogue block would name the shipped model: without one
    // the catalogue is read from bihin.ini.
    EXPECT_EQ(platform::WriteWholeFile(data + QStringLiteral("/BihinBlock.bin"), QByteArray()), 0);
    return data + QStringLiteral("/備品/照明/壊れた.tdd");
}

QByteArray shippedLight()
{
    return slurp(QCoreApplication::applicationDirPath() + QStringLiteral("/../data/備品/照明/シーリングライト.tdd"));
}
} // namespace

// A fixture whose model cannot be read is left out of the model handed to
// POV-Ray; the user learns its file once, and the rest of the house is built.
TEST_F(FileCommandsTest, PovRayHandOverNamesAFixtureModelThatCannotBeReadOnceAndBuildsTheRest)
{
    PovRayOnPath povray(dir.path() + QStringLiteral("/bin"));
    const QString house = path(QStringLiteral("house.qsz"));
    const QString model = houseWithALight(house, dir.path() + QStringLiteral("/data"));
    const QByteArray good = shippedLight();
    ASSERT_FALSE(good.isEmpty());
    auto handOver = [&] {
        QFile::remove(gTempFolder + QStringLiteral("/chain.dat"));
        QFile::remove(gVozurFolder + QStringLiteral("/povray.tdd"));
        TDModule::InitModel();
        TDModule::ClearTextureMaps();
        ui->calls.clear();
        start(QStringLiteral("-po ") + house, 0);
        return gTDFaceCount - gTDRenderFirst;
    };
    QDir().mkpath(QFileInfo(model).path());
    ASSERT_EQ(platform::WriteWholeFile(model, good), 0);
    const int32_t whole = handOver();
    ASSERT_TRUE(prompts().isEmpty()) << prompts().join(QLatin1Char('|')).toStdString();
    for (const BadModel::Case& c : BadModel::kCases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(BadModel::put(model, c.kind, good));
        const int32_t faces = handOver();
        ASSERT_EQ(prompts().size(), 1) << prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(prompts()[0].count(QStringLiteral("「") + model + QStringLiteral("」")), 1) << prompts()[0].toStdString();
        EXPECT_GT(faces, whole / 2);
        EXPECT_LT(faces, whole);
        EXPECT_TRUE(QFileInfo::exists(gVozurFolder + QStringLiteral("/povray.tdd")));
        EXPECT_FALSE(chainFile().isEmpty());
    }
    BadModel::put(model, BadModel::Kind::Missing);
}

// The perspective key builds the house with a fixture whose model cannot be
// read: the file is named once and the window opens on the rest.
TEST_F(FileCommandsTest, PerspectiveNamesAFixtureModelThatCannotBeReadOnce)
{
    const QString house = path(QStringLiteral("house.qsz"));
    const QString model = houseWithALight(house, dir.path() + QStringLiteral("/data"));
    for (const BadModel::Kind kind : {BadModel::Kind::Pipe, BadModel::Kind::HugeCount, BadModel::Kind::Truncated}) {
        SCOPED_TRACE(int(kind));
        ASSERT_TRUE(BadModel::put(model, kind, shippedLight()));
        VozurForm* f = start(house);
        ASSERT_NE(f, nullptr);
        ui->calls.clear();
        auto shown = std::make_shared<bool>(false);
        auto* t = new QTimer(qApp);
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, [t, shown] {
            PersForm* p = PersForm::existing();
            if (!p || !p->inModalLoop())
                return;
            *shown = true;
            t->stop();
            t->deleteLater();
            p->close();
        });
        t->start();
        QTimer::singleShot(20000, t, [t] { t->stop(); });   // never waits past this
        EXPECT_USER_CLICK(f->button(QStringLiteral("kPers")).widget());
        QCoreApplication::processEvents();
        EXPECT_TRUE(*shown);
        ASSERT_EQ(prompts().size(), 1) << prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(prompts()[0].count(QStringLiteral("「") + model + QStringLiteral("」")), 1) << prompts()[0].toStdString();
        EXPECT_GT(gTDFaceCount - gTDRenderFirst, 0);
        close();
    }
    BadModel::put(model, BadModel::Kind::Missing);
}

// A material file that cannot be read, or whose size is past 32 bits, is
// named with its file; the texture takes the defaults and the whole house is
// handed over.
TEST_F(FileCommandsTest, PovRayHandOverNamesAMaterialFileThatCannotBeReadAndBuildsTheWholeHouse)
{
    PovRayOnPath povray(dir.path() + QStringLiteral("/bin"));
    const QString house = writeTestHouse(path(QStringLiteral("house.qsz")));
    start(QStringLiteral("-po ") + house, 0);
    ASSERT_TRUE(prompts().isEmpty()) << prompts().join(QLatin1Char('|')).toStdString();
    const int32_t whole = gTDFaceCount - gTDRenderFirst;
    // The room walls' material.
    const QString atd = dir.path() + QStringLiteral("/data/内観/洋室_壁.atd");
    const QByteArray shipped = slurp(atd);
    ASSERT_FALSE(shipped.isEmpty());
    struct Case {
        const char* what;
        BadModel::Kind kind;   // Missing: the text below is written
        QByteArray text;
        const char* told;
    };
    const Case cases[] = {
        {"size past 32 bits", BadModel::Kind::Missing, "[Attribute]\r\nsizex=99999999999\r\nsizey=900\r\n",
         "sizeX=99999999999"},
        {"a folder", BadModel::Kind::Folder, {}, "通常のファイルではない"},
        {"a pipe", BadModel::Kind::Pipe, {}, "通常のファイルではない"},
        {"garbage", BadModel::Kind::Garbage, {}, "[Attribute]"},
        {"empty", BadModel::Kind::Empty, {}, "[Attribute]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kind == BadModel::Kind::Missing) {
            BadModel::put(atd, BadModel::Kind::Missing);
            ASSERT_EQ(platform::WriteWholeFile(atd, c.text), 0);
        } else {
            ASSERT_TRUE(BadModel::put(atd, c.kind));
        }
        QFile::remove(gTempFolder + QStringLiteral("/chain.dat"));
        QFile::remove(gVozurFolder + QStringLiteral("/povray.tdd"));
        TDModule::InitModel();
        TDModule::ClearTextureMaps();
        ui->calls.clear();
        start(QStringLiteral("-po ") + house, 0);
        ASSERT_EQ(prompts().size(), 1) << prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(prompts()[0].contains(QStringLiteral("「") + atd + QStringLiteral("」"))) << prompts()[0].toStdString();
        EXPECT_TRUE(prompts()[0].contains(QString::fromUtf8(c.told))) << prompts()[0].toStdString();
        EXPECT_EQ(gTDFaceCount - gTDRenderFirst, whole);
        EXPECT_FALSE(chainFile().isEmpty());
    }
    BadModel::put(atd, BadModel::Kind::Missing);
    ASSERT_EQ(platform::WriteWholeFile(atd, shipped), 0);
}

// A build that stops half-way hands nothing over and ends with status 1.
TEST_F(FileCommandsTest, PovRayHandOverOfABuildThatFailsHandsNothingOver)
{
    PovRayOnPath povray(dir.path() + QStringLiteral("/bin"));
    const QString house = writeTestHouse(path(QStringLiteral("house.qsz")));
    // A hand-over of an earlier test in the same private folder is no answer here.
    QFile::remove(CommonETCModule::GetTempFolder() + QStringLiteral("chain.dat"));
    const BuilderCalls real = Builders();
    Builders().MakeKaidan3D = [] { throw vb::RuntimeError(vb::ErrOverflow); };
    start(QStringLiteral("-po ") + house, 1);
    povray.restore();
    Builders() = real;
    EXPECT_TRUE(prompts().contains(QStringLiteral("エラーにより中断しました。")))
        << prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(gVozurFolder + QStringLiteral("/povray.tdd")));
    EXPECT_FALSE(QFileInfo::exists(gTempFolder + QStringLiteral("/chain.dat")));
}

// Another program of the same user hands a drawing over the per-user socket.
class HandOverTest : public FileCommandsTest {
protected:
    void SetUp() override
    {
        FileCommandsTest::SetUp();
        server = std::make_unique<platform::SingleInstance>(dir.path() + QStringLiteral("/vozur.sock"));
        ASSERT_TRUE(server->listen());
        QObject::connect(server.get(), &platform::SingleInstance::messageReceived,
                         [](const platform::LocalMessage& m) { WorkForm::instance().OnLocalMessage(m); });
    }
    void TearDown() override
    {
        server.reset();
        WaitForm::unload();
        FileCommandsTest::TearDown();
    }
    bool handOver(const QString& path)
    {
        return platform::SingleInstance::send(dir.path() + QStringLiteral("/vozur.sock"),
                                              {QStringLiteral("open"), path.toUtf8()});
    }
    std::unique_ptr<platform::SingleInstance> server;
};

TEST_F(HandOverTest, DrawingHandedOverOpensInThePlanWindowAfterTheSaveQuestion)
{
    const QString house = writeHouse(QStringLiteral("house.qsz"), 3);
    const QString small = writeHouse(QStringLiteral("small.qsz"), 1);
    VozurForm* f = start(QString());
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(handOver(house));
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - house.qsz"));
    EXPECT_EQ(Drawlinks[1].Count, 3);

    // A changed drawing asks first; No reads the file over it.
    CommonModule::BumpChangeStamp(StampTag::Room);
    ui->pushMsgBoxAnswer(vb::vbNo);
    ASSERT_TRUE(handOver(small));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("読み込む前に現在の図面を保存しますか")});
    EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - small.qsz"));
    EXPECT_EQ(Drawlinks[1].Count, 1);
}

TEST_F(HandOverTest, WhatIsNotAnExistingDrawingFileByFullPathIsRefused)
{
    const QString house = writeHouse(QStringLiteral("house.qsz"), 3);
    VozurForm* f = start(house);
    ASSERT_NE(f, nullptr);
    const QString fifo = dir.path() + QStringLiteral("/pipe.qsz");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        const char* why;
    } cases[] = {
        {path(QStringLiteral("missing.qsz")), "ファイルが見つかりません。"},
        {QStringLiteral("drawings/house.qsz"), "ファイル名または番号が不正です。"},   // relative to whose folder?
        {fifo, "パスまたはファイルにアクセスできません。"},
        {drawings, "パスまたはファイルにアクセスできません。"},                    // a folder
    };
    for (const auto& [c, why] : cases) {
        SCOPED_TRACE(c.toStdString());
        ui->calls.clear();
        ASSERT_TRUE(handOver(c));
        EXPECT_EQ(prompts(), QStringList{QStringLiteral("「") + c + QStringLiteral("」を開くことができません\n")
                                         + QString::fromUtf8(why)});
        EXPECT_EQ(f->windowTitle(), QStringLiteral("ドミラ2010 - house.qsz"));
        EXPECT_EQ(Drawlinks[1].Count, 3);
    }
    // An empty text does nothing at all.
    ui->calls.clear();
    ASSERT_TRUE(handOver(QString()));
    EXPECT_TRUE(ui->calls.empty());
}

TEST_F(HandOverTest, BusyWindowRefusesTheHandOver)
{
    const QString house = writeHouse(QStringLiteral("house.qsz"), 3);
    VozurForm* f = start(QString());
    ASSERT_NE(f, nullptr);
    WaitForm::instance().show();
    ASSERT_TRUE(handOver(house));
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("作業中のため図面読み込みはできません。")});
    EXPECT_EQ(ui->calls[0].msgBox.buttons, vb::vbExclamation);
    EXPECT_EQ(Drawlinks[1].Count, 0);
    EXPECT_EQ(f->windowTitle(), kNewCaption);
}


// A house saved before its storey outlines and outline areas were made stays
// saved while the user only looks: the plan print preview and its keys, the
// simple estimate and the design outline make them from the plan, which is no
// change of the user's. It stays backed up too, and 終了 then asks nothing.
TEST_F(FileCommandsTest, LookingAtASavedHouseLeavesItSaved)
{
    // Drawn on a new drawing (whose outline holds the defaults a new
    // drawing gets) and saved.
    FileIOModule::ResetFileSections();
    FileIOModule::InitDrawingData();
    SekkeiGaiyoModel::RunNewDrawing();
    TestHouse::Build();
    const QString house = path(QStringLiteral("looked.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(house, false), 0);
    const QByteArray houseBytes = slurp(house);
    FileIOModule::ResetFileSections();
    FileIOModule::InitDrawingData();
    const auto clickKey = [](VozurForm* f, const char* key) {
        QWidget* w = f->button(QString::fromLatin1(key)).widget();
        ASSERT_NE(w, nullptr) << key;
        EXPECT_USER_CLICK(w) << key;
        QCoreApplication::processEvents();
    };
    const auto previewKey = [](const char* key) {
        return [key](VozurForm* f) {
            ModalAnswer<PreviewVozurForm> preview({[key](PreviewVozurForm& p) {
                EXPECT_USER_CLICK(p.Toolbar1->Buttons(QString::fromLatin1(key)).widget()) << key;
                QCoreApplication::processEvents();
                p.close();
            }});
            choose(f, "mnuPrintHeimen");
            EXPECT_EQ(preview.shown, 1);
        };
    };
    const struct {
        const char* look;
        std::function<void(VozurForm*)> run;
    } looks[] = {
        {"the preview's 面積表", previewKey("kMenseki")},
        {"the preview's 1階", previewKey("k1F")},
        {"the simple estimate",
         [&clickKey](VozurForm* f) {
             // The basis taken as it is (続ける), the estimate closed.
             ModalAnswer<MensekiForm> basis({[](MensekiForm& m) { EXPECT_USER_CLICK(&m.Command1(0)); }});
             ModalAnswer<KanniForm> estimate({[](KanniForm& k) { EXPECT_USER_CLICK(&k.Command1(1)); }});
             clickKey(f, "kKanniSekisan");
             EXPECT_EQ(basis.shown, 1);
             EXPECT_EQ(estimate.shown, 1);
         }},
        {"the design outline's OK",
         [&clickKey](VozurForm* f) {
             ModalAnswer<SekkeiGaiyoForm> outline({[](SekkeiGaiyoForm& g) {
                 QApplication::setActiveWindow(&g);
                 EXPECT_USER_CLICK(&g.Command1(0));
             }});
             clickKey(f, "kGaiyou");
             EXPECT_EQ(outline.shown, 1);
         }},
    };
    for (const auto& l : looks) {
        SCOPED_TRACE(l.look);
        // As saved, whatever a failed look before had 終了 save.
        put(QStringLiteral("looked.qsz"), houseBytes);
        VozurForm* f = start(house);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(CommonModule::IsModifiedSinceSave(), 0);
        ASSERT_EQ(CommonModule::IsModifiedSinceBackup(), 0);
        l.run(f);
        EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
        EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), 0);
        ui->calls.clear();
        choose(f, "mnuExit");
        EXPECT_FALSE(prompts().contains(QStringLiteral("現在の図面を保存しますか"))) << prompts().join(u'|').toStdString();
        EXPECT_FALSE(VozurForm::isInstanceLoaded());
        close();
    }
}
