/*
 * Works out where fittings open a wall and what lies along their edges. Fitting records and storey
 * tables share one index, and a record counts only while its node points back to it. The searches
 * along a wall line filter by height, then by a cheap distance test, and only then fit the ends
 * and run the exact segment tests. Calculating an outline is not a pure query: it also moves
 * corners of the adjoining rooms' stored outlines, so calls and their order can affect later
 * results.
 */
#include "model3d/builders/fitting_openings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "elements/fixtures/fixture_levels.h"
#include "estimate/fields/form_string_module.h"
#include "model3d/builders/room_lookups.h"
#include "model3d/builders/storey_tables.h"
#include "model3d/store/outline_points.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/frames.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/interior_textures.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/polygons/edge_list.h"
#include "program/program_globals.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace Make3D4Module {

namespace {

constexpr int16_t kOpeningType = 11;

// The outline point is looked up with a tolerance of 10; no point found means not flagged.
bool flaggedEndAt(int16_t storey, PlanPoint p)
{
    const int16_t k = TDModule::FindOutlinePoint(storey, p, 10);
    const OutlinePointRec* r = k >= 0 ? gOutlinePoints.find(k) : nullptr;
    return r && r->endFlag != 0;
}

int sgn(int32_t v) { return (v > 0) - (v < 0); }

// The corner v of a-v-b offset by s into out; a zero-length edge leaves out.
void offsetCorner(PlanPoint a, PlanPoint v, PlanPoint b, double s, PlanPoint& out)
{
    try {
        FormStringModule::OffsetVertexPoint(a, v, b, s, out);
    } catch (const vb::RuntimeError&) {
    }
}

// A fitting record that a live fitting node owns: the node, else -1.
int16_t fittingOwner(int32_t rec)
{
    const TateguRec* t = gTateguRec.find(rec);
    if (!t || !IsNodeIndex(t->Owner))
        return -1;
    const DrawNode& d = gDrawNode[t->Owner];
    // The node must name this record in turn, otherwise an outdated owner index would bring in a
    // different object.
    if ((d.Kind & KindFlag::KindMask) != ObjKind::Tategu || d.RecIndex != rec || d.PointCount < 2
        || !d.Points.inRange(1))
        return -1;
    return t->Owner;
}

// Whether the fitting a-b, its ends moved by up to half a wall along it as
// GetKabeEndOffsets moves them, stays on one side of the line through s and
// e, farther from it than SegmentAlongSegment reaches (one and a half
// walls): then neither that test nor OnOppositeSides can hold. Fittings of
// other walls fail here without their ends being looked up. Lines under a
// millimetre long and coordinates so large that the tests would overflow
// are left to the tests.
bool clearOfLine(PlanPoint s, PlanPoint e, PlanPoint a, PlanPoint b)
{
    constexpr int64_t kFar = int64_t(1) << 29;
    for (const PlanPoint& p : {s, e, a, b})
        if (std::llabs(int64_t(p.x)) >= kFar || std::llabs(int64_t(p.y)) >= kFar)
            return false;
    const double dx = double(e.x) - s.x, dy = double(e.y) - s.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len >= 1))
        return false;
    // With gKabeAtu[1] at 60 the reach is 154: ends at 180 and 200 on one side are skipped, while
    // 200 and -200 are kept because the fitting crosses the line.
    const double reach = 2.5 * std::abs(double(gKabeAtu[1])) + 4;
    const auto across = [&](PlanPoint p) { return (dx * (double(p.y) - s.y) - dy * (double(p.x) - s.x)) / len; };
    const double ca = across(a), cb = across(b);
    return (ca > reach && cb > reach) || (ca < -reach && cb < -reach);
}

