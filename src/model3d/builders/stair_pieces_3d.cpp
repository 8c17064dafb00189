/*
 * Builds what runs along the sides of a stair part: side walls, sloping boards and handrails.
 * Walls and boards are worked out in a Frame laid on their line, as distance along, height and
 * distance sideways, then turned into corners for the face adders, and mark() keys the faces that
 * were kept. Handrails go another way: the model's faces are loaded or copied onto the end of the
 * face table, transformed in place and keyed. gKaidanBuild carries state between calls, so the
 * wall texture must be set before a wall is built and the rail template reset before a build's
 * first rail.
 */
#include "model3d/builders/stair_pieces_3d.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QFileInfo>

#include "model3d/builders/mark_owner.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/shape_readers.h"
#include "plan/polygons/polygon_debug.h"
#include "platform/io/folders.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace KaidanModule {

KaidanBuildState gKaidanBuild;

namespace {

constexpr int16_t kMarkWall = 29, kMarkKeta = 28, kMarkTesuri = 27;

// Rounds half to even (2.5 gives 2, 3.5 gives 4) and clamps, because casting a double beyond the
// int32 range is undefined.
int32_t toLong(double v) { return int32_t(std::clamp<double>(vb::RoundEven(v), INT32_MIN, INT32_MAX)); }

// A line's plan frame: u along it, v to its right.
struct Frame {
    TDVertex p;
    double L = 0, ex = 0, ey = 0;
    // A line without length keeps ex and ey at 0, so at() would put every corner on the start
    // point; the builders below turn such lines away first.
    Frame(TDVertex start, TDVertex end) : p(start)
    {
        const double dx = double(end.X) - start.X, dy = double(end.Y) - start.Y;
        L = std::sqrt(dx * dx + dy * dy);
        if (L > 0) {
            ex = dx / L;
            ey = dy / L;
        }
    }
    // From a start of (1000, 2000) along +X, at(500, h, 50) gives X 1500 and Y 2050.
    TDVertex at(double u, double h, double v) const
    {
        return {toLong(p.X + u * ex - v * ey), toLong(h), toLong(p.Y + u * ey + v * ex)};
    }
};

// Keys a face the adder committed; a face without area takes no serial.
void mark(int32_t face, int16_t type)
{
    if (face < gTDFaceCount)
        TDMarkModule::ApplyFaceMark(Make3DModule::GetMarkOwner(), type, Make3DModule::NextMarkSerial(), face);
}

void quad(const vb::Array<TDVertex>& p, int16_t a, int16_t b, int16_t c, int16_t d, int16_t texture, int16_t type)
{
    mark(TDModule::AddQuadFace(p, a, b, c, d, texture, 0), type);
}

void debugSegment(TDVertex a, TDVertex b, uint32_t colour)
{
    if (gDebug == 0)
        return;
    platform::PictureBox* canvas = GaisyuModule::DebugPlanCanvas();
    GaisyuModule::DebugDrawSegment(a.X, a.Y, b.X, b.Y, colour, canvas);
}

// Stacks one to three closed boxes, each starting where the one below ended. Heights are added to
// the line's own height at each end, so the wall follows a sloping line and its top may slope
// differently.
void plainWall(const Frame& f, int32_t hs0, int32_t he0, bool startCap, bool endCap, bool startExtend,
               bool endExtend, int64_t startHeight, int64_t endHeight, bool lowOnly)
{
    // 50 is half the wall's thickness, so an extended end fills the corner with a wall that meets
    // it at right angles.
    const double a = startExtend ? 50 : 0, b = endExtend ? 50 : 0;
    // Band tops above each end; one band when either end is low.
    std::vector<std::pair<int64_t, int64_t>> tops;
    // With 1200 at both ends the tops are 400, 1100 and 1200, and lowOnly keeps 0 to 400. At 800
    // or less the lowest top would sink to zero or below, so the wall stays whole and lowOnly
    // changes nothing.
    if (startHeight <= 800 || endHeight <= 800) {
        tops = {{startHeight, endHeight}};
    } else {
        tops = {{startHeight - 800, endHeight - 800}, {startHeight - 100, endHeight - 100}, {startHeight, endHeight}};
    }
    if (lowOnly)
        tops.resize(1);
    int64_t bottomS = 0, bottomE = 0;
    vb::Array<TDVertex> c(7);
    for (const auto& [topS, topE] : tops) {
        const double s0 = double(hs0) + double(bottomS), e0 = double(he0) + double(bottomE);
        const double s1 = double(hs0) + double(topS), e1 = double(he0) + double(topE);
        // Corners 0 to 3 go round the bottom and 4 to 7 stand above them in the same order; the
        // index lists below depend on this pairing.
        c[0] = f.at(-a, s0, -50);
        c[1] = f.at(-a, s0, 50);
        c[2] = f.at(f.L + b, e0, 50);
        c[3] = f.at(f.L + b, e0, -50);
        c[4] = f.at(-a, s1, -50);
        c[5] = f.at(-a, s1, 50);
        c[6] = f.at(f.L + b, e1, 50);
        c[7] = f.at(f.L + b, e1, -50);
        const int16_t tex = gKaidanWallTex;
        quad(c, 1, 2, 6, 5, tex, kMarkWall);
        quad(c, 3, 0, 4, 7, tex, kMarkWall);
        if (startCap)
            quad(c, 0, 1, 5, 4, tex, kMarkWall);
        if (endCap)
            quad(c, 2, 3, 7, 6, tex, kMarkWall);
        quad(c, 3, 2, 1, 0, tex, kMarkWall);
        quad(c, 4, 5, 6, 7, tex, kMarkWall);
        debugSegment(c[1], c[2], 0xFF00FF);
        bottomS = topS;
        bottomE = topE;
    }
}

// Draws the board's side as one outline, places it at v -50 and 50 and joins the two. For 3 steps,
// going 250, length 750 and heights -200 to 400 the outline is (0,170), (280,170), (280,370),
// (530,370), (530,570), (750,570), then (750,400) and (0,-200) along the underside.
void steppedWall(const Frame& f, int32_t hs0, int32_t he0, int32_t steps, float going)
{
    // A board of more corners than a face can hold is no stair.
    const int64_t n = 2 * int64_t(steps) + 2;
    // The two copies of the outline need 2n vertices with int16_t indices, hence half that type's
    // range.
    if (n > INT16_MAX / 2)
        return;
    const float rs = float(double(he0) - hs0) / float(steps);
    const float g = going > 0 ? going : float(f.L / steps);
    struct UH {
        double u, h;
    };
    std::vector<UH> outline;
    for (int32_t i = 0; i < steps; ++i) {
        const double h = vb::RoundEven(float(hs0) + float(i + 1) * rs + 170.0f);
        outline.push_back({double(float(i) * g) + (i == 0 ? 0 : 30), h});
        outline.push_back({double(float(i + 1) * g) + (i == steps - 1 ? 0 : 30), h});
    }
    // Steps times going can differ from the line's length; pinning the last tread point keeps it
    // straight above the end of the underside.
    outline.back().u = vb::RoundEven(f.L);
    outline.push_back({vb::RoundEven(f.L), double(he0)});
    outline.push_back({0, double(hs0)});
    const int16_t m = int16_t(outline.size());
    vb::Array<TDVertex> p(2 * m - 1);
    for (int16_t i = 0; i < m; ++i) {
        p[i] = f.at(outline[i].u, outline[i].h, -50);
        p[m + i] = f.at(outline[i].u, outline[i].h, 50);
    }
    vb::Array<int16_t> ring(m - 1);
    for (int16_t i = 0; i < m; ++i)
        ring[i] = i;
    mark(TDModule::AddPolygonFace(p, ring, m, gKaidanWallTex), kMarkWall);
    // The second copy is walked backwards, from vertex 2m-1 down to m, so the two sides face
    // opposite ways.
    for (int16_t i = 0; i < m; ++i)
        ring[i] = int16_t(2 * m - 1 - i);
    mark(TDModule::AddPolygonFace(p, ring, m, gKaidanWallTex), kMarkWall);
    // The last two outline points are the ends of the underside: with m = 8 they are 6 and 7, and
    // their partners across the board 14 and 15.
    const int16_t endBase = int16_t(m - 2), startBase = int16_t(m - 1);
    quad(p, int16_t(m + endBase), int16_t(m + startBase), startBase, endBase, gKaidanWallTex, kMarkWall);
    quad(p, int16_t(m + startBase), m, 0, startBase, gKaidanWallTex, kMarkWall);
    if (gDebug != 0) {
        for (int16_t i : {int16_t(0), int16_t(m - 3)}) {
            GaisyuModule::DebugDrawPoint(p[i].X, p[i].Y, 0xFFFF00);
            GaisyuModule::DebugDrawPoint(p[m + i].X, p[m + i].Y, 0xFF00);
        }
    }
}

TDBounds currentBounds()
{
    TDBounds b;
    TDModule::GetModelBounds(b.MinX, b.MinH, b.MinY, b.MaxX, b.MaxH, b.MaxY);
    return b;
}

void restoreBounds(const TDBounds& b) { TDModule::SetModelBounds(b.MinX, b.MinH, b.MinY, b.MaxX, b.MaxH, b.MaxY); }

// Appends the handrail faces: the first rail of a build reads the model,
// later rails copy the faces it gave, in the same order.
bool appendTesuriFaces(const QString& path, const TDBounds& kept)
{
    TesuriTemplate& rail = gKaidanBuild.rail;
    if (!rail.tried) {
        // Set before the load, so a model that cannot be read is tried once per build and later
        // rails stop at the loaded test.
        rail.tried = true;
        const auto& load = TDXModule::ShapeReaders().LoadShapeFile;
        if (!load)
            return false;   // no shape readers handed over (a bare test set-up)
        const int32_t first = gTDFaceCount;
        const bool read = load(path, 1.0f, QStringLiteral("tdd"), 0, true);
        restoreBounds(kept);
        if (!read || gTDFaceCount <= first)
            return false;
        rail.first = first;
        rail.end = gTDFaceCount;
        // Copied now because the caller next transforms these faces in place; a later copy would
        // carry the first rail's position into the others.
        rail.faces.assign(gTDFace.begin() + first, gTDFace.begin() + rail.end);
        rail.loaded = true;
        return true;
    }
    if (!rail.loaded)
        return false;
    const int32_t n = int32_t(rail.faces.size());
    TDModule::ReserveFaces(n);
    // Links inside the template move with it: for faces loaded from 100 and copied to 500 the
    // shift is 400, and a parent of 105 becomes 505.
    const int32_t first = gTDFaceCount, shift = first - rail.first;
    auto inside = [&](int32_t i) { return i >= rail.first && i < rail.end; };
    for (int32_t k = 0; k < n; ++k) {
        TDFace copy = rail.faces[std::size_t(k)];
        // A parent outside the loaded range makes the face its own parent, and a sub-face link
        // outside it becomes -1, so no copy is tied to a stranger's face.
        copy.ParentIndex = inside(copy.ParentIndex) ? copy.ParentIndex + shift : first + k;
        copy.NextSub = inside(copy.NextSub) ? copy.NextSub + shift : -1;
        copy.Mark = -1;
        gTDFace[first + k] = std::move(copy);
    }
    gTDFaceCount += n;
    return true;
}

} // namespace

