#pragma once
// The 3D build driver: turns the plan into the 3D model and reports its
// progress through three events, so whatever window created it can show a
// bar. The procedures it runs are installed at start-up by the builders,
// which stand above the store; the driver keeps the failure path.
#include <cstdint>
#include <functional>
#include <memory>

// -1 while the interior model is built.
extern int16_t gNaikanExists;

class TDClass {
public:
    using FullBuild = void (*)(TDClass&, int16_t& all);
    using InteriorBuild = void (*)(TDClass&);

    TDClass() = default;
    virtual ~TDClass() = default;
    TDClass(const TDClass&) = delete;
    TDClass& operator=(const TDClass&) = delete;

    // Raised once at the start, after each step with 0..100, and last.
    std::function<void()> Begin;
    std::function<void(int16_t& percent)> Progress;
    std::function<void(bool& ok)> Done;

    int16_t HouseOnly() const { return mHouseOnly; }
    void setHouseOnly(int16_t v) { mHouseOnly = v != 0 ? -1 : 0; }
    int16_t GaikanOnly() const { return mGaikanOnly; }
    void setGaikanOnly(int16_t v) { mGaikanOnly = v; }

    // all: build the interior too, whatever GaikanOnly says. A failure is
    // shown, leaves gModelBuilt clear and raises Done(false).
    void Make3DAllData(int16_t& all);
    // Step n of 18 as a percentage.
    void ThrowEventProgress(int16_t& n);
    // The interior alone, once after each full build.
    void MakeNaikan();
    int16_t IsExistNaikan() const { return gNaikanExists; }

    // -1 while a build runs.
    static int16_t Building();
    // Marks a build as running for a scope; the house-model build holds one
    // too, so no second build starts inside it.
    class BuildingScope {
    public:
        BuildingScope();
        ~BuildingScope();
        BuildingScope(const BuildingScope&) = delete;
        BuildingScope& operator=(const BuildingScope&) = delete;

    private:
        int16_t mSaved;
    };
    static void SetBuildProcedures(FullBuild full, InteriorBuild interior);
    static bool HasBuildProcedures();

    // Event raisers for the procedures.
    void raiseBegin();
    void raiseProgress(int16_t percent);
    void raiseDone(bool ok);

private:
    int16_t mHouseOnly = 0;
    int16_t mGaikanOnly = 0;
};

namespace PrinterModule {
// The 3D build driver that views of the house on sheets and printouts build
// and render through.
void SetTDClass(std::shared_ptr<TDClass> driver);
std::shared_ptr<TDClass> GetTDClass();
} // namespace PrinterModule
