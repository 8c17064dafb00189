// Moves the active faces and their edges from one scan line to the next.
#include <algorithm>
#include <vector>

#include "model3d/render/active_lists.h"
#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"
#include "platform/vb/error.h"

namespace TDModule {

namespace {


template <class W>
void unlinkActive(W& w, int32_t edge)
{
    const auto& e = w.edge(edge);
    const int32_t prev = e.ActivePrev, next = e.ActiveNext;
    w.edge(prev).ActiveNext = next;
    w.edge(next).ActivePrev = prev;
}

// The faces of one active list from its head round to it again. A broken
// list ends the walk after as many steps as there are faces.
template <class W, typename F>
void forEachListFace(W& w, int32_t head, F&& fn)
{
    int32_t f = w.face(head).ActiveNext;
    for (int64_t guard = int64_t(w.faceCount()) + 1; f != head && guard > 0; --guard) {
        const int32_t next = fn(f);
        f = next;
    }
}

// A face of two active edges: the left one first.
template <class W, class Face>
inline void orderTwo(W& w, Face& F)
{
    const int32_t a = F.FirstEdge, b = w.edge(a).ActiveNext;
    if (w.edge(a).CurX > w.edge(b).CurX)
        F.FirstEdge = b;
}

// Puts a face's active edges in order of x (two: the left one first).
template <class W, class Face>
void sortFace(W& w, Face& F)
{
    if (F.EdgeCount == 2) {
        orderTwo(w, F);
    } else if (F.EdgeCount > 2) {
        std::vector<int32_t>& work = w.work;
        work.clear();
        int32_t e = F.FirstEdge;
        for (int32_t k = 0; k < F.EdgeCount; ++k) {
            work.push_back(e);
            e = w.edge(e).ActiveNext;
            if (e == F.FirstEdge)
                break;
        }
        const std::size_t n = work.size();
        for (std::size_t k = 0; k + 1 < n; ++k) {
            std::size_t best = k;
            for (std::size_t j = k + 1; j < n; ++j)
                if (w.edge(work[j]).CurX < w.edge(work[best]).CurX)
                    best = j;
            std::swap(work[k], work[best]);
        }
        for (std::size_t k = 0; k < n; ++k) {
            auto& E = w.edge(work[k]);
            E.ActiveNext = work[(k + 1) % n];
            E.ActivePrev = work[(k + n - 1) % n];
        }
        F.FirstEdge = work[0];
    }
}

template <class W>
bool markedForActivation(const W& w, int32_t f)
{
    const ActivatedFaces& A = w.activated;
    return f >= 0 && std::size_t(f) < A.stamp.size() && A.stamp[std::size_t(f)] == A.pass;
}

// Fetches the face and the two edges of a span of the row before: the
// lists keep their order from row to row, so the walk reaches them soon.
template <class W>
inline void fetchAhead(const W& w, const RowSpan& s)
{
    w.prefetchFace(s.face);
    w.prefetchEdge(s.left);
    w.prefetchEdge(s.right);
}

template <class W>
void stepAndRetire(W& w, int32_t head, const std::vector<RowSpan>* ahead)
{
    constexpr std::size_t kAhead = 4;
    const std::size_t known = ahead ? ahead->size() : 0;
    for (std::size_t k = 0; k < known && k < kAhead; ++k)
        fetchAhead(w, (*ahead)[k]);
    std::size_t visited = 0;
    forEachListFace(w, head, [&](int32_t f) -> int32_t {
        if (visited + kAhead < known)
            fetchAhead(w, (*ahead)[visited + kAhead]);
        ++visited;
        auto& F = w.face(f);
        const int32_t next = F.ActiveNext;
        try {
            std::vector<int32_t>& work = w.work;
            work.clear();
            if (F.FirstEdge >= 0) {
                const int32_t start = F.FirstEdge;
                // Only smooth-shaded faces read their edges' shade; stepping
                // the others' would only fetch records nothing reads.
                const bool smooth = F.NormalFlag != 0;
                int32_t e = start;
                for (int64_t guard = int64_t(gTDEdgeCount) + 1; guard > 0; --guard) {
                    auto& E = w.edge(e);
                    E.RowsLeft = int16_t(E.RowsLeft - 1);
                    if (E.RowsLeft > 0) {
                        E.CurXFixed = int32_t(uint32_t(E.CurXFixed) + uint32_t(E.XStep));
                        E.CurX = float(E.CurXFixed) / 32768.0f;
                        if (smooth) {
                            auto& S = w.shade(e);
                            S.ShadeFixed = int32_t(uint32_t(S.ShadeFixed) + uint32_t(S.ShadeStep));
                            S.Shade = int16_t(S.ShadeFixed / 32768);
                        }
                    } else {
                        work.push_back(e);
                    }
                    e = E.ActiveNext;
                    if (e == start)
                        break;
                }
            }
            if (!work.empty()) {
                F.EdgeCount -= int32_t(work.size());
                for (int32_t e : work) {
                    if (F.FirstEdge == e)
                        F.FirstEdge = w.edge(e).ActiveNext;
                    unlinkActive(w, e);
                }
            }
            if (F.EdgeCount <= 0) {
                F.EdgeCount = 0;
                F.FirstEdge = -1;
                w.face(F.ActivePrev).ActiveNext = F.ActiveNext;
                w.face(F.ActiveNext).ActivePrev = F.ActivePrev;
            }
        } catch (const vb::RuntimeError&) {
        }
        if (F.FirstEdge != -1 && F.EdgeCount >= 2 && !markedForActivation(w, f))
            try {
                if (F.EdgeCount == 2)
                    orderTwo(w, F); // the usual case, in line
                else
                    sortFace(w, F);
            } catch (const vb::RuntimeError&) {
            }
        return next;
    });
}

template <class W>
void activate(W& w, int16_t y)
{
    int32_t e = gTDEdge[y].BucketPrev;
    for (int64_t guard = int64_t(gTDEdgeCount) + 1; e != y && guard > 0; --guard) {
        const TDEdge& E = gTDEdge[e];
        if (E.UpY != float(y))
            break;
        int32_t c = e;
        for (int64_t ring = int64_t(gTDEdgeCount) + 1; ring > 0; --ring) {
            const TDEdge& prepared = gTDEdge[c];
            const int32_t next = w.ringNext(c);
            w.startEdge(c);
            unlinkActive(w, c);
            auto& C = w.edge(c);
            C.RowsLeft = prepared.RowCount;
            auto& F = w.face(prepared.Face);
            if (F.FirstEdge == -1) {
                w.startFace(prepared.Face, F);
                auto& H = w.face(prepared.List);
                const int32_t f = prepared.Face;
                F.ActiveNext = H.ActiveNext;
                F.ActivePrev = prepared.List;
                w.face(H.ActiveNext).ActivePrev = f;
                w.face(prepared.List).ActiveNext = f;
                F.EdgeCount = 1;
                F.FirstEdge = c;
                C.ActivePrev = C.ActiveNext = c;
            } else {
                F.EdgeCount += 1;
                const int32_t h = F.FirstEdge;
                const int32_t p = w.edge(h).ActivePrev;
                C.ActivePrev = p;
                C.ActiveNext = w.edge(p).ActiveNext;
                w.edge(p).ActiveNext = c;
                w.edge(h).ActivePrev = c;
            }
            w.startShade(c, F);
            if (next == c)
                break;
            c = next;
        }
        const int32_t before = E.BucketPrev;
        w.unlinkBucket(e);
        e = before;
    }
}

// The faces the row's activation will give edges. Their edges are put in
// order after it, every other face's right after its step: one walk along
// the lists instead of two (the order of a face's edges depends on that face
// alone). The same walk as activate, reading only.
template <class W>
void markActivated(W& w, int16_t y)
{
    ActivatedFaces& A = w.activated;
    A.faces.clear();
    if (++A.pass == 0) { // wrapped: old marks could match again
        std::fill(A.stamp.begin(), A.stamp.end(), 0u);
        A.pass = 1;
    }
    if (A.stamp.size() < w.faceCount())
        A.stamp.resize(w.faceCount(), 0u);
    int32_t e = gTDEdge[y].BucketPrev;
    for (int64_t guard = int64_t(gTDEdgeCount) + 1; e != y && guard > 0; --guard) {
        const TDEdge& E = gTDEdge[e];
        if (E.UpY != float(y))
            break;
        int32_t c = e;
        for (int64_t ring = int64_t(gTDEdgeCount) + 1; ring > 0; --ring) {
            const TDEdge& C = gTDEdge[c];
            if (C.Face >= 0 && std::size_t(C.Face) < A.stamp.size() && A.stamp[std::size_t(C.Face)] != A.pass) {
                A.stamp[std::size_t(C.Face)] = A.pass;
                A.faces.push_back(C.Face);
            }
            c = w.ringNext(c);
            if (c == e)
                break;
        }
        e = E.BucketPrev;
    }
}

template <class W>
void walkRow(W& w, int16_t row, const std::vector<RowSpan>* ahead)
{
    try {
        markActivated(w, row);
    } catch (const vb::RuntimeError&) {
    }
    for (int32_t h = 0; h < gTDRenderFirst; ++h)
        try {
            stepAndRetire(w, h, ahead && h < 3 ? &ahead[h] : nullptr);
        } catch (const vb::RuntimeError&) {
        }
    try {
        activate(w, row);
    } catch (const vb::RuntimeError&) {
    }
    for (const int32_t f : w.activated.faces)
        try {
            auto& F = w.face(f);
            if (F.FirstEdge != -1)
                sortFace(w, F);
        } catch (const vb::RuntimeError&) {
        }
}

} // namespace

SharedLists sharedLists()
{
    static std::vector<int32_t> work;
    static ActivatedFaces activated;
    return SharedLists{work, activated};
}

void ActiveLists::reset()
{
    const std::size_t faces = gTDFace.size();
    faces_.assign(faces, FaceStep{});
    for (int32_t h = 0; h < gTDRenderFirst && std::size_t(h) < faces; ++h)
        faces_[std::size_t(h)].ActiveNext = faces_[std::size_t(h)].ActivePrev = h;
    const std::size_t edges = std::size_t(std::max<int32_t>(0, gTDEdgeCount));
    // Records are filled when their edge is activated.
    if (edges_.size() < edges)
        edges_.resize(edges);
    if (shades_.size() < edges)
        shades_.resize(edges);
}

void ActiveLists::snapshot(ActiveSnapshot& out)
{
    out.faces.clear();
    out.edges.clear();
    out.edgeSteps.clear();
    out.shadeSteps.clear();
    const int32_t heads = std::min<int32_t>(gTDRenderFirst, int32_t(faces_.size()));
    for (int32_t h = 0; h < heads; ++h)
        out.faces.emplace_back(h, faces_[std::size_t(h)]);
    for (int32_t h = 0; h < heads; ++h) {
        int32_t f = faces_[std::size_t(h)].ActiveNext;
        for (int64_t guard = int64_t(faces_.size()) + 1; f != h && guard > 0; --guard) {
            const FaceStep* F = findFace(f);
            if (!F)
                break;
            out.faces.emplace_back(f, *F);
            int32_t e = F->FirstEdge;
            for (int64_t g = int64_t(F->EdgeCount); e >= 0 && g > 0; --g) {
                const EdgeStep* E = findEdge(e);
                if (!E)
                    break;
                out.edges.push_back(e);
                out.edgeSteps.push_back(*E);
                out.shadeSteps.push_back(shades_[std::size_t(e)]);
                e = E->ActiveNext;
                if (e == F->FirstEdge)
                    break;
            }
            f = F->ActiveNext;
        }
    }
}

void ActiveLists::restore(const ActiveSnapshot& from)
{
    reset();
    for (const auto& [f, step] : from.faces)
        if (FaceStep* F = f >= 0 && std::size_t(f) < faces_.size() ? &faces_[std::size_t(f)] : nullptr)
            *F = step;
    for (std::size_t k = 0; k < from.edges.size(); ++k) {
        const std::size_t e = std::size_t(from.edges[k]);
        if (e < edges_.size()) {
            edges_[e] = from.edgeSteps[k];
            shades_[e] = from.shadeSteps[k];
        }
    }
}

void ActiveLists::startEdge(int32_t c)
{
    const TDEdge& P = gTDEdge[c];
    EdgeStep& E = edge(c);
    E.ActivePrev = E.ActiveNext = c;
    E.CurX = P.CurX;
    E.CurXFixed = P.CurXFixed;
    E.XStep = P.XStep;
}

void ActiveLists::startFace(int32_t f, FaceStep& F)
{
    const TDFace& P = gTDFace[f];
    F.NormalFlag = P.NormalFlag;
    F.Texture = P.Texture;
    F.Shade = P.Shade;
}

void ActiveLists::startShade(int32_t c, const FaceStep& F)
{
    if (F.NormalFlag == 0)
        return;
    const TDEdgeShade& P = gTDEdgeShade[c];
    EdgeShadeStep& S = shade(c);
    S.ShadeFixed = P.ShadeFixed;
    S.ShadeStep = P.ShadeStep;
    S.Shade = P.Shade;
}

void ActiveLists::nextRow(int16_t row, const std::vector<RowSpan>* ahead)
{
    walkRow(*this, row, ahead);
}

void UnlinkActiveEdge(int32_t edge)
{
    const TDEdge& e = gTDEdge[edge];
    const int32_t prev = e.ActivePrev, next = e.ActiveNext;
    gTDEdge[prev].ActiveNext = next;
    gTDEdge[next].ActivePrev = prev;
}

void UnlinkBucketEdge(int32_t edge)
{
    const TDEdge& e = gTDEdge[edge];
    const int32_t prev = e.BucketPrev, next = e.BucketNext;
    gTDEdge[prev].BucketNext = next;
    gTDEdge[next].BucketPrev = prev;
}

void NextScanLine(int16_t row, const std::vector<RowSpan>* ahead)
{
    SharedLists w = sharedLists();
    walkRow(w, row, ahead);
}

} // namespace TDModule
