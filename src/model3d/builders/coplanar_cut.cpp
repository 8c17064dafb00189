/*
 * Cuts openings into faces that lie in the plane of a cutting face. CutPartObjectFaces picks the
 * cutters and hands each to CutCoplanarFaces, which finds candidates by mark type and plane,
 * flattens both outlines to 2D, subtracts one from the other and lifts the remaining loops back
 * into faces. The first loop reuses the candidate and later ones become new faces, with the
 * sub-faces shared out among them. The edge list of GaisyuModule is shared by these steps, so it
 * is freed before the next candidate.
 */
#include "model3d/builders/coplanar_cut.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/point_lists.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/polygons/edge_list.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/polygons/polygon_ops.h"
#include "plan/polygons/regions.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace {

constexpr int16_t kMarkTypePartObject = 20, kMarkTypeOffsetCopy = 43;
constexpr int16_t kSlotTemporaryOpening = 26;
// Serials run from 10000 to 10000 + 22001 - 1 = 32000, which an int16_t can hold.
constexpr int32_t kPieceSerialBase = 10000, kPieceSerialRange = 22001;

// Axes for flattening a plane whose normal is given along X, height and Y. s is the horizontal
// length of the normal, b its vertical part, and P and Q its horizontal direction. For a level
// face s is near 0, so P = 1 and Q = 0 stay and nothing is divided by it.
struct Frame {
    double P = 1, Q = 0, s = 0, b = 0;
};

Frame frameOf(const double plane[4], double threshold)
{
    Frame f;
    f.s = std::sqrt(plane[0] * plane[0] + plane[2] * plane[2]);
    f.b = plane[1];
    if (f.s > threshold) {
        f.P = plane[2] / f.s;
        f.Q = plane[0] / f.s;
    }
    return f;
}

const FaceMarkRec* markOfFace(int32_t face)
{
    const TDFace* f = gTDFace.find(face);
    if (!f || f->Mark < 0 || f->Mark >= gFaceMarkCount)
        return nullptr;
    return gFaceMarks.find(f->Mark);
}

bool ownerIsFitting(int16_t owner)
{
    const DrawNode* n = owner >= 0 ? gDrawNode.find(owner) : nullptr;
    return n && IsKindOf(*n, ObjKind::Tategu);
}

// Names the mark types a cutter may cut: type 13 yields to a vertical cutter, 33 to a horizontal
// one, and 14 and 15 to both. skipGroupB spares types such as 6 and 8.
bool typeTaken(int16_t t, int16_t horizontal, bool skipGroupB)
{
    switch (t) {
    case 5: case 12: case 13: case 34: case 37: case 38:
        return horizontal == 0;
    case 6: case 8: case 46: case 52: case 54:
        return horizontal == 0 && !skipGroupB;
    case 33: case 35:
        return horizontal != 0;
    case 14: case 15:
        return true;
    default:
        return false;
    }
}

bool isWallSide(int16_t t) { return t == 6 || t == 8 || t == 13 || t == 52; }

// Whether p lies in the polygon or within tol of its edges.
bool insideOrOn(const PointArray& poly, int16_t n, double px, double py, double tol)
{
    bool in = false;
    for (int16_t i = 0, j = int16_t(n - 1); i < n; j = i++) {
        const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
        const double dx = xj - xi, dy = yj - yi, len2 = dx * dx + dy * dy;
        // t is held to the segment, so the nearest point is never off its ends. Two equal corners
        // give len2 = 0 and are measured as one point.
        const double t = len2 > 0 ? std::clamp(((px - xi) * dx + (py - yi) * dy) / len2, 0.0, 1.0) : 0.0;
        if (std::hypot(xi + t * dx - px, yi + t * dy - py) <= tol)
            return true;
        if ((yi > py) != (yj > py) && px < xi + (py - yi) * dx / dy)
            in = !in;
    }
    return in;
}

// A fitting's opening that reaches the edge of a wall side (a floor-level
// door upstairs, where the wall starts at the floor) stays a hole in it, as
// one wholly inside does: a notch would leave the wall's own faces open
// where the fitting's reveal takes over.
bool openingWithin(const PointArray& cut, int16_t nCut, const PointArray& face, int16_t nFace)
{
    // Each edge is sampled at its start and three points between, as its end is the start of the
    // next: on an edge from 0 to 900 these are 0, 225, 450 and 675. One sample further out than 2
    // makes the answer false.
    for (int16_t i = 0; i < nCut; ++i) {
        const PlanPoint a = cut[i], b = cut[(i + 1) % nCut];
        for (const double t : {0.0, 0.25, 0.5, 0.75})
            if (!insideOrOn(face, nFace, a.x + t * (double(b.x) - a.x), a.y + t * (double(b.y) - a.y), 2))
                return false;
    }
    return true;
}

