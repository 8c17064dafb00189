#pragma once
// A sample house built through the store's operations: rooms on a grid of
// 910 mm modules on each storey, a wall along every room side, and roof
// planes over the top storey. Shared by the plan window tests and the
// redraw benchmark.
#include <cstdint>

#include <QString>

#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"

namespace SampleHouse {

inline int16_t element(int16_t list, int16_t kind, std::initializer_list<PlanPoint> pts, int16_t code = 0)
{
    const int16_t n = CommonETCModule::AddDrawLink(list);
    if (n < 0)
        return n;
    DrawNode& d = gDrawNode[n];
    d.Kind = kind;
    d.Code = code;
    d.Points.redim(int32_t(pts.size()) - 1);
    int i = 0;
    for (const PlanPoint& p : pts)
        d.Points[i++] = p;
    d.PointCount = int16_t(pts.size());
    if (kind == ObjKind::Room) {
        d.RecIndex = FileIOModule::AllocRoomRec(n);
    } else if (kind == ObjKind::Kabe) {
        d.RecIndex = FileIOModule::AllocKabeRec();
        gKabeRec[d.RecIndex].Owner = n;
        gKabeRec[d.RecIndex].Heights1.redim(2);
        gKabeRec[d.RecIndex].Heights2.redim(2);
    } else if (kind == ObjKind::YanePlane) {
        d.RecIndex = FileIOModule::AllocYaneRec();
        gYaneRec[d.RecIndex].Owner = n;
    }
    return n;
}

inline void room(int16_t list, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const QString& name, int16_t fill,
                 int32_t colour)
{
    const int16_t n = element(list, ObjKind::Room, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    RoomRec& r = gRoomRec[gDrawNode[n].RecIndex];
    r.RoomName = name;
    r.LabelText = name;
    r.LabelPos = {(x1 + x2) / 2, (y1 + y2) / 2};
    r.FillStyle = fill;
    r.Color = colour;
    r.LabelMode = 0;
    r.Area = double(x2 - x1) * double(y2 - y1);
}

// cols x rows rooms of `module` on storeys 1..storeys; returns the element count.
inline int Build(int cols = 4, int rows = 3, int storeys = 3, int32_t module = 1820)
{
    FileIOModule::InitDrawingData();
    static const char16_t* names[] = {u"LDK", u"和室", u"洋室", u"浴室", u"玄関", u"寝室", u"書斎", u"納戸"};
    static const int32_t colours[] = {0xE0F0FF, 0xD0F0D0, 0xFFF0E0, 0xF0E0F0};
    int count = 0;
    for (int16_t k = 1; k <= storeys; ++k) {
        const int16_t rooms = k;            // lists 1-3
        const int16_t walls = int16_t(6 + k); // lists 7-9
        const int c = cols - (k - 1);
        for (int i = 0; i < c; ++i)
            for (int j = 0; j < rows; ++j) {
                const int32_t x1 = i * module, y1 = j * module, x2 = x1 + module, y2 = y1 + module;
                room(rooms, x1, y1, x2, y2, QString::fromUtf16(names[(i + j * c + k) % 8]), int16_t((i + j) % 3),
                     colours[(i + j + k) % 4]);
                ++count;
                // The sides of the room: top and left always, right and bottom at the edge.
                element(walls, ObjKind::Kabe, {{x1, y1}, {x2, y1}});
                element(walls, ObjKind::Kabe, {{x1, y1}, {x1, y2}});
                count += 2;
                if (i == c - 1) {
                    element(walls, ObjKind::Kabe, {{x2, y1}, {x2, y2}});
                    ++count;
                }
                if (j == rows - 1) {
                    element(walls, ObjKind::Kabe, {{x1, y2}, {x2, y2}});
                    ++count;
                }
            }
        // Two roof planes over the storey, meeting at the ridge.
        const int32_t w = c * module, h = rows * module, e = 600;
        element(10, ObjKind::YanePlane, {{-e, -e}, {w + e, -e}, {w + e, h / 2}, {-e, h / 2}}, k);
        element(10, ObjKind::YanePlane, {{-e, h / 2}, {w + e, h / 2}, {w + e, h + e}, {-e, h + e}}, k);
        count += 2;
    }
    return count;
}

} // namespace SampleHouse
