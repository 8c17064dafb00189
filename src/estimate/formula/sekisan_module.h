#pragma once
// Estimation variables: the numbered quantities of the current element
// (room, fitting, wall, stair part, fixture, site object), of the area table
// and of the module, which formulas read as k-variables. Lengths in metres,
// areas in square metres.
#include <cstdint>
#include <vector>

#include <QString>

// Coefficients per stairs record (first: 1315/1317, second: 1312-1314).
// Nothing fills them; a missing entry reads as 0.
struct KaidanCoef {
    float First = 0;
    float Second = 0;
};
extern std::vector<KaidanCoef> gKaidanCoef;

namespace SekisanModule {
double GetSekisanVariable(int16_t number);
// Makes the node current, parses, evaluates and releases the expression:
// 0 when it does not parse; evaluation errors reach the caller.
float EvalFormulaForElement(const QString& expression, int16_t node);
// The current element (node and its record index) of the last element
// evaluation.
int16_t CurrentElement();
void SetCurrentElement(int16_t node);

double GetKaidanVariable(int16_t number);
int32_t GetWallHeight(int16_t node, int16_t index = 0);
int16_t GetElementStorey(int16_t node);
int16_t CountCorners(int16_t node, int16_t mode);
int32_t SumFittingHeights(int16_t node);
int32_t SumFittingWidths(int16_t node);
} // namespace SekisanModule

namespace RoomModule {
// Length in metres of the room's edges on its storey's perimeter (for rooms
// without walls: the edges touching the building).
double CalcRoomExteriorWallLength(int16_t node);
} // namespace RoomModule
