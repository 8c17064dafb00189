// MainForm: starting the programs on the documents, the chain of follow-up
// commands in "chain.dat", and the web pages.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "launcher/main_form.h"
#include "launcher/main_module.h"
#include "platform/io/textfile.h"
#include "platform/sys/process.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"

namespace {

// The first line of "chain.dat" (CP932), cut at a NUL; empty when the file
// is missing, unreadable or starts with an empty line.
QString readChainCommand(const QString& path)
{
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // One command line: what follows a sane length is of no interest.
    platform::TextReader reader = platform::TextReader::fromBytes(f.read(64 * 1024));
    reader.setThrowOnError(false);
    QString line;
    if (!reader.readLine(line))
        return {};
    const qsizetype nul = line.indexOf(QChar(0));
    return nul < 0 ? line : line.left(nul);
}

} // namespace

void MainForm::OpenSelectedItem(platform::ListView& list)
{
    platform::ListItem* item = list.SelectedItem();
    if (!item) {
        MakeFolderList(currentFolder_);
        return;
    }
    const QString tag = item->Tag;
    const QString text = item->Text();
    const QString path = currentFolder_ + u'/' + text;
    // The kinds that open a document run in the document's folder.
    auto inDocumentFolder = [this] {
        if (!currentFolder_.isEmpty() && QFileInfo(currentFolder_).isDir())
            processFolder_ = currentFolder_;
    };
    auto showWindow = [this] {
        setEnabled(true);
        show();
    };
    QString command;
    if (tag == u"Heimen" || tag == u"Mitumori" || tag == u"Lorvant" || tag == u"3D") {
        inDocumentFolder();
        QStringList arguments{path};
        if (tag == u"Heimen") {
            command = QStringLiteral("\\Vozur.EXE");
        } else if (tag == u"Mitumori") {
            command = QStringLiteral("\\nabrel.EXE");
        } else if (tag == u"Lorvant") {
            command = QStringLiteral("\\Lorvant.exe");
        } else {
            command = QStringLiteral("\\vozur.exe");
            arguments.prepend(QStringLiteral("-po"));
        }
        ExeProcs(command, arguments);
        reselect(text);
        if (tag == u"Lorvant")
            showWindow();
    } else if (tag == u"Kibiroi") {
        inDocumentFolder();
        command = QStringLiteral("\\Wevix.Exe");
        ExeProcs(command, {path});
        item->setSelected(true);
        showWindow();
        reselect(text);
    } else if (tag == u"NewMitumori" || tag == u"NewLorvant") {
        inDocumentFolder();
        command = tag == u"NewMitumori" ? QStringLiteral("\\nabrel.EXE") : QStringLiteral("\\Lorvant.exe");
        ExeProcs(command);
        MakeFolderList(currentFolder_);
    } else if (tag == u"BuzaiEdit" || tag == u"SheetEdit" || tag == u"HyousiEdit") {
        command = tag == u"BuzaiEdit"  ? QStringLiteral("\\Tessil_1.exe")
                  : tag == u"SheetEdit" ? QStringLiteral("\\Quorin.exe")
                                        : QStringLiteral("\\Falden.Exe");
        ExeProcs(command);
        item->setSelected(true);
        showWindow();
    } else {
        MakeFolderList(currentFolder_);
    }
}

void MainForm::OnMnuConvertClick()
{
    platform::ListItem* item = ListView1->SelectedItem();
    if (!item || item->Tag != u"Heimen")
        return;
    const QString text = item->Text();
    // vozur writes the 3D text files of the plan beside it and leaves the
    // converter's command in "chain.dat", which runs next (a missing
    // converter is reported there).
    if (!currentFolder_.isEmpty() && QFileInfo(currentFolder_).isDir())
        processFolder_ = currentFolder_;
    QString command = QStringLiteral("\\Vozur.EXE");
    ExeProcs(command, {QStringLiteral("-X"), currentFolder_ + u'/' + text});
    reselect(text);
}

void MainForm::reselect(const QString& text)
{
    MakeFolderList(currentFolder_);
    if (platform::ListItem* it = itemWithText(text))
        it->setSelected(true);
}

void MainForm::ExeProcs(QString& command)
{
    QStringList parts = MainModule::SplitCommand(command);
    const QString program = parts.isEmpty() ? QString() : parts.takeFirst();
    QString name = program;
    ExeProcs(name, parts);
    if (name != program)
        command = name;
}

void MainForm::ExeProcs(QString& command, const QStringList& arguments)
{
    running_ = true;
    const QString chain =
        MainModule::gTempFolder.isEmpty() ? QString() : MainModule::gTempFolder + QStringLiteral("/chain.dat");
    QString program = command;
    QStringList args = arguments;
    bool notFound = false;
    for (;;) {
        // A hand-over file left from before (a crash) must never run.
        if (!chain.isEmpty())
            QFile::remove(chain);
        hide();
        const std::optional<QString> exe = MainModule::FindProgram(MainModule::ProgramFolder(), program);
        if (!exe) {
            notFound = true;
            break;
        }
        QProcess process;
        process.setProgram(*exe);
        process.setArguments(args);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.setStandardInputFile(QProcess::nullDevice());
        if (!processFolder_.isEmpty() && QFileInfo(processFolder_).isDir())
            process.setWorkingDirectory(processFolder_);
        // The wait follows the process's end as it is told, no polling.
        QEventLoop wait;
        QObject::connect(&process, &QProcess::finished, &wait, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &wait, &QEventLoop::quit);
        process.start();
        if (!process.waitForStarted()) {
            notFound = true;
            break;
        }
        if (ProgramStarted)
            ProgramStarted(process.processId());
        if (process.state() != QProcess::NotRunning)
            wait.exec();
        const QString next = readChainCommand(chain);
        QStringList parts = MainModule::SplitCommand(next);
        if (parts.isEmpty())
            break;
        command = next;
        program = parts.takeFirst();
        args = parts;
    }
    show();
    raise();
    activateWindow();
    running_ = false;
    if (notFound)
        // Named as the command names it (a converter's as "chain.dat" does),
        // with the one folder programs are looked for in.
        vb::MsgBox(QStringLiteral("プログラムが見つかりません：%1\n探した場所：%2")
                       .arg(program, QDir::toNativeSeparators(MainModule::ProgramFolder())),
                   vb::vbCritical);
}

void MainForm::OpenWebPage(const QString& address)
{
    const QString browser = platform::FindExecutableForDocument(MainModule::ProgramFolder() + QStringLiteral("/index.html"));
    if (browser.isEmpty())
        return;
    platform::StartDetached(browser, {address});
}
