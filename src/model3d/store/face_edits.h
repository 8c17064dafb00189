#pragma once
// One-step undo of texture changes on single faces: the states recorded
// before a change are swapped back onto the faces and their marks, and the
// states they replace are recorded in their place, so a second swap redoes.
#include <cstdint>

#include "platform/vb/array.h"

struct FaceEditRec {
    int32_t face = 0;
    int16_t map = 0;
    int32_t axisStart[3] = {0, 0, 0};   // world x, height, y of TextureSp
    int32_t axisEnd[3] = {0, 0, 0};
    int16_t offsetU = 0, offsetV = 0;
    int32_t scaleU = 0, scaleV = 0;
};

extern vb::Array<FaceEditRec> gFaceEdits;   // 0..10 after clearing
extern int32_t gFaceEditCount;

namespace TDMarkModule {
void ClearFaceEditList();
// Records the present state of the face; a face outside the model is skipped.
void AddFaceEdit(int32_t face);
int16_t HasFaceEdits();   // -1 / 0
void SwapFaceEdits();
inline void UndoFaceEdits() { SwapFaceEdits(); }
} // namespace TDMarkModule
