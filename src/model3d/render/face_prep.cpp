// Faces into edge records for the scan conversion: the edge table with its
// row buckets, the vertex shades, the cut at the top row and the hole rule.
#include <algorithm>
#include <atomic>
#include <functional>
#include <cmath>
#include <limits>
#include <vector>

#include "model3d/render/render_math.h"
#include "model3d/render/render_pool.h"
#include "model3d/render/run_start.h"
#include "model3d/render/unset_allocator.h"
#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"

namespace TDModule {

namespace {

using TDRender::roundLong;
using TDRender::truncLong;

// The least a thread takes of the faces.
constexpr int64_t kFaceGrain = 256;
constexpr int64_t kFacePrefetch = 12;

const TDViewVertexRec& projected(int32_t i)
{
    if (i < 0 || i >= gTDViewVertexCount || std::size_t(i) >= gTDViewVertex.size())
        throw vb::RuntimeError(vb::ErrSubscript);
    return gTDViewVertex[std::size_t(i)];
}

// The next entry of the table, for the caller to fill in place.
int32_t appendEdge(TDEdge*& e, TDEdgeShade*& s)
{
    if (gTDEdgeCount >= gTDEdge.ubound()) {
        const int32_t grown = std::max(gTDEdge.ubound(), gTDEdgeCount) + 100;
        gTDEdge.redimPreserve(grown);
        gTDEdgeShade.redimPreserve(grown);
    }
    const int32_t i = gTDEdgeCount;
    e = &gTDEdge[i];
    s = &gTDEdgeShade[i];
    ++gTDEdgeCount;
    // The table is far larger than the caches: the lines a few edges on are
    // asked for now, so that filling them does not wait.
    constexpr int32_t kAhead = 8;
    if (i + kAhead <= gTDEdge.ubound()) {
        __builtin_prefetch(e + kAhead, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(e + kAhead) + sizeof(TDEdge) - 1, 1);
        __builtin_prefetch(s + kAhead, 1);
    }
    return i;
}

int16_t listOf(int32_t face, int32_t parent)
{
    const TDFace& f = gTDFace[face];
    if (f.Flags & kFaceTwoSided)
        return 3;
    if (parent != face)
        return 0;
    const MapAttrRec* a = gTDMapAttr.find(f.Texture);
    if (a && (a->flags & MAT_TRANSLUCENT))
        return gRitumenBW != 0 ? 0 : 2;
    return 1;
}

struct EdgeEnd {
    TDViewVertexRec p;
    double shade = 0;
    int32_t normal[3] = {0, 0, 0};
};

} // namespace

namespace {

// The edges put in each row's bucket, row by row, with what their
// activation reads: the band driver's lists take a row's new edges from one
// array instead of walking its bucket through records spread over the whole
// table.
struct BucketNotes {
    // A filed edge: its row, its last row and what activating it reads,
    // taken as it is filed (the record is at hand then).
    struct Note {
        int32_t row, lastRow;
        RowActivation act;
        static Note of(int32_t i, int32_t y, const TDEdge& e)
        {
            return {y, y + e.RowCount - 1, {i, e.Face, e.CurXFixed, e.XStep, e.CurX, e.RowCount, e.List}};
        }
    };
    // The pooled preparation sizes the notes and then writes each on its
    // thread: growing leaves them unset rather than clearing megabytes
    // first on the calling thread.
    std::vector<Note, UnsetAllocator<Note>> noted;
    // Every row an edge was filed in, as the notes are taken (the view may
    // have been doubled for anti-aliasing and set back since).
    int32_t rowsFiled = 0;
    std::vector<int32_t> start;          // per row: its first activation; one more at the end
    std::vector<RowActivation> acts;     // rows in order, each row's from its bucket's back
    bool sorted = false;
    // How many of the notes are linked into their rows' buckets.
    std::size_t linked = 0;
    // The sort's ranges of the notes (side by side on the render threads)
    // and each range's count of notes per row, range after range.
    int32_t parts = 1;
    std::vector<int32_t> counts;

    static constexpr int64_t kGrain = 1024;

