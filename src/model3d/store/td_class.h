#pragma once
// The 3D build driver. Pending: the model builders are not built yet, so a
// driver holds no model and raises no events; callers already create one
// and hand it to the printing code where the system does.
#include <cstdint>
#include <memory>

// -1 while the interior model is built.
extern int16_t gNaikanExists;

class TDClass {
public:
    TDClass() = default;
    virtual ~TDClass() = default;
    TDClass(const TDClass&) = delete;
    TDClass& operator=(const TDClass&) = delete;
};

namespace PrinterModule {
// The 3D build driver that views of the house on sheets and printouts build
// and render through.
void SetTDClass(std::shared_ptr<TDClass> driver);
std::shared_ptr<TDClass> GetTDClass();
} // namespace PrinterModule
