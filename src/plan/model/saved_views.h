#pragma once
// The drawing's saved perspective views.

namespace PersViewModule {
// Empties the drawing's saved views.
void InitPersViews();                    // not built yet
} // namespace PersViewModule
