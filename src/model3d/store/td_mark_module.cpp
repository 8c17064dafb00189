#include "model3d/store/td_mark_module.h"

vb::Array<FaceMarkRec> gFaceMarks;

namespace TDMarkModule {
void DeleteElementMarks(int16_t) {}
void ClearMarks() {}
} // namespace TDMarkModule