// Calls fn(node, a, b) for each fitting of the storey tables whose opening
// holds the height and that may lie along or cross the line s-e, with its
// ends fitted; storey -1 takes every storey.
template <typename F>
void forFittingsAtHeight(int16_t storey, int32_t height, PlanPoint s, PlanPoint e, F&& fn)
{
    for (int32_t i = 0; i <= gTategu3D.ubound(); ++i) {
        const Tategu3DRec& t = gTategu3D[i];
        // Storeys above the given one are not excluded; for them the height range alone decides.
        // Both ends of that range belong to the opening.
        if ((storey != -1 && t.storey < storey) || t.bottom > height || height > t.top)
            continue;
        const int16_t node = fittingOwner(i);
        if (node == -1)
            continue;
        const DrawNode& d = gDrawNode[node];
        // Tested on the unfitted ends, which saves the outline point lookups for distant fittings.
        if (clearOfLine(s, e, d.Points[0], d.Points[1]))
            continue;
        const TateguRec& r = gTateguRec[d.RecIndex];
        PlanPoint a = d.Points[0], b = d.Points[1];
        GetKabeEndOffsets(t.storey, r.TypeCode, d.Code, r.PanelCount, a, b, false);
        fn(node, a, b);
    }
}

} // namespace

// Moves both ends along the fitting by gKabeAtu[1] and returns which ends are flagged: bit 1 for
// a, bit 2 for b. The bits are set whether or not open is. With 60, a fitting from 0 to 1000
// becomes 60 to 940; if a is flagged and open is set, a goes out to -60 instead. Both lookups use
// the original points, so a and b may be changed only at the end.
int16_t GetKabeEndOffsets(int16_t storey, int16_t type, int16_t code, int16_t value, PlanPoint& a, PlanPoint& b,
                          bool open)
{
    PlanVec u;
    double len = 0;
    CommonETCModule::VectorAndLength(a, b, u, len);
    const double h = gKabeAtu[1];
    double d = h, c = -h;
    int16_t bits = 0;
    if (flaggedEndAt(storey, a)) {
        bits = 1;
        if (open)
            d = -h;
    }
    if (flaggedEndAt(storey, b)) {
        bits = int16_t(bits | 2);
        if (open)
            c = h;
    }
    // Comes after the flags and overrides them: here one end always moves outwards, a for codes 1
    // and 2, b for the others.
    if (type == kOpeningType && value > 4) {
        if (code == 1 || code == 2)
            d = -h;
        else
            c = h;
    }
    a = {vb::CLng(a.x + d * u.x), vb::CLng(a.y + d * u.y)};
    b = {vb::CLng(b.x + c * u.x), vb::CLng(b.y + c * u.y)};
    return bits;
}

// On an invalid node or record, out is left as it was, so callers check its size.
void CalcTateguOpeningOutline(int16_t node, PointArray& out, bool keep)
{
    if (!IsNodeIndex(node))
        return;
    const DrawNode& d = gDrawNode[node];
    const TateguRec* r = gTateguRec.find(d.RecIndex);
    if (!r || d.PointCount < 2 || !d.Points.inRange(1))
        return;
    CalcOpeningOutline(out, CommonETCModule::GetObjectStorey(node), d.Points[0], d.Points[1], r->TypeCode, d.Code,
                       r->PanelCount, d.RecIndex, keep);
}

