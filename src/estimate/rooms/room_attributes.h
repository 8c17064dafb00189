#pragma once
// What the room attribute form stores on a room: fill, colour, label mode
// and flags, and the plan window's redraw it asks for afterwards.
#include <cstdint>
#include <functional>

namespace CommonVozurModule {
// The plan window's "drawing changed, redraw now" (it sets its change flag
// and redraws the current storey); the room attributes call it.
void SetPlanRedraw(std::function<void()> redraw);
// Stores what the room attribute form shows: fill style index (7 and up as
// 8n - 49), colour, label mode 0-3 and the flags word (also the node's
// code); rebuilds the label when the mode changed; redraws. A node without
// a room record raises error 9 after the change stamp is bumped.
void SetRoomAttributes(int16_t node, int16_t styleIndex, int32_t colour, int16_t labelMode, int16_t flags);
} // namespace CommonVozurModule

namespace AppModule {
// Stores the room's estimate sheet and its wall and floor heights (mm) in the
// node's room record, after bumping the room change stamp; no redraw. A node
// without a room record raises error 9 after the bump.
void StoreRoomSheetAndHeights(int16_t node, int16_t sheetId, int16_t wallHeight, int16_t floorHeight);
} // namespace AppModule
