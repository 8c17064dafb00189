#pragma once
// The record tables of the element kinds. Each table keeps a header of three
// 16-bit words (high-water count, upper bound, free-list head) beside its
// storage; the first field of every record is the owning node while in use
// and the next free record once released. Fields are in file order.
#include <array>
#include <cstdint>

#include <QString>

#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

// A record table with its header. The storage may be larger than Max: the
// reset sets the header to (0, 0, -1) and keeps the storage.
template <typename T>
struct KindTable {
    vb::Array<T> Rec;
    int16_t Count = 0;   // slots ever handed out since the reset
    int16_t Max = 0;     // upper bound of the table
    int16_t Free = -1;   // first released record, -1 none

    T& operator[](int64_t i) { return Rec[i]; }
    const T& operator[](int64_t i) const { return Rec[i]; }
    T* find(int64_t i) noexcept { return Rec.find(i); }
    const T* find(int64_t i) const noexcept { return Rec.find(i); }
    void resetHeader() { Count = 0; Max = 0; Free = -1; }
};

struct RoomRec {
    int16_t Owner = 0;
    PlanPoint LabelPos;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    QString LabelText;
    QString RoomName;
    int16_t FillStyle = 0;       // low three bits: floor pattern
    int16_t LabelMode = 0;       // 0-3
    int32_t Color = 0;
    int16_t RoomId = 0;          // room type in the room master
    int32_t Module = 0;          // module when the label was last rebuilt
    double Area = 0;
    double Perimeter = 0;
    int16_t Value3 = 0;
    int16_t Flags = 0;           // category low 4 bits, 0x10/0x20/0x40 area counts, 0x80 no walls, 0x100 no ceiling, 0x200 no floor
    int16_t SheetId = 0;
    int16_t Value4 = 0;
    int16_t FloorHeight = 0;
    int16_t WallHeight = 0;
    float FloorArea = 0;
    float FloorAreaDeduction = 0;
    float CeilingArea = 0;
    float AreaUnderUpper = 0;
    float WallArea = 0;
    float DeductedArea = 0;
    float DeductedLength = 0;
    int16_t EstimateFlag = 0;
    bool operator==(const RoomRec&) const = default;
};

struct TateguRec {
    int16_t Owner = 0;
    int16_t TypeCode = 0;
    int16_t PanelCount = 0;
    int16_t Width = 0;
    int16_t MetalFlag = 0;
    int16_t Options = 0;         // 0x1 screen, 0x2 shutter, 0x4 eave, 0x10 shutter type, 0x20 grille
    QString Name;                // plan pattern name, LF, 3D model name
    int16_t Value1 = 0;
    int32_t TopHeight = 0;
    int32_t Value2 = 0;
    int16_t SheetId = 0;
    int16_t Height = 0;
    int16_t EstimateFlag = 0;
    int16_t Value3 = 0;
    PlanPoint NamePos;
    QString NameText;
    QString Text2;
    int16_t Value4 = 0;
    int16_t NameDisplay = 0;
    bool operator==(const TateguRec&) const = default;
};

struct KabeRec {
    int16_t Owner = 0;
    int16_t LineType = 0;
    vb::Array<int32_t> Heights1;   // indexes 0-2
    vb::Array<int32_t> Heights2;   // indexes 0-2
    float Single1 = 0;
    float Single2 = 0;
    int32_t Value1 = 0;
    int16_t SheetId = 0;
    int16_t EstimateFlag = 0;
    bool operator==(const KabeRec&) const = default;
};

struct YanePlaneRec {
    int16_t Owner = 0;
    int16_t Value1 = 0;
    PlanPoint EaveStart;
    PlanPoint EaveEnd;
    PlanPoint Point3;
    int32_t BaseHeight = 0;
    double Pitch = 0;
    double PlaneA = 0;           // a*x + b*h + c*y + d = 0, h above the storey level
    double PlaneB = 0;
    double PlaneC = 0;
    double PlaneD = 0;
    int32_t Value2 = 0;
    int32_t Value3 = 0;
    int16_t Value4 = 0;
    bool operator==(const YanePlaneRec&) const = default;
};

struct BihinRec {
    int16_t Owner = 0;
    int32_t Width = 0;
    int32_t Depth = 0;           // second plan size
    int16_t SheetId = 0;
    int16_t EstimateFlag = 0;
    bool operator==(const BihinRec&) const = default;
};

