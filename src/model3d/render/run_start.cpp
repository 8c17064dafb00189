// The active lists at a row from the prepared edges alone. A row's step
// (scan_edges.cpp) treats each face on its own: its edges are stepped and
// retired, the row's new ones join its ring at the back, and the ring is put
// in order of x; a face whose edges all retire leaves its list, and a face
// that gets edges while on no list goes to its list's front, the faces of one
// row in the order of their first edge in the row's bucket (the bucket is
// read from its back). So a face's state at a row follows from its own edges
// since it last joined its list, and its place from when and where it
// joined. This file replays exactly that, face by face.
#include "model3d/render/run_start.h"

#include <algorithm>
#include <tuple>

#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/render_values.h"
#include "platform/vb/error.h"

namespace TDModule {

namespace {

// One edge of a face being replayed; the ring links are local indices.
struct Local {
    int32_t id, up, last;
    int32_t fixed0, step0;   // as filed: CurXFixed, XStep, RowCount and List
    int16_t rows0, list0;
    int32_t prev = 0, next = 0;
    float CurX = 0;
    int32_t CurXFixed = 0, XStep = 0;
    int16_t RowsLeft = 0, Shade = 0;
    int32_t ShadeFixed = 0, ShadeStep = 0;
};

struct Replay {
    std::vector<Local> edges;   // by edge number
    int32_t first = -1, count = 0;
    std::vector<int32_t> work;

    void unlink(int32_t c)
    {
        const int32_t p = edges[std::size_t(c)].prev, n = edges[std::size_t(c)].next;
        edges[std::size_t(p)].next = n;
        edges[std::size_t(n)].prev = p;
    }

    // The ring in order of x, as the row step sorts it (two edges: the left
    // one first; more: a selection sort from the first edge round).
    void sort()
    {
        if (count == 2) {
            const int32_t a = first, b = edges[std::size_t(a)].next;
            if (edges[std::size_t(a)].CurX > edges[std::size_t(b)].CurX)
                first = b;
        } else if (count > 2) {
            work.clear();
            int32_t e = first;
            for (int32_t k = 0; k < count; ++k) {
                work.push_back(e);
                e = edges[std::size_t(e)].next;
                if (e == first)
                    break;
            }
            const std::size_t n = work.size();
            for (std::size_t k = 0; k + 1 < n; ++k) {
                std::size_t best = k;
                for (std::size_t j = k + 1; j < n; ++j)
                    if (edges[std::size_t(work[j])].CurX < edges[std::size_t(work[best])].CurX)
                        best = j;
                std::swap(work[k], work[best]);
            }
            for (std::size_t k = 0; k < n; ++k) {
                Local& E = edges[std::size_t(work[k])];
                E.next = work[(k + 1) % n];
                E.prev = work[(k + n - 1) % n];
            }
            first = work[0];
        }
    }

    // The step of a row after the face's first: edges stepped or retired.
    void step(bool smooth)
    {
        work.clear();
        if (first < 0)
            return;
        int32_t e = first;
        for (int32_t guard = count + 1; guard > 0; --guard) {
            Local& E = edges[std::size_t(e)];
            E.RowsLeft = int16_t(E.RowsLeft - 1);
            if (E.RowsLeft > 0) {
                E.CurXFixed = int32_t(uint32_t(E.CurXFixed) + uint32_t(E.XStep));
                E.CurX = float(E.CurXFixed) / 32768.0f;
                if (smooth) {
                    E.ShadeFixed = int32_t(uint32_t(E.ShadeFixed) + uint32_t(E.ShadeStep));
                    E.Shade = int16_t(E.ShadeFixed / 32768);
                }
            } else {
                work.push_back(e);
            }
            e = E.next;
            if (e == first)
                break;
        }
        if (work.empty())
            return;
        count -= int32_t(work.size());
        for (const int32_t r : work) {
            if (first == r)
                first = edges[std::size_t(r)].next;
            unlink(r);
        }
        if (count <= 0)   // the face left its list: not the face this replay is for
            throw vb::RuntimeError(vb::ErrInvalidCall);
    }

