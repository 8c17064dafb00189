#pragma once
// The active face and edge lists of one run of rows, kept apart from the
// shared tables: a run on a worker thread steps its own copy of what the
// walk changes, and reads the prepared edges and faces only.
#include <cstdint>
#include <vector>

#include "model3d/render/render_state.h"
#include "model3d/render/unset_allocator.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/render_values.h"
#include "platform/vb/error.h"

namespace TDModule {

// The faces a row's activation gives edges (see scan_edges.cpp).
struct ActivatedFaces {
    std::vector<uint32_t> stamp; // per face: the row pass that marked it
    std::vector<int32_t> faces;
    uint32_t pass = 0;
};

// The walk on the shared tables, as the pickers and the depth maps step
// them (and the band driver with drop shadows, whose count reads them).
struct SharedLists {
    TDEdge& edge(int32_t e) { return gTDEdge[e]; }
    TDEdgeShade& shade(int32_t e) { return gTDEdgeShade[e]; }
    TDFace& face(int32_t f) { return gTDFace[f]; }
    std::size_t faceCount() const { return gTDFace.size(); }
    int32_t ringNext(int32_t c) const { return gTDEdge[c].ActiveNext; }
    void startEdge(int32_t) {}
    void startFace(int32_t, TDFace&) {}
    void startShade(int32_t, const TDFace&) {}
    void unlinkBucket(int32_t e) { UnlinkBucketEdge(e); }
    void prefetchFace(int32_t f) const
    {
        if (const TDFace* F = gTDFace.find(f))
            __builtin_prefetch(&F->FirstEdge, 1);
    }
    void prefetchEdge(int32_t e) const
    {
        if (const TDEdge* E = gTDEdge.find(e))
            __builtin_prefetch(E, 1);
    }
    void nextRow(int16_t row, const std::vector<RowSpan>* ahead = nullptr) { NextScanLine(row, ahead); }
    // Work list of one face's retired or sorted edges. It grows as needed:
    // a face crossing a row with many edges loses none.
    std::vector<int32_t>& work;
    ActivatedFaces& activated;
};

// The shared walk's work lists are one pair for the process.
SharedLists sharedLists();

// The active faces and edges of one run of rows, as arrays in list order:
// a row's step reads them front to back instead of chasing links through
// tables far larger than the caches. Only the lists the band driver draws
// (0 to 2) are kept.
class ActiveLists {
public:
    static constexpr int32_t kLists = 3;

    // An active edge with what its walk steps each row (the shade only on
    // smooth faces, the only ones that read it).
    struct Edge {
        int32_t id;
        float CurX;
        int32_t CurXFixed, XStep;
        int16_t RowsLeft, Shade;
        int32_t ShadeFixed, ShadeStep;
    };
    // An active face: its edges are edges[first, first + count), left to
    // right once the row is stepped.
    struct Face {
        int32_t id, first, count;
        int16_t NormalFlag, Texture, Shade;
        int32_t terms; // its span terms in terms_
    };
    struct List {
        std::vector<Face> faces;
        // Sized for a row's step before it writes them.
        std::vector<Edge, UnsetAllocator<Edge>> edges;
    };
    // The lists as they stand, to start other lists from.
    struct Snapshot {
        List lists[kLists];
    };

    // Empty lists over the prepared tables.
    void reset();
    void snapshot(Snapshot& out) const;
    void restore(const Snapshot& from);
    // The lists stepped to `row`: edges stepped or retired, the row's new
    // edges activated (a face new to its list goes to its front), each
    // face's edges in order of x. The same lists NextScanLine keeps on the
    // shared tables.
    void nextRow(int16_t row);
    // The spans of a list on the current row, as the shared walk pairs them.
    void spans(int32_t list, std::vector<RowSpan>& out) const;
    // Fetches what a row's step reads of a face about to get an edge.
    void prefetchFace(int32_t f) const
    {
        if (f >= 0 && std::size_t(f) < marks_.size())
            __builtin_prefetch(&marks_[std::size_t(f)], 1);
    }

private:
    struct Activation {
        const RowActivation* edge;
        int32_t face, next;
        int16_t list;
        bool taken;
    };
    // Per face: the row's activations of it (the row step that marked it).
    // Kept from picture to picture: the step count goes on, so no old mark
    // matches.
    struct FaceMark {
        uint32_t pass = 0;
        int32_t first = -1, last = -1;
    };

    Edge* takeActivations(bool smooth, int32_t from, Edge* at);
    // A cell of terms_ for a face joining a list, and back when it leaves.
    int32_t holdTerms(int32_t face);
    void dropTerms(int32_t cell) { freeTerms_.push_back(cell); }

    List lists_[kLists], next_[kLists];
    std::vector<Face> fresh_;
    std::vector<Activation> activations_;
    std::vector<FaceMark> marks_;
    // A bit a face, set while the row's activations name it: a face on a
    // list asks this (a few kilobytes, in the nearest cache) rather than
    // its mark (far larger) whether it takes edges on the row.
    std::vector<uint64_t> joining_;
    bool joins(int32_t face) const { return joining_[std::size_t(face) / 64] >> (face % 64) & 1; }
    void clearJoining();
    // The span terms of the faces on the lists, a cell each: no more cells
    // than faces on the lists at once, so they stay in the nearest caches.
    std::vector<SpanTerms> terms_;
    std::vector<int32_t> freeTerms_;
    std::size_t faces_ = 0; // the faces as the lists were reset
    uint32_t pass_ = 0;
};

} // namespace TDModule
