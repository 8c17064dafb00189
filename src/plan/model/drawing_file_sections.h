#pragma once
// Values that travel in the drawing file besides the object store, and the
// payload readers and writers of the single sections. Sections whose payload
// belongs to a subsystem that keeps its own tables (sheet document, fixture
// kind table and catalogue, auxiliary lines, saved views, texture maps, face
// marks) are held here as their exact bytes until that subsystem reads them.
#include <array>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "model3d/store/face_marks.h"
#include "plan/model/interior_textures.h"
#include "platform/vb/array.h"

namespace platform {
class BinaryReader;
class BinaryWriter;
} // namespace platform
struct SectionTables;

// ---- extra settings (section 74) --------------------------------------------
extern std::array<float, 4> gExtraSingles;   // keys 0-3
extern QString gHafuSetting;               // key 4
extern QString gToiSetting;               // key 5
extern int16_t gNoDrawMune;                  // key 6, truth value
extern int32_t gExtraLongA;                  // key 8
extern int32_t gExtraLongB;                  // key 11
extern QString gExtraTextA;                  // key 17
extern QString gExtraTextB;                  // key 19

// ---- interior texture settings (section 60; keys 15, 16, 18 of section 74) --
// The tables are the interior texture set's, in plan/model/interior_textures.h.

// ---- wall-parts file name (section 59), 80 characters ----------------------
extern QString gWallPartsFile;

// ---- property-sheet rows (section 15) ---------------------------------------
struct BukkenSheetRow {
    int16_t Kind = 0;        // 種別
    int16_t SheetNo = 0;     // シートNo
    int16_t SheetId = 0;     // シートID
    QString SheetName;       // シート名
    int16_t SheetAttr = 0;   // シート属性
    int16_t BuiId = 0;       // 部位ID
    int32_t BuzaiId = 0;     // 部材ID
    float Quantity = 0;      // 積算数量
    QString Formula;         // 計算式
    bool operator==(const BukkenSheetRow&) const = default;
};
extern vb::Array<BukkenSheetRow> gBukkenSheet;   // rows 0..gBukkenSheetCount, the last empty
extern int16_t gBukkenSheetCount;

// ---- sections kept as bytes -------------------------------------------------
// Tags 31 and 55: the payload exactly as read (or as its
// subsystem wrote it); Present false means the drawing has none.
struct KeptSection {
    bool Present = false;
    QByteArray Bytes;
};
KeptSection& KeptSectionOf(int16_t tag);

namespace DrawingFileSections {

// Reader state one read gathers (the completion looks at it).
struct ReadState {
    bool HadSection[83] = {};
    int16_t InteriorRoomCount = 0;     // n of section 53
    int16_t InteriorFixtureCount = 0;  // n of section 54
};

// Plan sections.
void WriteNodeTable(platform::BinaryWriter& out);
void ReadNodeTable(platform::BinaryReader& in, const SectionTables& t);
void WriteDrawLinks(platform::BinaryWriter& out);
void ReadDrawLinks(platform::BinaryReader& in);
void WriteStoreyLayers(platform::BinaryWriter& out);
void ReadStoreyLayers(platform::BinaryReader& in);
// Kind-record tables and the parallel tables by tag. False for other tags.
bool WriteTableSection(platform::BinaryWriter& out, int16_t tag);
bool ReadTableSection(platform::BinaryReader& in, int16_t tag);

// Settings sections by tag (8, 13, 15, 22, 24, 27, 36, 38, 39, 54, 59, 60,
// 67, 74). False for other tags.
bool WriteSettingsSection(platform::BinaryWriter& out, int16_t tag);
bool ReadSettingsSection(platform::BinaryReader& in, int16_t tag, ReadState& st);

// Section 53, the rooms' skirting and moulding; returns its upper index.
// With the section's extent known, 26-byte records (our earlier saves) are
// read too, and an extent that fits neither size reads as no table (0, the
// tables untouched); without it the records are 28 bytes.
int16_t ReadInteriorRooms(platform::BinaryReader& in, std::optional<qint64> extent);

// Design outline payloads shared with the settings-only read.
void ReadGaiyouShort(platform::BinaryReader& in);
void ReadGaiyouOld(platform::BinaryReader& in);
void ReadGaiyouFull(platform::BinaryReader& in);
void ReadInitSetting(platform::BinaryReader& in);
// Section 60 of files before version 32 (list lengths found by trial).
void ReadInteriorTexturesOld(platform::BinaryReader& in, const SectionTables& t);

// Lists that are fields of records: dimension count 0 (never sized, nothing
// follows) or 1 with element count and lower bound 0. Returns the element
// count after checking that the rest of the file can hold it.
int32_t ReadListCount(platform::BinaryReader& in, qint64 bytesEach);
void WriteListHeader(platform::BinaryWriter& out, qsizetype count);

} // namespace DrawingFileSections
