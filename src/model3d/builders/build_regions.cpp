/*
 * Keeps point-test regions by node and offset, so that a repeated test costs a lookup.
 * OutlineRegion returns an entry at once if it was checked in the current plan index scope, and
 * otherwise compares the outline's count and hash before making the region again.
 * ClearOutlineRegions ends the references handed out before.
 */
#include "model3d/builders/build_regions.h"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "model3d/builders/plan_index.h"
#include "plan/model/object_store.h"
#include "plan/polygons/polygon_offset.h"
#include "platform/vb/error.h"

namespace {

struct Entry {
    // Matches no real count, so a new entry is made even for an outline without points.
    int32_t count = -1;
    uint64_t hash = 0;
    uint32_t checkedIn = 0; // the plan index scope it was last checked in
    PlanRegion region;
};

std::unordered_map<uint32_t, Entry>& cache()
{
    static std::unordered_map<uint32_t, Entry> entries;
    return entries;
}

// FNV-1a over the coordinates.
uint64_t fingerprint(std::span<const PlanPoint> pts)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](int32_t v) {
        for (int k = 0; k < 4; ++k) {
            h ^= uint8_t(uint32_t(v) >> (8 * k));
            h *= 1099511628211ull;
        }
    };
    for (const PlanPoint& p : pts) {
        mix(p.x);
        mix(p.y);
    }
    return h;
}

const PlanRegion& none()
{
    static const PlanRegion empty;
    return empty;
}

} // namespace

namespace Make3DModule {

const PlanRegion& OutlineRegion(int16_t node, int16_t d)
{
    if (!IsNodeIndex(node))
        return none();
    // Node 3 with d = -1 gives 0x0003FFFF; the uint16_t casts keep the sign of d out of the node
    // half.
    Entry& e = cache()[(uint32_t(uint16_t(node)) << 16) | uint16_t(d)];
    const uint32_t epoch = PlanIndexEpoch();
    if (epoch != 0 && e.checkedIn == epoch)
        return e.region;
    e.checkedIn = epoch;
    const DrawNode& n = gDrawNode[node];
    const int32_t count = std::clamp<int32_t>(n.PointCount, 0, int32_t(n.Points.size()));
    const std::span<const PlanPoint> pts(n.Points.data(), std::size_t(count));
    const uint64_t hash = fingerprint(pts);
    if (e.count == count && e.hash == hash)
        return e.region;
    // Stored before the attempt, so a failing outline keeps its null region and is not tried again
    // until its points change.
    e.count = count;
    e.hash = hash;
    e.region = PlanRegion();
    try {
        e.region = d != 0 ? GaisyuModule::CreateOffsetPolygonRgn(pts, int16_t(count), d)
                          : CreatePolygonRgn(pts, int16_t(count), kRgnWinding);
    } catch (const vb::RuntimeError&) {
        // an outline that cannot be offset holds no point
    }
    return e.region;
}

void ClearOutlineRegions() { cache().clear(); }

} // namespace Make3DModule
