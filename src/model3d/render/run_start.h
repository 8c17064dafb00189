#pragma once
// The active lists at a row, worked out from the prepared edges without
// stepping the rows above it: each face on the lists at that row depends on
// its own edges alone (their order in its ring, its place in its list by the
// row and the bucket place it joined at), so a run of rows on the band pool
// starts where it begins instead of waiting for one walk down the picture.
#include <cstdint>
#include <vector>

namespace TDModule {

// The filed edges of the prepared table by their first row, made once per
// picture after the faces are prepared (read by every run; face_prep.cpp,
// from the notes the filing keeps).
struct RowStartIndex {
    // An edge with what its activation reads (as it was filed): a run's
    // start replays it without reading the edge table.
    struct Entry {
        int32_t edge, row, lastRow, face;
        int32_t CurXFixed, XStep;
        int16_t RowCount, List;
    };
    std::vector<int32_t> rowStart;   // per row: its first entry; one more at the end
    std::vector<Entry> entries;      // rows in order, each row's edges in bucket order
    int32_t longest = 0;             // the most rows an edge is active on
    std::vector<int32_t> faceTop;    // per face: the first row of its edges
};
void BuildRowStartIndex(RowStartIndex& index);

// The lists as they stand once rows firstRow .. row - 1 are stepped from
// empty lists: per list head (ascending) its faces front to back, each
// face's edges in ring order from its first edge.
struct ListsAtRow {
    struct Face {
        int32_t id = 0;
        int16_t list = 0;
        int32_t first = 0, count = 0;   // its edges: edges[first, first + count)
        int16_t NormalFlag = 0, Texture = 0, Shade = 0;
    };
    struct Edge {
        int32_t id = 0;
        float CurX = 0;
        int32_t CurXFixed = 0, XStep = 0;
        int16_t RowsLeft = 0, Shade = 0;   // the shade: smooth faces only
        int32_t ShadeFixed = 0, ShadeStep = 0;
    };
    std::vector<Face> faces;
    std::vector<Edge> edges;
};
// Throws vb::RuntimeError on a table that does not hold together.
void ComputeListsAtRow(const RowStartIndex& index, int32_t firstRow, int32_t row, ListsAtRow& out);

} // namespace TDModule
