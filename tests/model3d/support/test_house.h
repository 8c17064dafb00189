#pragma once
// A three-storey house built through the store's operations, for the 3D build
// tests and benchmarks: rooms on a 1820 mm grid (a flagged porch on storey 1,
// a flagged balcony on storey 2), walls of line types 0, 1, 3 and 4, roof
// planes over each storey, 30 fittings, two stairs, a dormer, a chimney and a
// roof window, fixtures on list 11 and in rooms (one of a category above
// 1999), a part object and a site slab. Copies stand side by side in a grid
// or apart on a diagonal.
#include <cstdint>
#include <initializer_list>

#include <QString>

#include "elements/structure/roofs/yane_module.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"

namespace TestHouse {

constexpr int32_t kModule = 1820;
constexpr int16_t kWallMountedCode = 200;   // a fixture whose category is 2100

inline int16_t element(int16_t list, int16_t kind, std::initializer_list<PlanPoint> pts, int16_t code = 0)
{
    const int16_t n = CommonETCModule::AddDrawLink(list);
    if (n < 0)
        return n;
    {
        DrawNode& d = gDrawNode[n];
        d.Kind = kind;
        d.Code = code;
        d.Points.redim(std::max<int32_t>(int32_t(pts.size()), 2) - 1);
        int i = 0;
        for (const PlanPoint& p : pts)
            d.Points[i++] = p;
        d.PointCount = int16_t(pts.size());
    }
    int16_t rec = -1;
    switch (kind) {
    case ObjKind::Room: rec = FileIOModule::AllocRoomRec(n); break;
    case ObjKind::Tategu: rec = FileIOModule::AllocTateguRec(); gTateguRec[rec].Owner = n; break;
    case ObjKind::Kabe:
        rec = FileIOModule::AllocKabeRec();
        gKabeRec[rec].Owner = n;
        gKabeRec[rec].Heights1.redim(2);
        gKabeRec[rec].Heights2.redim(2);
        break;
    case ObjKind::YanePlane: rec = FileIOModule::AllocYaneRec(); gYaneRec[rec].Owner = n; break;
    case ObjKind::Bihin: rec = FileIOModule::AllocBihinRec(); gBihinRec[rec].Owner = n; break;
    case ObjKind::Douma: rec = FileIOModule::AllocDoumaRec(); gDoumaRec[rec].Owner = n; break;
    case ObjKind::Entotu: rec = FileIOModule::AllocEntotuRec(); gEntotuRec[rec].Owner = n; break;
    case ObjKind::RoofWind: rec = FileIOModule::AllocRoofWindRec(); gRoofWindRec[rec].Owner = n; break;
    case ObjKind::Kaidan: rec = FileIOModule::AllocKaidanRec(n); break;
    case ObjKind::Buhin: rec = FileIOModule::AllocBuhinRec(n); break;
    case ObjKind::Site: rec = FileIOModule::AllocSiteRec(n); break;
    default: break;
    }
    gDrawNode[n].RecIndex = rec;
    return n;
}

inline int16_t wall(int16_t storey, PlanPoint a, PlanPoint b, int16_t lineType, int32_t height = 2400)
{
    const int16_t n = element(int16_t(storey + 6), ObjKind::Kabe, {a, b});
    KabeRec& r = gKabeRec[gDrawNode[n].RecIndex];
    r.LineType = lineType;
    r.Heights1[0] = r.Heights1[1] = height;
    r.Heights2[0] = r.Heights2[1] = height;
    return n;
}

inline int16_t room(int16_t storey, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t code = 0)
{
    const int16_t n = element(storey, ObjKind::Room, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}, code);
    RoomRec& r = gRoomRec[gDrawNode[n].RecIndex];
    r.RoomName = r.LabelText = QStringLiteral("洋室");
    r.LabelPos = {(x1 + x2) / 2, (y1 + y2) / 2};
    r.FloorHeight = 150;
    r.WallHeight = 2400;
    r.Flags = code;
    r.Area = double(x2 - x1) * double(y2 - y1) / 1e6;
    return n;
}

