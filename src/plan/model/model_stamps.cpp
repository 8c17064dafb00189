#include "plan/model/model_stamps.h"

#include "plan/model/object_store.h"

std::array<int32_t, 16> gModelStampCopy{};

namespace PrinterModule {

int16_t CheckModelChanged(int16_t setFlag)
{
    if (setFlag != 0) {
        gModelStampCopy.fill(-1);
        return 0;
    }
    for (std::size_t i = 0; i < kWatchedStampTags.size(); ++i)
        if (gChangeStamp[kWatchedStampTags[i]] != gModelStampCopy[i])
            return -1;
    return 0;
}

} // namespace PrinterModule
