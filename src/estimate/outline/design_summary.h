#pragma once
// The default design outline given silently to a drawing that has none.

namespace CommonModule {
// Gives the drawing the default design outline (accepted silently, so the
// property's exterior rows are made) and refreshes the area table.
void RefreshDesignSummary();
} // namespace CommonModule
