#include "model3d/builders/roof_edge_walls.h"

#include <cmath>

#include "program/pending.h"

namespace Make3DModule {

bool SegmentToBox(PlanPoint a, PlanPoint b, PointArray& box, int16_t halfWidth)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len < 0.1)
        return false;
    const double w = halfWidth, ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    auto corner = [](double x, double y) {
        // Half added, then truncated towards zero.
        return PlanPoint{int32_t(std::trunc(x + 0.5)), int32_t(std::trunc(y + 0.5))};
    };
    if (box.ubound() < 3)
        box.redimPreserve(3);
    box[0] = corner(a.x - w * ux + w * nx, a.y - w * uy + w * ny);
    box[1] = corner(b.x + w * ux + w * nx, b.y + w * uy + w * ny);
    box[2] = corner(b.x + w * ux - w * nx, b.y + w * uy - w * ny);
    box[3] = corner(a.x - w * ux - w * nx, a.y - w * uy - w * ny);
    return true;
}

void MakeYaneEdgeLine3D(int16_t, PlanPoint, PlanPoint)
{
    NotePendingService("Make3DModule::MakeYaneEdgeLine3D");
}

} // namespace Make3DModule
