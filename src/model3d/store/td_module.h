#pragma once
// model3d/store holds the 3D model: faces, face marks, the build driver and the bounds of model files.
// The 3D model's state that the plan side resets and watches.
// Not built yet: the model store and its material categories.
#include <cstdint>

extern int32_t gTDFaceCount;
extern int16_t gTDModelFlag;
extern int16_t gTDViewFlag;

namespace TDModule {
void InitMaterialCategories();           // not built yet
} // namespace TDModule

// The model's faces, vertices and face marks as the facade views read them.
// Not built yet: the builders that fill them (the exterior build).
#include "platform/vb/array.h"

struct TDVertexRec {
    int32_t x = 0, h = 0, y = 0;   // millimetres: x, height, plan y
};
struct TDFaceRec {
    int16_t VertexCount = 0;
    vb::Array<int32_t> Vertices;   // indices into gTDVertex
    double Normal[3] = {0, 0, 0};  // x, height, plan y
    int32_t FaceMark = -1;         // index into gFaceMarks, -1 none
};
struct FaceMarkRec {
    int16_t Owner = -1;   // plan node the face came from, -1 none
    int16_t Type = 0;     // builder's face category
};
extern vb::Array<TDVertexRec> gTDVertex;
extern vb::Array<TDFaceRec> gTDFace;
extern vb::Array<FaceMarkRec> gFaceMarks;
extern int16_t gTDRenderFirst;
