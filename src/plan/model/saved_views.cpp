#include "views/pers_view_module.h"

namespace PersViewModule {
void InitPersViews() {}
} // namespace PersViewModule
