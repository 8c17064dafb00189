#pragma once
// The command line of vozur: switches first, then the drawing, which takes
// the rest of the line.
#include <optional>

#include <QString>
#include <QStringList>

struct VozurCommandLine {
    bool debug = false;          // "-DEBUG" / "-debug"
    bool debugAlone = false;     // the whole line is exactly "-DEBUG"
    bool qsxConversion = false;  // "-X" / "-x"
    bool jpeg = false;           // "-j" / "-J"
    bool gaikouMenu = false;     // "-m"
    int povMode = 0;             // "-po" 1, "-po2" 2
    bool noTateguModel = false;  // "-abo"
    bool shitaPic = false;       // "-shitaPic"
    bool shitaQSZ = false;       // "-shitaQSZ"
    std::optional<QString> textFolder; // "-tp" value
    QString drawing;             // may carry trailing blanks
};

namespace StartModule {
// Cuts the text after the program name into tokens and reads the switches.
VozurCommandLine ParseCommandLine(const QString& line);
// Joins argv[1..] into one line: arguments holding a blank are quoted, so a
// path with blanks stays one token.
QString JoinArguments(const QStringList& args);
} // namespace StartModule
