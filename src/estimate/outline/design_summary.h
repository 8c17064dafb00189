#pragma once
// The default design outline given silently to a drawing that has none.

namespace CommonModule {
// Recomputes the design summary silently and refreshes the area table.
void RefreshDesignSummary();
} // namespace CommonModule
