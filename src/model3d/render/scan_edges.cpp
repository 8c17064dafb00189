// Moves the active faces and their edges from one scan line to the next.
#include <algorithm>
#include <vector>

#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"
#include "platform/vb/error.h"

namespace TDModule {

namespace {

// The faces of one active list from its head round to it again. A broken
// list ends the walk after as many steps as there are faces.
template <typename F>
void forEachListFace(int32_t head, F&& fn)
{
    int32_t f = gTDFace[head].ActiveNext;
    for (int64_t guard = int64_t(gTDFace.size()) + 1; f != head && guard > 0; --guard) {
        const int32_t next = fn(f);
        f = next;
    }
}

// Work list of one face's retired or sorted edges. It grows as needed: a
// face crossing a row with many edges loses none.
std::vector<int32_t>& workList()
{
    static std::vector<int32_t> w;
    return w;
}

// A face of two active edges: the left one first.
inline void orderTwo(TDFace& F)
{
    const int32_t a = F.FirstEdge, b = gTDEdge[a].ActiveNext;
    if (gTDEdge[a].CurX > gTDEdge[b].CurX)
        F.FirstEdge = b;
}

void sortFace(TDFace& F);
bool markedForActivation(int32_t f);

// Fetches the face and the two edges of a span of the row before: the
// lists keep their order from row to row, so the walk reaches them soon.
inline void fetchAhead(const RowSpan& s)
{
    if (const TDFace* F = gTDFace.find(s.face))
        __builtin_prefetch(&F->FirstEdge, 1);
    if (const TDEdge* E = gTDEdge.find(s.left))
        __builtin_prefetch(E, 1);
    if (const TDEdge* E = gTDEdge.find(s.right))
        __builtin_prefetch(E, 1);
}

void stepAndRetire(int32_t head, const std::vector<RowSpan>* ahead)
{
    constexpr std::size_t kAhead = 4;
    const std::size_t known = ahead ? ahead->size() : 0;
    for (std::size_t k = 0; k < known && k < kAhead; ++k)
        fetchAhead((*ahead)[k]);
    std::size_t visited = 0;
    forEachListFace(head, [&](int32_t f) -> int32_t {
        if (visited + kAhead < known)
            fetchAhead((*ahead)[visited + kAhead]);
        ++visited;
        TDFace& F = gTDFace[f];
        const int32_t next = F.ActiveNext;
        try {
            std::vector<int32_t>& work = workList();
            work.clear();
            if (F.FirstEdge >= 0) {
                const int32_t start = F.FirstEdge;
                // Only smooth-shaded faces read their edges' shade; stepping
                // the others' would only fetch records nothing reads.
                const bool smooth = F.NormalFlag != 0;
                int32_t e = start;
                for (int64_t guard = int64_t(gTDEdgeCount) + 1; guard > 0; --guard) {
                    TDEdge& E = gTDEdge[e];
                    E.RowsLeft = int16_t(E.RowsLeft - 1);
                    if (E.RowsLeft > 0) {
                        E.CurXFixed = int32_t(uint32_t(E.CurXFixed) + uint32_t(E.XStep));
                        E.CurX = float(E.CurXFixed) / 32768.0f;
                        if (smooth) {
                            TDEdgeShade& S = gTDEdgeShade[e];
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
                        F.FirstEdge = gTDEdge[e].ActiveNext;
                    UnlinkActiveEdge(e);
                }
            }
            if (F.EdgeCount <= 0) {
                F.EdgeCount = 0;
                F.FirstEdge = -1;
                gTDFace[F.ActivePrev].ActiveNext = F.ActiveNext;
                gTDFace[F.ActiveNext].ActivePrev = F.ActivePrev;
            }
        } catch (const vb::RuntimeError&) {
        }
        if (F.FirstEdge != -1 && F.EdgeCount >= 2 && !markedForActivation(f))
            try {
                if (F.EdgeCount == 2)
                    orderTwo(F); // the usual case, in line
                else
                    sortFace(F);
            } catch (const vb::RuntimeError&) {
            }
        return next;
    });
}

void activate(int16_t y)
{
    int32_t e = gTDEdge[y].BucketPrev;
    for (int64_t guard = int64_t(gTDEdgeCount) + 1; e != y && guard > 0; --guard) {
        TDEdge& E = gTDEdge[e];
        if (E.UpY != float(y))
            break;
        int32_t c = e;
        for (int64_t ring = int64_t(gTDEdgeCount) + 1; ring > 0; --ring) {
            TDEdge& C = gTDEdge[c];
            const int32_t next = C.ActiveNext;
            UnlinkActiveEdge(c);
            C.RowsLeft = C.RowCount;
            TDFace& F = gTDFace[C.Face];
            if (F.FirstEdge == -1) {
                TDFace& H = gTDFace[C.List];
                const int32_t f = C.Face;
                F.ActiveNext = H.ActiveNext;
                F.ActivePrev = C.List;
                gTDFace[H.ActiveNext].ActivePrev = f;
                gTDFace[C.List].ActiveNext = f;
                F.EdgeCount = 1;
                F.FirstEdge = c;
                C.ActivePrev = C.ActiveNext = c;
            } else {
                F.EdgeCount += 1;
                const int32_t h = F.FirstEdge;
                const int32_t p = gTDEdge[h].ActivePrev;
                C.ActivePrev = p;
                C.ActiveNext = gTDEdge[p].ActiveNext;
                gTDEdge[p].ActiveNext = c;
                gTDEdge[h].ActivePrev = c;
            }
            if (next == c)
                break;
            c = next;
        }
        const int32_t before = E.BucketPrev;
        UnlinkBucketEdge(e);
        e = before;
    }
}

// Puts a face's active edges in order of x (two: the left one first).
void sortFace(TDFace& F)
{
    if (F.EdgeCount == 2) {
        orderTwo(F);
    } else if (F.EdgeCount > 2) {
        std::vector<int32_t>& work = workList();
        work.clear();
        int32_t e = F.FirstEdge;
        for (int32_t k = 0; k < F.EdgeCount; ++k) {
            work.push_back(e);
            e = gTDEdge[e].ActiveNext;
            if (e == F.FirstEdge)
                break;
        }
        const std::size_t n = work.size();
        for (std::size_t k = 0; k + 1 < n; ++k) {
            std::size_t best = k;
            for (std::size_t j = k + 1; j < n; ++j)
                if (gTDEdge[work[j]].CurX < gTDEdge[work[best]].CurX)
                    best = j;
            std::swap(work[k], work[best]);
        }
        for (std::size_t k = 0; k < n; ++k) {
            TDEdge& E = gTDEdge[work[k]];
            E.ActiveNext = work[(k + 1) % n];
            E.ActivePrev = work[(k + n - 1) % n];
        }
        F.FirstEdge = work[0];
    }
}

// The faces the row's activation will give edges. Their edges are put in
// order after it, every other face's right after its step: one walk along
// the lists instead of two (the order of a face's edges depends on that face
// alone). The same walk as activate, reading only.
struct Activated {
    std::vector<uint32_t> stamp; // per face: the row pass that marked it
    std::vector<int32_t> faces;
    uint32_t pass = 0;
};

Activated& activated()
{
    static Activated a;
    return a;
}

void markActivated(int16_t y)
{
    Activated& A = activated();
    A.faces.clear();
    if (++A.pass == 0) { // wrapped: old marks could match again
        std::fill(A.stamp.begin(), A.stamp.end(), 0u);
        A.pass = 1;
    }
    if (A.stamp.size() < gTDFace.size())
        A.stamp.resize(gTDFace.size(), 0u);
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
            c = C.ActiveNext;
            if (c == e)
                break;
        }
        e = E.BucketPrev;
    }
}

bool markedForActivation(int32_t f)
{
    const Activated& A = activated();
    return f >= 0 && std::size_t(f) < A.stamp.size() && A.stamp[std::size_t(f)] == A.pass;
}

} // namespace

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
    try {
        markActivated(row);
    } catch (const vb::RuntimeError&) {
    }
    for (int32_t h = 0; h < gTDRenderFirst; ++h)
        try {
            stepAndRetire(h, ahead && h < 3 ? &ahead[h] : nullptr);
        } catch (const vb::RuntimeError&) {
        }
    try {
        activate(row);
    } catch (const vb::RuntimeError&) {
    }
    for (const int32_t f : activated().faces)
        if (TDFace* F = gTDFace.find(f); F && F->FirstEdge != -1)
            try {
                sortFace(*F);
            } catch (const vb::RuntimeError&) {
            }
}

} // namespace TDModule
