#pragma once
// Checks on a built model that hold for every builder: faces with an area and
// a plane their vertices lie in, sub-face chains that end, solids closed by
// their faces with outward windings, perimeter skins facing away from their
// storey, and the {owner, type, serial} keys of the faces in build order.
// Header-only: the model tests, the window tests and the benches share it.
#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "plan/derived/perimeter.h"
#include "plan/model/object_store.h"
#include "plan/polygons/regions.h"

namespace ModelCheck {

struct Problem {
    int32_t face = -1;
    std::string what;
};

struct Key {
    int16_t owner = 0, type = 0, serial = 0;
    auto operator<=>(const Key&) const = default;
};

namespace detail {

struct V3 {
    double x = 0, h = 0, y = 0;
};
inline V3 sub(V3 a, V3 b) { return {a.x - b.x, a.h - b.h, a.y - b.y}; }
inline V3 cross(V3 a, V3 b) { return {a.h * b.y - a.y * b.h, a.y * b.x - a.x * b.y, a.x * b.h - a.h * b.x}; }
inline double dot(V3 a, V3 b) { return a.x * b.x + a.h * b.h + a.y * b.y; }
inline double norm(V3 a) { return std::sqrt(dot(a, a)); }

using P = std::tuple<int32_t, int32_t, int32_t>;   // x, height, y
inline P key(const TDVertex& v) { return {v.X, v.Height, v.Y}; }
inline V3 v3(const P& p) { return {double(std::get<0>(p)), double(std::get<1>(p)), double(std::get<2>(p))}; }

inline bool validFace(int32_t f) { return f >= 0 && f < gTDFaceCount && f <= gTDFace.ubound(); }

// The ring of a face as points, or empty when an index is out of the tables.
inline std::vector<P> ring(int32_t f)
{
    std::vector<P> out;
    const TDFace& face = gTDFace[f];
    for (int k = 0; k < face.VertexMax; ++k) {
        const int32_t v = k <= face.Vertex.ubound() ? face.Vertex[k] : -1;
        if (v < 0 || v >= gTDVertexCount)
            return {};
        out.push_back(key(gTDVertex[v]));
    }
    return out;
}

// Newell's vector of a ring: its length is twice the area.
inline V3 newell(const std::vector<P>& r)
{
    V3 n;
    for (size_t i = 0; i < r.size(); ++i) {
        const V3 p = v3(r[i]), q = v3(r[(i + 1) % r.size()]);
        n.x += (p.h - q.h) * (p.y + q.y);
        n.h += (p.y - q.y) * (p.x + q.x);
        n.y += (p.x - q.x) * (p.h + q.h);
    }
    return n;
}

} // namespace detail

// Each face in [first, end): at least 3 distinct vertices, an area of 1 mm²
// or more, every vertex within 1 mm of the face's plane, and a chain of
// parents and of sub-faces that ends within the face count.
inline std::vector<Problem> CheckFaces(int32_t first, int32_t end)
{
    using namespace detail;
    std::vector<Problem> out;
    for (int32_t f = std::max<int32_t>(first, 0); f < end && validFace(f); ++f) {
        const TDFace& face = gTDFace[f];
        const std::vector<P> r = ring(f);
        if (r.size() != size_t(std::max<int16_t>(face.VertexMax, 0))) {
            out.push_back({f, "vertex index outside the vertex table"});
            continue;
        }
        if (std::set<P>(r.begin(), r.end()).size() < 3) {
            out.push_back({f, "fewer than 3 distinct vertices"});
            continue;
        }
        if (norm(newell(r)) / 2 < 1) {
            out.push_back({f, "area below 1 mm2"});
            continue;
        }
        const double* pl = face.Plane;
        for (const P& p : r) {
            const V3 v = v3(p);
            if (std::fabs(pl[0] * v.x + pl[1] * v.h + pl[2] * v.y + pl[3]) > 1) {
                out.push_back({f, "vertex more than 1 mm off the plane"});
                break;
            }
        }
        // Parents up to a top face (its own parent), and the sub-face chain.
        int32_t p = f, links = 0;
        while (validFace(p) && gTDFace[p].ParentIndex != p && links <= gTDFaceCount) {
            p = gTDFace[p].ParentIndex;
            ++links;
        }
        if (!validFace(p) || links > gTDFaceCount)
            out.push_back({f, "parent chain does not end at a top face"});
        int32_t s = face.NextSub;
        links = 0;
        while (s != -1 && validFace(s) && links <= gTDFaceCount) {
            s = gTDFace[s].NextSub;
            ++links;
        }
        if (s != -1)
            out.push_back({f, links > gTDFaceCount ? "sub-face chain is a cycle" : "sub-face index out of range"});
    }
    return out;
}

// The faces of one solid: once every edge is split at the solid's vertices
// lying on it, each directed edge is met by an opposite one, except (with
// allowOpenLoop) the edges of one closed loop (a top left out); the volume,
// the open loop closed by a fan, is positive (outward windings).
inline std::vector<Problem> CheckClosedSolid(const std::vector<int32_t>& faces, bool allowOpenLoop,
                                             std::vector<detail::P>* openLoop = nullptr)
{
    using namespace detail;
    std::vector<Problem> out;
    const int32_t tag = faces.empty() ? -1 : faces.front();
    std::vector<std::vector<P>> rings;
    std::set<P> points;
    for (int32_t f : faces) {
        if (!validFace(f)) {
            out.push_back({f, "face index out of range"});
            return out;
        }
        rings.push_back(ring(f));
        points.insert(rings.back().begin(), rings.back().end());
    }
    if (rings.empty()) {
        out.push_back({tag, "no faces"});
        return out;
    }
    // Directed edges, each split at the solid's vertices strictly inside it.
    std::map<std::pair<P, P>, int> edges;
    for (const std::vector<P>& r : rings)
        for (size_t i = 0; i < r.size(); ++i) {
            const P a = r[i], b = r[(i + 1) % r.size()];
            if (a == b)
                continue;
            const V3 va = v3(a), d = sub(v3(b), va);
            const double len2 = dot(d, d);
            std::vector<std::pair<double, P>> cuts{{0.0, a}, {1.0, b}};
            for (const P& q : points) {
                if (q == a || q == b)
                    continue;
                const V3 w = sub(v3(q), va);
                const double t = dot(w, d) / len2;
                if (t <= 0 || t >= 1)
                    continue;
                if (norm(cross(w, d)) / std::sqrt(len2) <= 0.5)
                    cuts.push_back({t, q});
            }
            std::sort(cuts.begin(), cuts.end());
            for (size_t k = 0; k + 1 < cuts.size(); ++k)
                ++edges[{cuts[k].second, cuts[k + 1].second}];
        }
    // Edges not met by an opposite one.
    std::map<P, P> open;
    bool branched = false;
    for (const auto& [e, count] : edges) {
        const auto rev = edges.find({e.second, e.first});
        const int back = rev == edges.end() ? 0 : rev->second;
        if (count <= back)
            continue;   // met, or counted from the other side
        if (count - back != 1 || open.count(e.first))
            branched = true;
        open[e.first] = e.second;
    }
    std::vector<P> loop;
    if (!open.empty()) {
        if (!allowOpenLoop || branched) {
            out.push_back({tag, "open edges: the faces do not close a solid"});
        } else {
            P at = open.begin()->first;
            for (size_t k = 0; k <= open.size(); ++k) {
                loop.push_back(at);
                const auto next = open.find(at);
                if (next == open.end())
                    break;
                at = next->second;
                if (at == loop.front())
                    break;
            }
            if (loop.size() != open.size() || at != loop.front())
                out.push_back({tag, "open edges do not form one closed loop"});
        }
    }
    // Signed volume about one of the solid's points.
    const V3 o = v3(*points.begin());
    double volume6 = 0;
    auto fan = [&](const std::vector<P>& r) {
        for (size_t i = 1; i + 1 < r.size(); ++i)
            volume6 += dot(sub(v3(r[0]), o), cross(sub(v3(r[i]), o), sub(v3(r[i + 1]), o)));
    };
    for (const std::vector<P>& r : rings)
        fan(r);
    if (!loop.empty()) {
        // The missing cap runs the open edges backwards.
        std::reverse(loop.begin(), loop.end());
        fan(loop);
    }
    // The winding of a ring (Newell's vector) points outwards for a
    // positive volume in this (x, height, y) frame.
    if (!(volume6 > 0))
        out.push_back({tag, "volume not positive: the faces wind inwards"});
    if (openLoop)
        *openLoop = loop;
    return out;
}

// The model faces whose mark belongs to owner, of one of the types (all
// types for an empty list), in face order.
inline std::vector<int32_t> FacesOf(int16_t owner, std::initializer_list<int16_t> types)
{
    std::vector<int32_t> out;
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
        const int32_t m = gTDFace[f].Mark;
        if (m < 0 || m > gFaceMarks.ubound())
            continue;
        const FaceMarkRec& r = gFaceMarks[m];
        if (r.owner != owner)
            continue;
        if (types.size() == 0 || std::find(types.begin(), types.end(), r.markType) != types.end())
            out.push_back(f);
    }
    return out;
}

