#include "model3d/store/td_module.h"

int32_t gTDFaceCount = 0;
int16_t gTDModelFlag = 0;
int16_t gTDViewFlag = 0;

namespace TDModule {
void InitMaterialCategories() {}
} // namespace TDModule

vb::Array<TDVertexRec> gTDVertex;
vb::Array<TDFaceRec> gTDFace;
vb::Array<FaceMarkRec> gFaceMarks;
int16_t gTDRenderFirst = 4;
