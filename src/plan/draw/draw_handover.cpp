/*
 * Keeps one program-wide observer and passes hand-overs on to it; with none set, a notification
 * does nothing.
 */
#include "plan/draw/draw_handover.h"

namespace {
SymbolHandOverObserver gObserver;
}

void SetSymbolHandOverObserver(SymbolHandOverObserver observer) { gObserver = std::move(observer); }

void NotifySymbolHandOver(const char* service, platform::Canvas& canvas, int32_t colour)
{
    if (gObserver)
        gObserver(service, canvas, colour);
}