struct DoumaRec {
    int16_t Owner = 0;
    int16_t DoumaType = 0;
    int16_t Value1 = 0;
    float Single1 = 0;
    float Single2 = 0;
    int32_t Value2 = 0;
    int32_t Value3 = 0;
    int16_t SheetId = 0;
    int16_t EstimateFlag = 0;
    bool operator==(const DoumaRec&) const = default;
};

struct NokiRec {
    int16_t Owner = 0;
    int32_t NokiHeight = 0;      // eaves height
    float Pitch = 0;             // in tenths: 4.0 is 4 in 10
    int32_t Overhang = 0;        // negative: no roof planes
    int16_t PassValue = 0;       // passed through to the roof builder
    bool operator==(const NokiRec&) const = default;
};

struct YaneLineRec {
    int16_t Owner = 0;
    int16_t LineType = 0;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    int32_t Value3 = 0;
    float Single1 = 0;
    bool operator==(const YaneLineRec&) const = default;
};

struct EntotuRec {
    int16_t Owner = 0;
    int32_t Size = 0;
    int32_t Height = 0;
    int16_t SheetId = 0;
    int16_t EstimateFlag = 0;
    bool operator==(const EntotuRec&) const = default;
};

struct RoofWindRec {
    int16_t Owner = 0;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    int16_t Value3 = 0;
    float Single1 = 0;
    int16_t SheetId = 0;
    int16_t EstimateFlag = 0;
    bool operator==(const RoofWindRec&) const = default;
};

struct KaidanRec {
    int16_t Owner = 0;
    int16_t CodeCopy = 0;        // the part's code word when the record was filled
    int16_t Width = 0;           // stair width, mm
    int16_t Depth = 0;
    int16_t Steps = 0;           // treads in this part
    int16_t Flags = 0;           // rails, side switches, construction type, back fill
    int32_t StartHeight = 0;     // bottom part only: 0 automatic, -1 with EndHeight -1: no 3D
    int32_t EndHeight = 0;       // bottom part only: rise above the caller's base, 0 automatic
    int16_t SheetId = 0;        // bottom part: estimate sheet number, -1 none
    int16_t EstimateFlag = 0;    // non-zero: the stair has rows of its own
    bool operator==(const KaidanRec&) const = default;
};

struct BuhinRec {
    int16_t Owner = 0;
    QString PartName;
    int16_t Value1 = 0;
    int16_t SheetPart = 0;       // sheet part the object shows, -1 none
    int16_t Value2 = 0;
    PlanPoint Point1;
    PlanPoint Point2;
    int32_t Value3 = 0;
    int32_t Value4 = 0;
    PlanPoint Point3;
    PlanPoint Point4;
    int32_t Height = 0;
    int32_t Value5 = 0;
    int16_t SheetId = 0;
    int16_t EstimateFlag = 0;
    bool operator==(const BuhinRec&) const = default;
};

// Fields of a part-object record by meaning, as the placing palettes, the
// outer-wall parts editor and the 3D build share them.
namespace BuhinField {
inline int32_t& BaseHeight(BuhinRec& r) { return r.Point4.x; }     // height of the model's origin
inline int32_t BaseHeight(const BuhinRec& r) { return r.Point4.x; }
inline int32_t& SetHeight(BuhinRec& r) { return r.Height; }        // wanted height, 0 the model's own
inline int32_t SetHeight(const BuhinRec& r) { return r.Height; }
inline int32_t& PlaceFlag(BuhinRec& r) { return r.Value5; }        // -1 for a part placed on the plan
} // namespace BuhinField

struct SiteRec {
    int16_t Owner = 0;
    PlanPoint Pos;
    int32_t Height = 0;          // thickness of the slab
    int32_t BaseHeight = 0;      // ground-level height minus the thickness
    double PlaneA = 0;           // a*x + b*h + c*y + d = 0
    double PlaneB = 0;
    double PlaneC = 0;
    double PlaneD = 0;
    std::array<int16_t, 25> Extra{};   // further values of the site drawing and builders (50 bytes)
    int16_t EstimateFlag = 0;
    bool operator==(const SiteRec&) const = default;
};

// Side tables, indexed like their main table.
struct RoofWindTextRec {
    int16_t Value1 = 0;
    QString Text;
    int32_t Value2 = 0;
    bool operator==(const RoofWindTextRec&) const = default;
};

struct SiteSubRec {
    int16_t FillFlags = 0;       // bit 0: filled
    int32_t BackColor = 0;
    int32_t FillColor = 0;
    int32_t Pattern = 0;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    bool operator==(const SiteSubRec&) const = default;
};

