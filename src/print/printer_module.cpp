#include "print/printer_module.h"

#include "model3d/store/td_class.h"
#include "plan/model/object_store.h"

std::array<int32_t, 16> gModelStampCopy{};

namespace {
std::shared_ptr<TDClass> gTDClass;
} // namespace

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

void SetTDClass(std::shared_ptr<TDClass> driver) { gTDClass = std::move(driver); }
std::shared_ptr<TDClass> GetTDClass() { return gTDClass; }
} // namespace PrinterModule
