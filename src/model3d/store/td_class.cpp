#include "model3d/store/td_class.h"

namespace {
std::shared_ptr<TDClass> gTDClass;
} // namespace

namespace PrinterModule {
void SetTDClass(std::shared_ptr<TDClass> driver) { gTDClass = std::move(driver); }
std::shared_ptr<TDClass> GetTDClass() { return gTDClass; }
} // namespace PrinterModule

int16_t gNaikanExists = 0;
