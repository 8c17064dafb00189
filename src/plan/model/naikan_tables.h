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
// Copy one record's interior values to another record (the room's ceiling
// entry is not copied). An index outside the tables is skipped.
void CopyRoomInterior(int16_t source, int16_t target);
void CopyFixtureInterior(int16_t source, int16_t target);
// The height at p of the plane of ceiling polygon `polygon` of the room
// record `room`; nothing when that ceiling keeps no plane.
std::optional<int32_t> PlaneHeightAt(PlanPoint p, int16_t room, int16_t polygon);
// Lays the plane a·x + b·height + c·y + d = 0 into that ceiling polygon;
// false when the ceiling table cannot keep it.
bool SetCeilingPlane(int16_t room, int16_t polygon, double a, double b, double c, double d);
} // namespace NaikanModule
