/*
 * Keeps the launcher's process-wide state and turns a command text into a program path and its
 * arguments. Main sets the temporary folder and the title before it asks for the form, then tests
 * the ended flag, which EndProgram may have set by then. SplitCommand's first part goes to
 * FindProgram, and the other parts become the arguments of the process MainForm starts.
 */
#include "launcher/main_module.h"

#include <QFileInfo>

#include "launcher/main_form.h"
#include "platform/io/folders.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"

namespace MainModule {

QString gTempFolder;
QString gInstanceName = QStringLiteral("Portalon");
int gUpdateStallSeconds = 30;
std::function<void()> gOnEnd;

namespace {
QString& programFolderSlot()
{
    static QString folder;
    return folder;
}
bool gEnded = false;
} // namespace

QString ProgramFolder()
{
    const QString& set = programFolderSlot();
    return set.isEmpty() ? platform::programFolder() : set;
}

void SetProgramFolder(const QString& folder) { programFolderSlot() = folder; }

void EndProgram()
{
    // Set before the callback, so code run by gOnEnd already sees Ended() as true.
    gEnded = true;
    if (gOnEnd)
        gOnEnd();
}

bool Ended() { return gEnded; }

void ResetEnded() { gEnded = false; }

int Main()
{
    try {
        gTempFolder = platform::privateTempFolder();
    } catch (const vb::RuntimeError&) {
        gTempFolder.clear();
    }
    vb::SetAppTitle(QString::fromUtf16(kAppTitle));
    MainForm& form = MainForm::instance();
    if (Ended()) {
        MainForm::unload();
        return 0;
    }
    form.show();
    return -1;
}

QStringList SplitCommand(const QString& command)
{
    QStringList parts;
    QString current;
    bool inPart = false;
    bool quoted = false;
    for (const QChar c : command) {
        if (c == u'"') {
            quoted = !quoted;
            inPart = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            // A run of blanks, or blanks at the start, adds no empty parts.
            if (inPart)
                parts << current;
            current.clear();
            inPart = false;
        } else {
            current += c;
            inPart = true;
        }
    }
    // The last part has no blank after it to end it; an unclosed quote keeps the rest of the line
    // in this part.
    if (inPart)
        parts << current;
    return parts;
}

std::optional<QString> FindProgram(const QString& programFolder, const QString& name)
{
    const QString slashed = platform::toSlashes(name);
    // Every command is a path below the program folder, joined to it by its
    // leading separator.
    if (!slashed.startsWith(u'/'))
        return std::nullopt;
    const QString relative = slashed.mid(1);
    if (!platform::staysInFolder(relative))
        return std::nullopt;
    std::optional<QString> found = platform::findIgnoringCase(programFolder + u'/' + relative);
    // "\Vozur.EXE" is tried as "Vozur.EXE" first and, if that is missing or no regular file, as
    // "Vozur".
    if ((!found || !QFileInfo(*found).isFile()) && relative.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        found = platform::findIgnoringCase(programFolder + u'/' + relative.chopped(4));
    if (!found)
        return std::nullopt;
    // The fallback's result has not been tested yet, so the file check is repeated here.
    const QFileInfo fi(*found);
    if (!fi.isFile() || !fi.isExecutable())
        return std::nullopt;
    return fi.absoluteFilePath();
}

} // namespace MainModule