void ResetTesuriTemplate() { gKaidanBuild.rail = TesuriTemplate{}; }

void MakeKaidanKabe3D(TDVertex start, TDVertex end, bool startCap, bool endCap, bool startExtend, bool endExtend,
                      int32_t startHeight, int32_t endHeight, bool lowOnly, int16_t construction, int32_t steps,
                      float going)
{
    const Frame f(start, end);
    if (f.L < 0.0001)
        return;
    // The stepped board ignores the caps, extensions, both heights and lowOnly.
    if (steps >= 1 && construction == 1)
        steppedWall(f, start.Height, end.Height, steps, going);
    else
        plainWall(f, start.Height, end.Height, startCap, endCap, startExtend, endExtend, startHeight, endHeight,
                  lowOnly);
}

// Makes two parallelograms 60 apart and closes the edges between them. The given line is the
// board's lower edge.
void MakeKaidanKeta3D(TDVertex start, TDVertex end, int32_t offset, int16_t texture)
{
    const Frame f(start, end);
    const float dx = float(double(end.X) - start.X), dy = float(double(end.Y) - start.Y);
    const float dh = float(double(end.Height) - start.Height);
    const float L = std::sqrt(dx * dx + dy * dy);
    if (!(L >= 0.0001f))
        return;
    // Upright depth: 200 on a level line, 250 for a rise of 2000 over 4000 (0.25 + 1, times 200).
    const double t = vb::RoundEven(double(dh * dh / (L * L) + 1.0f) * 200.0);
    const double uEnd = vb::RoundEven(L), o = offset;
    vb::Array<TDVertex> k(7);
    for (int side = 0; side < 2; ++side) {
        const double v = side == 0 ? o - 30 : o + 30;
        const int b = 4 * side;
        k[b + 0] = f.at(0, start.Height, v);
        k[b + 1] = f.at(0, double(start.Height) + t, v);
        k[b + 2] = f.at(uEnd, double(end.Height) + t, v);
        k[b + 3] = f.at(uEnd, end.Height, v);
    }
    quad(k, 0, 1, 2, 3, texture, kMarkKeta);
    quad(k, 4, 7, 6, 5, texture, kMarkKeta);
    vb::Array<int16_t> ring(3);
    for (int16_t i = 0; i < 4; ++i) {
        const int16_t next = int16_t((i + 1) % 4);
        ring[0] = int16_t(i + 4);
        ring[1] = int16_t(next + 4);
        ring[2] = next;
        ring[3] = i;
        mark(TDModule::AddPolygonFace(k, ring, 4, texture), kMarkKeta);
    }
}

