#include "estimate/areas/area_table.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "plan/derived/rebuild.h"
#include "plan/geometry/outline_loops.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/polygons/polygon_debug.h"
#include "program/change_stamps.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/site_sheet.h"

std::array<double, 263> gAreaTable{};
std::array<int16_t, 5> gAreaFixed{};

namespace {

// Flag bits of the room type word (its low byte; the type code is the low
// four bits).
constexpr int kConstruction = 0x10;   // 施工面積
constexpr int kBuilding = 0x20;       // 建築面積
constexpr int kFloor = 0x40;          // 床面積
constexpr int kNoWalls = 0x80;        // 壁なし

// Design-outline area texts.
constexpr std::size_t kSiteText = 5;
constexpr std::size_t kBuildingText = 6;
constexpr std::size_t kTotalText = 7;
constexpr std::size_t kStoreyText = 8;   // + storey index
constexpr std::size_t kVerandaText = 14;

// Debug colours (COLORREF): rooms added to and taken from the floor area,
// the storey perimeters.
constexpr uint32_t kAddedColour = 0x0000FF;
constexpr uint32_t kSubtractedColour = 0xFF0000;
constexpr uint32_t kPerimeterColour = 0xFF00FF;

QString areaText(double v) { return vb::Format(v, QStringLiteral("0.00")); }
QString areaText(float v) { return vb::Format(v, QStringLiteral("0.00")); }

std::span<const PlanPoint> pointsOf(const DrawNode& d)
{
    return {d.Points.data(), std::size_t(std::clamp<int32_t>(d.PointCount, 0, int32_t(d.Points.size())))};
}

void debugDraw(const DrawNode& d, uint32_t colour)
{
    const std::span<const PlanPoint> pts = pointsOf(d);
    platform::PictureBox* canvas = nullptr;
    GaisyuModule::DebugDrawPolygon(pts, int16_t(pts.size()), colour, canvas, -1);
}

// The room nodes of a storey's list (1-3) with their records.
template <typename F>
void forEachRoom(int s, F&& visit)
{
    ForEachOnList(int16_t(s + 1), [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (!IsKindOf(d, ObjKind::Room))
            return;
        if (const RoomRec* rec = gRoomRec.find(d.RecIndex))
            visit(d, *rec);
    });
}

// Area entry and count entry of each room type code; -1 for none.
struct TypeEntries {
    int area;
    int perStorey;   // first of three per-storey area entries
    int count;
};
constexpr TypeEntries kTypeEntries[16] = {
    {-1, -1, -1},   // 0 ordinary
    {3, -1, 168},   // 1 porch
    {-1, -1, -1},   // 2 ordinary (a stairwell)
    {151, -1, 173}, // 3 void
    {36, -1, 166},  // 4 terrace
    {33, 196, 164}, // 5 veranda
    {34, 199, 165}, // 6 balcony
    {35, -1, 169},  // 7 sunroom
    {37, -1, 167},  // 8 pilotis
    {4, -1, 170},   // 9 entrance
    {5, -1, 171},   // 10 garage
    {-1, 137, 172}, // 11 tatami room
    {-1, -1, 178},  // 12 built-in bay window
    {-1, -1, 179},  // 13 attic storage
    {-1, -1, -1},   // 14 ordinary
    {-1, -1, -1},   // 15 ordinary
};

} // namespace

