/*
 * Starts other programs in two ways: followed, through a Process that can be polled, waited for
 * and killed, or detached, where just the pid comes back. RunAndWait packs the followed way into
 * one call. The desktop helpers build on these: FindExecutableForDocument asks xdg-mime and reads
 * a desktop entry, and OpenWithDesktop checks its target before it hands it to a detached
 * xdg-open. A Process holds at most one child in proc_; a null proc_ means not started, failed to
 * start or detached, and the query methods answer for it without an error.
 */
#include "platform/sys/process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace platform {

namespace {

// A program given by name is looked up in PATH; a path is taken as it is.
QString resolveProgram(const QString& program)
{
    if (program.contains(QLatin1Char('/')))
        return program;
    const QString found = FindInPath(program);
    // A name that is not found goes on unchanged, so the start itself fails and the caller gets
    // its error text.
    return found.isEmpty() ? program : found;
}

// Runs a short helper (xdg-mime) and returns its first output line.
QString firstLineOf(const QString& program, const QStringList& args)
{
    const QString exe = FindInPath(program);
    if (exe.isEmpty())
        return {};
    QProcess p;
    p.start(exe, args);
    if (!p.waitForStarted(3000))
        return {};
    // These waits do not run the event loop, so a hanging helper blocks the caller for about five
    // seconds before it is killed and counted as no answer.
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// First word of a desktop entry's Exec line, honouring double quotes.
QString execProgram(const QString& exec)
{
    QString s = exec.trimmed();
    // The closing quote ends the word, so spaces inside stay: "/opt/My App/run" %f in this form
    // gives /opt/My App/run. Without a closing quote the result is empty, which FindInPath turns
    // into "not found".
    if (s.startsWith(QLatin1Char('"'))) {
        const qsizetype end = s.indexOf(QLatin1Char('"'), 1);
        return end > 0 ? s.mid(1, end - 1) : QString();
    }
    return s.section(QLatin1Char(' '), 0, 0);
}

// Returns the text after "Exec=" with its arguments and field codes still on it; execProgram cuts
// those off. Empty when the file cannot be read or has no such line.
QString desktopEntryExec(const QString& desktopFile)
{
    QFile f(desktopFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Other groups, such as those for desktop actions, may have Exec lines of their own,
            // so lines count only while the main group is the current one.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (inEntry && line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return {};
}

} // namespace

Process::Process() = default;

Process::~Process()
{
    // After detach() proc_ is null, so a released child is not touched here. The wait reaps the
    // killed child, for at most three seconds.
    if (proc_ && proc_->state() != QProcess::NotRunning) {
        proc_->kill();
        proc_->waitForFinished(3000);
    }
}

bool Process::start(const QString& program, const QStringList& args, const QString& workingDir)
{
    // This must come before proc_ is replaced below: destroying a QProcess kills the child it
    // still runs. A finished one may be replaced, so one object can start programs one after
    // another.
    if (proc_ && proc_->state() != QProcess::NotRunning) {
        error_ = QStringLiteral("a process is still running");
        return false;
    }
    error_.clear();
    detached_ = false;
    proc_ = std::make_unique<QProcess>();
    proc_->setProcessChannelMode(QProcess::ForwardedChannels);
    if (!workingDir.isEmpty())
        proc_->setWorkingDirectory(workingDir);
    const QString exe = resolveProgram(program);
    proc_->start(exe, args, QIODevice::ReadWrite);
    if (!proc_->waitForStarted(10000)) {
        // The message is taken before reset() destroys the QProcess it comes from, and names the
        // program as the caller gave it.
        error_ = QStringLiteral("%1: %2").arg(program, proc_->errorString());
        proc_.reset();
        return false;
    }
    // Nothing is ever written to the child, so its input is closed; a child that reads it sees the
    // end at once instead of waiting forever.
    proc_->closeWriteChannel();
    return true;
}

bool Process::isRunning() const
{
    return proc_ && proc_->state() != QProcess::NotRunning;
}

int64_t Process::pid() const
{
    return proc_ ? int64_t(proc_->processId()) : 0;
}

int32_t Process::exitCode() const
{
    if (!proc_)
        return -1;
    // On Linux an exit code lies in 0 to 255, so neither STILL_ACTIVE (259) nor -1 can be mistaken
    // for one.
    if (proc_->state() != QProcess::NotRunning)
        return STILL_ACTIVE;
    if (proc_->exitStatus() != QProcess::NormalExit)
        return -1;
    return int32_t(proc_->exitCode());
}

bool Process::waitForFinished(int timeoutMs)
{
    if (!proc_)
        return true;
    // Fixed once before the loop, so the short waits count against one total. The state is tested
    // before the deadline: with a timeout of 0 a finished process gives true and a running one
    // false.
    const QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                  : QDeadlineTimer(timeoutMs);
    while (proc_->state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            return false;
        // Let the windows paint and react between short waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        proc_->waitForFinished(20);
    }
    return true;
}

void Process::kill()
{
    if (proc_ && proc_->state() != QProcess::NotRunning) {
        proc_->kill();
        proc_->waitForFinished(3000);
    }
}

void Process::detach()
{
    if (!proc_)
        return;
    detached_ = true;
    // A finished child sends no further signal to trigger the deletion below, so its QProcess is
    // dropped right here.
    if (proc_->state() == QProcess::NotRunning) {
        proc_.reset();
        return;
    }
    // The QProcess lives on until the child ends, then deletes itself.
    QProcess* p = proc_.release();
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
}

QString Process::errorString() const
{
    return error_;
}

int32_t RunAndWait(const QString& program, const QStringList& args, const QString& workingDir,
                   int timeoutMs, QString* errorString)
{
    Process p;
    if (!p.start(program, args, workingDir)) {
        if (errorString)
            *errorString = p.errorString();
        return -1;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        if (errorString)
            *errorString = QStringLiteral("%1: timed out").arg(program);
        return -1;
    }
    // The process has started and finished by now, so -1 can only stand for a crash.
    const int32_t code = p.exitCode();
    if (code == -1 && errorString)
        *errorString = QStringLiteral("%1: crashed").arg(program);
    return code;
}

int64_t StartDetached(const QString& program, const QStringList& args, const QString& workingDir)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(resolveProgram(program), args, workingDir, &pid))
        return 0;
    return int64_t(pid);
}

