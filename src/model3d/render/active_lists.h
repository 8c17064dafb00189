#pragma once
// The active face and edge lists of one run of rows, kept apart from the
// shared tables: a run on a worker thread steps its own copy of what the
// walk changes, and reads the prepared edges and faces only.
#include <cstdint>
#include <vector>

#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/render_values.h"
#include "platform/vb/error.h"

namespace TDModule {

// What the walk changes of an edge, with the step it adds each row.
struct EdgeStep {
    int32_t ActivePrev = 0, ActiveNext = 0;
    float CurX = 0;
    int32_t CurXFixed = 0;
    int32_t XStep = 0;
    int16_t RowsLeft = 0;
};

// The same of an edge's shade (smooth faces only).
struct EdgeShadeStep {
    int32_t ShadeFixed = 0, ShadeStep = 0;
    int16_t Shade = 0;
};

// A face's place in its list, with what the spans read of it.
struct FaceStep {
    int32_t FirstEdge = -1, EdgeCount = 0;
    int32_t ActiveNext = 0, ActivePrev = 0;
    int16_t NormalFlag = 0, Texture = 0, Shade = 0;
};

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

// What of the lists a later row depends on: the list heads, the faces on
// the lists and their edges, each with its record.
struct ActiveSnapshot {
    std::vector<std::pair<int32_t, FaceStep>> faces;   // heads first
    std::vector<int32_t> edges;
    std::vector<EdgeStep> edgeSteps;
    std::vector<EdgeShadeStep> shadeSteps;
};

class ActiveLists {
public:
    // Empty lists over the prepared tables.
    void reset();
    // The lists as they stand, and lists made the same from one: stepped on
    // from there they give what these give.
    void snapshot(ActiveSnapshot& out);
    void restore(const ActiveSnapshot& from);
    // The same step as NextScanLine, on these lists.
    void nextRow(int16_t row, const std::vector<RowSpan>* ahead = nullptr);

    EdgeStep& edge(int32_t e) { return cell(edges_, e); }
    EdgeShadeStep& shade(int32_t e) { return cell(shades_, e); }
    FaceStep& face(int32_t f) { return cell(faces_, f); }
    const EdgeStep* findEdge(int32_t e) const
    {
        return e >= 0 && std::size_t(e) < edges_.size() ? &edges_[std::size_t(e)] : nullptr;
    }
    const FaceStep* findFace(int32_t f) const
    {
        return f >= 0 && std::size_t(f) < faces_.size() ? &faces_[std::size_t(f)] : nullptr;
    }
    std::size_t faceCount() const { return faces_.size(); }

    // The walk's steps that differ from those on the shared tables: an edge
    // and its face start from the prepared records when activated; the
    // shared buckets are read, never unlinked.
    int32_t ringNext(int32_t c) const { return c; }
    void startEdge(int32_t c);
    void startFace(int32_t f, FaceStep& F);
    void startShade(int32_t c, const FaceStep& F);
    void unlinkBucket(int32_t) {}
    void prefetchFace(int32_t f) const
    {
        if (const FaceStep* F = findFace(f))
            __builtin_prefetch(F, 1);
    }
    void prefetchEdge(int32_t e) const
    {
        if (const EdgeStep* E = findEdge(e))
            __builtin_prefetch(E, 1);
    }

    // Work lists of the walk.
    std::vector<int32_t> work;
    ActivatedFaces activated;

private:
    template <typename T>
    static T& cell(std::vector<T>& v, int32_t i)
    {
        if (i < 0 || std::size_t(i) >= v.size())
            throw vb::RuntimeError(vb::ErrSubscript);
        return v[std::size_t(i)];
    }

    std::vector<EdgeStep> edges_;
    std::vector<EdgeShadeStep> shades_;
    std::vector<FaceStep> faces_;
};

} // namespace TDModule
