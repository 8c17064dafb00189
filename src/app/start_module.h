#pragma once
// Start-up of vozur: folders and settings, command line, single instance,
// application title, drawings folder, expansion of a compressed drawing, the
// initialisation every drawing needs, and the plan window.
#include <cstdint>

#include <QString>

struct VozurCommandLine;

namespace StartModule {

struct StartOptions {
    QString programFolder;        // empty: the executable's folder
    bool singleInstance = true;   // tests and benchmarks run several starts
    bool show = true;             // show the plan window
};

// Runs the start-up. Returns -1 when the plan window is up and the event loop
// must run, otherwise the exit code of a start-up that ends the program.
int Main(const QString& commandLine, const StartOptions& options = {});

// Step 1: data and text folders from the program folder's "heimen.ini"
// (section "ドミラ2010", keys DATA and TEXT, both defaulting to the program
// folder; a relative name is taken below the program folder), and the
// private temporary folder. Folders that do not exist come back empty.
struct Folders {
    QString data;
    QString text;
    QString temp;
};
Folders ReadFolders(const QString& programFolder);

// The drawings folder under the documents folder, created when missing;
// "" when it cannot be had.
QString DrawingsFolder();

// Expands a ".qs_" drawing (any letter case) into "%temp.qsz" of the
// temporary folder and moves it beside the compressed file, under the same
// name ending in "z". An existing drawing of that name is replaced only when
// the user agrees; otherwise that drawing is the one opened. Returns true
// with cmdFile naming the drawing to open ("" when what was expanded is not
// a drawing: nothing is written and the reader has told the user); false
// (after its message) when start-up must end. Other names pass as they are.
bool ExpandCompressedDrawing(QString& cmdFile, const QString& tempFolder);

// The estimate database the program works on: the user's own copy of the
// data folder's "qs_Engine3.mfl", made at the first start; when it cannot be
// made the user is told and the installed file is read.
QString WorkingDatabasePath();

// The application initialisation (folder caches, formulas, grid table,
// estimate database, fixture kinds, wall thickness, tatami formula, room
// font, empty drawing, hypotenuse table).
void AppInit();

// The hand-over file gTempFolder + "/chain.dat": one command line for the
// launcher in CP932 ended by CR LF, written whole or not at all. A line that
// CP932 cannot hold gets a message and no file (Refused).
enum class ChainResult { Written, Refused, Failed };
ChainResult WriteChainFile(const QString& line);
// A path as the hand-over lines quote it, so blanks do not split it.
QString QuoteChainPath(const QString& path);
// The POV-Ray hand-over: POV-Ray must be on PATH; an empty path builds the
// whole model and saves it as "povray.tdd" in the drawings folder (a build
// that fails saves and hands over nothing: exit 1). Returns the exit code of
// start-up, or -1 in mode 2 (the program stays with its work window).
int RunPovRayHandOver(QString& path, int16_t mode);
// The QSX conversion: reads the drawing, writes the 3D text export with
// its progress window and hands "\corvex.exe D.qsx" on; exit 1 (no
// hand-over) when the drawing cannot be read or a file was not written.
int RunQsxConversion(int16_t jpegMode);

void ClearTempCache();
void KillFileQuiet(const QString& path);
QString CutAtNul(const QString& text);
void EmptyHook();

// Wall thickness text -> (thickness, half); a value that is not a number or
// does not fit gives the default 120.
void ParseKabeAtu(const QString& text, int16_t& thickness, int16_t& half);

} // namespace StartModule
