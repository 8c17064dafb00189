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

namespace {

// A face's active edges in order of x, as sortFace orders its ring (the
// ring read from its first edge is the array).
void sortEdges(ActiveLists::Edge* e, int32_t n)
{
    if (n == 2) {
        if (e[0].CurX > e[1].CurX)
            std::swap(e[0], e[1]);
        return;
    }
    for (int32_t k = 0; k + 1 < n; ++k) {
        int32_t best = k;
        for (int32_t j = k + 1; j < n; ++j)
            if (e[j].CurX < e[best].CurX)
                best = j;
        if (best != k)
            std::swap(e[k], e[best]);
    }
}

} // namespace

int32_t ActiveLists::holdTerms(int32_t face)
{
    const SpanTerms T = SpanTerms::of(gTDFace[face]);
    if (!freeTerms_.empty()) {
        const int32_t cell = freeTerms_.back();
        freeTerms_.pop_back();
        terms_[std::size_t(cell)] = T;
        return cell;
    }
    terms_.push_back(T);
    return int32_t(terms_.size()) - 1;
}

void ActiveLists::reset()
{
    for (List& l : lists_) {
        l.faces.clear();
        l.edges.clear();
    }
    terms_.clear();
    freeTerms_.clear();
    if (marks_.size() < gTDFace.size())
        marks_.resize(gTDFace.size());
    faces_ = gTDFace.size();
    clearJoining();
    if (joining_.size() < (faces_ + 63) / 64)
        joining_.resize((faces_ + 63) / 64, 0);
}

void ActiveLists::clearJoining()
{
    for (const Activation& A : activations_)
        joining_[std::size_t(A.face) / 64] &= ~(uint64_t(1) << (A.face % 64));
    activations_.clear();
}

void ActiveLists::snapshot(Snapshot& out) const
{
    for (int32_t k = 0; k < kLists; ++k)
        out.lists[k] = lists_[k];
}

void ActiveLists::restore(const Snapshot& from)
{
    reset();
    for (int32_t k = 0; k < kLists; ++k) {
        lists_[k] = from.lists[k];
        for (Face& F : lists_[k].faces)
            F.terms = holdTerms(F.id);
    }
}

// The face's activations of this row from `from` on, as new edges from
// `at` on; the end of them.
ActiveLists::Edge* ActiveLists::takeActivations(bool smooth, int32_t from, Edge* at)
{
    for (int32_t k = from; k >= 0; k = activations_[std::size_t(k)].next) {
        Activation& A = activations_[std::size_t(k)];
        A.taken = true;
        const RowActivation& P = *A.edge;
        Edge& E = *at++;
        E = {P.edge, P.CurX, P.CurXFixed, P.XStep, P.RowCount, 0, 0, 0};
        if (smooth) {
            const TDEdgeShade& S = gTDEdgeShade[P.edge];
            E.Shade = S.Shade;
            E.ShadeFixed = S.ShadeFixed;
            E.ShadeStep = S.ShadeStep;
        }
    }
    return at;
}

