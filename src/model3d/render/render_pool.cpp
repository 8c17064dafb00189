// The render threads. A frame hands them work several times in a row (the
// transform's passes, the faces, the bands), a few milliseconds or less
// each: a worker that has just finished keeps looking for the next work for
// a moment before it sleeps, and the caller waits for the jobs, not for
// every worker to report (a worker the system has not run yet holds up
// nobody).
#include "model3d/render/render_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "model3d/render/render_state.h"

namespace TDModule {

namespace {

inline void cpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// How long a worker that ran out of jobs keeps looking for more.
constexpr int kSpinMicroseconds = 1000;
// A claim counter that gives no job.
constexpr uint64_t kClosed = 0xFFFFFFFFu;

class RenderPool {
public:
    ~RenderPool()
    {
        stop_.store(true);
        epoch_.fetch_add(1, std::memory_order_release);
        epoch_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    bool run(int32_t count, int32_t threads, const std::function<void(int32_t)>& job)
    {
        if (count <= 0)
            return true;
        if (inJob)
            return false;
        std::unique_lock<std::mutex> owner(owner_, std::try_to_lock);
        if (!owner.owns_lock() || !grow(threads - 1))
            return false;
        const uint32_t epoch = epoch_.load() + 1;
        // Closed first: a worker still looking at the last run's counter
        // cannot take a job with the new job's count, its claim fails.
        ticket_.store(uint64_t(epoch) << 32 | kClosed);
        job_.store(&job);
        count_.store(count);
        finished_.store(0);
        // The claim counter opens this run's jobs; the epoch wakes the
        // sleepers.
        ticket_.store(uint64_t(epoch) << 32);
        epoch_.store(epoch);
        if (sleepers_.load() > 0)
            epoch_.notify_all();
        inJob = true;
        work(epoch);
        inJob = false;
        // The jobs others took: a short spin, then sleep.
        for (int spin = 0; spin < 4000; ++spin) {
            if (finished_.load(std::memory_order_acquire) == count)
                break;
            cpuPause();
        }
        for (int32_t done = finished_.load(std::memory_order_acquire); done != count;
             done = finished_.load(std::memory_order_acquire))
            finished_.wait(done, std::memory_order_acquire);
        job_.store(nullptr, std::memory_order_relaxed);
        return true;
    }

private:
    bool grow(int32_t workers)
    {
        try {
            while (int32_t(threads_.size()) < workers)
                threads_.emplace_back([this, seen = epoch_.load()] { serve(seen); });
        } catch (const std::system_error&) {
            // Threads unavailable: as many as could be started serve.
        }
        return !threads_.empty() || workers <= 0;
    }

    // Claims and runs jobs of `epoch` until none is left.
    void work(uint32_t epoch)
    {
        for (;;) {
            uint64_t t = ticket_.load();
            const std::function<void(int32_t)>* job = nullptr;
            int32_t count = 0;
            do {
                if (uint32_t(t >> 32) != epoch)
                    return;
                job = job_.load();
                count = count_.load();
                if (int64_t(t & 0xFFFFFFFFu) >= count)
                    return;
            } while (!ticket_.compare_exchange_weak(t, t + 1));
            (*job)(int32_t(t & 0xFFFFFFFFu));
            if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == count)
                finished_.notify_one();
        }
    }

    void serve(uint32_t seen)
    {
        inJob = true;
        for (;;) {
            uint32_t epoch = epoch_.load(std::memory_order_acquire);
            // A frame's next work usually follows within a fraction of a
            // millisecond: look for it a while before sleeping, giving the
            // processor away after the first moments.
            if (epoch == seen) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicroseconds);
                for (int spin = 0; epoch == seen; ++spin) {
                    if (spin < 1000) {
                        cpuPause();
                    } else {
                        if ((spin & 15) == 0 && std::chrono::steady_clock::now() > until)
                            break;
                        std::this_thread::yield();
                    }
                    epoch = epoch_.load(std::memory_order_acquire);
                }
            }
            if (epoch == seen) {
                // Seen by the caller's check after its epoch store, or this
                // load sees the epoch (both in one total order).
                sleepers_.fetch_add(1);
                for (epoch = epoch_.load(); epoch == seen; epoch = epoch_.load())
                    epoch_.wait(seen);
                sleepers_.fetch_sub(1);
            }
            if (stop_.load())
                return;
            seen = epoch;
            work(epoch);
        }
    }

    static thread_local bool inJob;

    std::vector<std::thread> threads_;
    std::mutex owner_;
    std::atomic<const std::function<void(int32_t)>*> job_{nullptr};
    std::atomic<int32_t> count_{0};
    // Apart from the fields the workers poll, each on its own line.
    alignas(64) std::atomic<uint64_t> ticket_{0};   // epoch << 32 | next job
    alignas(64) std::atomic<int32_t> finished_{0};
    alignas(64) std::atomic<uint32_t> epoch_{0};
    std::atomic<int32_t> sleepers_{0};
    std::atomic<bool> stop_{false};
};

thread_local bool RenderPool::inJob = false;

RenderPool& pool()
{
    static RenderPool p;
    return p;
}

} // namespace

bool RunOnRenderPool(int32_t count, int32_t threads, const std::function<void(int32_t)>& job)
{
    return pool().run(count, threads, job);
}

int32_t RangeCount(int64_t n, int64_t grain)
{
    const int32_t threads = RenderThreads();
    if (threads <= 1 || n <= 0)
        return 1;
    const int64_t byGrain = (n + std::max<int64_t>(grain, 1) - 1) / std::max<int64_t>(grain, 1);
    return int32_t(std::clamp<int64_t>(byGrain, 1, int64_t(threads) * 4));
}

void ForEachRange(int64_t n, int64_t grain, const std::function<void(int32_t, int64_t, int64_t)>& fn)
{
    if (n <= 0)
        return;
    const int32_t parts = RangeCount(n, grain);
    auto begin = [&](int32_t k) { return n * k / parts; };
    if (parts > 1) {
        std::vector<std::exception_ptr> failures(static_cast<std::size_t>(parts));
        const std::function<void(int32_t)> job = [&](int32_t k) {
            try {
                fn(k, begin(k), begin(k + 1));
            } catch (...) {
                failures[std::size_t(k)] = std::current_exception();
            }
        };
        if (RunOnRenderPool(parts, std::min(parts, RenderThreads()), job)) {
            for (const std::exception_ptr& e : failures)
                if (e)
                    std::rethrow_exception(e);
            return;
        }
    }
    for (int32_t k = 0; k < parts; ++k)
        fn(k, begin(k), begin(k + 1));
}

} // namespace TDModule
