#pragma once
// Roof-item services the plan drawing and the picks call (the roof
// subsystem owns them).
#include <cstdint>

#include "plan/model/plan_types.h"
#include "platform/vb/array.h"

struct DoumaRec;
struct EntotuRec;
struct RoofWindRec;
struct RoofWindTextRec;
namespace platform {
class Canvas;
}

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
// Plan symbols of dormers, chimneys and roof windows. Pending: the roof
// subsystem draws them.
void DrawDouma(platform::Canvas& canvas, PlanPoint& p1, PlanPoint& p2, DoumaRec& rec, int32_t& colour);
void DrawEntotu(platform::Canvas& canvas, PlanPoint& p1, PlanPoint& p2, EntotuRec& rec, int32_t& colour);
void DrawRoofWindow(platform::Canvas& canvas, PlanPoint& p1, PlanPoint& p2, RoofWindRec& rec, int32_t& colour,
                    RoofWindTextRec& text);
// The storey whose height range holds the roof element's base height.
// Pending: answers 0 (no storey) until the roof subsystem supplies it.
int16_t GetYaneFloorNo(int16_t node);
// Roof attribute tables beside the eaves-outline and roof-plane records.
void InitYaneAttrTable(int16_t n);
void InitYaneAttrTableB(int16_t n);
void ResetYaneAttr(int16_t r);
void ResetYaneAttrB(int16_t r);
} // namespace YaneModule