// The skins (type 12) of the storey's perimeter: a point 200 mm from each
// one's centre along its horizontal normal lies outside the perimeter.
inline std::vector<Problem> CheckSkinsFaceOut(int16_t storey)
{
    using namespace detail;
    std::vector<Problem> out;
    const int16_t node = GaisyuModule::FindStoreyPerimeter(storey);
    if (!IsNodeIndex(node)) {
        out.push_back({-1, "the storey has no perimeter"});
        return out;
    }
    const DrawNode& d = gDrawNode[node];
    std::vector<PlanPoint> outline;
    for (int16_t i = 0; i < d.PointCount && i <= d.Points.ubound(); ++i)
        outline.push_back(d.Points[i]);
    const PlanRegion region = PlanRegion::fromPolygon(outline);
    const std::vector<int32_t> skins = FacesOf(node, {12});
    if (skins.empty())
        out.push_back({-1, "the perimeter has no skin"});
    for (int32_t f : skins) {
        const std::vector<P> r = ring(f);
        const double a = gTDFace[f].Plane[0], c = gTDFace[f].Plane[2], len = std::hypot(a, c);
        if (r.empty() || len < 0.5) {
            out.push_back({f, "skin is not upright"});
            continue;
        }
        V3 centre;
        for (const P& p : r) {
            centre.x += v3(p).x / double(r.size());
            centre.y += v3(p).y / double(r.size());
        }
        const PlanPoint probe{int32_t(std::lround(centre.x + 200 * a / len)),
                              int32_t(std::lround(centre.y + 200 * c / len))};
        if (region.contains(probe))
            out.push_back({f, "skin faces into its storey"});
    }
    return out;
}

// The key of every model face in face order; {-1, -1, -1} for a face
// without a mark.
inline std::vector<Key> MarkKeys()
{
    std::vector<Key> out;
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
        const int32_t m = gTDFace[f].Mark;
        if (m < 0 || m > gFaceMarks.ubound()) {
            out.push_back({-1, -1, -1});
            continue;
        }
        const FaceMarkRec& r = gFaceMarks[m];
        out.push_back({r.owner, r.markType, r.serial});
    }
    return out;
}

// One "owner type serial" line per key.
inline std::string KeysText(const std::vector<Key>& keys)
{
    std::string out;
    for (const Key& k : keys)
        out += std::to_string(k.owner) + ' ' + std::to_string(k.type) + ' ' + std::to_string(k.serial) + '\n';
    return out;
}

// "face: what" lines, for a test's failure message.
inline std::string Text(const std::vector<Problem>& problems)
{
    std::string out;
    for (const Problem& p : problems)
        out += std::to_string(p.face) + ": " + p.what + '\n';
    return out;
}

} // namespace ModelCheck
