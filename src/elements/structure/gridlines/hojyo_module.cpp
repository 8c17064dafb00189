#include "elements/structure/gridlines/hojyo_module.h"

namespace HojyoModule {
void ResetHojyoLines() {}
} // namespace HojyoModule
