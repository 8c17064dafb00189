#pragma once
// The drawing file (".qsz", also the backup and autosave copies): a flat
// stream of tagged sections with a header table of positions at the start,
// a directory of the later sections, the format version and markers, ended
// by tag -11. The writer writes a temporary file beside the target and
// renames it over the old drawing only when everything was written.
#include <functional>
#include <array>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "platform/vb/array.h"

namespace platform {
class BinaryReader;
class BinaryWriter;
} // namespace platform

constexpr int16_t kDrawingFileVersion = 36;

extern int16_t gFileFlags;          // -1 after a read of a file without section 28
extern int16_t gOmitSheetSection;   // non-zero: the next write leaves out the sheet document

// The two position tables of a file being read: header entries 0-20 and the
// directory (entries for tags 20 + k). An unread directory has one entry.
struct SectionTables {
    std::array<int32_t, 21> Header{};
    vb::Array<int32_t> Directory{0};
    int16_t DirectoryUpper = 0;   // the upper index the directory was read with
    bool DirectoryRead = false;
};

namespace FileIOModule {

// Writes the drawing to path. 0 when written, else the error number (the
// failure was shown in a message box and the old file is still there).
int32_t WriteDrawingFile(const QString& path, bool isBackup);

// Reads the drawing at path into the store. True (-1) when the file was read
// to its end and completed. A file must begin with the header table and hold
// at least one section of the drawing; anything else (an empty or foreign
// file, a lone end tag) fails. A file that cannot be opened leaves the store
// as it was; any other failure leaves an empty drawing.
// The messages name `shownName` in place of `path` when one is given (a
// drawing read from a scratch copy).
int16_t ReadDrawingFile(const QString& path, int16_t showMessages, const QString& shownName = QString());
// The read of a drawing the user opens: the whole file is read before
// anything of the drawing in memory changes, and when it does not read as a
// drawing the drawing in memory comes back as it was, with its change state
// (the undo record is committed, as by a save). With showMessages a failure
// shows a message naming the file and the cause. -1 read, 0 not.
int16_t ReadDrawingFileOrKeep(const QString& path, int16_t showMessages);
// Whether the last failed ReadDrawingFileOrKeep left the drawing in memory
// as it was (false after a read that succeeded or lost the drawing).
bool LastReadKeptDrawing();
// The same read as ReadDrawingFile from bytes held in memory.
int16_t ReadDrawingData(const QByteArray& bytes, int16_t showMessages);

// Smallest recorded position (1-based) greater than pos; 2147483647 when none.
int32_t FindNextSectionStart(int32_t pos, const SectionTables& t);
// Seeks to the next recorded section start after pos, if there is one.
void SkipToNextSection(platform::BinaryReader& in, int32_t pos, const SectionTables& t);
// Continues after a section the reader does not parse, from the directory.
// Throws vb::RuntimeError when the directory cannot say where that is.
void SkipObsoleteSection(platform::BinaryReader& in, int16_t tag, const SectionTables& t);

// Extra settings (section 74): pairs of a 32-bit key and a counted text.
void ReadExtraSettings(platform::BinaryReader& in);
void WriteExtraSettings(platform::BinaryWriter& out);
void WriteSettingPair(platform::BinaryWriter& out, int32_t key, const QString& text);

// Rebuilds the fixture reference sides from the fixture records and the
// catalogue definitions.
void RebuildBihinSub();
// Reconciles the fixture catalogue and releases sheet parts of fixtures
// without a definition and of ":x" parts.
void ReleaseStalePartSymbols();
// Replaces the font of a room label that the machine does not have.
void SubstituteMissingLabelFonts();
int16_t HashFontName(const QString& name);

// Puts every value the drawing file holds but the drawing reset leaves alone
// (design outline, grid, texture table, settings sections, section bytes kept
// for later subsystems) back to its state for a new drawing.
void ResetFileSections();
// Empties only what is held for later subsystems (the kept section bytes and
// the face marks). The drawing reset must call it, or a new drawing would
// save the previous drawing's sheet document and saved views.
void ClearKeptSections();
// A new drawing has no estimate rows: the array and the database's rows
// are emptied (a closed database is left alone).
void ClearSheetRowsForNewDrawing();

// Runs make, which remakes what the drawing derives from its plan alone
// (generated outlines, areas): a drawing that read as saved (or backed up)
// before still reads so after, unless make replaced the drawing.
void RemakeDerived(const std::function<void()>& make);

// Held across work that may store into the drawing what it already holds
// (derived elements made again, areas computed again, a dialog accepted
// without an edit, a page laid out as it was). Stores bump the change
// stamps either way; when the drawing reads as saved (or backed up) before
// and its file form comes out the same after, it reads so again, so only a
// real change asks to be saved.
class SameDrawingStaysSaved {
public:
    // bringUpToDate, when given, remakes what the drawing derives from its
    // plan (storey outlines, the outline's areas) first: a drawing saved
    // before they were made still reads as saved with them.
    explicit SameDrawingStaysSaved(const std::function<void()>& bringUpToDate = {});
    ~SameDrawingStaysSaved();
    SameDrawingStaysSaved(const SameDrawingStaysSaved&) = delete;
    SameDrawingStaysSaved& operator=(const SameDrawingStaysSaved&) = delete;
    // Called once a window has set itself up to be looked at (its book and
    // page found or made and made current, a new page laid out): that is
    // no change of the user's, so for every guard held now the drawing as
    // it stands is the one its end compares with.
    static void WindowOpened();

private:
    void takeDrawingAsItStands();
    void settle();

    QByteArray before_;
    bool saved_ = false;
    bool backedUp_ = false;
    uint32_t resets_ = 0;
    uint32_t saves_ = 0;
    uint32_t backups_ = 0;
};

} // namespace FileIOModule

namespace CommonETCModule {
// Section 24's texts after its count n.
void ReadTextureTable(platform::BinaryReader& in, int16_t n);
// Takes the settings sections of a property settings file ("物件.qsd") into
// the current drawing, then deletes the file (kept in debug mode).
void ReadDrawingSettings(const QString& path);
} // namespace CommonETCModule