void ActiveLists::nextRow(int16_t y)
{
    // The row's new edges in the order the shared walk activates them.
    clearJoining();
    if (++pass_ == 0) { // wrapped: old marks could match again
        for (FaceMark& m : marks_)
            m.pass = 0;
        pass_ = 1;
    }
    int32_t bucket = 0;
    if (const RowActivation* row = RowActivations(y, bucket)) {
        for (const RowActivation* E = row; E != row + bucket; ++E) {
            const int32_t f = E->face;
            if (E->edge < gTDEdgeCount && E->List >= 0 && E->List < kLists && f >= 0 && std::size_t(f) < faces_ &&
                gTDFace.find(f)) {
                const int32_t k = int32_t(activations_.size());
                activations_.push_back({E, f, -1, E->List, false});
                joining_[std::size_t(f) / 64] |= uint64_t(1) << (f % 64);
                FaceMark& m = marks_[std::size_t(f)];
                if (m.pass != pass_) {
                    m.pass = pass_;
                    m.first = k;
                } else {
                    activations_[std::size_t(m.last)].next = k;
                }
                m.last = k;
            }
        }
    }
    const bool activating = !activations_.empty();

    for (int32_t l = 0; l < kLists; ++l) {
        const List& from = lists_[l];
        List& to = next_[l];
        to.faces.clear();
        // Room for every edge the list keeps and every one it takes: the
        // edges are written through a pointer, the list cut back after.
        to.edges.resize(from.edges.size() + activations_.size());
        Edge* const edges = to.edges.data();
        Edge* at = edges;
        for (const Face& F : from.faces) {
            Face G = F;
            G.first = int32_t(at - edges);
            const bool smooth = F.NormalFlag != 0;
            const Edge* e = from.edges.data() + F.first;
            // False when the edge retires.
            auto step = [smooth](Edge& E) {
                E.RowsLeft = int16_t(E.RowsLeft - 1);
                if (E.RowsLeft <= 0)
                    return false;
                E.CurXFixed = int32_t(uint32_t(E.CurXFixed) + uint32_t(E.XStep));
                E.CurX = float(E.CurXFixed) / 32768.0f;
                if (smooth) {
                    E.ShadeFixed = int32_t(uint32_t(E.ShadeFixed) + uint32_t(E.ShadeStep));
                    E.Shade = int16_t(E.ShadeFixed / 32768);
                }
                return true;
            };
            const bool joining = activating && joins(F.id);
            if (F.count == 2 && !joining) {
                // The usual face: two edges, none joining. They are put in
                // order as they are written (sortEdges on two edges):
                // swapped after, they were read back in wide loads right
                // after narrow stores.
                Edge a = e[0], b = e[1];
                const bool keepA = step(a), keepB = step(b);
                if (keepA && keepB && a.CurX > b.CurX) {
                    at[0] = b;
                    at[1] = a;
                    at += 2;
                } else {
                    if (keepA)
                        *at++ = a;
                    if (keepB)
                        *at++ = b;
                }
                G.count = int32_t(at - edges) - G.first;
                if (G.count == 0) {
                    dropTerms(F.terms);
                    continue;
                }
                to.faces.push_back(G);
                continue;
            }
            for (int32_t k = 0; k < F.count; ++k) {
                Edge E = e[k];
                if (step(E))
                    *at++ = E;
            }
            G.count = int32_t(at - edges) - G.first;
            if (G.count == 0) {
                // Off the list; an edge activated on this row puts it back
                // at the front.
                dropTerms(F.terms);
                continue;
            }
            if (joining) {
                const FaceMark& m = marks_[std::size_t(F.id)];
                if (m.pass == pass_ && !activations_[std::size_t(m.first)].taken) {
                    at = takeActivations(F.NormalFlag != 0, m.first, at);
                    G.count = int32_t(at - edges) - G.first;
                }
            }
            if (G.count >= 2)
                sortEdges(edges + G.first, G.count);
            to.faces.push_back(G);
        }
        if (activating) {
            // Faces new to the list (or back on it) go to its front, the
            // last one activated first.
            fresh_.clear();
            for (const Activation& A : activations_) {
                if (A.list != l || A.taken)
                    continue;
                const FaceMark& m = marks_[std::size_t(A.face)];
                const TDFace& P = gTDFace[A.face];
                // Filled in place: a record built aside was read back in
                // wide loads right after its narrow stores.
                Face& G = fresh_.emplace_back();
                G.id = A.face;
                G.first = int32_t(at - edges);
                G.NormalFlag = P.NormalFlag;
                G.Texture = P.Texture;
                G.Shade = P.Shade;
                G.terms = holdTerms(A.face);
                at = takeActivations(P.NormalFlag != 0, m.first, at);
                G.count = int32_t(at - edges) - G.first;
                if (G.count >= 2)
                    sortEdges(edges + G.first, G.count);
            }
            if (!fresh_.empty())
                to.faces.insert(to.faces.begin(), fresh_.rbegin(), fresh_.rend());
        }
        to.edges.resize(std::size_t(at - edges));
        std::swap(lists_[l], next_[l]);
    }
}

void ActiveLists::spans(int32_t list, std::vector<RowSpan>& out) const
{
    out.clear();
    if (list < 0 || list >= kLists)
        return;
    const List& L = lists_[list];
    for (const Face& F : L.faces) {
        const int32_t n = F.count;
        if (n <= 1)
            continue;
        const Edge* e = L.edges.data() + F.first;
        const bool smooth = F.NormalFlag != 0;
        // Pairs left to right; an odd last edge pairs with the first, as
        // the ring walk pairs it.
        const SpanTerms* terms = &terms_[std::size_t(F.terms)];
        auto add = [&](const Edge& a, const Edge& b) {
            out.push_back({F.id, a.id, b.id, a.CurX, b.CurX, F.Texture, F.NormalFlag, F.Shade,
                           smooth ? a.Shade : int16_t(0), smooth ? b.Shade : int16_t(0), false, terms});
        };
        int32_t k = 0;
        for (; k + 1 < n; k += 2)
            add(e[k], e[k + 1]);
        if (k < n)
            add(e[k], e[0]);
    }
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
    LinkRowBuckets();
    SharedLists w = sharedLists();
    walkRow(w, row, ahead);
}

} // namespace TDModule
