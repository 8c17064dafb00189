#pragma once
// Services of the plan window around the drawing file: the save prompt, the
// crash-recovery backup, the clean-up at a normal end and the wait for a
// child program.
#include <cstdint>
#include <memory>

#include <QString>
#include <QStringList>

namespace platform {
class Process;
}

namespace CommonVozurModule {

// 6 Yes, 7 No, 2 Cancel; 7 without asking when the drawing is unchanged.
int32_t AskSaveChanges(const QString& prefix);

// Writes the drawing to the work file and puts it in place of the backup;
// on success the drawing counts as backed up. A failed write or rename keeps
// the old backup and leaves the drawing due for one.
void WriteBackup();
// Removes the backup and the images left in the data folder's "Rendbay".
void CleanupTempFiles();
// Starts a program (no shell) and waits for its end while the windows keep
// painting. A program that cannot be started is reported.
void RunAndWait(const QString& program, const QStringList& args);

// The backup and its work file, in the user's state folder ($XDG_STATE_HOME/
// vozur); empty when there is none.
QString BackupPath();
QString AutosavePath();

// The child-program slot: a program the plan window waits for before the
// program ends.
extern int16_t gChildRunning;
void SetChildProcess(std::unique_ptr<platform::Process> process);
int16_t IsChildProcessRunning();
// Returns when no recorded child runs any more.
void CheckChildProcess();

} // namespace CommonVozurModule