// Marks by the plane of their face, so a cutter looks at the few marks in
// its own plane instead of the whole table. Cells quantize a, b, c by 0.001
// and d by 5 (the tolerances of PlanesEqual); a lookup takes the neighbours.
class PlaneIndex {
public:
    using Key = std::tuple<int64_t, int64_t, int64_t, int64_t>;

    // Planes that PlanesEqual accepts differ by less than one cell in each value, so they share a
    // cell or sit in adjacent ones: d = 12 falls in cell 2 and d = 16 in cell 3. Rounding down
    // keeps the cells equally wide around 0.
    static Key keyOf(const double p[4])
    {
        return {int64_t(std::floor(p[0] / 0.001)), int64_t(std::floor(p[1] / 0.001)),
                int64_t(std::floor(p[2] / 0.001)), int64_t(std::floor(p[3] / 5.0))};
    }

    void build()
    {
        cells_.clear();
        for (int32_t m = 0; m < gFaceMarkCount; ++m)
            add(m);
    }

    // Keeps each cell in table order.
    void add(int32_t m)
    {
        const FaceMarkRec* mk = gFaceMarks.find(m);
        if (!mk || mk->inUse == 0)
            return;
        const TDFace* f = gTDFace.find(mk->face);
        if (!f || mk->face >= gTDFaceCount || f->Mark != m)
            return;
        std::vector<int32_t>& cell = cells_[keyOf(f->Plane)];
        const auto at = std::lower_bound(cell.begin(), cell.end(), m);
        if (at == cell.end() || *at != m)
            cell.insert(at, m);
    }

    // Looks in 3 x 3 x 3 x 3 = 81 cells, which can also hold planes too far apart, so the caller
    // still has to compare the planes.
    std::vector<int32_t> near(const double p[4]) const
    {
        const auto [a, b, c, d] = keyOf(p);
        std::vector<int32_t> out;
        for (int64_t i = -1; i <= 1; ++i)
            for (int64_t j = -1; j <= 1; ++j)
                for (int64_t k = -1; k <= 1; ++k)
                    for (int64_t l = -1; l <= 1; ++l) {
                        const auto it = cells_.find({a + i, b + j, c + k, d + l});
                        if (it != cells_.end())
                            out.insert(out.end(), it->second.begin(), it->second.end());
                    }
        // Brings the marks of different cells back into table order, so candidates are cut in the
        // order a scan of the whole table would give.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

private:
    std::map<Key, std::vector<int32_t>> cells_;
};

PlaneIndex* gPlaneIndex = nullptr;   // while CutPartObjectFaces runs

std::span<const PlanPoint> spanOf(const PointArray& a, int16_t n)
{
    return {a.data(), std::size_t(std::clamp<int32_t>(n, 0, int32_t(a.size())))};
}

// The serial of a later piece: fixed by the candidate and the piece number,
// skipping keys this build has used already.
int16_t pieceSerial(int16_t owner, int16_t type, int32_t candidate, int16_t piece)
{
    // Candidate 100, piece 1 gives 10000 + 801 = 10801. The factor 8 sets neighbouring candidates
    // 8 serials apart, which leaves room for their first pieces.
    int32_t s = kPieceSerialBase + int32_t((int64_t(candidate) * 8 + piece) % kPieceSerialRange);
    for (int32_t tries = 0; tries < kPieceSerialRange; ++tries) {
        const int32_t m = TDMarkModule::FindMark(owner, type, int16_t(s));
        // A serial is free if it has no mark or its mark is not used in this build. Otherwise the
        // next one is tried, with 10000 following 32000.
        if (m == -1 || (gFaceMarks[m].markState & MARK_USED) == 0)
            break;
        s = kPieceSerialBase + (s - kPieceSerialBase + 1) % kPieceSerialRange;
    }
    return int16_t(s);
}

} // namespace