// One house whose corner is at (ox, oy).
inline void addHouse(int32_t ox, int32_t oy)
{
    const int cols[4] = {0, 4, 3, 2}, rows = 3;
    int fittings = 0;
    for (int16_t s = 1; s <= 3; ++s) {
        for (int i = 0; i < cols[s]; ++i)
            for (int j = 0; j < rows; ++j) {
                const int32_t x1 = ox + i * kModule, y1 = oy + j * kModule, x2 = x1 + kModule, y2 = y1 + kModule;
                room(s, x1, y1, x2, y2);
                // Walls of line type 0 round the storey and between the rooms.
                if (j == 0)
                    wall(s, {x1, y1}, {x2, y1}, 0);
                if (j == rows - 1)
                    wall(s, {x1, y2}, {x2, y2}, 0);
                wall(s, {x1, y1}, {x1, y2}, 0);
                if (i == cols[s] - 1)
                    wall(s, {x2, y1}, {x2, y2}, 0);
                if (fittings < 30 && (j == 0 || j == rows - 1)) {
                    const int32_t y = j == 0 ? y1 : y2;
                    for (int k = 0; k < 2 && fittings < 30; ++k, ++fittings) {
                        const int32_t a = x1 + 200 + k * 800;
                        const int16_t t = element(CommonETCModule::GetTateguListOfStorey(s), ObjKind::Tategu,
                                                  {{a, y}, {a + 600, y}}, 9);
                        TateguRec& tr = gTateguRec[gDrawNode[t].RecIndex];
                        // Codes 2 and 3 are bays. A corner bay (3) belongs at
                        // a wall corner; here it stands mid-wall, so its
                        // opening from the corner side and its open end show.
                        tr.TypeCode = int16_t(1 + fittings % 5);
                        tr.Width = 600;
                        tr.Height = 1800;
                    }
                }
            }
        const int32_t w = cols[s] * kModule, h = rows * kModule, e = 600;
        element(10, ObjKind::YanePlane, {{ox - e, oy - e}, {ox + w + e, oy - e}, {ox + w + e, oy + h / 2},
                                         {ox - e, oy + h / 2}}, s);
        element(10, ObjKind::YanePlane, {{ox - e, oy + h / 2}, {ox + w + e, oy + h / 2}, {ox + w + e, oy + h + e},
                                         {ox - e, oy + h + e}}, s);
    }
    const int32_t W1 = 4 * kModule, H = 3 * kModule;
    // A flagged porch in front of storey 1, and a flagged balcony (kind 5)
    // beyond storey 2's rooms, over storey 1.
    room(1, ox + W1, oy, ox + W1 + 1365, oy + kModule, int16_t(0x80 | 6));
    room(2, ox + 3 * kModule, oy, ox + W1, oy + H, int16_t(0x80 | 5));
    // A two-sided panel, a column and a hanging wall on storey 1; a column
    // on storey 2 (built as nothing).
    wall(1, {ox + W1 + 1365, oy + kModule}, {ox + W1 + 1365, oy + H}, 1, 1100);
    wall(1, {ox + W1 + 1365, oy}, {ox + W1 + 1365, oy}, 3);
    wall(1, {ox + W1, oy + kModule}, {ox + W1 + 1365, oy + kModule}, 4, 400);
    wall(2, {ox + 3 * kModule, oy + H}, {ox + 3 * kModule, oy + H}, 3);
    // Two stairs with rails on both sides: on storey 1 a flight, a landing
    // and a flight along +x (the last two made at the end), on storey 2 one
    // flight.
    auto stairPart = [&](int16_t storey, int32_t x, int32_t length, int16_t shape, int16_t steps) {
        const int32_t y = oy + 200;
        const int16_t n = element(storey, ObjKind::Kaidan, {{x, y}, {x + length, y}, {x + length, y + 910}, {x, y + 910}},
                                  shape);
        KaidanRec& r = gKaidanRec[gDrawNode[n].RecIndex];
        r.Steps = steps;
        r.Width = 910;
        r.Flags = 0x3;   // rails right and left
        return n;
    };
    const int16_t flight1 = stairPart(1, ox + 200, 1800, 0, 6);
    const int16_t upper = stairPart(2, ox + 200, 2800, 0, 13);
    gDrawNode[upper].GroupHead = -1;
    gDrawNode[upper].GroupNext = upper;
    // Roof items over storey 3; the roof refresh of the build binds them to
    // their planes.
    const int16_t douma = element(12, ObjKind::Douma, {{ox + 900, oy + 500}, {ox + 1810, oy + 500}, {ox + 1810, oy + 1200}, {ox + 900, oy + 1200}}, 3);
    DoumaRec& dr = gDoumaRec[gDrawNode[douma].RecIndex];
    dr.Value3 = 910;   // DoumaWidth
    dr.Value2 = 600;   // DoumaHeight
    dr.Single2 = 4;    // DoumaKoubai
    const int16_t entotu = element(12, ObjKind::Entotu, {{ox + 2500, oy + 500}, {ox + 3100, oy + 500}, {ox + 3100, oy + 1100}, {ox + 2500, oy + 1100}}, 3);
    EntotuRec& er = gEntotuRec[gDrawNode[entotu].RecIndex];
    er.Size = 600;
    er.Height = 9500;
    const int16_t window = element(12, ObjKind::RoofWind, {{ox + 900, oy + 3000}, {ox + 1810, oy + 3000}, {ox + 1810, oy + 4820}, {ox + 900, oy + 4820}}, 3);
    RoofWindRec& wr = gRoofWindRec[gDrawNode[window].RecIndex];
    wr.Value1 = 910;    // MadoWidth
    wr.Value2 = 1820;   // MadoLength
    // Fixtures: one outside, one in a room of a category above 1999, one plain.
    element(11, ObjKind::Bihin, {{ox - 2000, oy}, {ox - 1400, oy}, {ox - 1400, oy + 600}, {ox - 2000, oy + 600}}, 12);
    element(1, ObjKind::Bihin, {{ox + 2000, oy + 100}, {ox + 2600, oy + 100}, {ox + 2600, oy + 400}, {ox + 2000, oy + 400}},
            kWallMountedCode);
    element(2, ObjKind::Bihin, {{ox + 2000, oy + 2000}, {ox + 2600, oy + 2000}, {ox + 2600, oy + 2600}, {ox + 2000, oy + 2600}},
            12);
    // A part object and a site slab.
    const int16_t part = element(11, ObjKind::Buhin, {{ox - 1000, oy + 3000}, {ox - 400, oy + 3000}, {ox - 400, oy + 3600},
                                                      {ox - 1000, oy + 3600}});
    gBuhinRec[gDrawNode[part].RecIndex].PartName = QStringLiteral("外構部品\\門柱");
    element(11, ObjKind::Site, {{ox - 3000, oy - 3000}, {ox + W1 + 3000, oy - 3000}, {ox + W1 + 3000, oy + H + 3000},
                                {ox - 3000, oy + H + 3000}});
    // The rest of the storey-1 stair, linked as the stair input links it:
    // each part to the one below, the bottom part (the group's head) to the
    // top one.
    const int16_t landing = stairPart(1, ox + 2000, 910, 4, 0);
    const int16_t flight2 = stairPart(1, ox + 2910, 2100, 7, 7);
    gDrawNode[flight1].GroupHead = -1;
    gDrawNode[flight1].GroupNext = flight2;
    gDrawNode[landing].GroupHead = gDrawNode[flight2].GroupHead = flight1;
    gDrawNode[landing].GroupNext = flight1;
    gDrawNode[flight2].GroupNext = landing;
}

