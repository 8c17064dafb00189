/*
 * Compares the drawing's change stamps with the 3D model's copies, either taking over the new
 * values or just looking.
 */
#include "plan/model/model_stamps.h"

#include "plan/model/object_store.h"

std::array<int32_t, 21> gModelStamps{};
int16_t gViewCacheValid = 0;

namespace PrinterModule {

int16_t CheckModelChanged(int16_t setFlag)
{
    if (setFlag != 0) {
        std::fill(gModelStamps.begin(), gModelStamps.begin() + kWatchedStampTags.size(), -1);
        return 0;
    }
    bool changed = false;
    // The loop does not stop at the first difference: a copy left behind would make the next check
    // report the same change again.
    for (std::size_t i = 0; i < kWatchedStampTags.size(); ++i) {
        const int32_t stamp = gChangeStamp[kWatchedStampTags[i]];
        if (stamp != gModelStamps[i])
            changed = true;
        gModelStamps[i] = stamp;
    }
    return changed ? -1 : 0;
}

bool ModelOlderThanPlan()
{
    for (std::size_t i = 0; i < kWatchedStampTags.size(); ++i)
        if (gChangeStamp[kWatchedStampTags[i]] != gModelStamps[i])
            return true;
    return false;
}

} // namespace PrinterModule
