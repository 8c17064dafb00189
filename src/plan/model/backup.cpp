#include "plan/model/backup.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "program/program_globals.h"
#include "plan/model/file_io.h"
#include "plan/model/object_store.h"
#include "platform/io/folders.h"
#include "platform/sys/process.h"
#include "platform/sys/uihooks.h"

namespace CommonVozurModule {

int16_t gChildRunning = 0;

namespace {
std::unique_ptr<platform::Process> gChildProcess;

void closeChild()
{
    if (gChildProcess)
        gChildProcess->detach();
    gChildProcess.reset();
    gChildRunning = 0;
}
} // namespace

int32_t AskSaveChanges(const QString& prefix)
{
    if (!CommonModule::IsModifiedSinceSave())
        return vb::vbNo;
    return vb::MsgBox(prefix + QStringLiteral("現在の図面を保存しますか"), vb::vbQuestion | vb::vbYesNoCancel,
                      gAppTitle);
}

// The backup and its work file belong to the user: the drawings folder (the
// folder the program was started in when a drawing was named) and the data
// folder may be shared, read-only or anyone's.
QString BackupPath()
{
    try {
        return platform::stateFolder() + QStringLiteral("/バックアップ.bak");
    } catch (...) {
        return QString();
    }
}

QString AutosavePath()
{
    try {
        return platform::stateFolder() + QStringLiteral("/autosave.$$$");
    } catch (...) {
        return QString();
    }
}

void WriteBackup()
{
    const QString backup = BackupPath();
    const QString work = AutosavePath();
    if (work.isEmpty() || backup.isEmpty())
        return;
    QFile::remove(work);
    // A failed write has told the user and left the old backup as it was.
    if (FileIOModule::WriteDrawingFile(work, true) != 0)
        return;
    // The work file is complete on disk; in the same folder one rename puts
    // it in place of the old backup, so there is always a whole backup.
    if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(backup).constData()) != 0)
        return;
    CommonModule::MarkBackedUp();
}

void CleanupTempFiles()
{
    if (const QString backup = BackupPath(); !backup.isEmpty())
        QFile::remove(backup);
    QDir rend(gDataFolder + QStringLiteral("/Rendbay"));
    if (!rend.exists())
        return;
    for (const QString& f : rend.entryList({QStringLiteral("*.tga")}, QDir::Files))
        rend.remove(f);
}

void RunAndWait(const QString& program, const QStringList& args)
{
    platform::Process p;
    if (!p.start(program, args)) {
        QString command = program;
        for (const QString& a : args)
            command += QLatin1Char(' ') + a;
        vb::MsgBox(QStringLiteral("プログラム") + command + QStringLiteral("が見つかりません。"), vb::vbCritical);
        return;
    }
    // The wait ends on the process's end, not on an exit code: a program
    // that itself exits with 259 is not mistaken for a running one.
    p.waitForFinished(-1);
}

void SetChildProcess(std::unique_ptr<platform::Process> process)
{
    closeChild();
    if (process && process->isRunning()) {
        gChildProcess = std::move(process);
        gChildRunning = -1;
    }
}

int16_t IsChildProcessRunning()
{
    if (!gChildRunning)
        return 0;
    if (!gChildProcess || !gChildProcess->isRunning())
        closeChild();
    return gChildRunning;
}

void CheckChildProcess()
{
    if (!IsChildProcessRunning())
        return;
    gChildProcess->waitForFinished(-1);
    closeChild();
}

} // namespace CommonVozurModule