extern KindTable<RoomRec> gRoomRec;
extern KindTable<TateguRec> gTateguRec;
extern KindTable<KabeRec> gKabeRec;
extern KindTable<YanePlaneRec> gYaneRec;
extern KindTable<BihinRec> gBihinRec;
extern KindTable<DoumaRec> gDoumaRec;
extern KindTable<NokiRec> gNokiRec;
extern KindTable<YaneLineRec> gYaneLineRec;
extern KindTable<EntotuRec> gEntotuRec;
extern KindTable<RoofWindRec> gRoofWindRec;
extern KindTable<KaidanRec> gKaidanRec;
extern KindTable<BuhinRec> gBuhinRec;
extern KindTable<SiteRec> gSiteRec;

// The two free-list heads that carry names of their own.
inline int16_t& gRoomRecFree = gRoomRec.Free;
inline int16_t& gTateguRecFree = gTateguRec.Free;

extern vb::Array<int16_t> gBihinSub;              // reference side per fixture
extern vb::Array<RoofWindTextRec> gRoofWindText;  // per roof window
extern vb::Array<int16_t> gBuhinSub;              // per part object
extern vb::Array<SiteSubRec> gSiteSub;            // per site object

// Roof attributes, one table beside the eaves outlines and one beside the
// roof planes.
struct YaneAttrRec {
    int32_t Value1 = 0;   // roof thickness (the only field read)
    int32_t Value2 = 0;
    int16_t Value3 = 0;
    int32_t Value4 = 0;
    bool operator==(const YaneAttrRec&) const = default;
};
extern vb::Array<YaneAttrRec> gYaneAttr;    // beside the eaves-outline records
extern vb::Array<YaneAttrRec> gYaneAttrB;   // beside the roof-plane records

// Dimension records.
struct SunpouRec {
    int16_t Owner = 0;      // owning node; next free record once released
    int16_t SizeMode = 0;   // -1: the surface's font size; else 282 plan mm
    int16_t TextRow = 0;    // gap between line and text, in text heights
    QString Text;           // empty: the measured length is written
    bool operator==(const SunpouRec&) const = default;
};
extern KindTable<SunpouRec> gSunpouRec;

namespace FileIOModule {
int16_t AllocRoomRec(int16_t node);
int16_t AllocTateguRec();
int16_t AllocKabeRec();
int16_t AllocYaneRec();
int16_t AllocBihinRec();
int16_t AllocDoumaRec();
int16_t AllocNokiRec();
int16_t AllocYaneLineRec();
int16_t AllocEntotuRec();
int16_t AllocRoofWindRec();
int16_t AllocKaidanRec(int16_t node);
int16_t AllocBuhinRec(int16_t node);
int16_t AllocSiteRec(int16_t node);

// Releases put the record at the head of the free list after what hangs on
// it is released. An index outside the handed-out range is ignored.
void FreeRoomRec(int16_t r);
void FreeTateguRec(int16_t r);
void FreeKabeRec(int16_t r);
void FreeYaneRec(int16_t r);
void FreeBihinRec(int16_t r);
void FreeKind6Rec(int16_t r);    // dormer
void FreeKind7Rec(int16_t r);    // eaves outline
void FreeKind9Rec(int16_t r);    // roof line
void FreeKind13Rec(int16_t r);   // chimney
void FreeKind14Rec(int16_t r);   // roof window
void FreeKaidanRec(int16_t r);
void FreeBuhinRec(int16_t r);

// Sets every table header to (0, 0, -1) and the side tables to one entry.
void ResetKindTables();
} // namespace FileIOModule

namespace YaneModule {
void InitYaneAttrTable(int16_t n);
void InitYaneAttrTableB(int16_t n);
void ResetYaneAttr(int16_t r);
void ResetYaneAttrB(int16_t r);
void CopyYaneAttr(int16_t src, int16_t dst);
void CopyYaneAttrB(int16_t src, int16_t dst);
} // namespace YaneModule

namespace SunpouModule {
int16_t AllocSunpou(int16_t node);
void FreeSunpou(int16_t r);
void InitSunpouTable();
} // namespace SunpouModule

namespace CommonETCModule {
// Calls the release of the kind's table; kinds without one do nothing.
void FreeKindRecord(int16_t unused, int16_t recIndex, int16_t kind);
} // namespace CommonETCModule
