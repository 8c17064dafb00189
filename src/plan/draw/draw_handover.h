#pragma once
// The symbol drawers of fittings, fixtures, part objects, roof items, stairs
// and dimensions belong to their own subsystems. Until those are built the
// plan drawing hands over to the entry points declared in the owning subsystems' *_module.h files,
// which draw nothing. An observer may watch each hand-over (the service name
// and the colour handed over), so the drawing context the plan drawing sets
// up before a hand-over can be checked.
#include <cstdint>
#include <functional>

namespace platform {
class Canvas;
}

using SymbolHandOverObserver = std::function<void(const char* service, platform::Canvas& canvas, int32_t colour)>;
void SetSymbolHandOverObserver(SymbolHandOverObserver observer);
void NotifySymbolHandOver(const char* service, platform::Canvas& canvas, int32_t colour);
