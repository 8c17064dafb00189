#pragma once
// Variables and operations of the later subsystems that the store, the reset
// and the height helpers call. Those that are small and fully described are
// complete here (roof attribute tables, dimension records, interior tables,
// the fixture catalogue look-ups the store needs, the estimate-sheet row
// deletion); the others do what can be done with the tables that exist and
// are marked "not built yet" below. Their own subsystems take them over.
#include <array>
#include <cstdint>

#include <QString>

#include "plan/model/kind_records.h"
#include "plan/model/plan_types.h"
#include "platform/vb/array.h"

// ---- start-up and plan window (main window subsystem) ----------------------
extern int16_t gDebug;            // -1 in debug mode
extern QString gDataFolder;       // data folder, no trailing separator
extern QString gTextFolder;
extern QString gTempFolder;       // temporary folder, no trailing separator
extern QString gVozurFolder;      // drawings folder
extern QString gRoomFont;
extern std::array<int16_t, 2> gKabeAtu;   // wall thickness and its half (120, 60)

// ---- design outline and estimate (areas and estimation subsystem) ----------
struct GaiyouRec {
    std::array<QString, 16> Text;
    // 0 roof pitch, 1 eaves projection, 2/3/4 eaves heights of storeys 3/2/1, 5 base height
    std::array<float, 7> Siyou{4.0f, 600.0f, 9000.0f, 6200.0f, 3400.0f, 400.0f, 0.0f};
    std::array<QString, 9> Gaibu;
    std::array<int16_t, 3> Tategu{0, -1, 0};
    std::array<int16_t, 3> Gaiheki{};
    bool operator==(const GaiyouRec&) const = default;
};
extern GaiyouRec gGaiyou;
extern int16_t gGaiyouFlag;                 // fitting series key ("TateguKey")
extern vb::Array<QString> gAreaTexts;       // 0-10, "0.00" after a reset
extern QString gMasterDBPath;               // estimate database "qs_Engine3.mfl"

// The storey levels 0..3 (foundation top, eaves of storeys 1-3) are elements
// 5, 4, 3, 2 of the design outline's Siyou. Error 9 outside 0..3.
float& gFloorLevel(int k);

struct InitSettingEntry {
    int16_t V1 = 0, V2 = 0, V3 = 0;
    QString Text1, Text2;
    bool operator==(const InitSettingEntry&) const = default;
};
struct InitSettingRec {
    QString FileName;            // the drawing's initial-settings file (".bsd")
    int16_t Kouhou = 0;          // construction method: 0/1 framing, 2 two-by-four
    int16_t UpperA = 0;
    vb::Array<int16_t> ListA;
    std::array<int16_t, 10> Values{};   // the last is upper index b
    vb::Array<InitSettingEntry> Entries;
    bool operator==(const InitSettingRec&) const = default;
};
extern InitSettingRec gInitSettingRec;

namespace SheetModule {
// Delete the drawing's estimate-sheet rows ("物件シート") of kind 2/3/4/5
// numbered with the owner node (the first field of the record). Run on the
// estimate database at gMasterDBPath; throw vb::RuntimeError when it cannot
// be opened or the statement fails.
void DeleteRoomSheet(const RoomRec& rec);
void DeleteTateguSheet(const TateguRec& rec);
void DeleteBihinSheet(int16_t ownerNode);
void DeleteOtherSheet(int16_t sheetNo);
} // namespace SheetModule

// ---- 3D model store, renderer, printing, sheet document (not built yet) ----
extern int32_t gTDFaceCount;
extern int16_t gTDModelFlag;
extern int16_t gTDViewFlag;
extern int16_t gSheetViewFlag;
// The 3D model's copies of its 16 watched change stamps.
extern std::array<int32_t, 16> gModelStampCopy;
constexpr std::array<int16_t, 16> kWatchedStampTags{2, 25, 3, 9, 10, 11, 12, 25, 27, 29, 34, 35, 73, 5, 43, 74};

namespace TDMarkModule {
void DeleteElementMarks(int16_t node);   // not built yet: there are no face marks to release
void ClearMarks();                       // not built yet
} // namespace TDMarkModule
namespace TDModule {
void InitMaterialCategories();           // not built yet
} // namespace TDModule
namespace PersViewModule {
void InitPersViews();                    // not built yet
} // namespace PersViewModule
namespace PrinterModule {
// Non-zero flag: sets the watched copies to -1 so the next 3D use rebuilds.
// Zero flag: -1 when a watched stamp differs from its copy, else 0.
int16_t CheckModelChanged(int16_t setFlag);
} // namespace PrinterModule
namespace CADModule {
void ResetSheetDocumentGlobals();        // not built yet
void ReleasePart(int16_t partIndex);     // not built yet: no sheet parts exist
} // namespace CADModule
namespace HojyoModule {
void ResetHojyoLines();                  // not built yet
} // namespace HojyoModule

