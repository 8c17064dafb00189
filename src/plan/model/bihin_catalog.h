#pragma once
// The fixture catalogue: built-in symbols, catalogue definitions and folders,
// their data files and their copy inside each drawing.
#include <array>
#include <cstdint>

#include <QString>
#include <QStringList>

#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

namespace platform {
class BinaryReader;
class BinaryWriter;
} // namespace platform

// ---- catalogue definitions ---------------------------------------------------
struct BihinDef {
    QString Name;
    QString SymbolFile;          // part file of the plan symbol, or the built-in code in digits
    QString FileName;            // 3D model (or .bbt block) relative to the data folder
    int16_t Code = -1;
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;   // symbol extent in mm; all 0 = not known yet
    int32_t Height = 0;
    int32_t Reserved1 = 0;
    int32_t UseCount = 0;
    int16_t RefSide = 0;         // placement flags: &H3 anchor, &H4 far end, &H8 centred, &H8000 wall
    int16_t Category = 0;        // folder index (1000 and above: exterior and wall part groups)
    int16_t DefaultFlags = 0;
    int32_t OffsetAlong = 0;
    int32_t OffsetAcross = 0;
    int16_t HeightBase = 0;      // position in the palette's height-base list
    int32_t HeightValue = 0;
    int32_t Reserved2 = 0;

    BihinDef() = default;
    // The fields most callers set up: code, name, model, flags, height, folder, uses.
    BihinDef(int16_t code, QString name, QString modelFile, int16_t flags, int32_t height, int16_t folder,
             int32_t useCount)
        : Name(std::move(name)), FileName(std::move(modelFile)), Code(code), Height(height), UseCount(useCount),
          RefSide(flags), Category(folder)
    {
    }
    bool operator==(const BihinDef&) const = default;
};

// Definitions 0 .. Count - 1 are in use; the record array holds Capacity + 1.
class BihinDefTable {
public:
    int16_t Count = 0;
    int16_t Capacity = 0;
    int16_t Reserved = -1;
    vb::Array<BihinDef> Rec{0};

    // A table of ubound + 1 definitions, all in use (cleared records).
    void redim(int32_t ubound);
    // The empty table: no definitions, capacity 0, reserved -1.
    void erase();
    // Record access over the whole array (checked, error 9 outside it).
    BihinDef& operator[](int64_t i) { return Rec[i]; }
    const BihinDef& operator[](int64_t i) const { return Rec[i]; }
    // A definition in use, or null.
    BihinDef* find(int64_t i) { return i >= 0 && i < Count ? Rec.find(i) : nullptr; }
    const BihinDef* find(int64_t i) const { return i >= 0 && i < Count ? Rec.find(i) : nullptr; }
    std::size_t size() const { return std::size_t(std::max<int16_t>(Count, 0)); }
    // Records and the two parallel arrays resized to capacity + 1, keeping contents.
    void resizeCapacity(int16_t capacity);
};
extern BihinDefTable gBihinDef;
extern vb::Array<int32_t> gBihinDefHeight;   // own height per definition
extern vb::Array<int32_t> gBihinDefFlags;    // 1 obsolete, 2 hidden in the palette, 4 not printed

// ---- folders -------------------------------------------------------------------
struct BihinFolder {
    QString IconKey;
    QString Name;
    QString SectionKey;
    QString FolderPath;          // below the data folder
    vb::Array<int16_t> Items;    // definition indexes, display order
    int16_t ItemCount = 0;
    bool operator==(const BihinFolder&) const = default;
};
struct BihinFolderTable {
    int16_t Count = 0;
    vb::Array<BihinFolder> Rec{0};   // Count + 1 records (one spare)
};
extern BihinFolderTable gBihinFolder;

// ---- the 13-entry kind table of older drawings ---------------------------------
struct BihinKindItem {
    QString Name;
    QString SymbolFile;
    int16_t Code = 0;
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int32_t UseCount = 0;
    int16_t Flags = 0;
    bool operator==(const BihinKindItem&) const = default;
};
struct BihinKindEntry {
    int16_t ItemCount = 0;
    QString IconKey;
    QString Name;
    QString SectionKey;
    vb::Array<BihinKindItem> Items;
    bool operator==(const BihinKindEntry&) const = default;
};
extern std::array<BihinKindEntry, 13> gBihinKindTable;

