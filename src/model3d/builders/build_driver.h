#pragma once
// The full build of the 3D model from the plan: the order in which the draw
// lists are walked and each element is handed to the builder of its kind,
// with progress reported through the driver (TDClass). The builders are
// reached through one table so tests can record what the driver hands them.
#include <cstdint>

#include <QString>

#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

class TDClass;
class PlanRegion;
struct YanePlaneRec;
struct KabeRec;

// The part serial each fitting's faces reached, one entry per fitting record.
extern vb::Array<int16_t> gTateguMarkSerial;

struct BuilderCalls {
    int16_t (*MakeYane3D)(int16_t rec, const PointArray& pts, int16_t n, int32_t floorLevel, int16_t storey);
    void (*MakeYaneEdgeLine3D)(int16_t storey, PlanPoint a, PlanPoint b);
    void (*MakeGaisyu3D)(int16_t storey, int16_t node);
    void (*MakeKabe3D)(int16_t storey, PlanPoint a, PlanPoint b, int32_t height, int32_t shift, int32_t bottomRaise,
                       int16_t flag, int32_t v1, int32_t v2, int32_t v3, int32_t v4);
    void (*MakeVerticalPanel3D)(PlanPoint p, PlanPoint q, int32_t base, int32_t height);
    void (*MakeSagariKabe3D)(int16_t storey, PlanPoint a, PlanPoint b, int32_t hang, int16_t flag);
    void (*MakeDouma3D)(int16_t node);
    void (*MakeEntotu3D)(int16_t node);
    void (*MakeRoofWindow3D)(int16_t node);
    void (*MakeBihin3D)(int16_t node, int16_t storey, int16_t flag);
    void (*MakeYaneJoinLines3D)();
    void (*MakeKaidan3D)();
    void (*MakePartObject3D)(int16_t node);
    void (*MakeGround3D)(int16_t node);
    void (*MakeNaikan3D)(TDClass& driver);
    void (*BuildStoreyTables)();
    void (*AddExtrudedOutline)(const PointArray& outline, int16_t n, int32_t base, int16_t height,
                               const QString& texture, int16_t flag1, int16_t flag2);
    void (*AddFoundation)(const PointArray& outline, int16_t n, int16_t wall);
    void (*AddColumnAt)(PlanPoint p);
    void (*AddGroundPlane)();
};

// The builders the driver calls; the real ones unless a test swapped some.
BuilderCalls& Builders();
BuilderCalls DefaultBuilders();

// Swaps the builder table for a scope.
class ScopedBuilders {
public:
    ScopedBuilders() : saved_(Builders()) {}
    ~ScopedBuilders() { Builders() = saved_; }
    ScopedBuilders(const ScopedBuilders&) = delete;
    ScopedBuilders& operator=(const ScopedBuilders&) = delete;
    BuilderCalls& calls() { return Builders(); }

private:
    BuilderCalls saved_;
};

namespace TDDriver {
void Make3DAllData(TDClass& driver, int16_t& all);
void MakeNaikan(TDClass& driver);
// True when p lies in no room of that layer on the storey (rooms shrunk by
// half a wall).
bool IsPointOutsideRooms(PlanPoint p, int16_t storey, int16_t layer);
} // namespace TDDriver

namespace Make3DModule {
// How far the wall's top lies above its height (its stored top less its
// height); a stored top of 0 means the wall is as high as its height.
int32_t WallTopShift(const KabeRec& wall);
// True when the region is empty or the midpoint of the node's first segment
// lies outside it.
bool IsSegmentMidOutsideRgn(const PlanRegion* region, int16_t node);
// Hands the driver its procedures; start-up calls it before the plan window opens.
void InstallBuildDriver();
// What every house build does first: an empty model, the derived plan
// objects and parapets, fresh fitting serials and the face marks of the last
// build free for reuse.
void BeginHouseBuild();
} // namespace Make3DModule
