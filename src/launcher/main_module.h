#pragma once
// Portalon, the launcher: program-wide values, the start and the end of the
// program, and how a command of the program folder becomes a process.
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

namespace MainModule {

// The program's title: the main window's caption and the title of every
// message box that names none.
inline constexpr char16_t kAppTitle[] = u"ドミラ2010";

// The private temporary folder that holds "chain.dat"; empty when none can
// be had (the chain then ends after the first program).
extern QString gTempFolder;

// The program folder: the folder of the executable unless one was set (tests
// and benchmarks lay out a scratch one).
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// The name of the per-user single-instance lock.
extern QString gInstanceName;
// How long the update waits without a byte before it gives up.
extern int gUpdateStallSeconds;

// The program ends: the flag is set and gOnEnd runs (main quits the event
// loop with it). The windows are unloaded by whoever ends it.
void EndProgram();
bool Ended();
extern std::function<void()> gOnEnd;
// Forgets an earlier end (tests start the program again).
void ResetEnded();

// Start: takes the temporary folder and shows MainForm, whose load may end
// the program at once. Returns the exit code when it ended so, else -1 (the
// event loop is to run).
int Main();

// A command line split at blanks; a part in double quotes is one argument
// without its quotes (blanks in it kept, "" an empty argument).
QStringList SplitCommand(const QString& command);

// The executable a command's first part names: a path below the program
// folder, beginning with a separator ('\' and '/' alike), each part found
// without regard to letter case and the last also without ".exe". nullopt
// for a name that leaves the folder (absolute, "..", no leading separator)
// and for a missing or non-executable file.
std::optional<QString> FindProgram(const QString& programFolder, const QString& name);

} // namespace MainModule