// The drawing emptied, with the wall-mounted fixture's definition in place.
inline void startDrawing()
{
    // The roof generator makes the visible roof pieces and the edge lines.
    YaneModule::InstallRoofBuilders();
    FileIOModule::InitDrawingData();
    if (BihinModule::FindBihinDef(kWallMountedCode) < 0) {
        const int16_t d = BihinModule::AllocBihinDef();
        if (d >= 0) {
            gBihinDef[d].Code = kWallMountedCode;
            gBihinDef[d].Name = QStringLiteral("棚");
            gBihinDef[d].Category = 2100;
        }
    }
}

// Houses stand this far apart, corner to corner, along each axis.
constexpr int32_t kHouseStep = 4 * kModule + 8000;

// A new drawing holding the house, tiles x tiles times side by side: the
// houses of a row share the planes of their front and back walls.
inline void Build(int tiles = 1)
{
    startDrawing();
    for (int i = 0; i < tiles; ++i)
        for (int j = 0; j < tiles; ++j)
            addHouse(i * kHouseStep, j * kHouseStep);
}

// A new drawing holding the house count times on a diagonal, each a step
// along both axes from the last: no two houses share a wall's plane or lie
// across the lines of each other's walls and roof edges.
inline void BuildApart(int count)
{
    startDrawing();
    for (int k = 0; k < count; ++k)
        addHouse(k * kHouseStep, k * kHouseStep);
}

// Slopes every roof plane of the house(s): each falls from the ridge of its
// storey to its own eave at the given pitch (in tenths), eaves at the
// storey's level, with the given level-soffit mode.
inline void SlopeRoofs(double pitch = 4.0, int16_t soffit = 0)
{
    ForEachOnList(10, [&](int16_t n) {
        if (!IsKindOf(gDrawNode[n], ObjKind::YanePlane) || gDrawNode[n].PointCount < 4)
            return;
        const DrawNode& d = gDrawNode[n];
        // Front planes start at their eave, 600 in front of a house's corner
        // (addHouse; houses stand kHouseStep apart).
        const bool front = (d.Points[0].y + 600) % kHouseStep == 0;
        const int32_t eave = front ? d.Points[0].y : d.Points[2].y;
        const PlanPoint p1{d.Points[0].x, eave}, p2{d.Points[0].x, front ? eave - 1000 : eave + 1000};
        YaneModule::SetYanePlaneEave(n, CommonETCModule::GetFloorLevel(d.Code), pitch, soffit, p1, p2);
    });
}

} // namespace TestHouse
