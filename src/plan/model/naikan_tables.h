#pragma once
// Interior tables beside the room and fixture records: the interior model's
// per-room and per-fixture values and the ceiling polygons.
#include <array>
#include <cstdint>
#include <optional>

#include <QString>

#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

struct NaikanBihinRec {
    int16_t HeightMode = 0;      // 0 floor, 1 ceiling, 2 ground, 3 storey level
    int32_t Offset = 0;
    int32_t OwnHeight = 0;       // 0: the definition's height
    QString Text;
    bool operator==(const NaikanBihinRec&) const = default;
};

// One room's skirting and moulding; 28 bytes in the drawing file, in this
// order. The reserved bytes carry nothing but are kept, so a drawing keeps
// what it brought.
struct NaikanRoomRec {
    static constexpr int kFileBytes = 28;
    static constexpr uint8_t kTrimMouldingSolid = 2;   // no flat moulding strip
    static constexpr uint8_t kTrimSkirtingSolid = 4;   // no flat skirting strip
    int16_t MouldingHeight = 0;   // mm, 0 none
    int16_t SkirtingHeight = 0;   // mm, 0 none
    std::array<uint8_t, 4> Reserved4{};
    uint8_t Flags = 0;
    std::array<uint8_t, 19> Reserved9{};
    bool operator==(const NaikanRoomRec&) const = default;
};

// One ceiling piece of a room: its outline and the plane a·x + b·height +
// c·y + d = 0 over it (a flat ceiling at H is 0, -1, 0, H). Flag is 1 while
// its editing element is selected in the ceiling command.
struct TenjyouPoly {
    int16_t Flag = 0;
    double PlaneA = 0, PlaneB = 0, PlaneC = 0, PlaneD = 0;
    std::array<uint8_t, 8> Reserved{};
    int16_t PointCount = 0;
    PointArray Points;   // 0..PointCount-1 in use
    bool operator==(const TenjyouPoly&) const = default;
};
// A room's ceiling pieces: Polys 0..Count-1 in use (the array may hold a
// spare entry or none at all for an empty list).
struct TenjyouList {
    int16_t Reserved = 0;
    int16_t Count = 0;
    vb::Array<TenjyouPoly> Polys;
    bool operator==(const TenjyouList&) const = default;
};

extern vb::Array<NaikanBihinRec> gNaikanBihin;   // 0..gNaikanBihinMax
extern vb::Array<NaikanRoomRec> gNaikanRooms;    // 0..gNaikanRoomsMax
// Ceilings by room record index; kept in memory only, never in the file.
extern vb::Array<TenjyouList> gTenjyouPolys;     // 0..gNaikanRoomsMax
extern int16_t gNaikanRoomsMax;
extern int16_t gNaikanBihinMax;

namespace NaikanModule {
void EmptyHook(int16_t r);
void InitRoomInterior(int16_t r);
void InitFixtureInterior(int16_t r);
void ResizeFixtureInteriorTable(int16_t n);
void ResizeRoomInteriorTables(int16_t n);
void ResetCeilingTable(int16_t n);
// Copy one record's interior values to another record (the room's ceiling
// list is not copied). An index outside the tables is skipped.
void CopyRoomInterior(int16_t source, int16_t target);
void CopyFixtureInterior(int16_t source, int16_t target);
// The ceiling polygon `polygon` of the room record `room`; null when the
// list has no such polygon in use.
TenjyouPoly* CeilingPolygon(int16_t room, int16_t polygon);
// The height at p of the plane of that ceiling polygon, rounded to the mm;
// nothing for a missing polygon or a plane without height (b = 0).
std::optional<int32_t> PlaneHeightAt(PlanPoint p, int16_t room, int16_t polygon);
// Appends a flat ceiling polygon at height above the floor to the room
// record's list: the first n points, turned the way room outlines turn.
// Nothing for a room record without a list.
void AddCeilingPolygon(int16_t room, const PointArray& points, int16_t n, int32_t height);
// Lays the plane a·x + b·height + c·y + d = 0 into that ceiling polygon;
// false for a missing polygon or a plane without height (b = 0).
bool SetCeilingPlane(int16_t room, int16_t polygon, double a, double b, double c, double d);
} // namespace NaikanModule
