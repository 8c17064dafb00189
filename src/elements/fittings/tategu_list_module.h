#pragma once
// The fitting plan of a storey (建具配置図) on a sheet page or a print page:
// walls as grey bands, every fitting's symbol in grey, openings as gaps and
// a circled mark with the fitting's list mark and number beside each.
#include <cstdint>

namespace platform {
class Canvas;
}

namespace TateguListModule {

// Node of the fitting whose mark is red on screen targets; -1 none.
void SetHighlightIndex(int16_t index);
// Plan millimetres per device pixel of the target.
void SetSheetScale(double ratioX, double ratioY);
// The target's scale left and top are plan millimetres; any storey other
// than 1 and 2 is storey 3. The view scales are as before afterwards.
void DrawTateguPlan(platform::Canvas& target, int16_t storey);

} // namespace TateguListModule