    void activate(int32_t c, bool smooth)
    {
        Local& C = edges[std::size_t(c)];
        C.prev = C.next = c;
        C.CurXFixed = C.fixed0;
        C.CurX = float(C.fixed0) / 32768.0f;
        C.XStep = C.step0;
        C.RowsLeft = C.rows0;
        if (first == -1) {
            first = c;
            count = 1;
        } else {
            ++count;
            const int32_t h = first, p = edges[std::size_t(h)].prev;
            C.prev = p;
            C.next = edges[std::size_t(p)].next;
            edges[std::size_t(p)].next = c;
            edges[std::size_t(h)].prev = c;
        }
        if (smooth) {
            const TDEdgeShade& S = gTDEdgeShade[C.id];
            C.ShadeFixed = S.ShadeFixed;
            C.ShadeStep = S.ShadeStep;
            C.Shade = S.Shade;
        }
    }
};

struct Placed {
    int32_t list, joined, by;   // its list, the row it joined it, the edge it joined by
    ListsAtRow::Face face;
    std::vector<ListsAtRow::Edge> edges;
};

// Per thread: the faces a run start has already taken.
struct Marks {
    std::vector<uint32_t> stamp;
    uint32_t pass = 0;
    bool take(int32_t f)
    {
        if (f < 0)
            return false;
        if (std::size_t(f) >= stamp.size())
            stamp.resize(std::size_t(f) + 1, 0u);
        if (stamp[std::size_t(f)] == pass)
            return false;
        stamp[std::size_t(f)] = pass;
        return true;
    }
    void next()
    {
        if (++pass == 0) {
            std::fill(stamp.begin(), stamp.end(), 0u);
            pass = 1;
        }
    }
};

} // namespace

void ComputeListsAtRow(const RowStartIndex& index, int32_t firstRow, int32_t row, ListsAtRow& out)
{
    out.faces.clear();
    out.edges.clear();
    // Rows past the last bucket with edges are stepped all the same.
    const int32_t rows = std::max(0, int32_t(index.rowStart.size()) - 1);
    const int32_t from = std::max(firstRow, 0), to = row;
    if (to <= from)
        return;
    const int32_t last = to - 1;   // the last row stepped
    // An edge active on the last row starts no further up than the longest
    // edge is long; the edges of the faces found start no further up than
    // the first row of the highest of them.
    auto entryAt = [&](int64_t r) {
        return std::size_t(index.rowStart[std::size_t(std::clamp<int64_t>(r, 0, rows))]);
    };
    const std::size_t hi = entryAt(to);
    std::size_t lo = entryAt(std::max<int64_t>(from, int64_t(last) - index.longest + 1));

    // The faces on the lists: those with an edge still active on the last row.
    thread_local Marks marks;
    marks.next();
    std::vector<std::pair<int32_t, int32_t>> taken;   // face, entry
    int64_t top = to;
    for (std::size_t k = lo; k < hi; ++k)
        if (index.entries[k].lastRow >= last) {
            const int32_t f = index.entries[k].face;
            if (marks.take(f) && std::size_t(f) < index.faceTop.size())
                top = std::min<int64_t>(top, index.faceTop[std::size_t(f)]);
        }
    const uint32_t on = marks.pass;
    lo = entryAt(std::max<int64_t>(from, top));
    for (std::size_t k = lo; k < hi; ++k) {
        const int32_t f = index.entries[k].face;
        if (f >= 0 && std::size_t(f) < marks.stamp.size() && marks.stamp[std::size_t(f)] == on)
            taken.emplace_back(f, int32_t(k));
    }
    std::sort(taken.begin(), taken.end(), [&](const auto& a, const auto& b) {
        return std::tie(a.first, index.entries[std::size_t(a.second)].edge) <
               std::tie(b.first, index.entries[std::size_t(b.second)].edge);
    });

    std::vector<Placed> placed;
    Replay replay;
    for (std::size_t g = 0; g < taken.size();) {
        const int32_t f = taken[g].first;
        std::size_t end = g;
        while (end < taken.size() && taken[end].first == f)
            ++end;
        // The record of a face a few on, for its walk fields.
        if (const TDFace* ahead = gTDFace.find(taken[std::min(taken.size() - 1, end + 8)].first))
            __builtin_prefetch(&ahead->NormalFlag);
        const TDFace& F = gTDFace[f];
        const bool smooth = F.NormalFlag != 0;
        replay.edges.clear();
        for (std::size_t k = g; k < end; ++k) {
            const RowStartIndex::Entry& e = index.entries[std::size_t(taken[k].second)];
            replay.edges.push_back(Local{e.edge, e.row, e.lastRow, e.CurXFixed, e.XStep, e.RowCount, e.List});
        }
        g = end;
        // The row it last joined its list: one where it gets edges and none
        // of its edges goes on from the row above.
        int32_t joined = from - 1;
        for (const Local& a : replay.edges) {
            if (a.up <= joined)
                continue;
            bool carried = false;
            for (const Local& b : replay.edges)
                carried = carried || (b.up < a.up && b.last >= a.up);
            if (!carried)
                joined = a.up;
        }
        if (joined < from)
            throw vb::RuntimeError(vb::ErrInvalidCall);
        replay.first = -1;
        replay.count = 0;
        const int32_t n = int32_t(replay.edges.size());
        int32_t by = -1;
        for (int32_t y = joined; y <= last; ++y) {
            bool marked = false;
            for (const Local& e : replay.edges)
                marked = marked || e.up == y;
            if (y > joined) {
                replay.step(smooth);
                if (!marked && replay.first != -1 && replay.count >= 2)
                    replay.sort();
            }
            if (!marked)
                continue;
            // The bucket is read from its back: the latest filed first.
            for (int32_t c = n - 1; c >= 0; --c)
                if (replay.edges[std::size_t(c)].up == y) {
                    if (by < 0)
                        by = c;
                    replay.activate(c, smooth);
                }
            if (replay.first != -1)
                replay.sort();
        }
        if (replay.first < 0 || by < 0)
            throw vb::RuntimeError(vb::ErrInvalidCall);

        Placed p;
        const int32_t byEdge = replay.edges[std::size_t(by)].id;
        p.list = replay.edges[std::size_t(by)].list0;
        p.joined = joined;
        p.by = byEdge;
        p.face.id = f;
        p.face.list = int16_t(p.list);
        p.face.count = replay.count;
        p.face.NormalFlag = F.NormalFlag;
        p.face.Texture = F.Texture;
        p.face.Shade = F.Shade;
        int32_t e = replay.first;
        for (int32_t k = 0; k < replay.count; ++k) {
            const Local& E = replay.edges[std::size_t(e)];
            p.edges.push_back({E.id, E.CurX, E.CurXFixed, E.XStep, E.RowsLeft, smooth ? E.Shade : int16_t(0),
                               smooth ? E.ShadeFixed : 0, smooth ? E.ShadeStep : 0});
            e = E.next;
        }
        placed.push_back(std::move(p));
    }

    // A list's front is the face that joined last; of one row, the one whose
    // joining edge comes first in the bucket.
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return std::make_tuple(a.list, -a.joined, a.by) < std::make_tuple(b.list, -b.joined, b.by);
    });
    for (Placed& p : placed) {
        p.face.first = int32_t(out.edges.size());
        out.faces.push_back(p.face);
        out.edges.insert(out.edges.end(), p.edges.begin(), p.edges.end());
    }
}

} // namespace TDModule
