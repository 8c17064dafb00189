#pragma once
// The renderer's worker threads, started once and kept: the band driver's
// runs of rows, and the transform and face preparation split into ranges of
// vertices and faces. Workers never touch Qt.
#include <cstdint>
#include <functional>

namespace TDModule {

// Runs job(0) ... job(count - 1) on up to `threads` threads, the calling
// thread one of them, and returns when every job has ended. A job must not
// throw. False (nothing run) when no worker could be started, when called
// from a job, or while another thread has the pool.
bool RunOnRenderPool(int32_t count, int32_t threads, const std::function<void(int32_t)>& job);

// The number of consecutive ranges ForEachRange makes of [0, n): one where
// a single thread would do, else a few for each render thread
// (RenderThreads()), each at least `grain` long.
int32_t RangeCount(int64_t n, int64_t grain);

// fn(part, begin, end) for each of those ranges, part 0 the first, side by
// side on the render threads (in order on the caller when there is one
// range or no thread). The first exception a range throws is thrown here
// once every range has ended.
void ForEachRange(int64_t n, int64_t grain, const std::function<void(int32_t, int64_t, int64_t)>& fn);

} // namespace TDModule