// The direction is read before any point moves. Offset 100 takes a line from (0,0) to (1000,0) to
// Y 100; a line without length is neither moved nor raised.
void OffsetTesuriLine(vb::Array<TDVertex>& points, int16_t count, int16_t offset, int32_t raise)
{
    if (!points.inRange(1))
        return;
    const double dx = double(points[1].X) - points[0].X, dy = double(points[1].Y) - points[0].Y;
    const double D = std::sqrt(dx * dx + dy * dy);
    // A line without length has no side to move to.
    if (D == 0)
        return;
    const double mx = -dy / D * offset, my = dx / D * offset;
    for (int32_t i = 0; i < count; ++i) {
        TDVertex* p = points.find(i);
        if (!p)
            break;
        p->X = toLong(p->X + mx);
        p->Y = toLong(p->Y + my);
        p->Height = toLong(double(p->Height) + raise);
    }
}

// Fills rows of five for X, height and Y, the fourth entry being the start point. For a run of
// 3000 along X and a rise of 4000 the length is 5000, so m[0] is 0.6 * 5 = 3 and m[5] is 0.8 * 5 =
// 4: model x 1000 lands 3000 along and 4000 up.
void TesuriMatrix(TDVertex start, TDVertex end, TransformMatrix& m)
{
    const double dx = double(end.X) - start.X, dy = double(end.Y) - start.Y, dh = double(end.Height) - start.Height;
    const double L3 = std::sqrt(dx * dx + dy * dy + dh * dh);
    const float L2 = std::sqrt(float(dx * dx + dy * dy));
    m.fill(0);
    if (L3 == 0 || L2 == 0)
        return;
    const double c = float(L2 / L3), s = float(dh / L3);
    const double a = float(dx / L2), b = float(dy / L2);
    const double sx = L3 / 1000, sh = 0.05, sy = 0.05;
    m[0] = a * c * sx;
    m[1] = -a * s * sh;
    m[2] = -b * sy;
    m[3] = start.X;
    m[5] = s * sx;
    m[6] = c * sh;
    m[7] = 0;
    m[8] = start.Height;
    m[10] = b * c * sx;
    m[11] = -b * s * sh;
    m[12] = a * sy;
    m[13] = start.Y;
    m[24] = 1;
}