// Starts with a plain rectangle round the fitted line, then lets the adjoining rooms refine it.
// Room edges lying along the fitting have their own corners moved to the rectangle; room edges
// crossing its line move the rectangle's corners instead, unless keep is set.
void CalcOpeningOutline(PointArray& out, int16_t storey, PlanPoint q, PlanPoint r, int16_t type, int16_t code,
                        int16_t value, int16_t rec, bool keep)
{
    const int32_t T = gKabeAtu[0];
    const int32_t h = gKabeAtu[1];
    if (T == 0)
        return;
    // The unfitted length, because the room points below are measured from q and not from the
    // moved end a.
    const int32_t L = CommonModule::Distance(q, r);
    PlanPoint a = q, b = r;
    const int16_t bits = GetKabeEndOffsets(storey, type, code, value, a, b, false);
    PlanVec u;
    double len = 0;
    CommonETCModule::VectorAndLength(a, b, u, len);
    const double l = vb::CLng(len);
    const auto toPlan = [&](double x, double y) {
        return PlanPoint{vb::CLng(x * u.x - y * u.y + a.x), vb::CLng(x * u.y + y * u.x + a.y)};
    };
    if (out.ubound() < 3)
        out.redim(3);
    // For a fitted line from (60, 0) to (940, 0) and h = 60 the corners are (60, -60), (940, -60),
    // (940, 60) and (60, 60): 0 and 1 on the negative side, 2 and 3 on the positive.
    out[0] = toPlan(0, -h);
    out[1] = toPlan(l, -h);
    out[2] = toPlan(l, h);
    out[3] = toPlan(0, h);
    if (rec == -1)
        return;
    const Tategu3DRec* t = gTategu3D.find(rec);
    if (!t)
        return;
    for (int16_t k = 0; k < t->roomCount && t->rooms.inRange(k); ++k) {
        const DrawNode* m = gDrawNode.find(t->rooms[k]);
        RoomOutlineRec* ro = m ? gRoomOutlines.find(m->RecIndex) : nullptr;
        if (!ro)
            continue;
        const int n = std::min<int>(m->PointCount, int(m->Points.size()));
        // The corners i and j index the room's points and its stored outline alike, so the outline
        // must have at least as many.
        if (n < 2 || ro->outline.ubound() < n - 1)
            continue;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            const PlanPoint pi = m->Points[i], pj = m->Points[j];
            PlanPoint V, W;
            Geom2Module::ToLineFramePoint(pi, q, u.x, u.y, V);
            Geom2Module::ToLineFramePoint(pj, q, u.x, u.y, W);
            // Bit 1 says that V lies within half a wall of the line, bit 2 the same for W; 3 means
            // the whole edge runs inside the wall.
            const int o = (std::abs(V.y) < h ? 1 : 0) + (std::abs(W.y) < h ? 2 : 0);
            const int32_t band = std::max<int32_t>(h, 1);   // a 1 mm wall has no half
            // The integer division makes everything within the band 0. With a band of 60, 50 and
            // -50 count as the same side, 70 and -70 do not.
            const bool sameSide = sgn(V.y / band) == sgn(W.y / band);
            if (keep || sameSide || o == 3) {
                if (o != 3)
                    continue;
                // An edge running against the fitting takes the corners of the negative side, one
                // running with it those of the positive side. Only flagged ends are moved, and
                // only when the room corner is less than a wall from that end.
                if (W.x < V.x) {
                    if (std::abs(W.x) < T && (bits & 1))
                        ro->outline[j] = out[0];
                    if (std::abs(int64_t(V.x) - L) < T && (bits & 2))
                        ro->outline[i] = out[1];
                } else {
                    if (std::abs(V.x) < T && (bits & 1))
                        ro->outline[i] = out[3];
                    if (std::abs(int64_t(W.x) - L) < T && (bits & 2))
                        ro->outline[j] = out[2];
                }
                continue;
            }
            // The room edge crosses the fitting's line.
            double la = 0, lb = 0, lc = 0;
            CommonETCModule::LineEquation(V, W, la, lb, lc);
            if (la == 0)
                continue;
            // Where the room edge meets y = 0. The range is checked on the double, since
            // converting an outside value or NaN to an integer is undefined.
            const double xc = std::nearbyint(-lc / la);
            if (!(xc >= INT32_MIN && xc <= INT32_MAX))
                continue;
            const int64_t x = int64_t(xc);
            const bool vLower = V.y <= W.y;
            const PlanPoint lowF = vLower ? V : W, highF = vLower ? W : V;
            const PlanPoint lowP = vLower ? pi : pj, highP = vLower ? pj : pi;
            // For an edge from (-100, -500) to (100, 500) x is 0, at the fitting's start. Both its
            // ends reach beyond half a wall, so corners 0 and 3 are both recalculated to follow
            // the slanting edge.
            if (std::llabs(x) < T) {
                if (std::abs(lowF.y) > h)
                    offsetCorner(lowP, q, r, h, out[0]);
                if (std::abs(highF.y) > h)
                    offsetCorner(highP, q, r, -h, out[3]);
            } else if (std::llabs(x - L) < h) {
                if (std::abs(lowF.y) > h)
                    offsetCorner(q, r, lowP, h, out[1]);
                if (std::abs(highF.y) > h)
                    offsetCorner(q, r, highP, -h, out[2]);
            }
        }
    }
}

