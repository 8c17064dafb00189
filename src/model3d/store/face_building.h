#pragma once
// Adding faces to the model: the plane, adders for faces of three, four,
// five and n points, point-list faces with a parent and a texture axis along
// the lower edge, sub-faces, and the texture placement of a face. Points are
// (X, Height, Y) in millimetres; texture scales are mm per texel x 32768.
#include <cstdint>

#include "model3d/store/model_tables.h"
#include "platform/vb/array.h"

namespace TDModule {

// The plane of the ring vertices[0..n-1] into plane (a, b, c, d); n becomes
// 0 when the ring has no area, and stays as it is below 3 (zero plane).
void CalcFacePlane(const vb::Array<int32_t>& vertices, int16_t& n, double plane[4]);

// Each adder returns the index of the face it filled (the count on entry).
int32_t AddTriangleFace(const vb::Array<TDVertex>& points, int16_t i0, int16_t i1, int16_t i2, int16_t texture);
int32_t AddQuadFace(const vb::Array<TDVertex>& points, int16_t i0, int16_t i1, int16_t i2, int16_t i3,
                    int16_t texture, int16_t boundsAlways);
int32_t AddPentagonFace(const vb::Array<TDVertex>& points, int16_t i0, int16_t i1, int16_t i2, int16_t i3,
                        int16_t i4, int16_t texture);
// Commits the face only with more than two distinct vertices and a plane.
int32_t AddPolygonFace(const vb::Array<TDVertex>& points, const vb::Array<int16_t>& indexes, int16_t n,
                       int16_t texture);
// n becomes 0 for a face without a plane (the face is still committed).
int32_t AddPointListFace(const vb::Array<TDVertex>& points, int16_t& n, int32_t parent, int16_t texture,
                         int32_t sizeU, int32_t sizeV, int16_t mode);

// Makes sub the first sub-face of parent.
void AttachSubFace(int32_t parent, int32_t sub);

// ---- texture placement of a face ----
void SetFaceTextureScale(int32_t face, float su, float sv);
void GetFaceTextureParams(int32_t face, int32_t& offU, int32_t& offV, float& su, float& sv);
void FitFaceTextureX(int32_t face, int32_t length);
void FitFaceTextureY(int32_t face, int32_t length);
void SetFaceTextureSize(int32_t face, int32_t sizeU, int32_t sizeV);
void SetFaceTextureScaleRaw(int32_t face, int32_t su, int32_t sv);

} // namespace TDModule

namespace Make3D3Module {
// Takes face out of root's sub-face chain; false when it was not in it.
bool DetachSubFace(int32_t root, int32_t face);
} // namespace Make3D3Module
