/*
 * Reads the steady clock for intervals and local wall time for Timer and Now. A function installed
 * in the static holder replaces the steady clock in GetTickCount; Timer and Now ignore it.
 */
#include "platform/vb/clock.h"

#include <chrono>

#include <QDateTime>
#include <QTime>

namespace vb {

namespace {
// Being function-local, the holder is built on first use, whatever the initialisation order.
std::function<uint32_t()>& tickSource()
{
    static std::function<uint32_t()> source;
    return source;
}
} // namespace

void SetTickSourceForTests(std::function<uint32_t()> source)
{
    tickSource() = std::move(source);
}

uint32_t GetTickCount()
{
    if (const auto& source = tickSource())
        return source();
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keep the low 32 bits as the system's counter does (unsigned: no overflow).
    return uint32_t(uint64_t(ms) & 0xFFFFFFFFu);
}

double Timer()
{
    const QTime t = QTime::currentTime();
    return t.msecsSinceStartOfDay() / 1000.0;
}

QDateTime Now()
{
    return QDateTime::currentDateTime();
}

} // namespace vb