    // fn(part, from, to) for each of the sort's ranges, side by side.
    template <typename F>
    void forParts(F&& fn) const
    {
        const int64_t n = int64_t(noted.size());
        ForEachRange(parts, 1, [&](int32_t, int64_t first, int64_t end) {
            for (int64_t part = first; part < end; ++part)
                fn(int32_t(part), n * part / parts, n * (part + 1) / parts);
        });
    }
    // The notes of each range with their rows: fn(part, note, k) with k the
    // note's place among the range's notes of its row.
    template <typename F>
    void eachRange(F&& fn) const
    {
        const int32_t rows = int32_t(start.size()) - 1;
        forParts([&](int32_t part, int64_t from, int64_t to) {
            thread_local std::vector<int32_t> seen;
            seen.assign(std::size_t(rows), 0);
            for (int64_t k = from; k < to; ++k) {
                const Note& note = noted[std::size_t(k)];
                if (note.row >= 0 && note.row < rows)
                    fn(part, note, seen[std::size_t(note.row)]++);
            }
        });
    }
    // The notes into their rows, once after a filing.
    void sort()
    {
        if (sorted)
            return;
        parts = RangeCount(int64_t(noted.size()), kGrain);
        const int32_t rows = rowsFiled;
        counts.assign(std::size_t(parts) * std::size_t(rows), 0);
        forParts([&](int32_t part, int64_t from, int64_t to) {
            int32_t* c = counts.data() + std::size_t(part) * std::size_t(rows);
            for (int64_t k = from; k < to; ++k) {
                const int32_t r = noted[std::size_t(k)].row;
                if (r >= 0 && r < rows)
                    ++c[r];
            }
        });
        start.assign(std::size_t(rows) + 1, 0);
        for (int32_t p = 0; p < parts; ++p)
            for (int32_t r = 0; r < rows; ++r)
                start[std::size_t(r) + 1] += counts[std::size_t(p) * std::size_t(rows) + std::size_t(r)];
        for (int32_t r = 0; r < rows; ++r)
            start[std::size_t(r) + 1] += start[std::size_t(r)];
        acts.resize(std::size_t(start.back()));
        // Each row's from its end: the bucket's walk takes the latest filed
        // first.
        std::vector<int32_t> ends(std::size_t(parts) * std::size_t(rows));
        for (int32_t r = 0; r < rows; ++r) {
            int32_t end = start[std::size_t(r) + 1];
            for (int32_t p = 0; p < parts; ++p) {
                ends[std::size_t(p) * std::size_t(rows) + std::size_t(r)] = end;
                end -= counts[std::size_t(p) * std::size_t(rows) + std::size_t(r)];
            }
        }
        eachRange([&](int32_t part, const Note& note, int32_t k) {
            const int32_t end = ends[std::size_t(part) * std::size_t(rows) + std::size_t(note.row)];
            acts[std::size_t(end - 1 - k)] = note.act;
        });
        sorted = true;
    }
};

BucketNotes& bucketNotes()
{
    static BucketNotes n;
    return n;
}

} // namespace

const RowActivation* RowActivations(int32_t row, int32_t& count)
{
    BucketNotes& n = bucketNotes();
    n.sort();
    count = 0;
    if (row < 0 || std::size_t(row) + 1 >= n.start.size())
        return nullptr;
    count = n.start[std::size_t(row) + 1] - n.start[std::size_t(row)];
    return count > 0 ? n.acts.data() + n.start[std::size_t(row)] : nullptr;
}

void LinkRowBuckets()
{
    BucketNotes& n = bucketNotes();
    for (; n.linked < n.noted.size(); ++n.linked) {
        const BucketNotes::Note& note = n.noted[n.linked];
        const int32_t i = note.act.edge, y = note.row;
        TDEdge& e = gTDEdge[i];
        const int32_t tail = gTDEdge[y].BucketPrev;
        e.BucketNext = y;
        e.BucketPrev = tail;
        gTDEdge[tail].BucketNext = i;
        gTDEdge[y].BucketPrev = i;
    }
}

void BuildRowStartIndex(RowStartIndex& index)
{
    const int32_t rows = RowBucketRows();
    const BucketNotes& n = bucketNotes();
    index.rowStart.assign(n.start.begin(), n.start.end());
    index.entries.resize(std::size_t(index.rowStart.back()));
    index.faceTop.assign(gTDFace.size(), std::numeric_limits<int32_t>::max());
    // The notes in filing order into their rows (each row's in bucket order),
    // as the sort's ranges found them, with what the runs' starts read.
    std::vector<int32_t> starts(std::size_t(n.parts) * std::size_t(rows));
    for (int32_t r = 0; r < rows; ++r) {
        int32_t at = index.rowStart[std::size_t(r)];
        for (int32_t p = 0; p < n.parts; ++p) {
            starts[std::size_t(p) * std::size_t(rows) + std::size_t(r)] = at;
            at += n.counts[std::size_t(p) * std::size_t(rows) + std::size_t(r)];
        }
    }
    std::vector<int32_t> longest(std::size_t(n.parts), 0);
    n.forParts([&](int32_t part, int64_t from, int64_t to) {
        int32_t* at = starts.data() + std::size_t(part) * std::size_t(rows);
        int32_t most = 0;
        for (int64_t k = from; k < to; ++k) {
            const BucketNotes::Note& note = n.noted[std::size_t(k)];
            const int32_t r = note.row;
            if (r < 0 || r >= rows)
                continue;
            const int32_t last = std::max(note.lastRow, r), face = note.act.face;
            index.entries[std::size_t(at[r]++)] = {note.act.edge, r,         last, face, note.act.CurXFixed,
                                                   note.act.XStep, note.act.RowCount, note.act.List};
            most = std::max(most, last - r + 1);
            if (face >= 0 && std::size_t(face) < index.faceTop.size()) {
                // Ranges may share a face (a hole files its parent's outline).
                std::atomic_ref<int32_t> top(index.faceTop[std::size_t(face)]);
                for (int32_t t = top.load(std::memory_order_relaxed);
                     r < t && !top.compare_exchange_weak(t, r, std::memory_order_relaxed);)
                    ;
            }
        }
        longest[std::size_t(part)] = most;
    });
    index.longest = *std::max_element(longest.begin(), longest.end());
}

int32_t RowBucketRows()
{
    bucketNotes().sort();
    return int32_t(bucketNotes().start.size()) - 1;
}

void RowActiveEdges(int32_t rows, std::vector<int32_t>& out)
{
    const BucketNotes& n = bucketNotes();
    out.assign(std::size_t(std::max(0, rows)) + 1, 0);
    for (const BucketNotes::Note& note : n.noted) {
        const int32_t a = std::clamp(note.row, 0, rows), b = std::clamp(note.lastRow + 1, 0, rows);
        if (a < b) {
            ++out[std::size_t(a)];
            --out[std::size_t(b)];
        }
    }
    for (int32_t r = 1; r <= rows; ++r)
        out[std::size_t(r)] += out[std::size_t(r - 1)];
    out.pop_back();
}

void ResetEdgeTable()
{
    bucketNotes().noted.clear();
    bucketNotes().rowsFiled = 0;
    bucketNotes().sorted = false;
    bucketNotes().linked = 0;
    const int32_t h = std::max<int32_t>(0, gTDViewport.y2);
    if (gTDEdge.ubound() < h) {
        gTDEdge.redim(h);
        gTDEdgeShade.redim(h);
    }
    for (int32_t i = 0; i < h; ++i) {
        TDEdge& e = gTDEdge[i];
        e = TDEdge{};
        e.UpX = e.UpY = e.DnX = e.DnY = e.CurX = 2147483648.0f;
        e.DnXRound = std::numeric_limits<int32_t>::max();
        e.Face = -1;
        e.BucketNext = e.BucketPrev = e.ActivePrev = e.ActiveNext = i;
    }
    gTDEdgeCount = h;
}

void SetupLightVector()
{
    ResetEdgeTable();
    if (gTDLightingOn == 0)
        return;
    const double x = gTDLightVector[0], h = gTDLightVector[1], y = gTDLightVector[2];
    double L[3];
    if (gTDLightMode == 0 || gTDSoftShading != 0) {
        L[0] = x, L[1] = h, L[2] = -y;
    } else {
        const double t = gTDSinYaw * x - gTDCosYaw * y;
        L[0] = gTDCosYaw * x + gTDSinYaw * y;
        L[1] = gTDCosPitch * h + t * gTDSinPitch;
        L[2] = t * gTDCosPitch - gTDSinPitch * h;
    }
    const double len = std::sqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
    if (len > 0)
        for (int k = 0; k < 3; ++k)
            gTDViewLight[k] = L[k] / len;
}

int16_t ShadeVertex(const int32_t n[3], const MapAttrRec* attributes)
{
    if (gTDShadeOff != 0)
        return 0;
    const double nx = n[0], ny = n[1], nz = n[2];
    const double cy = gTDCosYaw, sy = gTDSinYaw;
    const double A = sy * nz + cy * nx;
    const double B = gTDViewProducts[0] * nx + gTDCosPitch * ny - gTDViewProducts[2] * nz;
    const double C = gTDViewProducts[1] * nx - gTDSinPitch * ny - gTDViewProducts[3] * nz;
    double v = (A * gTDViewLight[0] + B * gTDViewLight[1] + C * gTDViewLight[2]) / 1000;
    if (attributes && (attributes->flags & MAT_TRANSLUCENT))
        v = std::pow(v, 60);
    double f;
    if (gTDSoftShading != 0)
        f = 0.6 + 0.4 * std::fabs(v);
    else
        f = v >= 0 ? 0.5 + 0.7 * v : 0.5 - 0.1 * std::fabs(v);
    return TDRender::roundInt(f * 1024);
}

namespace {

// A face's edges straight into the shared tables, filed in their rows'
// buckets as they come.
struct TableSink {
    int32_t append(TDEdge*& e, TDEdgeShade*& s) { return appendEdge(e, s); }
    const TDEdge& edge(int32_t i) { return gTDEdge[i]; }
    void topRow(int32_t face, int16_t row) { gTDFace[face].TopRow = row; }
    int16_t shade(int32_t, const TDFace& F) const { return F.Shade; }
    void file(int32_t i, int32_t y)
    {
        if (y < 0 || y > gTDEdge.ubound())
            throw vb::RuntimeError(vb::ErrSubscript);
        TDEdge& e = gTDEdge[i];
        e.ActivePrev = e.ActiveNext = i;
        bucketNotes().noted.push_back(BucketNotes::Note::of(i, y, e));
        bucketNotes().rowsFiled = std::max(bucketNotes().rowsFiled, y + 1);
        bucketNotes().sorted = false;
    }
};

// The edges of a range of faces prepared beside other ranges, numbered from
// 0 in the range; PrepareFaces puts the ranges into the tables in order,
// as they would have come one face at a time.
// A line of its own for each: the ranges' threads write their sinks on
// every edge.
struct alignas(64) RangeSink {
    struct TopRowOf {
        int32_t source, face;
        int16_t row;
    };
    int32_t source = 0;                           // the face being prepared
    int32_t firstFace = 0;
    std::vector<uint8_t>* ownTop = nullptr;       // per face from firstFace: its own top row set
    const std::vector<int16_t>* shadeBefore = nullptr;   // per face from firstFace: before its plane
    const std::vector<uint8_t>* planed = nullptr;         // per face from firstFace: its plane set
    std::vector<TDEdge> edges;                    // this picture's: the first `used`
    std::vector<TDEdgeShade> shades;
    std::size_t used = 0;
    std::vector<std::pair<int32_t, int32_t>> filed;   // edge, row
    std::vector<TopRowOf> others;                 // a hole's top row of its parent
    int32_t rowsFiled = 0;                        // every row it filed an edge in

