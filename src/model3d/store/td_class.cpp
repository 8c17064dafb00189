#include "model3d/store/td_class.h"

#include <exception>

#include "model3d/store/model_tables.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/form.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {
std::shared_ptr<TDClass> gTDClass;
TDClass::FullBuild gFullBuild = nullptr;
TDClass::InteriorBuild gInteriorBuild = nullptr;
int16_t gBuilding = 0;

// Runs a procedure; a failure puts the pointer back, is shown and answers false.
template <typename F>
bool guarded(int pointer, F&& run)
{
    QString description;
    try {
        run();
        return true;
    } catch (const vb::RuntimeError& e) {
        description = e.description();
    } catch (const std::exception& e) {
        description = QString::fromLocal8Bit(e.what());
    }
    platform::setScreenMousePointer(pointer);
    vb::MsgBox(description, vb::vbCritical);
    return false;
}

vb::RuntimeError noProcedure()
{
    return vb::RuntimeError(91, QStringLiteral("3次元データを作成する機能が組み込まれていません。"));
}

} // namespace

namespace PrinterModule {
void SetTDClass(std::shared_ptr<TDClass> driver) { gTDClass = std::move(driver); }
std::shared_ptr<TDClass> GetTDClass() { return gTDClass; }
} // namespace PrinterModule

int16_t gNaikanExists = 0;

int16_t TDClass::Building() { return gBuilding; }

TDClass::BuildingScope::BuildingScope() : mSaved(gBuilding) { gBuilding = -1; }
TDClass::BuildingScope::~BuildingScope() { gBuilding = mSaved; }

void TDClass::SetBuildProcedures(FullBuild full, InteriorBuild interior)
{
    gFullBuild = full;
    gInteriorBuild = interior;
}

bool TDClass::HasBuildProcedures() { return gFullBuild != nullptr; }

void TDClass::raiseBegin()
{
    if (Begin)
        Begin();
}

void TDClass::raiseProgress(int16_t percent)
{
    if (Progress)
        Progress(percent);
}

void TDClass::raiseDone(bool ok)
{
    if (Done)
        Done(ok);
}

void TDClass::ThrowEventProgress(int16_t& n)
{
    raiseProgress(int16_t(vb::CInt(double(n) / 18.0 * 100.0)));
}

void TDClass::Make3DAllData(int16_t& all)
{
    BuildingScope building;
    const int pointer = platform::screenMousePointer();
    const bool ok = guarded(pointer, [&] {
        if (!gFullBuild)
            throw noProcedure();
        gFullBuild(*this, all);
    });
    if (!ok) {
        gModelBuilt = 0;
        raiseDone(false);
    }
}

void TDClass::MakeNaikan()
{
    if (IsExistNaikan() != 0)
        return;
    BuildingScope building;
    const int pointer = platform::screenMousePointer();
    const bool ok = guarded(pointer, [&] {
        if (!gInteriorBuild)
            throw noProcedure();
        gInteriorBuild(*this);
    });
    if (!ok) {
        gNaikanExists = 0;
        raiseDone(false);
    }
}