QString FindInPath(const QString& name)
{
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo fi(name);
        // Unlike resolveProgram, a path is checked here: a folder or a file without execute
        // permission gives an empty result.
        return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(name);
}

QString FindExecutableForDocument(const QString& documentPath)
{
    const QFileInfo fi(documentPath);
    if (!fi.isFile())
        return {};  // like FindExecutable: the document must exist
    const QString mime = QMimeDatabase().mimeTypeForFile(fi).name();
    if (mime.isEmpty())
        return {};
    const QString desktop = firstLineOf(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
    if (desktop.isEmpty() || !desktop.endsWith(QLatin1String(".desktop")))
        return {};
    QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktop);
    if (entry.isEmpty())  // "vendor-app.desktop" may live in applications/vendor/
        entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation,
                                       QString(desktop).replace(QLatin1Char('-'), QLatin1Char('/')));
    if (entry.isEmpty())
        return {};
    // Each step passes an empty string on when it fails, so an entry without a usable Exec line
    // ends as empty here.
    return FindInPath(execProgram(desktopEntryExec(entry)));
}

bool OpenWithDesktop(const QString& fileOrUrl, QString* errorString)
{
    auto fail = [errorString](const QString& why) {
        if (errorString)
            *errorString = why;
        return false;
    };
    QString target;
    const QFileInfo fi(fileOrUrl);
    // An existing file or folder comes first, even when its name could be read as an address.
    if (!fileOrUrl.isEmpty() && fi.exists()) {
        target = fi.absoluteFilePath();  // absolute: never taken for an option
    } else {
        const QUrl url(fileOrUrl.trimmed(), QUrl::TolerantMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            && !url.host().isEmpty()) {
            target = url.toString(QUrl::FullyEncoded);
        } else if (url.isValid() && scheme == QLatin1String("file") && QFileInfo::exists(url.toLocalFile())) {
            target = QFileInfo(url.toLocalFile()).absoluteFilePath();
        } else if (!scheme.isEmpty() && scheme.size() > 1) {
            return fail(QStringLiteral("refused address: %1").arg(fileOrUrl));
        } else {
            return fail(QStringLiteral("file not found: %1").arg(fileOrUrl));
        }
    }
    const QString opener = FindInPath(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return fail(QStringLiteral("xdg-open is not installed"));
    // Success means that xdg-open was started; whether it then opened the target is not known
    // here.
    if (StartDetached(opener, {target}) == 0)
        return fail(QStringLiteral("xdg-open could not be started"));
    return true;
}

} // namespace platform