// Adds only the two short sides of each opening to the shared edge list, and only for fittings
// along the line, not for those crossing it.
void AddOpeningEdgesAlongKabe(int16_t storey, PlanPoint s, PlanPoint e, int16_t tag, int32_t height)
{
    forFittingsAtHeight(storey, height, s, e, [&](int16_t node, PlanPoint a, PlanPoint b) {
        if (!Geom2Module::SegmentAlongSegment(s, e, a, b))
            return;
        PointArray o;
        CalcTateguOpeningOutline(node, o, false);
        if (o.ubound() < 3)
            return;
        const auto jamb = [&](PlanPoint from, PlanPoint to) {
            PlanVec u;
            double len = 0;
            CommonETCModule::VectorAndLength(from, to, u, len);
            // Each jamb is 10 longer at both ends, (940, -60)-(940, 60) becoming (940, -70)-(940,
            // 70), so that it cuts through the wall's face lines instead of just touching them.
            GaisyuModule::AddEdge({vb::CLng(from.x - 10 * u.x), vb::CLng(from.y - 10 * u.y)},
                                  {vb::CLng(to.x + 10 * u.x), vb::CLng(to.y + 10 * u.y)}, tag);
        };
        jamb(o[1], o[2]);
        jamb(o[3], o[0]);
    });
}

vb::Array<int16_t> FindOpeningsAlongKabe(int16_t storey, PlanPoint s, PlanPoint e, int32_t height)
{
    std::vector<int16_t> found;
    forFittingsAtHeight(storey, height, s, e, [&](int16_t node, PlanPoint a, PlanPoint b) {
        if (Geom2Module::SegmentAlongSegment(s, e, a, b) || Geom2Module::OnOppositeSides(s, e, a, b))
            found.push_back(node);
    });
    vb::Array<int16_t> out(int32_t(found.size()));
    for (std::size_t k = 0; k < found.size(); ++k)
        out[int32_t(k)] = found[k];
    // A closing 0 ends the list: nodes 12 and 15 give 12, 15, 0, and no hit gives a single 0.
    out[int32_t(found.size())] = 0;
    return out;
}

// With one room its texture set decides. With more, the first two rooms on the fitting's layer
// that have a set must agree on this slot's texture; otherwise the default stays.
int16_t GetOpeningFrameTexture(int16_t rec, int16_t defaultMap, int16_t slot)
{
    const Tategu3DRec* t = gTategu3D.find(rec);
    if (!t || t->roomCount < 1 || slot < 0 || slot > 5)
        return defaultMap;
    int16_t set = -1;
    if (t->roomCount == 1) {
        if (!t->rooms.inRange(0))
            return defaultMap;
        set = NaikanModule::GetRoomTextureSet(t->rooms[0]);
    } else {
        const int16_t owner = fittingOwner(rec);
        if (owner == -1)
            return defaultMap;
        const int16_t layer = gNodeLayer.inRange(owner) ? gNodeLayer[owner] : 0;
        int16_t s1 = -1, s2 = -1;
        // A room returning -1 leaves s1 or s2 unset, so the next room on the layer takes its
        // place.
        for (int16_t k = 0; k < t->roomCount && t->rooms.inRange(k) && s2 == -1; ++k) {
            const int16_t room = t->rooms[k];
            if (!gNodeLayer.inRange(room) || gNodeLayer[room] != layer)
                continue;
            (s1 == -1 ? s1 : s2) = NaikanModule::GetRoomTextureSet(room);
        }
        if (s2 == -1)
            return defaultMap;
        if (s1 < 0 || s1 > 6 || s2 < 0 || s2 > 6)
            return defaultMap;
        if (gNaikanTexSets[std::size_t(s1)][std::size_t(slot)] != gNaikanTexSets[std::size_t(s2)][std::size_t(slot)])
            return defaultMap;
        set = s1;
    }
    if (set < 0 || set > 6)
        return defaultMap;
    return TDModule::RegisterTextureMap(gNaikanTexSets[std::size_t(set)][std::size_t(slot)], QString(), 0);
}

} // namespace Make3D4Module
