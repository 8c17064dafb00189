/*
 * Gives each launcher test a user of its own: SetUp turns the home, search path and settings
 * folders to a temporary tree, points the launcher's process-wide values there and records message
 * boxes; TearDown puts things back. The helpers create files and stub programs, read the logs the
 * stubs leave, and turn entry texts into mouse and key events on the list's view. Those that touch
 * the list need start() first, because form is null before it and again after stop().
 */
#include "launcher_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTextStream>

#include "platform/vb/cp932.h"
#include "support/user_input.h"

namespace {

// Portalon runs only under a Japanese locale, read once at start-up: set
// before the application object exists. A child process of a test may ask
// for another one (the locale check itself).
[[maybe_unused]] const bool kJapaneseLocale = [] {
    QByteArray lang = "ja_JP.UTF-8";
    const QByteArray childEnv = qgetenv("VOZUR_TEST_CHILD_ENV");
    // Of the child's variables, given one per line, only LANG matters here; if it comes twice, the
    // last one counts.
    for (const QByteArray& line : childEnv.split('\n'))
        if (line.startsWith("LANG="))
            lang = line.mid(5);
    qputenv("LANG", lang);
    // The LC_ variables take precedence over LANG, and LANGUAGE can choose another message
    // language, so an inherited value would defeat the setting above.
    for (const char* v : {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LC_CTYPE", "LANGUAGE"})
        qunsetenv(v);
    return true;
}();

// Inside single quotes sh takes everything literally except the quote itself, which has to be
// closed, escaped and reopened: it's becomes 'it'\''s'.
QByteArray shellQuote(const QString& s)
{
    QByteArray b = s.toUtf8();
    b.replace("'", "'\\''");
    return "'" + b + "'";
}

} // namespace

void LauncherTest::SetUp()
{
    ASSERT_TRUE(root.isValid());
    // Saved before the first qputenv below, or TearDown would restore the scratch values.
    savedHome_ = qgetenv("HOME");
    savedPath_ = qgetenv("PATH");
    savedDataHome_ = qgetenv("XDG_DATA_HOME");
    savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    for (const QString& d : {documents(), program(), temp(), stubs(), root.path() + QStringLiteral("/log")})
        ASSERT_TRUE(QDir().mkpath(d));
    QFile::setPermissions(temp(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(home()));
    // The stubs come first, so a stub named like a system program is found instead of it; the old
    // path stays for tools the scripts need, such as iconv.
    qputenv("PATH", QFile::encodeName(stubs()) + ':' + savedPath_);
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.path() + QStringLiteral("/share")));
    // Each test is a fresh user: Portalon's settings start empty.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.path() + QStringLiteral("/config")));
    // Held by the fixture too, so a test can queue answers and read the recorded prompts while the
    // launcher is using it.
    ui = std::make_shared<platform::RecordingUiHandler>();
    scopedUi = std::make_unique<platform::ScopedUiHandler>(ui);
    MainModule::SetProgramFolder(program());
    MainModule::gTempFolder = temp();
    // A name inside this test's folder, so a launcher running elsewhere on the machine is not
    // taken for the first instance.
    MainModule::gInstanceName = root.path() + QStringLiteral("/portalon.sock");
    MainModule::gUpdateStallSeconds = 1;
    MainModule::ResetEnded();
    vb::SetAppTitle(QString::fromUtf16(MainModule::kAppTitle));
}

void LauncherTest::TearDown()
{
    // The windows go first, while the scratch paths and the recording handler are still in place.
    stop();
    scopedUi.reset();
    MainModule::SetProgramFolder({});
    MainModule::gTempFolder.clear();
    MainModule::gInstanceName = QStringLiteral("Portalon");
    MainModule::gUpdateStallSeconds = 30;
    MainModule::ResetEnded();
    qputenv("HOME", savedHome_);
    qputenv("PATH", savedPath_);
    // qgetenv returns an empty array for an unset variable too, so an empty value is restored by
    // removing the variable.
    if (savedDataHome_.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedDataHome_);
    if (savedConfigHome_.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfigHome_);
}

MainForm* LauncherTest::start()
{
    // The window's load runs in here, so Ended() has its answer only afterwards. A launcher that
    // ended during load is not shown.
    MainForm& f = MainForm::instance();
    if (MainModule::Ended()) {
        form = nullptr;
        return nullptr;
    }
    f.show();
    form = &f;
    processEvents();
    return form;
}

void LauncherTest::stop()
{
    FTPForm::unload();
    MainForm::unload();
    form = nullptr;
    // Outside a running event loop processEvents() does not carry out deleteLater(), so those
    // events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void LauncherTest::processEvents()
{
    // Twice: zero timers started by the first pass run in the second.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void LauncherTest::writeFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are made as needed, so a test that writes a document into drawings() also
    // creates that folder ahead of start().
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(bytes);
}

void LauncherTest::stub(const QString& name, const QString& more, QString path)
{
    if (path.isEmpty())
        path = program() + u'/' + name;
    // The log is appended to, so each start adds one block from cwd to end for runs() to split.
    // The extra lines come after the block, so a start is recorded even when they fail or take
    // long.
    QByteArray script = "#!/bin/sh\nlog=" + shellQuote(logOf(name)) + "\n"
                        "{ printf 'cwd=%s\\n' \"$(pwd -P)\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done;"
                        " printf 'end\\n'; } >> \"$log\"\n";
    script += more.toUtf8() + "\n";
    writeFile(path, script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QList<QStringList> LauncherTest::runs(const QString& name) const
{
    QList<QStringList> out;
    QFile f(logOf(name));
    // No log means that the stub has not been started; callers that poll get an empty list.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QStringList current;
    // A run is taken over only at its end line, so a stub still writing its block is not reported
    // half done. An empty argument is kept, as its line still reads "arg=".
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("cwd=")))
            current = QStringList{line.mid(4)};
        else if (line.startsWith(QStringLiteral("arg=")))
            current << line.mid(4);
        else if (line == u"end")
            out << current;
    }
    return out;
}

void LauncherTest::writeChain(const QStringList& lines) const
{
    QFile f(chainFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& l : lines)
        f.write(vb::toCp932(l + QStringLiteral("\r\n")));
}

// The text is an argument of printf and not part of its format, so percent signs and backslashes
// in it stay as they are. The conversion happens when the stub runs.
QString LauncherTest::chainLine(const QString& line) const
{
    // In CP932, as vozur writes it.
    return QStringLiteral("printf '%s\\r\\n' ") + QString::fromUtf8(shellQuote(line))
           + QStringLiteral(" | iconv -f UTF-8 -t CP932 > ") + QString::fromUtf8(shellQuote(chainFile()));
}

QAbstractItemView* LauncherTest::view() const
{
    // The control may have more than one item view as a child; the visible one is the one a user
    // can click.
    for (QAbstractItemView* v : form->ListView1->findChildren<QAbstractItemView*>())
        if (v->isVisible())
            return v;
    return nullptr;
}

platform::ListItem* LauncherTest::entry(const QString& text) const
{
    // Items count from 1 up to and including ItemCount(). The comparison is exact, so house.qsz
    // and House.qsz are different entries.
    for (int i = 1; i <= form->ListView1->ItemCount(); ++i)
        if (form->ListView1->ListItems(i).Text() == text)
            return &form->ListView1->ListItems(i);
    return nullptr;
}

QStringList LauncherTest::entryTexts() const
{
    QStringList out;
    for (int i = 1; i <= form->ListView1->ItemCount(); ++i)
        out << form->ListView1->ListItems(i).Text();
    // Sorted, so tests compare which names are listed and not their order on screen.
    out.sort();
    return out;
}

QString LauncherTest::selectedText() const
{
    platform::ListItem* s = form->ListView1->SelectedItem();
    return s ? s->Text() : QString();
}

QPoint LauncherTest::centreOf(const QString& text) const
{
    platform::ListItem* it = entry(text);
    // A null point tells click() and doubleClick() that there is no such entry.
    if (!it)
        return {};
    QAbstractItemView* v = view();
    // Index() counts from 1 and model rows from 0: the third item is row 2.
    return v->visualRect(v->model()->index(it->Index() - 1, 0)).center();
}

void LauncherTest::click(const QString& text)
{
    const QPoint at = centreOf(text);
    ASSERT_FALSE(at.isNull()) << qPrintable(text);
    EXPECT_EQ(userinput::click(view()->viewport(), Qt::LeftButton, {}, at).toStdString(), "") << qPrintable(text);
    processEvents();
}

void LauncherTest::clickEmpty(Qt::MouseButton button)
{
    const QPoint corner(view()->viewport()->width() - 3, view()->viewport()->height() - 3);
    // A list long enough to reach the corner would turn this into a click on an entry, so the test
    // stops instead.
    ASSERT_FALSE(view()->indexAt(corner).isValid());
    EXPECT_EQ(userinput::click(view()->viewport(), button, {}, corner).toStdString(), "");
    processEvents();
}

void LauncherTest::doubleClick(const QString& text)
{
    const QPoint at = centreOf(text);
    ASSERT_FALSE(at.isNull()) << qPrintable(text);
    // Press and release, then the second press that is the double click.
    EXPECT_EQ(userinput::doubleClick(view()->viewport(), Qt::LeftButton, {}, at).toStdString(), "") << qPrintable(text);
    processEvents();
}

// A hidden item is absent from the map, while a disabled one is present with false.
QMap<QString, bool> enabledItems(QMenu* menu)
{
    QMap<QString, bool> out;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            out[a->text()] = a->isEnabled();
    return out;
}

bool LauncherTest::rightClick(const QString& text, const QString& pick, std::function<void(QMenu*)> inside)
{
    bool opened = false;
    // The open popup holds up the click below, so the work on it must be queued beforehand. If no
    // popup opens, the timer fires by processEvents() at the latest, finds none and leaves opened
    // false; the captured locals are still alive then.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        opened = true;
        if (inside)
            inside(menu);
        for (QAction* a : menu->actions())
            if (!pick.isEmpty() && a->text() == pick && a->isEnabled() && a->isVisible()) {
                EXPECT_EQ(userinput::click(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center()).toStdString(), "");
                break;
            }
        // Needed when nothing was picked: an open popup would keep the click from returning.
        if (menu->isVisible())
            menu->close();
    });
    const QPoint at = text.isEmpty() ? QPoint(view()->viewport()->width() - 3, view()->viewport()->height() - 3)
                                     : centreOf(text);
    EXPECT_EQ(userinput::click(view()->viewport(), Qt::RightButton, {}, at).toStdString(), "") << qPrintable(text);
    processEvents();
    return opened;
}

bool LauncherTest::editLabel(const QString& text, const QString& typed)
{
    // (A click on the selected entry would start the edit itself, later.)
    if (selectedText() != text)
        click(text);
    QTest::keyClick(view(), Qt::Key_F2);
    auto* editor = view()->findChild<QLineEdit*>();
    if (!editor)
        return false;
    // What the user types (through the input method for Japanese) replaces
    // the label.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    editor->insert(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    processEvents();
    // True says only that an editor opened. Whether the name was accepted has to be read from the
    // entries, the files and the messages.
    return true;
}
