#pragma once
// The perspective views the start-up prepares.

namespace PersViewModule {
void InitPersViews();                    // not built yet
} // namespace PersViewModule