namespace Geom3Module {

// Flattens face in the axes of reference, so that coplanar outlines share one coordinate system.
// Points beyond the bound of out are dropped, and a missing vertex leaves its entry unchanged.
void ProjectFaceOutline(int32_t reference, int32_t face, PointArray& out)
{
    const TDFace* r = gTDFace.find(reference);
    const TDFace* f = gTDFace.find(face);
    if (!r || !f)
        return;
    const Frame fr = frameOf(r->Plane, 0.00001);
    for (int16_t k = 0; k < f->VertexMax && k <= out.ubound(); ++k) {
        const TDVertex* v = gTDVertex.find(f->Vertex[k]);
        if (!v)
            continue;
        // For a wall with normal (0, 0, 1) this gives x = X and y = -Height; for a floor with
        // normal (0, 1, 0) it gives x = X and y = Y.
        out[k].x = vb::CLng(fr.P * v->X - fr.Q * v->Y);
        out[k].y = vb::CLng(fr.b * fr.Q * v->X - fr.s * v->Height + fr.b * fr.P * v->Y);
    }
}

// Goes back from the flat axes of face to space. Flattening loses the distance along the normal,
// which D puts back.
void UnprojectPlanePoints(int32_t face, const PointArray& points, std::vector<TDVertex>& out, int16_t n)
{
    const TDFace* f = gTDFace.find(face);
    if (!f)
        return;
    const Frame fr = frameOf(f->Plane, 0.000000001);
    const double D = -f->Plane[3];
    out.resize(std::size_t(std::max<int16_t>(n, 0)));
    for (int16_t i = 0; i < n && i <= points.ubound(); ++i) {
        const double X = points[i].x, Y = points[i].y;
        // With normal (0, 0, 1) and Plane[3] = -500, the point (1200, -300) becomes X 1200, height
        // 300 and Y 500.
        out[std::size_t(i)] = {vb::CLng(X * fr.P + Y * fr.b * fr.Q + D * fr.s * fr.Q),
                               vb::CLng(-Y * fr.s + D * fr.b),
                               vb::CLng(-X * fr.Q + Y * fr.b * fr.P + D * fr.s * fr.P)};
    }
}

// The normals must agree in sign too, so two faces back to back in one plane do not match.
int16_t PlanesEqual(const double p1[4], const double p2[4])
{
    return std::fabs(p1[0] - p2[0]) < 0.001 && std::fabs(p1[2] - p2[2]) < 0.001 && std::fabs(p1[1] - p2[1]) < 0.001 &&
                   std::fabs(p1[3] - p2[3]) < 5
               ? -1
               : 0;
}

std::vector<int32_t> CollectSubFaceChain(int32_t first)
{
    std::vector<int32_t> out;
    // The limit on the length ends the walk even if the chain runs in a circle.
    for (int32_t f = first; f != -1 && int32_t(out.size()) < gTDFaceCount;) {
        const TDFace* face = gTDFace.find(f);
        if (!face)
            break;
        out.push_back(f);
        f = face->NextSub;
    }
    return out;
}

// Tests the midpoints of the edges, not the corners, against the outline offset by -3. A polygon
// without points counts as inside.
int16_t PolygonInsideOutline(const PointArray& polygon, int16_t n, const PointArray& outline, int16_t m)
{
    const PlanRegion rgn = GaisyuModule::CreateOffsetPolygonRgn(spanOf(outline, m), m, -3);
    const int16_t count = int16_t(std::min<int32_t>(n, int32_t(polygon.size())));
    for (int16_t i = 0; i < count; ++i) {
        const PlanPoint a = polygon[i], b = polygon[(i + 1) % count];
        const int32_t x = int32_t((int64_t(a.x) + b.x) / 2), y = int32_t((int64_t(a.y) + b.y) / 2);
        if (!rgn.contains(x, y))
            return 0;
    }
    return -1;
}

// Stores the points in reverse, point 0 of 4 going to slot 3, which undoes the reversal
// CutCoplanarFaces makes after projecting. The face's vertex array must already have room for n
// entries.
void AddUnprojectedVertices(int32_t face, const PointArray& outline, int16_t n)
{
    std::vector<TDVertex> pts;
    UnprojectPlanePoints(face, outline, pts, n);
    for (int16_t i = 0; i < n && std::size_t(i) < pts.size(); ++i) {
        const int32_t v = TDModule::AddVertexWithBounds(pts[std::size_t(i)]);
        gTDFace[face].Vertex[n - 1 - i] = v;
    }
}

// Attaches to face the entries of list that lie within its outline and leaves the rest in list for
// the next piece. The chain of face is reset first, so the caller must have collected it before.
void ReattachSubFaces(int32_t face, const PointArray& outline, int16_t n, std::vector<int32_t>& list)
{
    gTDFace[face].ParentIndex = face;
    gTDFace[face].NextSub = -1;
    PlanPoint mn, mx;
    CommonETCModule::GetPointsBounds(outline, n, mn, mx);
    std::size_t i = 0;
    while (i < list.size()) {
        const int32_t s = list[i];
        const TDFace* sf = gTDFace.find(s);
        if (!sf) {
            list[i] = list.back();
            list.pop_back();
            continue;
        }
        const int16_t sn = sf->VertexMax;
        PointArray so(std::max<int16_t>(sn, 1) - 1);
        ProjectFaceOutline(face, s, so);
        PlanPoint smn, smx;
        CommonETCModule::GetPointsBounds(so, sn, smn, smx);
        if (Make3D3Module::RectsOverlap(smn, smx, mn, mx, 3) != 0 && PolygonInsideOutline(so, sn, outline, n) != 0) {
            TDModule::AttachSubFace(face, s);
            TDFace& x = gTDFace[s];
            if (x.Flags & kFaceCutLoose) {
                x.Flags |= kFaceHole;
                x.Flags &= int16_t(~kFaceCutLoose);
            }
            list[i] = list.back();
            list.pop_back();
        } else {
            // A hole that does not fit here becomes its own parent, and kFaceCutLoose records what
            // it was, so that a later piece holding it can make it a hole again.
            TDFace& x = gTDFace[s];
            x.ParentIndex = s;
            if (x.Flags & kFaceHole)
                x.Flags |= kFaceCutLoose;
            x.Flags &= int16_t(~kFaceHole);
            ++i;
        }
    }
}

// Cuts the cutter's outline out of the candidates in its plane, which can reshape, split or empty
// them. With horizontal 0 the cutter must be upright, otherwise level. A nonzero attach also links
// the cutter to each candidate as a hole, until a subtraction that fails with edges left sets it
// to 0, for the caller too.
void CutCoplanarFaces(int32_t cutter, int16_t& attach, int16_t horizontal, int32_t lowestCandidate)
{
    if (!gTDFace.inRange(cutter) || gTDFace[cutter].VertexMax == 0)
        return;
    double cutPlane[4];
    std::copy(gTDFace[cutter].Plane, gTDFace[cutter].Plane + 4, cutPlane);
    const double b = cutPlane[1];
    const bool vertical = std::fabs(b) <= 0.000001, flat = std::fabs(std::fabs(b) - 1) <= 0.00001;
    if (horizontal == 0 ? !vertical : !flat)
        return;

    bool skipGroupB = false, fittingOpening = false;
    if (const FaceMarkRec* cm = markOfFace(cutter); cm && cm->owner >= 0 && ownerIsFitting(cm->owner)) {
        fittingOpening = cm->markType == kMarkTypePartObject;
        const DrawNode& n = gDrawNode[cm->owner];
        if (const TateguRec* t = gTateguRec.find(n.RecIndex); t && t->TypeCode == 11)
            skipGroupB = true;
    }

    // Gathered in full before the cutting starts, because the cuts add faces and marks to the
    // tables searched here.
    std::vector<int32_t> candidates;
    auto consider = [&](int32_t m) {
        const FaceMarkRec& mk = gFaceMarks[m];
        if (mk.inUse == 0 || !typeTaken(mk.markType, horizontal, skipGroupB))
            return;
        const int32_t f = mk.face;
        if (f == cutter || f < 0 || f >= gTDFaceCount || f < lowestCandidate || !gTDFace.inRange(f))
            return;
        const TDFace& cf = gTDFace[f];
        if (cf.Mark != m || cf.ParentIndex == cutter || cf.VertexMax <= 0 || PlanesEqual(cutPlane, cf.Plane) == 0)
            return;
        candidates.push_back(f);
    };
    if (gPlaneIndex) {
        for (int32_t m : gPlaneIndex->near(cutPlane))
            if (m < gFaceMarkCount)
                consider(m);
    } else {
        for (int32_t m = 0; m < gFaceMarkCount; ++m)
            consider(m);
    }
    if (candidates.empty())
        return;

    // Both outlines are flattened in the cutter's axes and then reversed; AddUnprojectedVertices
    // turns the order back when it stores a piece.
    const int16_t nA = gTDFace[cutter].VertexMax;
    PointArray A(nA - 1);
    ProjectFaceOutline(cutter, cutter, A);
    CommonVozurModule::ReversePoints(A, nA);
    PlanPoint aMin, aMax;
    CommonETCModule::GetPointsBounds(A, nA, aMin, aMax);

    for (const int32_t cand : candidates) {
        if (attach != 0) {
            TDFace& c = gTDFace[cutter];
            // Puts the cutter at the head of the candidate's chain. The link is taken back below
            // if the two share no area, or before the candidate is reshaped.
            c.Flags |= kFaceHole;
            c.ParentIndex = cand;
            c.NextSub = gTDFace[cand].NextSub;
            gTDFace[cand].NextSub = cutter;
        }
        int16_t nB = gTDFace[cand].VertexMax;
        PointArray B(nB - 1);
        ProjectFaceOutline(cutter, cand, B);
        nB = CommonVozurModule::SimplifyPolyline(B, nB);
        CommonVozurModule::ReversePoints(B, nB);

        // Outlines whose boxes are apart share no area: the edge engine would
        // answer the same, at a far higher price.
        PlanPoint bMin, bMax;
        CommonETCModule::GetPointsBounds(B, nB, bMin, bMax);
        // With a tolerance of -1, boxes that just touch count as apart: a right side at 1000
        // misses a left side at 1000, while one at 1001 overlaps it.
        const bool apart = Make3D3Module::RectsOverlap(aMin, aMax, bMin, bMax, -1) == 0;
        if (!apart && fittingOpening && nB >= 3) {
            const FaceMarkRec* cm = markOfFace(cand);
            if (cm && isWallSide(cm->markType) && openingWithin(A, nA, B, nB))
                continue;
        }
        if (apart || !GaisyuModule::IntersectPolygonEdges(spanOf(A, nA), nA, spanOf(B, nB), nB)) {
            GaisyuModule::FreeEdgeList();
            if (gTDFace[cutter].ParentIndex != cutter && Make3D3Module::DetachSubFace(cand, cutter))
                gTDFace[cutter].Flags &= int16_t(~kFaceHole);
            continue;
        }
        if (!GaisyuModule::SubtractPolygonEdges(spanOf(B, nB), nB, spanOf(A, nA), nA)) {
            // No edges left after a failed subtraction means the cutter covers the candidate.
            // VertexMax 0 then empties the face, and later searches skip it. If the cutter is not
            // attached, a face owned by a fitting is spared.
            const bool covered = GaisyuModule::GetEdgeCount() == 0;
            GaisyuModule::FreeEdgeList();
            if (covered) {
                if (gTDFace[cutter].ParentIndex == cand) {
                    Make3D3Module::DetachSubFace(cand, cutter);
                    gTDFace[cand].VertexMax = 0;
                } else {
                    const FaceMarkRec* mk = markOfFace(cand);
                    if (!(mk && ownerIsFitting(mk->owner)))
                        gTDFace[cand].VertexMax = 0;
                }
            } else {
                attach = 0;
            }
            continue;
        }

        const FaceMarkRec* candMark = markOfFace(cand);
        const bool hasMark = candMark != nullptr;
        const int16_t owner = hasMark ? candMark->owner : 0, type = hasMark ? candMark->markType : 0;
        bool collected = false;
        std::vector<int32_t> subs;
        int16_t piece = 0;
        PointArray loop(31);
        while (GaisyuModule::GetEdgeCount() > 0) {
            int16_t n = 0;
            GaisyuModule::ChainEdgesToPolygon(loop, n);
            if (n <= 0 && GaisyuModule::GetEdgeCount() > 0)
                break;   // nothing chains any more
            // Such a loop makes no face and does not count as a piece, so the candidate is kept
            // for the first loop that does.
            if (n <= 2 || CommonETCModule::PolygonArea2(loop, n) <= 0)
                continue;
            if (piece == 0 && gTDFace[cutter].ParentIndex == cand) {
                // The cutter leaves the chain before the chain is collected, or it would be handed
                // on to the pieces as one of their sub-faces.
                Make3D3Module::DetachSubFace(cand, cutter);
                gTDFace[cutter].Flags &= int16_t(~kFaceHole);
                subs = CollectSubFaceChain(gTDFace[cand].NextSub);
                collected = true;
            }
            int32_t pf = cand;
            if (piece > 0) {
                // Later pieces start as a copy of the candidate but need links and a mark of their
                // own; with the copied index they would claim the first piece's mark.
                TDModule::ReserveFaces(1);
                pf = gTDFaceCount;
                gTDFace[pf] = gTDFace[cand];
                gTDFace[pf].ParentIndex = pf;
                gTDFace[pf].NextSub = -1;
                gTDFace[pf].Mark = -1;
                ++gTDFaceCount;
            }
            {
                TDFace& f = gTDFace[pf];
                f.VertexMax = n;
                f.Vertex.redim(n);
            }
            AddUnprojectedVertices(pf, loop, n);
            if (!collected) {
                subs = CollectSubFaceChain(gTDFace[pf].NextSub);
                collected = true;
            }
            ReattachSubFaces(pf, loop, n, subs);
            if (piece > 0 && hasMark) {
                // The first piece keeps the candidate's mark. The others get new serials and enter
                // the index, so that a later cutter can find them.
                TDMarkModule::ApplyFaceMark(owner, type, pieceSerial(owner, type, cand, piece), pf);
                if (gPlaneIndex)
                    gPlaneIndex->add(gTDFace[pf].Mark);
            }
            ++piece;
        }
        GaisyuModule::FreeEdgeList();
    }
}

void CutPartObjectFaces()
{
    // The index is made at the first part face: most models have none.
    PlaneIndex index;
    // The index is a local, so the global pointer has to be cleared before it goes, also when an
    // exception ends the run. Being declared later, reset is destroyed first.
    struct Reset {
        ~Reset() { gPlaneIndex = nullptr; }
    } reset;
    // Fixed before the loop, so the pieces that the cuts append are not taken as cutters.
    const int32_t last = gTDFaceCount;
    for (int32_t f = std::max<int32_t>(gTDRenderFirst, 0); f < last && f < gTDFaceCount; ++f) {
        const FaceMarkRec* mk = markOfFace(f);
        if (!mk || mk->inUse == 0 || mk->markType != kMarkTypePartObject || mk->face != f || gTDFace[f].VertexMax <= 0)
            continue;
        if (gPlaneIndex != &index) {
            index.build();
            gPlaneIndex = &index;
        }
        int16_t attach = 0;
        CutCoplanarFaces(f, attach, 0, 0);
    }
}

} // namespace Geom3Module