// ---- roofs and dimensions ---------------------------------------------------
struct YaneAttrRec {
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    int16_t Value3 = 0;
    int32_t Value4 = 0;
    bool operator==(const YaneAttrRec&) const = default;
};
extern vb::Array<YaneAttrRec> gYaneAttr;    // beside the eaves-outline records
extern vb::Array<YaneAttrRec> gYaneAttrB;   // beside the roof-plane records

namespace YaneModule {
void InitYaneAttrTable(int16_t n);
void InitYaneAttrTableB(int16_t n);
void ResetYaneAttr(int16_t r);
void ResetYaneAttrB(int16_t r);
} // namespace YaneModule

struct SunpouRec {
    int16_t Owner = 0;
    int16_t Value1 = 0;
    int16_t Value2 = 0;
    QString Text;
    bool operator==(const SunpouRec&) const = default;
};
extern KindTable<SunpouRec> gSunpouRec;

namespace SunpouModule {
int16_t AllocSunpou(int16_t node);
void FreeSunpou(int16_t r);
void InitSunpouTable();
} // namespace SunpouModule

namespace KaidanModule {
// Floor level at a plan point: the storey's base level (0 on storey 1) plus,
// for the room found under the point (or the given room), its floor height
// and its layer value. roomOut receives the room used (-1 none).
int32_t GetFloorLevelAt(PlanPoint p, int16_t roomList, int16_t storey, int16_t& roomOut,
                        int16_t layer, int16_t excludeMask, int16_t givenRoom);
} // namespace KaidanModule

// ---- fixture catalogue ------------------------------------------------------
struct BihinDef {
    int16_t Code = -1;
    QString Name;
    QString FileName;            // relative to the data folder, empty without model
    int16_t RefSide = 0;
    int32_t Height = 0;
    int16_t Category = 0;        // 1004: a sheet figure belonging to one drawing
    int16_t UseCount = 0;
    bool operator==(const BihinDef&) const = default;
};
extern vb::Array<BihinDef> gBihinDef;   // the catalogue definitions in use (may be empty)

namespace BihinModule {
int16_t FindBihinDef(int16_t code);            // index in gBihinDef or -1
int16_t GetBihinDefCategory(int16_t code);     // 0 below 200, -1 without definition
void ChangeBihinUseCount(int16_t code, int16_t add);
int16_t IsPartUsedByOtherObject(int16_t sheetPart);   // -1 / 0
// Centre of the fixture's placed rectangle: middle of its first and third
// outline points, rounded to whole mm. False when the node has fewer points.
bool GetObjectCenter(int16_t node, PlanPoint& out);
} // namespace BihinModule

// ---- interior tables --------------------------------------------------------
struct NaikanBihinRec {
    int16_t HeightMode = 0;      // 0 floor, 1 ceiling, 2 ground, 3 storey level
    int32_t Offset = 0;
    int32_t OwnHeight = 0;       // 0: the definition's height
    QString Text;
    bool operator==(const NaikanBihinRec&) const = default;
};
struct NaikanRoomRec {
    int16_t Value1 = 0;
    int16_t Value2 = 0;
    int16_t Value3 = 0;
    std::array<int16_t, 10> Extra{};   // 20 bytes of further fields
    bool operator==(const NaikanRoomRec&) const = default;
};
struct CeilingEntry {
    int16_t Value = 0;
    vb::Array<PointArray> Polygons;
    bool operator==(const CeilingEntry&) const = default;
};
extern vb::Array<NaikanBihinRec> gNaikanBihin;
extern vb::Array<NaikanRoomRec> gNaikanRooms;
extern vb::Array<CeilingEntry> gNaikanCeilings;

namespace NaikanModule {
void EmptyHook(int16_t r);
void InitRoomInterior(int16_t r);
void InitFixtureInterior(int16_t r);
void ResizeFixtureInteriorTable(int16_t n);
void ResizeRoomInteriorTables(int16_t n);
void ResetCeilingTable(int16_t n);
} // namespace NaikanModule
