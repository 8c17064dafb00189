#pragma once
// Auxiliary and grid lines of the plan.

namespace HojyoModule {
void ResetHojyoLines();                  // not built yet
} // namespace HojyoModule
