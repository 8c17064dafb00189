/*
 * InitPersViews has an empty body, so calling it changes nothing.
 */
#include "plan/model/saved_views.h"

namespace PersViewModule {
void InitPersViews() {}
} // namespace PersViewModule
