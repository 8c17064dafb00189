/*
 * Keeps the selection as one bit inside each face's Flags, with no separate list, so every query
 * walks the face table. Single faces to change are looked up through modelFace, and the walks run
 * from firstFace to endFace. Growing a selection spreads over shared vertices until a whole pass
 * adds nothing.
 */
#include "model3d/store/face_select.h"

#include <algorithm>

#include "model3d/store/model_tables.h"

namespace TDXModule {

namespace {

// The faces a walk visits: the model's first face up to the last one the
// table holds.
int32_t firstFace() { return std::max<int32_t>(gTDRenderFirst, 0); }
// The count and the table's upper bound are both limits, so a count larger than the table cannot
// lead a walk past its last entry.
int32_t endFace() { return std::min<int32_t>(gTDFaceCount, gTDFace.ubound() + 1); }

TDFace* modelFace(int32_t face)
{
    if (face < firstFace() || face >= endFace())
        return nullptr;
    return &gTDFace[face];
}

} // namespace

void ToggleFaceSelect(int32_t face)
{
    if (TDFace* f = modelFace(face))
        f->Flags = int16_t(f->Flags ^ kFaceSelected);
}

void ClearFaceSelect()
{
    for (int32_t i = firstFace(); i < endFace(); ++i)
        gTDFace[i].Flags = int16_t(gTDFace[i].Flags & ~kFaceSelected);
}

int16_t IsFaceSelected(int32_t face)
{
    if (face >= 0) {
        const TDFace* f = gTDFace.find(face);
        return f && face < gTDFaceCount && (f->Flags & kFaceSelected) != 0 ? -1 : 0;
    }
    for (int32_t i = firstFace(); i < endFace(); ++i)
        if ((gTDFace[i].Flags & kFaceSelected) != 0)
            return -1;
    return 0;
}

void SelectConnectedFaces(int32_t face)
{
    TDFace* seed = modelFace(face);
    if (!seed)
        return;
    const int32_t vertexCount = std::max<int32_t>(gTDVertexCount, 0);
    // One entry more than vertexCount, because ring accepts an index equal to vertexCount.
    std::vector<uint8_t> marked(std::size_t(vertexCount) + 1, 0);
    // A damaged face (an index outside the vertex table, a count beyond its
    // ring) takes part only with the vertices it really has.
    auto ring = [vertexCount](const TDFace& f, auto&& visit) {
        const int32_t n = std::min<int32_t>(f.VertexMax, f.Vertex.ubound() + 1);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t v = f.Vertex[k];
            if (v >= 0 && v <= vertexCount && visit(v))
                return true;
        }
        return false;
    };
    auto markAll = [&](const TDFace& f) {
        // Returning false keeps ring going to the last vertex; the search further down returns
        // true to stop at the first marked one.
        ring(f, [&](int32_t v) {
            marked[std::size_t(v)] = 1;
            return false;
        });
    };
    markAll(*seed);
    seed->Flags = int16_t(seed->Flags | kFaceSelected);
    const int16_t map = seed->Texture;
    // Faces are met in index order, so one pass can miss some. With seed 5, face 7 touching 5 and
    // face 6 touching only 7, the first pass selects 7, the second 6, and the third ends the loop.
    // A selected face is skipped afterwards, so the loop must finish.
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t i = firstFace(); i < endFace(); ++i) {
            TDFace& f = gTDFace[i];
            if ((f.Flags & (kFaceSelected | kFaceHidden)) != 0 || f.Texture != map)
                continue;
            if (ring(f, [&](int32_t v) { return marked[std::size_t(v)] != 0; })) {
                markAll(f);
                f.Flags = int16_t(f.Flags | kFaceSelected);
                changed = true;
            }
        }
    }
}

std::vector<int32_t> GetSelectedFaces()
{
    std::vector<int32_t> out;
    for (int32_t i = firstFace(); i < endFace(); ++i)
        if ((gTDFace[i].Flags & kFaceSelected) != 0)
            out.push_back(i);
    if (out.empty())
        out.push_back(0);
    return out;
}

} // namespace TDXModule