    int32_t append(TDEdge*& e, TDEdgeShade*& s)
    {
        // The records of earlier pictures are written over in place, not
        // cleared first.
        if (used == edges.size()) {
            edges.emplace_back();
            shades.emplace_back();
        }
        e = &edges[used];
        s = &shades[used];
        return int32_t(used++);
    }
    const TDEdge& edge(int32_t i)
    {
        if (i < 0 || std::size_t(i) >= used)
            throw vb::RuntimeError(vb::ErrSubscript);
        return edges[std::size_t(i)];
    }
    void topRow(int32_t face, int16_t row)
    {
        if (face == source) {
            gTDFace[face].TopRow = row;
            (*ownTop)[std::size_t(face - firstFace)] = 1;
        } else {
            others.push_back({source, face, row});
        }
    }
    // A hole listed before its parent files the parent's outline with the
    // shade the parent had before its plane was set (one face at a time,
    // the parent comes later); a parent without a plane has it still.
    int16_t shade(int32_t face, const TDFace& F) const
    {
        const int64_t k = int64_t(face) - firstFace;
        return face > source && k < int64_t(shadeBefore->size()) && (*planed)[std::size_t(k)]
                   ? (*shadeBefore)[std::size_t(k)]
                   : F.Shade;
    }
    void file(int32_t i, int32_t y)
    {
        if (y < 0 || y > gTDEdge.ubound())
            throw vb::RuntimeError(vb::ErrSubscript);
        filed.emplace_back(i, y);
        rowsFiled = std::max(rowsFiled, y + 1);
    }
};

template <class Sink>
void buildEdges(Sink& sink, const vb::Array<int32_t>& vertices, int32_t n, int32_t face, int32_t parent, bool hole,
                const vb::Array<TDNormal>& normals)
{
    if (n < 3)
        return;
    TDFace& F = gTDFace[face];
    const bool smooth = F.NormalFlag != 0;
    const MapAttrRec* attr = gTDMapAttr.find(F.Texture);
    const int16_t list = listOf(face, parent);
    const TDViewport vp = gTDViewport;

    // Each corner's end into its own slot, read back field by field: ends
    // copied whole were reloaded in wide loads right after narrow stores.
    thread_local std::vector<EdgeEnd> ends;
    if (ends.size() < std::size_t(n))
        ends.resize(std::size_t(n));
    auto endOf = [&](int32_t k) -> const EdgeEnd& {
        EdgeEnd& e = ends[std::size_t(k)];
        const TDViewVertexRec& v = projected(vertices[k]);
        e.p.X = v.X;
        e.p.Y = v.Y;
        e.p.Z = v.Z;
        if (smooth) {
            const TDNormal& nn = normals[k];
            e.normal[0] = nn.x, e.normal[1] = nn.h, e.normal[2] = nn.y;
            e.shade = ShadeVertex(e.normal, attr);
        } else {
            e.shade = sink.shade(face, F);
        }
        return e;
    };

    // Kept from face to face (a hole's outline comes back here with its
    // parent, after this face's edges are filed).
    thread_local std::vector<int32_t> kept;
    std::vector<int32_t> made;
    made.swap(kept);
    made.clear();
    made.reserve(std::size_t(n));
    struct GiveBack {
        std::vector<int32_t>& from;
        ~GiveBack() { kept.swap(from); }
    } giveBack{made};
    const EdgeEnd* P = &endOf(n - 1);
    int32_t minY = roundLong(P->p.Y);
    int32_t minX = roundLong(P->p.X), maxX = minX;
    for (int32_t i = 0; i < n; ++i) {
        const EdgeEnd* Q = &endOf(i);
        const EdgeEnd* prev = P;
        P = Q;
        if (truncLong(prev->p.Y + 0.5) == truncLong(Q->p.Y + 0.5))
            continue;   // horizontal
        const EdgeEnd* up = prev;
        const EdgeEnd* D = Q;
        if (prev->p.Y >= Q->p.Y)
            std::swap(up, D);
        if (!(truncLong(D->p.Y + 0.5) > vp.y1 && truncLong(up->p.Y) < vp.y2))
            continue;
        float uX = up->p.X, uY = up->p.Y;
        double uShade = up->shade;
        int32_t rows = truncLong(D->p.Y + 0.5) - truncLong(uY + 0.5);
        const float slope = (D->p.X - uX) / (D->p.Y - uY);
        int32_t upNormal[3] = {0, 0, 0}, dnNormal[3] = {0, 0, 0};
        if (smooth)
            for (int k = 0; k < 3; ++k)
                upNormal[k] = up->normal[k], dnNormal[k] = D->normal[k];
        if (uY < vp.y1) {
            const double d = vp.y1 - uY;
            uX = float(uX + d * slope);
            uY = vp.y1;
            uShade = TDRender::roundLong(uShade + (D->shade - uShade) * d / rows);
            if (smooth)
                TDX3Module::LerpPoint3(upNormal, dnNormal, float(d / rows), upNormal);
            rows = truncLong(D->p.Y + 0.5) - vp.y1;
        }
        const double c = truncLong(uY + 0.5) + 1 - (double(uY) + 0.5);
        const int32_t xStep = truncLong(double(slope) * 32768);
        const int32_t curXFixed = truncLong((c * slope + uX) * 32768);
        const double ss = (D->shade - uShade) / (double(D->p.Y) - uY);
        const int32_t shadeFixed = truncLong((c * ss + uShade) * 32768);
        const int32_t shadeStep = truncLong(ss * 32768);
        const int16_t shadeLast = TDRender::roundInt(D->shade);
        if (smooth)
            TDX3Module::LerpPoint3(upNormal, dnNormal,
                                   float((truncLong(uY + 0.5) - double(uY)) / (double(D->p.Y) - uY)),
                                   upNormal);
        const float upY = float(truncLong(uY + 0.5));
        const int16_t rowCount = TDRender::checkedWhole<int16_t>(rows);
        const int32_t dnXRound = roundLong(D->p.X);
        const int32_t upXRound = roundLong(uX);
        // Filled in place: a record built aside and copied in was read
        // back in wide loads right after its narrow stores.
        TDEdge* e = nullptr;
        TDEdgeShade* s = nullptr;
        made.push_back(sink.append(e, s));
        e->ActivePrev = e->ActiveNext = 0;
        e->CurX = float(curXFixed) / 32768.0f;
        e->CurXFixed = curXFixed;
        e->XStep = xStep;
        e->RowsLeft = 0;
        e->RowCount = rowCount;
        e->Face = face;
        e->List = list;
        e->UpX = uX;
        e->UpY = upY;
        e->UpZ = up->p.Z;
        e->DnX = D->p.X;
        e->DnY = D->p.Y;
        e->DnZ = D->p.Z;
        e->DnXRound = dnXRound;
        e->BucketNext = e->BucketPrev = 0;
        e->Reserved = 0;
        s->Shade = int16_t(shadeFixed / 32768);
        s->ShadeLast = shadeLast;
        s->ShadeFixed = shadeFixed;
        s->ShadeStep = shadeStep;
        for (int k = 0; k < 3; ++k)
            s->UpNormal[k] = upNormal[k], s->DnNormal[k] = dnNormal[k];
        minY = std::min(minY, int32_t(upY));
        for (int32_t x : {upXRound, dnXRound}) {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        }
    }
    sink.topRow(face, TDRender::checkedWhole<int16_t>(minY));
    if (made.empty() || minX >= vp.x2 || vp.x1 >= maxX)
        return;
    for (int32_t i : made) {
        const int32_t y = int32_t(sink.edge(i).UpY);
        if (y >= vp.y2)
            continue;
        sink.file(i, y);
    }
    if (hole)
        buildEdges(sink, vertices, n, parent, parent, false, normals);
}

} // namespace

void BuildFaceEdges(const vb::Array<int32_t>& vertices, int32_t n, int32_t face, int32_t parent, bool hole,
                    const vb::Array<TDNormal>& normals)
{
    TableSink sink;
    buildEdges(sink, vertices, n, face, parent, hole, normals);
}

void PrepareFace(int32_t face)
{
    try {
        SetupFacePlane(face);
        const TDFace& f = gTDFace[face];
        BuildFaceEdges(f.ClipVertex, f.ClipCount, face, f.ParentIndex, (f.Flags & kFaceHole) != 0, f.ShadeNormal);
    } catch (const vb::RuntimeError&) {
        // the face is not drawn; the render goes on
    }
}

void PrepareFaces(int32_t first, int32_t end, const std::function<bool(const TDFace&)>& wanted)
{
    end = std::min<int32_t>(end, gTDFace.ubound() + 1);
    const int32_t n = end - first;
    if (n <= 0 || first < 0)
        return;
    // The faces to ask about, in order: the ones the transform did not cull
    // where it covered the range, else all.
    thread_local std::vector<int32_t> range;
    const std::vector<int32_t>* candidates = nullptr;
    {
        int32_t from = 0, to = 0;
        const std::vector<int32_t>* unculled = UnculledFaces(from, to);
        if (unculled && from <= first && end <= to) {
            if (first == from && end == to) {
                candidates = unculled;
            } else {
                range.clear();
                for (const int32_t f : *unculled)
                    if (first <= f && f < end)
                        range.push_back(f);
                candidates = &range;
            }
        } else {
            range.resize(std::size_t(n));
            for (int32_t i = 0; i < n; ++i)
                range[std::size_t(i)] = first + i;
            candidates = &range;
        }
    }
    const std::vector<int32_t>& faces = *candidates;
    const int64_t m = int64_t(faces.size());
    const int32_t parts = RangeCount(m, kFaceGrain);
    if (parts <= 1) {
        for (const int32_t i : faces)
            if (wanted(gTDFace[i]))
                PrepareFace(i);
        return;
    }

    // The planes first, every face on its own.
    std::vector<uint8_t> planed(std::size_t(n), 0);
    std::vector<int16_t> shadeBefore(std::size_t(n), 0);
    ForEachRange(m, kFaceGrain, [&](int32_t, int64_t from, int64_t to) {
        const TDFace* const base = gTDFace.data();
        for (int64_t k = from; k < to; ++k) {
            // The records lie several cache lines apart: ask for a later
            // one's lines while this one is worked on.
            if (k + kFacePrefetch < to) {
                const TDFace& ahead = base[faces[std::size_t(k + kFacePrefetch)]];
                __builtin_prefetch(&ahead.Flags, 1);
                __builtin_prefetch(&ahead.ViewPlane, 1);
                __builtin_prefetch(&ahead.TexTerms, 1);
                __builtin_prefetch(&ahead.Shade, 1);
            }
            const int32_t face = faces[std::size_t(k)];
            const std::size_t i = std::size_t(face - first);
            const TDFace& f = gTDFace[face];
            shadeBefore[i] = f.Shade;
            if (!wanted(f))
                continue;
            try {
                SetupFacePlane(face);
                planed[i] = 1;
            } catch (const vb::RuntimeError&) {
                // the face is not drawn; the render goes on
            }
        }
    });

    // The edges of each range into the range's own lists, kept from picture
    // to picture (only the calling thread prepares faces).
    static std::vector<RangeSink> kept;
    std::vector<RangeSink> sinks;
    sinks.swap(kept);
    struct GiveBack {
        std::vector<RangeSink>& from;
        ~GiveBack() { kept.swap(from); }
    } giveBack{sinks};
    sinks.resize(static_cast<std::size_t>(parts));
    for (RangeSink& sink : sinks) {
        sink.used = 0;
        sink.filed.clear();
        sink.others.clear();
        sink.rowsFiled = 0;
    }
    std::vector<uint8_t> ownTop(std::size_t(n), 0);
    ForEachRange(m, kFaceGrain, [&](int32_t part, int64_t from, int64_t to) {
        RangeSink& sink = sinks[std::size_t(part)];
        sink.firstFace = first;
        sink.ownTop = &ownTop;
        sink.shadeBefore = &shadeBefore;
        sink.planed = &planed;
        for (int64_t k = from; k < to; ++k) {
            const int32_t face = faces[std::size_t(k)];
            if (!planed[std::size_t(face - first)])
                continue;
            sink.source = face;
            try {
                const TDFace& f = gTDFace[face];
                buildEdges(sink, f.ClipVertex, f.ClipCount, face, f.ParentIndex, (f.Flags & kFaceHole) != 0,
                           f.ShadeNormal);
            } catch (const vb::RuntimeError&) {
            }
        }
    });

    // The ranges' edges numbered on from the table's, in range order; the
    // table grows as it would have edge by edge.
    std::vector<int64_t> edgeAt(std::size_t(parts) + 1, 0), noteAt(std::size_t(parts) + 1, 0);
    for (int32_t k = 0; k < parts; ++k) {
        edgeAt[std::size_t(k) + 1] = edgeAt[std::size_t(k)] + int64_t(sinks[std::size_t(k)].used);
        noteAt[std::size_t(k) + 1] = noteAt[std::size_t(k)] + int64_t(sinks[std::size_t(k)].filed.size());
    }
    const int64_t base = gTDEdgeCount, total = base + edgeAt.back();
    if (total > std::numeric_limits<int32_t>::max() - 100)
        throw vb::RuntimeError(vb::ErrOverflow);
    int64_t ubound = gTDEdge.ubound();
    for (int64_t count = base; count < total; count = std::min(total, ubound))
        if (count >= ubound)
            ubound = std::max(ubound, count) + 100;
    if (ubound != gTDEdge.ubound()) {
        gTDEdge.redimPreserve(int32_t(ubound));
        gTDEdgeShade.redimPreserve(int32_t(ubound));
    }
    gTDEdgeCount = int32_t(total);
    BucketNotes& notes = bucketNotes();
    const std::size_t notesBefore = notes.noted.size();
    notes.noted.resize(notesBefore + std::size_t(noteAt.back()));
    if (noteAt.back() > 0)
        notes.sorted = false;
    for (const RangeSink& sink : sinks)
        notes.rowsFiled = std::max(notes.rowsFiled, sink.rowsFiled);

    // Each range's edges into the table, with the notes of its filed edges.
    ForEachRange(parts, 1, [&](int32_t, int64_t from, int64_t to) {
        for (int64_t k = from; k < to; ++k) {
            RangeSink& sink = sinks[std::size_t(k)];
            const int64_t at = base + edgeAt[std::size_t(k)];
            std::copy(sink.edges.begin(), sink.edges.begin() + std::ptrdiff_t(sink.used), gTDEdge.data() + at);
            std::copy(sink.shades.begin(), sink.shades.begin() + std::ptrdiff_t(sink.used), gTDEdgeShade.data() + at);
            std::size_t note = notesBefore + std::size_t(noteAt[std::size_t(k)]);
            for (const auto& [local, y] : sink.filed) {
                const int32_t i = int32_t(at + local);
                TDEdge& e = gTDEdge[i];
                e.ActivePrev = e.ActiveNext = i;
                notes.noted[note] = BucketNotes::Note::of(i, y, e);
                ++note;
            }
        }
    });

    // A hole gives its parent the top row of the outline it files for it;
    // the last face to set a top row keeps it.
    for (const RangeSink& sink : sinks)
        for (const RangeSink::TopRowOf& t : sink.others) {
            const int64_t own = int64_t(t.face) - first;
            const bool setLater = t.source < t.face && own >= 0 && own < n && ownTop[std::size_t(own)];
            if (!setLater)
                gTDFace[t.face].TopRow = t.row;
        }
}

} // namespace TDModule

namespace TDX3Module {

void LerpPoint3(const int32_t a[3], const int32_t b[3], float t, int32_t out[3])
{
    int32_t r[3];
    for (int k = 0; k < 3; ++k) {
        const int64_t diff = int64_t(b[k]) - a[k];
        if (diff > std::numeric_limits<int32_t>::max() || diff < std::numeric_limits<int32_t>::min())
            throw vb::RuntimeError(vb::ErrOverflow);
        r[k] = TDRender::roundLong(a[k] + double(t) * double(diff));
    }
    for (int k = 0; k < 3; ++k)
        out[k] = r[k];
}

} // namespace TDX3Module
