#pragma once
// Regions in plan millimetres: the point sets the polygon engine makes from
// room outlines and that hit tests, filters and clipping decisions ask
// "is this point inside?". A region is kept as its polygons (no
// rasterisation), so a test costs a few comparisons per side whatever the
// size of the polygon, and the answer is the one a GDI polygon region of
// the same outline gives: the integer point is inside when the winding
// number (or crossing parity, for the alternate fill) is non-zero, with the
// GDI border rule -- points on a left or top border are inside, on a right
// or bottom border outside (a rectangle (l,t)-(r,b) holds l..r-1, t..b-1).
//
// A default-constructed region is "none" (the 0 handle a failed creation
// gives). Regions are values: copies share their polygons, nothing needs
// deleting. platform::Region is the device-pixel region of a Dc; use
// PlanRegion::toDeviceRegion to draw or clip with one.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "plan/geometry/polygon_point.h"

class QPainterPath;

namespace platform {
class Region;
}

// Fill modes of CreatePolygonRgn (the GDI values).
constexpr int kRgnAlternate = 1;
constexpr int kRgnWinding = 2;

struct RegionBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const RegionBox&) const = default;
};

class PlanRegion {
public:
    PlanRegion() = default;
    // The region of one polygon (fewer than three points: an empty region).
    static PlanRegion fromPolygon(std::span<const PlanPoint> pts, int fillMode = kRgnWinding);
    static PlanRegion fromRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    static PlanRegion empty();

    bool isNull() const { return !root_; }
    explicit operator bool() const { return bool(root_); }

    bool contains(int32_t x, int32_t y) const;
    bool contains(PlanPoint p) const { return contains(p.x, p.y); }
    // A bounding box of the points inside (right/bottom exclusive).
    RegionBox bounds() const;

    // Set operations (GDI's RGN_OR, RGN_AND, RGN_DIFF, RGN_XOR). With a none
    // operand the result is none.
    static PlanRegion united(const PlanRegion& a, const PlanRegion& b);
    static PlanRegion intersected(const PlanRegion& a, const PlanRegion& b);
    static PlanRegion subtracted(const PlanRegion& a, const PlanRegion& b);
    static PlanRegion xored(const PlanRegion& a, const PlanRegion& b);
    PlanRegion translated(int32_t dx, int32_t dy) const;

    // The outline as a painter path in plan units (for drawing and debug).
    QPainterPath toPainterPath() const;
    // The region in device pixels of a canvas whose scale maps plan x to
    // (x - left) / scaleX pixels; each pixel whose top-left corner maps into
    // the region is kept (a rasterisation, for filling and clipping only).
    platform::Region toDeviceRegion(double left, double top, double scaleX, double scaleY) const;

    // True for a single axis-parallel rectangle.
    bool isRectangle() const;

    struct Node;

private:
    static PlanRegion combined(const PlanRegion& a, const PlanRegion& b, int op);
    explicit PlanRegion(std::shared_ptr<const Node> n) : root_(std::move(n)) {}
    std::shared_ptr<const Node> root_;
};

// GDI-style entry points for code that reads like its GDI original.
inline constexpr int kRgnAnd = 1, kRgnOr = 2, kRgnXor = 3, kRgnDiff = 4, kRgnCopy = 5;
inline constexpr int kRgnError = 0, kNullRegion = 1, kSimpleRegion = 2, kComplexRegion = 3;

PlanRegion CreatePolygonRgn(std::span<const PlanPoint> pts, int16_t n, int fillMode);
// dest = a (mode) b; returns kRgnError when an operand is none, otherwise
// kSimpleRegion for a rectangle, kComplexRegion else (kNullRegion when the
// bounding box is empty).
int CombineRgn(PlanRegion& dest, const PlanRegion& a, const PlanRegion& b, int mode);
bool PtInRegion(const PlanRegion& rgn, int32_t x, int32_t y);
void DeleteObject(PlanRegion& rgn); // makes it none