void PlaceTesuriModel(TDVertex start, TDVertex end, int16_t owner)
{
    // A rail line under a millimetre in plan has no direction to follow.
    const double dx = double(end.X) - start.X, dy = double(end.Y) - start.Y;
    if (std::sqrt(dx * dx + dy * dy) < 1.0)
        return;
    TransformMatrix m{};
    TesuriMatrix(start, end, m);
    const TDBounds kept = currentBounds();
    const std::optional<QString> path = platform::resolveInFolder(gDataFolder, QStringLiteral("手摺/手摺.tdd"));
    if (!path || !QFileInfo(*path).isFile())
        return;
    const int32_t first = gTDFaceCount;
    if (!appendTesuriFaces(*path, kept))
        return;
    Make3DModule::TransformFaces(first, gTDFaceCount, m, 0);
    // The moved rail must not widen the house's bounds either.
    restoreBounds(kept);
    for (int32_t f = first; f < gTDFaceCount; ++f) {
        // The serial runs on across the rails of one part, since they share an owner; restarting
        // it for each rail would repeat keys.
        TDMarkModule::ApplyFaceMark(owner, kMarkTesuri, gTesuriSerial, f);
        gTesuriSerial = int16_t(gTesuriSerial + 1);
    }
}

} // namespace KaidanModule