namespace RoomModule {

// Areas are shown cut downward to two decimals. A value read from a decimal
// text or made of such values is often a hair below the hundredths it
// stands for (0.29 * 100 is 28.999999999999996), which a plain floor would
// cut to 0.28; the 1e-7 restores it and is far below one hundredth.
double CutToHundredths(double v) { return std::floor(v * 100 + 1e-7) / 100; }

float ToSingleOrZero(const QString& text)
{
    if (!vb::IsNumeric(text))
        return 0;
    try {
        return vb::CSng(text);
    } catch (const vb::RuntimeError&) {
        return 0;
    }
}

// The change stamp of the drawing's area summary texts.
constexpr int16_t kAreaTextsStamp = 36;

void CalcAreaTable()
{
    // The texts written here are saved with the drawing: a change to any of
    // them marks the drawing modified.
    const auto outlineBefore = gGaiyou.Text;
    const vb::Array<QString> summaryBefore = gAreaSummary;
    gAreaTable.fill(0);
    CommonVozurModule::RebuildStoreyWalls();
    FillAreaTable();
    if (gAreaSummary.ubound() < 9)
        gAreaSummary.redimPreserve(10);
    constexpr int kSummaryEntries[10] = {45, 3, 4, 5, 33, 34, 35, 36, 37, 151};
    for (int k = 0; k < 10; ++k)
        gAreaSummary[k] = areaText(RoomModule::CutToHundredths(gAreaTable[std::size_t(kSummaryEntries[k])]));
    if (!(gGaiyou.Text == outlineBefore))
        CommonModule::BumpChangeStamp(StampTag::Gaiyou);
    bool summaryChanged = gAreaSummary.size() != summaryBefore.size();
    for (std::size_t k = 0; !summaryChanged && k < gAreaSummary.size(); ++k)
        summaryChanged = gAreaSummary.data()[k] != summaryBefore.data()[k];
    if (summaryChanged)
        CommonModule::BumpChangeStamp(kAreaTextsStamp);
}

void FillAreaTable()
{
    auto& t = gAreaTable;
    auto& text = gGaiyou.Text;

    // F1: the rooms (areas in mm², perimeters in mm).
    for (int s = 0; s < 3; ++s) {
        forEachRoom(s, [&](const DrawNode& d, const RoomRec& rec) {
            const int f = d.Code & 0xFF;
            const int type = f & 0xF;
            const double area = rec.Area;
            if (f & kConstruction)
                t[std::size_t(116 + s)] += area;
            if (!(f & kFloor) && (f & kBuilding) && s == 0)
                t[43] += area;
            // The storey perimeter (F2) covers the walled rooms but bay
            // windows and attics: a walled room outside the floor area is
            // taken back out of it, a walled bay window or attic inside it
            // is added.
            const bool outsidePerimeter = type == 12 || type == 13;
            if (f & kNoWalls) {
                if (f & kFloor) {
                    t[std::size_t(s)] += area;
                    debugDraw(d, kAddedColour);
                }
            } else {
                t[std::size_t(158 + s)] += rec.Perimeter;
                if ((f & kFloor) && outsidePerimeter) {
                    t[std::size_t(s)] += area;
                    debugDraw(d, kAddedColour);
                } else if (!(f & kFloor) && !outsidePerimeter) {
                    t[std::size_t(s)] -= area;
                    debugDraw(d, kSubtractedColour);
                }
            }
            const TypeEntries& e = kTypeEntries[type];
            if (e.area >= 0)
                t[std::size_t(e.area)] += area;
            if (e.perStorey >= 0)
                t[std::size_t(e.perStorey + s)] += area;
            if (e.count >= 0)
                t[std::size_t(e.count)] += 1;
            // The mat count of the last tatami room of the storey; a room
            // without a module has none.
            if (type == 11 && rec.Module != 0)
                t[std::size_t(155 + s)] = area / (2.0 * double(rec.Module) * double(rec.Module));
            // Detached rooms carry sheet -1, so "has a sheet" is 1 or more.
            if (gRemodelMode != 0 && rec.SheetId >= 1)
                t[std::size_t((f & kBuilding) ? 205 + s : 202 + s)] += area;
        });
    }

    // F2: the storey perimeters, loop by loop (separate buildings add up, a
    // courtyard is taken off).
    for (int s = 0; s < 3; ++s) {
        ForEachOnList(int16_t(s + 7), [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            if (!IsKindOf(d, ObjKind::Gaisyu))
                return;
            t[std::size_t(s)] += std::fabs(OutlineLoops::LoopsArea2(pointsOf(d))) / 2;
            debugDraw(d, kPerimeterColour);
        });
    }

    // F3: ceiling areas less what the rooms above take away.
    for (int s = 0; s < 3; ++s) {
        forEachRoom(s, [&](const DrawNode&, const RoomRec& rec) {
            double& c = t[std::size_t(131 + s)];
            c += rec.CeilingArea;
            c -= rec.AreaUnderUpper;
        });
    }

    // F4: storey floor areas, fixed or written back.
    for (int s = 0; s < 3; ++s) {
        QString& storeyText = text[kStoreyText + std::size_t(s)];
        if (gAreaFixed[std::size_t(2 + s)])
            t[std::size_t(s)] = double(ToSingleOrZero(storeyText)) * 1000000;
        else
            storeyText = areaText(RoomModule::CutToHundredths(t[std::size_t(s)] / 1000000));
    }

    // F5.
    t[43] += t[0];
    t[42] = t[0] + t[1] + t[2];
    t[45] = t[116] + t[117] + t[118];

    // F6-F8: to metres and square metres.
    if (gRemodelMode != 0)
        for (std::size_t i = 202; i <= 207; ++i)
            t[i] /= 1000000;
    for (std::size_t i = 158; i <= 160; ++i)
        t[i] /= 1000;
    t[32] = t[158] + t[159] + t[160];
    constexpr std::pair<int, int> kAreaRanges[] = {{0, 5},     {33, 37},   {42, 43},   {45, 45},   {116, 118},
                                                  {131, 133}, {137, 139}, {151, 151}, {196, 201}};
    for (const auto& [from, to] : kAreaRanges)
        for (int i = from; i <= to; ++i)
            t[std::size_t(i)] /= 1000000;

    // F9: building area.
    if (gAreaFixed[0])
        t[43] = ToSingleOrZero(text[kBuildingText]);
    else
        text[kBuildingText] = areaText(RoomModule::CutToHundredths(t[43]));

    // F10: total floor area, from the storey texts as they now read (a fixed
    // storey counts as typed).
    if (gAreaFixed[1]) {
        t[42] = ToSingleOrZero(text[kTotalText]);
    } else {
        float sum = 0;
        for (std::size_t s = 0; s < 3; ++s)
            sum += ToSingleOrZero(text[kStoreyText + s]);
        text[kTotalText] = areaText(sum);
    }

    // F11, F12: veranda and site texts only while they read 0.
    if (ToSingleOrZero(text[kVerandaText]) == 0)
        text[kVerandaText] = areaText(float(RoomModule::CutToHundredths(t[33])) + float(RoomModule::CutToHundredths(t[34])));
    if (ToSingleOrZero(text[kSiteText]) == 0)
        text[kSiteText] = areaText(float(RoomModule::CutToHundredths(ShikichiModule::GetShikichiArea())));
}

} // namespace RoomModule