// ---- built-in symbols from bihin.txt --------------------------------------------
struct BihinKind {
    QString Name;
    int16_t LineCount = 0;
    vb::Array<PlanPoint> Points;     // segment j: points 2j -> 2j+1
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool operator==(const BihinKind&) const = default;
};
struct BihinKindTable {
    int16_t Count = 0;
    int16_t Capacity = 0;
    vb::Array<BihinKind> Rec;
};
extern BihinKindTable gBihinKind;

// Flag table position inside BihinBlock.bin (1-based, -1 none) and its upper bound.
extern int32_t gBihinBlockFlagsPos;
extern int32_t gBihinBlockFlagsLast;

// The 12 kind sections of bihin.ini in kind order.
extern const std::array<const char*, 12> kBihinKindKeys;

namespace BihinModule {

// ---- tables --------------------------------------------------------------------
int16_t FindBihinDef(int16_t code);                  // index or -1
int16_t FindBihinDefByName(const QString& name);     // index or -1
int16_t FindBihinFolder(const QString& iconKey);     // index, or the folder count
int16_t GetBihinDefCount();
QString GetBihinKindName(int16_t code);
int16_t GetBihinDefFlags(int16_t code);
int32_t GetBihinDefHeight(int16_t code);
void GetBihinDefHeightBase(int16_t code, int16_t& heightBase, int32_t& heightValue);
int16_t GetBihinDefCategory(int16_t code);           // 0 below 200, -1 without definition
bool IsCategory4000Fixture(int16_t node);
int16_t GetBihinDefCode(const QString& modelFile, const QString& folder, int16_t folderIndex);
int16_t NextFreeBihinCode();
int16_t AllocBihinDef();
int16_t AddBihinDefToFolder(int16_t folder);
void DeleteBihinDef(int16_t index);
int16_t FindBihinCodeByName(const QString& name, const QString& symbolFile, const QString& modelFile);
int16_t GetNorthMarkDef();
// The definition named fname with fname as its symbol file; added when missing.
int16_t FindBihinDefByFile(const QString& fname);
void ChangeBihinUseCount(int16_t code, int16_t add);
int16_t IsPartUsedByOtherObject(int16_t sheetPart);   // -1 / 0
QString GetCommaField(const QString& text, int32_t n);

// ---- catalogue files --------------------------------------------------------------
void LoadBihinTxt();
void LoadBihinIni();
void FillBihinDefFromItem(QStringList fields, int16_t d, int16_t folder, bool isNew, int32_t flags);
int32_t ReadPartIniFlags(int16_t d);
bool ReadBihinDefSize(BihinDef& def);
int16_t AddBihinDefForFile(const QString& file, const QString& folder, int16_t folderIndex);
void WriteBihinIni(const QString& path);
// The whole catalogue written to path at once (a copy beside it is edited,
// then renamed over it); false with a message naming the file and the cause
// when it fails, the file then as it was.
bool WriteBihinIniFile(const QString& path, QString* error);
bool LoadBihinBlock();
void SaveBihinBlock();
QString GetBihinThumbnailPath(int16_t code);
QString GetBihinImagePath(int16_t code);
bool GetBihinModelBound(const QString& path, std::array<int32_t, 3>& minCorner, std::array<int32_t, 3>& maxCorner);
// Reads "bihin.txt" of the data folder into gBihinKind; false when missing.
// Throws platform::RefusedFile for a file it will not read (gBihinKind is
// then empty) and for an empty or damaged one (gBihinKind keeps the entries
// before the damage); its description names the file.
bool ReadBihinKindFile(const QString& path);
// ---- user fixtures below "追加備品" and their cache "Bihin.dat" -------------------
void LoadBihinDatCache();
void MakeBihinDatCache();
void ReadBihinDatLines(const QStringList& lines);
void AddCachedBihinItem(int16_t& index, const QString& path, const QStringList& fields);
int16_t FindBihinFolderIndex(const QString& name);    // or the folder count
int16_t FindBihinFolderByName(const QString& name);   // or -1
QString GetBihinFolderPath(const QString& name);
QString NormalizeBihinKindKey(const QString& text);

// ---- drawing-file sections ------------------------------------------------------
void WriteBihinKindTable(platform::BinaryWriter& out);
void ReadBihinKindTable(platform::BinaryReader& in);
void WriteBihinCatalog(platform::BinaryWriter& out);
void ReadBihinCatalog(platform::BinaryReader& in, bool merge);
void RebuildBihinCatalog();
void RecountBihinUse();
// Placed fixtures of the plan (lists 1-14) with this code.
int32_t CountPlacedFixtures(int16_t code);

} // namespace BihinModule
