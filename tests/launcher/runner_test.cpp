// Starting the programs on the documents, the chain of follow-up commands
// left in "chain.dat", and the web pages.
#include "launcher_fixture.h"

#include <QDeadlineTimer>

#include "platform/ui/threed.h"
#include "platform/vb/cp932.h"
#include "support/test_helpers.h"
#include "support/user_input.h"

namespace {

// The folder with symbolic links resolved, which is how the first entry of a recorded run is
// compared. The path arguments keep the spelling of drawings(), so the two are not
// interchangeable. canonicalFilePath() is empty for a folder that does not exist.
QString canonical(const QString& folder) { return QFileInfo(folder).canonicalFilePath(); }

} // namespace

using RunnerTest = LauncherTest;

TEST_F(RunnerTest, ADoubleClickStartsVozurOnThePlanInItsFolderAndSelectsItAfterwards)
{
    // A stub named alone goes into the program folder and records each run: first the folder it
    // ran in, then its arguments.
    stub(QStringLiteral("vozur"));
    writeFile(drawings() + QStringLiteral("/A B.qsz"));
    writeFile(drawings() + QStringLiteral("/other.qsz"));
    ASSERT_NE(start(), nullptr);
    // Starts as false, so the test also fails when ProgramStarted is not called at all.
    bool hiddenWhileRunning = false;
    // Visibility is sampled at the moment of the start, because by the time doubleClick() returns
    // the window is expected to be back.
    form->ProgramStarted = [&](qint64) { hiddenWhileRunning = !form->isVisible(); };

    doubleClick(QStringLiteral("A B.qsz"));
    const QList<QStringList> r = runs(QStringLiteral("vozur"));
    ASSERT_EQ(r.size(), 1);
    // The blank in "A B.qsz" shows that the path arrives as one argument and is not split.
    EXPECT_EQ(r[0], (QStringList{canonical(drawings()), drawings() + QStringLiteral("/A B.qsz")}));
    EXPECT_TRUE(hiddenWhileRunning);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(selectedText(), QStringLiteral("A B.qsz"));
    EXPECT_TRUE(messages().isEmpty());

    // Gone afterwards (vozur renamed it): nothing is selected.
    stub(QStringLiteral("vozur"), QStringLiteral("rm -f '%1'").arg(drawings() + QStringLiteral("/other.qsz")));
    // This vozur removes the very file it was started on. Replacing a stub keeps its record, so
    // the count goes on from 1 to 2, and the list is read again after the program ends.
    doubleClick(QStringLiteral("other.qsz"));
    EXPECT_EQ(runs(QStringLiteral("vozur")).size(), 2);
    EXPECT_EQ(entryTexts(), QStringList{QStringLiteral("A B.qsz")});
    EXPECT_TRUE(selectedText().isEmpty());
}