namespace Make3D3Module {

// t is the gap still accepted as overlap, and a negative one demands a real overlap: sides at 100
// and 102 meet with t = 3 but not with t = 0.
int16_t RectsOverlap(PlanPoint min1, PlanPoint max1, PlanPoint min2, PlanPoint max2, int16_t t)
{
    if (int64_t(max1.x) < int64_t(min2.x) - t || int64_t(max1.y) < int64_t(min2.y) - t ||
        int64_t(max2.x) < int64_t(min1.x) - t)
        return 0;
    return int64_t(max2.y) >= int64_t(min1.y) - t ? -1 : 0;
}

// Copies the face, moved against its normal, and marks the copy for owner. With normal (0, 0, 1)
// and distance 20, a corner at Y 500 goes to 480.
void AddOffsetFaceCopy(int16_t owner, int32_t face, int16_t useWallThickness)
{
    const TDFace* src = gTDFace.find(face);
    if (!src || src->VertexMax <= 0)
        return;
    const int32_t distance = useWallThickness != 0 ? gKabeAtu[0] + 10 : 20;
    const int16_t n = src->VertexMax;
    vb::Array<TDVertex> pts(n - 1);
    vb::Array<int16_t> order(n - 1);
    for (int16_t k = 0; k < n; ++k) {
        const TDVertex v = gTDVertex[src->Vertex[k]];
        pts[k] = {vb::CLng(v.X - distance * src->Plane[0]), vb::CLng(v.Height - distance * src->Plane[1]),
                  vb::CLng(v.Y - distance * src->Plane[2])};
        order[k] = k;
    }
    const QString* name = gTextureTable.find(kSlotTemporaryOpening);
    const int16_t map = TDModule::RegisterTextureMap(name ? *name : QString(), QString(), 0);
    const int32_t before = gTDFaceCount;
    const int32_t f = TDModule::AddPolygonFace(pts, order, n, map);
    if (gTDFaceCount == before)
        return;
    // Looks from 1 upwards for a serial whose mark is missing or unused in this build, so several
    // copies for one owner get separate marks.
    int32_t s = 1;
    for (; s < 32767; ++s) {
        const int32_t m = TDMarkModule::FindMark(owner, kMarkTypeOffsetCopy, int16_t(s));
        if (m == -1 || (gFaceMarks[m].markState & MARK_USED) == 0)
            break;
    }
    TDMarkModule::ApplyFaceMark(owner, kMarkTypeOffsetCopy, int16_t(s), f);
}

} // namespace Make3D3Module
