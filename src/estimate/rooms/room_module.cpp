#include "estimate/rooms/room_module.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/canvas.h"

namespace {

struct Seg {
    int a1, b1, a2, b2; // in modules
};

// Segments of layouts 1-6 in multiples of the module (layout 0 depends on
// the side length and is built by the caller).
std::vector<Seg> layoutSegments(int16_t layout)
{
    const std::vector<Seg> six{{1, 0, 1, 4}, {1, 1, 3, 1}, {0, 2, 1, 2}, {2, 1, 2, 3}, {1, 3, 3, 3}};
    switch (layout) {
    case 1: return {{0, 1, 2, 1}, {1, 1, 1, 3}};
    case 2: return {{0, 1, 2, 1}, {1, 1, 1, 3}, {0, 3, 2, 3}};
    case 3: return {{0, 1, 2, 1}, {2, 0, 2, 2}, {1, 1, 1, 3}, {1, 2, 3, 2}};
    case 4: return six;
    case 5: {
        auto s = six;
        s.push_back({3, 0, 3, 4});
        s.push_back({3, 2, 4, 2});
        return s;
    }
    case 6: {
        auto s = layoutSegments(5);
        s.push_back({0, 4, 4, 4});
        s.push_back({2, 4, 2, 5});
        return s;
    }
    default: return {};
    }
}

} // namespace

namespace RoomModule {

void DrawRoomInnerLines(platform::Canvas& canvas, int16_t node)
{
    if (!IsNodeIndex(node))
        return;
    const DrawNode& n = gDrawNode[node];
    const RoomRec* rec = gRoomRec.find(n.RecIndex);
    if (!rec || (rec->Flags & 0xF) != 11 || n.PointCount != 4 || !n.Points.inRange(3))
        return;
    PlanVec prev;
    double prevLen = 0;
    CommonETCModule::VectorAndLength(n.Points[3], n.Points[0], prev, prevLen);
    int16_t s = 3;
    int32_t d = RoundToLong(prevLen);
    for (int i = 0; i < 4; ++i) {
        PlanVec cur;
        double len = 0;
        CommonETCModule::VectorAndLength(n.Points[i], n.Points[(i + 1) % 4], cur, len);
        if (!(len > 0) || !(prevLen > 0))
            return;
        // VectorAndLength gives unit vectors: the dot product is the cosine.
        if (std::fabs(CommonModule::Dot2D(prev, cur)) > 0.001)
            return;
        const int32_t l = RoundToLong(len);
        if (l < d) {
            d = l;
            s = int16_t(i);
        }
        prev = cur;
        prevLen = len;
    }
    if (rec->Module < INT16_MIN || rec->Module > INT16_MAX || rec->Module <= 0)
        return;
    const int32_t m = rec->Module;
    const int64_t mm = int64_t(m) * m;
    if (mm > INT32_MAX)
        return;
    const int32_t cls = RoundToLong(rec->Area / (double(mm) * 0.2));
    int16_t layout = 7;
    int32_t need = 0;
    switch (cls) {
    case 20: layout = 0; break;
    case 30: layout = 1; need = 2; break;
    case 40: layout = 2; need = 2; break;
    case 45: layout = 3; need = 3; break;
    case 60: layout = 4; need = 3; break;
    case 80: layout = 5; need = 4; break;
    case 100: layout = 6; need = 4; break;
    default: return;
    }
    if (layout == 0 ? (d % m != 0) : (d != need * m))
        return;
    DrawTatamiLines(canvas, layout, n.Points[s], n.Points[(s + 1) % 4], m);
}

void DrawTatamiLines(platform::Canvas& canvas, int16_t layout, PlanPoint q, PlanPoint r, int32_t m)
{
    const double dx = double(r.x) - q.x, dy = double(r.y) - q.y;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (L < 0.1)
        return;
    const double c = dx / L, s = dy / L;
    canvas.setDrawWidth(1);
    std::vector<Seg> segs;
    if (layout == 0) {
        if (std::fabs(L - m) >= 0.1)
            segs = {{0, 1, 2, 1}};
        else
            segs = {{0, 2, 1, 2}};
    } else {
        segs = layoutSegments(layout);
    }
    auto map = [&](int a, int b, double& x, double& y) {
        const double u = double(a) * m, v = double(b) * m;
        x = std::trunc(u * c - v * s) + q.x;
        y = std::trunc(u * s + v * c) + q.y;
    };
    for (const Seg& g : segs) {
        double x1, y1, x2, y2;
        map(g.a1, g.b1, x1, y1);
        map(g.a2, g.b2, x2, y2);
        canvas.Line(x1, y1, x2, y2, 0);
    }
}

void UpdateRoomLabel(int16_t) {}

} // namespace RoomModule