TEST_F(RunnerTest, TheCommandLeftInChainDatRunsOnceAfterTheProgramEnds)
{
    // This file is not written to disk: the path just has to come through the chain unchanged,
    // blank included.
    const QString model = drawings() + QStringLiteral("/A B.tdd");
    // The command is written while vozur runs, since a chain file present before the start is
    // deleted. The leading backslash stands for the program folder, so "\rendbay\velkor.exe" leads
    // to rendbay/velkor below it.
    stub(QStringLiteral("vozur"), chainLine(QStringLiteral("\\rendbay\\velkor.exe -tdd \"%1\"").arg(model)));
    stub(QStringLiteral("velkor"), {}, program() + QStringLiteral("/rendbay/velkor"));
    writeFile(drawings() + QStringLiteral("/house.qsz"));
    ASSERT_NE(start(), nullptr);
    // One entry for each start, so comparing the whole list checks the number of starts as well as
    // the hidden window.
    QList<bool> visibleAtStarts;
    form->ProgramStarted = [&](qint64) { visibleAtStarts << form->isVisible(); };

    doubleClick(QStringLiteral("house.qsz"));
    ASSERT_EQ(runs(QStringLiteral("vozur")).size(), 1);
    const QList<QStringList> r = runs(QStringLiteral("velkor"));
    ASSERT_EQ(r.size(), 1);
    // mid(1) drops the working folder and leaves the arguments.
    EXPECT_EQ(r[0].mid(1), (QStringList{QStringLiteral("-tdd"), model}));
    // The window stayed hidden from the first start to the end of the chain.
    EXPECT_EQ(visibleAtStarts, (QList<bool>{false, false}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(QFileInfo::exists(chainFile()));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(RunnerTest, OnlyTheFirstLineOfChainDatRunsAndAStaleOneNever)
{
    stub(QStringLiteral("velkor"), {}, program() + QStringLiteral("/rendbay/velkor"));
    // "second" exists in the program folder, so running one of the later lines would leave a
    // record.
    stub(QStringLiteral("second"));
    // Three lines, CP932 (a Japanese argument): the first alone runs.
    const QString folder = QStringLiteral("/作業/図面");
    // The backslashes pass two layers: the C++ literal turns four into two, and printf in the
    // shell turns those into one, giving "\rendbay\velkor.exe". Both arg() values are filled in by
    // one call, and iconv then turns the finished UTF-8 text into CP932.
    stub(QStringLiteral("vozur"), QStringLiteral("printf '\\\\rendbay\\\\velkor.exe \"%1\"\\r\\n\\\\second a\\r\\n\\\\second b\\r\\n' "
                                                 "| iconv -f UTF-8 -t CP932 > '%2'")
                                      .arg(folder, chainFile()));
    writeFile(drawings() + QStringLiteral("/house.qsz"));
    ASSERT_NE(start(), nullptr);
    doubleClick(QStringLiteral("house.qsz"));
    ASSERT_EQ(runs(QStringLiteral("velkor")).size(), 1);
    // Getting the Japanese folder back intact shows that the line was decoded from CP932.
    EXPECT_EQ(runs(QStringLiteral("velkor"))[0].mid(1), QStringList{folder});
    EXPECT_TRUE(runs(QStringLiteral("second")).isEmpty());

    // A hand-over file left by a crash is deleted before the next start.
    stub(QStringLiteral("vozur"));
    // The plain vozur stub set just before leaves no command of its own, so a run of "second"
    // could come from this line alone.
    writeChain({QStringLiteral("\\second stale")});
    doubleClick(QStringLiteral("house.qsz"));
    EXPECT_EQ(runs(QStringLiteral("vozur")).size(), 2);
    EXPECT_TRUE(runs(QStringLiteral("second")).isEmpty());
    // Still the one run from the first half of the test.
    EXPECT_EQ(runs(QStringLiteral("velkor")).size(), 1);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(RunnerTest, AChainCommandNamingNoProgramOfTheProgramFolderEndsTheChainWithAMessage)
{
    writeFile(drawings() + QStringLiteral("/house.qsz"));
    // An executable really stands at this place, so its empty record at the end means that the
    // name was refused, not that the file was absent.
    stub(QStringLiteral("outside"), {}, root.path() + QStringLiteral("/outside"));
    // Present but without execute permission, which is reported just like a missing program.
    writeFile(program() + QStringLiteral("/plain.exe"), "not executable");
    ASSERT_NE(start(), nullptr);
    // The message names the program as the line does, and the program
    // folder, the one place programs are looked for.
    const struct {
        // "line" goes into the chain file; "named" is its first part after splitting, with the
        // quotes removed. So "/bin/sh -c true" is reported as "/bin/sh", and the quoted "\no
        // such.exe" keeps its blank but loses its quotes and the argument "a".
        QString line, named;
    } cases[] = {
        {"..\\outside", "..\\outside"},
        {"\\..\\outside", "\\..\\outside"},
        {"/bin/sh -c true", "/bin/sh"},
        {"\\missing.exe", "\\missing.exe"},
        {"\\plain.exe", "\\plain.exe"},
        {"C:\\vozur.exe", "C:\\vozur.exe"},
        {"\\\\server\\vozur.exe", "\\\\server\\vozur.exe"},
        {"\"\\no such.exe\" a", "\\no such.exe"},
    };
    for (const auto& [line, named] : cases) {
        ui->calls.clear();
        // Set anew in each round, so that the same double click leaves the next bad line behind.
        stub(QStringLiteral("vozur"), chainLine(line));
        doubleClick(QStringLiteral("house.qsz"));
        // Joining the messages makes an unexpected second one show up in the comparison.
        EXPECT_EQ(messages().join(u'|').toStdString(),
                  (QStringLiteral("プログラムが見つかりません：") + named + QStringLiteral("\n探した場所：") + program())
                      .toStdString())
            << qPrintable(line);
        EXPECT_EQ(ui->calls.back().msgBox.buttons, vb::vbCritical);
        EXPECT_TRUE(form->isVisible()) << qPrintable(line);
        // A failed chain must leave the launcher idle and visible, or the next round could not
        // start vozur again.
        EXPECT_FALSE(form->IsRunningProgram());
        EXPECT_FALSE(QFileInfo::exists(chainFile())) << qPrintable(line);
    }
    EXPECT_TRUE(runs(QStringLiteral("outside")).isEmpty());

    // An empty first line ends the chain quietly.
    ui->calls.clear();
    // The second line names vozur itself: if the empty line were skipped instead of ending the
    // chain, vozur would run again and the count would rise by more than one.
    stub(QStringLiteral("vozur"), QStringLiteral("printf '\\r\\n\\\\vozur\\r\\n' > '%1'").arg(chainFile()));
    // The record already holds the runs of the rounds above, so the check has to be relative.
    const int before = int(runs(QStringLiteral("vozur")).size());
    doubleClick(QStringLiteral("house.qsz"));
    EXPECT_EQ(runs(QStringLiteral("vozur")).size(), before + 1);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(RunnerTest, EachKindStartsItsProgramWithThePathAsOneArgument)
{
    for (const char* name : {"vozur", "nabrel", "Lorvant", "Wevix"})
        stub(QString::fromLatin1(name));
    for (const char* name : {"A B.tdd", "A B.qsv", "A B.QSM", "A B.etd", "A B.pwd", "c.txt"})
        writeFile(drawings() + u'/' + QString::fromLatin1(name));
    ASSERT_NE(start(), nullptr);
    // "before" holds the arguments expected ahead of the path.
    struct Want { const char* entry; const char* program; QStringList before; };
    // A .tdd goes to vozur with "-po" in front, and .qsv and .QSM share nabrel. The upper-case
    // .QSM shows that the extension is matched in that spelling too.
    const Want wants[] = {{"A B.tdd", "vozur", {QStringLiteral("-po")}}, {"A B.qsv", "nabrel", {}},
                          {"A B.QSM", "nabrel", {}}, {"A B.etd", "Lorvant", {}}, {"A B.pwd", "Wevix", {}}};
    for (const Want& w : wants) {
        const QString program = QString::fromLatin1(w.program);
        // nabrel serves two rows, so its second row begins with one run already recorded.
        const int before = int(runs(program).size());
        doubleClick(QString::fromLatin1(w.entry));
        const QList<QStringList> r = runs(program);
        ASSERT_EQ(r.size(), before + 1) << w.entry;
        // The expected run is put together in order: working folder, options, then the whole path
        // as a single argument.
        EXPECT_EQ(r.back(), QStringList{canonical(drawings())} + w.before
                                + QStringList{drawings() + u'/' + QString::fromLatin1(w.entry)})
            << w.entry;
        EXPECT_EQ(selectedText(), QString::fromLatin1(w.entry));
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->isEnabled());
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(RunnerTest, TheConversionEntryStartsVozurXOnThePlanAndThenTheConverterItNames)
{
    const QString plan = drawings() + QStringLiteral("/A B.qsz");
    // A name for the converter's argument; no such file is made here, because the corvex stub just
    // records what it was given.
    const QString set = drawings() + QStringLiteral("/A B.qsx");
    // vozur -X leaves the converter's command for the launcher.
    stub(QStringLiteral("vozur"), chainLine(QStringLiteral("\\corvex.exe \"%1\"").arg(set)));
    stub(QStringLiteral("corvex"));
    writeFile(plan);
    writeFile(drawings() + QStringLiteral("/other.qsz"));
    ASSERT_NE(start(), nullptr);
    bool hiddenWhileRunning = false;
    form->ProgramStarted = [&](qint64) { hiddenWhileRunning = !form->isVisible(); };

    click(QStringLiteral("A B.qsz"));
    ASSERT_TRUE(rightClick(QStringLiteral("A B.qsz"), QStringLiteral("図面変換（ＤＸＦ,JWC）")));
    const QList<QStringList> v = runs(QStringLiteral("vozur"));
    ASSERT_EQ(v.size(), 1);
    // The option comes before the plan, and the plan's blank does not split it.
    EXPECT_EQ(v[0], (QStringList{canonical(drawings()), QStringLiteral("-X"), plan}));
    const QList<QStringList> c = runs(QStringLiteral("corvex"));
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0].mid(1), QStringList{set});
    EXPECT_TRUE(hiddenWhileRunning);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(selectedText(), QStringLiteral("A B.qsz"));
    EXPECT_TRUE(messages().isEmpty());

    // Without the converter the chain names it as "chain.dat" does, and
    // the folder it was looked for in.
    QFile::remove(program() + QStringLiteral("/corvex"));
    // The vozur stub still leaves the same command, so vozur runs a second time and the chain
    // breaks at the missing converter.
    ASSERT_TRUE(rightClick(QStringLiteral("A B.qsz"), QStringLiteral("図面変換（ＤＸＦ,JWC）")));
    EXPECT_EQ(runs(QStringLiteral("vozur")).size(), 2);
    EXPECT_EQ(messages().join(u'|').toStdString(),
              (QStringLiteral("プログラムが見つかりません：\\corvex.exe\n探した場所：") + program()).toStdString());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(QFileInfo::exists(chainFile()));
}

TEST_F(RunnerTest, NewPlanStartsVozurWithoutADocumentAndListsTheFolderAgain)
{
    // The file appears while vozur runs, after the list was first filled, so it can be listed only
    // if the folder is read again when the program ends.
    stub(QStringLiteral("vozur"), QStringLiteral("touch '%1'").arg(drawings() + QStringLiteral("/new.qsz")));
    ASSERT_NE(start(), nullptr);
    EXPECT_USER_CLICK(&form->SSCommand1(3));
    processEvents();
    const QList<QStringList> r = runs(QStringLiteral("vozur"));
    ASSERT_EQ(r.size(), 1);
    // The single entry is the working folder.
    EXPECT_EQ(r[0].size(), 1) << "no arguments";
    EXPECT_EQ(entryTexts(), QStringList{QStringLiteral("new.qsz")});
    EXPECT_TRUE(form->isVisible());
}

TEST_F(RunnerTest, TheWebButtonsOpenThePagesInTheBrowserOfIndexHtml)
{
    writeFile(program() + QStringLiteral("/index.html"), "<html></html>");
    stub(QStringLiteral("browser"), {}, stubs() + QStringLiteral("/browser"));
    ASSERT_NE(start(), nullptr);

    // No browser known: nothing happens.
    stub(QStringLiteral("xdg-mime"), QStringLiteral("true"), stubs() + QStringLiteral("/xdg-mime"));
    // The xdg-mime stub runs "true", which prints nothing, so there is no desktop file to look up.
    EXPECT_USER_CLICK(&form->SSCommand1(4));
    processEvents();

    const QString share = root.path() + QStringLiteral("/share/applications");
    // xdg-mime prints just the name of a desktop file. The launcher has to find that file and take
    // the program from its Exec line, where %u is replaced by one address.
    writeFile(share + QStringLiteral("/test-browser.desktop"),
              "[Desktop Entry]\nType=Application\nName=Browser\nExec=browser %u\n");
    stub(QStringLiteral("xdg-mime"), QStringLiteral("echo test-browser.desktop"), stubs() + QStringLiteral("/xdg-mime"));
    EXPECT_USER_CLICK(&form->SSCommand1(4));
    EXPECT_USER_CLICK(&form->SSCommand1(2));
    processEvents();
    // The clicks return before the browsers have run, so their records are polled for, up to ten
    // seconds.
    const QDeadlineTimer deadline(10000);
    while (runs(QStringLiteral("browser")).size() < 2 && !deadline.hasExpired())
        QTest::qWait(20);
    const QList<QStringList> r = runs(QStringLiteral("browser"));
    // Exactly two also shows that the first click, made with no browser known, started nothing
    // later on.
    ASSERT_EQ(r.size(), 2);
    // The two browsers run independently and may record in either order, hence the sort. value(1)
    // gives an empty string for a run without arguments instead of failing on the index.
    QStringList pages{r[0].value(1), r[1].value(1)};
    pages.sort();
    EXPECT_EQ(pages, (QStringList{QStringLiteral("https://www.domira.example/pfs/fusui.html"),
                                  QStringLiteral("https://www.domira.example/plan/")}));
    // The working folder and the address, nothing more.
    EXPECT_EQ(r[0].size(), 2);
    EXPECT_TRUE(messages().isEmpty());
    // The launcher does not wait for the browser, nor hide.
    EXPECT_TRUE(form->isVisible());
}

TEST(RunnerCommands, ACommandSplitsAtBlanksAndQuotes)
{
    struct Case { QString command; QStringList parts; };
    // Spaces and tabs separate parts, and a run of them counts as one. Quotes are dropped but
    // protect blanks, even inside a word: x"y z"w becomes "xy zw". An empty pair still gives an
    // empty part, an unclosed quote reaches to the end, and a backslash is an ordinary character,
    // so Windows paths stay whole.
    const Case cases[] = {
        {"\\Vozur.EXE", {"\\Vozur.EXE"}},
        {"\\Vozur.EXE \"C:\\a b\\c.qsz\"", {"\\Vozur.EXE", "C:\\a b\\c.qsz"}},
        {"\\rendbay\\velkor.exe -tdd \"/x/A B.tdd\"", {"\\rendbay\\velkor.exe", "-tdd", "/x/A B.tdd"}},
        {"  \\a   b\t c  ", {"\\a", "b", "c"}},
        {"\\a \"\" b", {"\\a", "", "b"}},
        {"\\a x\"y z\"w", {"\\a", "xy zw"}},
        {"\\a \"open", {"\\a", "open"}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainModule::SplitCommand(c.command), c.parts) << qPrintable(c.command);
}

TEST(RunnerCommands, AProgramIsFoundInTheProgramFolderWithoutLetterCaseOrExe)
{
    QTemporaryDir dir;
    const QString prog = dir.path() + QStringLiteral("/prog");
    // The ASSERT inside leaves this lambda, not the test; a file that could not be made then shows
    // up as a failed lookup below.
    auto executable = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    executable(prog + QStringLiteral("/vozur"));
    executable(prog + QStringLiteral("/Update.EXE"));
    executable(prog + QStringLiteral("/rendbay/velkor"));
    executable(dir.path() + QStringLiteral("/outside"));
    // A folder matches by name but is no program, so it must not be found.
    QDir().mkpath(prog + QStringLiteral("/folder.exe"));
    struct Case { QString name; QString found; };
    const Case cases[] = {
        {"\\Vozur.EXE", prog + "/vozur"},          {"/vozur", prog + "/vozur"},
        {"\\VOZUR", prog + "/vozur"},              {"\\update.exe", prog + "/Update.EXE"},
        {"\\RendBay\\Velkor.exe", prog + "/rendbay/velkor"},
        {"vozur", ""},                             {"\\..\\outside", ""},
        {"..\\outside", ""},                       {"\\\\server\\vozur", ""},
        {"C:\\vozur.exe", ""},                     {"\\missing.exe", ""},
        {"\\folder.exe", ""},                      {"\\", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // No result becomes an empty string, which is how the table writes "not found".
        const std::optional<QString> found = MainModule::FindProgram(prog, c.name);
        EXPECT_EQ(found.value_or(QString()), c.found) << qPrintable(c.name);
    }
}
