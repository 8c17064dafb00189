/*
 * Stands in for the geometry code so that the driver's decisions can be read as text. install
 * points each entry of a BuilderCalls table at a recorder and resets the shared state; the driver
 * then calls through the table, and named picks the matching lines out of the log. The log, the
 * failure switch, the roof result and the hooks are globals shared by all tests in the program, so
 * install must run before each test and the switches be set after it. Roof, wall and part
 * recorders also add a face, which gives the driver a model that is not empty.
 */
#pragma once
// Recording builders for the build driver: each logs "name(args)" and the
// face builders add one marked face per call, keyed as real builders key
// theirs. A test swaps them in with ScopedBuilders.

#include <functional>

#include <QString>
#include <QStringList>

#include "model3d/builders/build_driver.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/td_class.h"
#include "plan/model/kind_records.h"
#include "platform/vb/error.h"

namespace Recorders {

// One line per call, in call order, which is what the golden comparison relies on.
inline QStringList log;
// Makes the wall recorder throw after it has logged the call but before it adds a face.
inline bool throwInKabe = false;
// Returned by the roof recorder; the driver stores it in Value4 of the roof plane's record.
inline int16_t yaneResult = 7;
inline std::function<void()> onKabe;
inline std::function<void()> onGroundPlane;

inline QString pt(PlanPoint p) { return QStringLiteral("(%1,%2)").arg(p.x).arg(p.y); }

// A vertical 1000 x 1000 face placed by the current owner and serial, so an
// unchanged plan gets the same faces and keys on every build.
inline int32_t quad(int16_t type)
{
    const int16_t owner = Make3DModule::GetMarkOwner();
    // Looks one ahead, to the serial that NextMarkSerial is expected to hand out below, so
    // position and mark agree. Reading it does not advance the counter.
    const int16_t serial = int16_t(Make3DModule::GetMarkSerial() + 1);
    // The spacing exceeds the face size, so faces with different owners or serials do not overlap.
    // Owner 2 with serial 1 spans x 6000 to 7000 at depth 1500.
    const int32_t x = owner * 3000, y = serial * 1500;
    vb::Array<TDVertex> p(3);
    p[0] = {x, 0, y};
    p[1] = {x + 1000, 0, y};
    p[2] = {x + 1000, 1000, y};
    p[3] = {x, 1000, y};
    const int32_t f = TDModule::AddQuadFace(p, 0, 1, 2, 3, 0, 0);
    TDMarkModule::ApplyFaceMark(owner, type, Make3DModule::NextMarkSerial(), f);
    return f;
}

// Logs just the first outline point and the count, so a change to a later point does not show in
// the log. The unnamed first argument is left out as well.
inline int16_t yane(int16_t, const PointArray& pts, int16_t n, int32_t level, int16_t code)
{
    log << QStringLiteral("MakeYane3D(%1,%2,%3,%4)").arg(pt(pts[0])).arg(n).arg(level).arg(code);
    quad(16);
    return yaneResult;
}
inline void edgeLine(int16_t s, PlanPoint a, PlanPoint b)
{
    log << QStringLiteral("MakeYaneEdgeLine3D(%1,%2,%3)").arg(s).arg(pt(a), pt(b));
}
inline void gaisyu(int16_t s, int16_t node) { log << QStringLiteral("MakeGaisyu3D(%1,%2)").arg(s).arg(node); }
// The four unnamed trailing arguments are not logged, so tests cannot notice a change in them. The
// call is logged before the hook and the throw, so a failing wall still appears in the log.
inline void kabe(int16_t s, PlanPoint a, PlanPoint b, int32_t h, int32_t shift, int32_t raise, int16_t flag, int32_t,
                 int32_t, int32_t, int32_t)
{
    log << QStringLiteral("MakeKabe3D(%1,%2,%3,%4,%5,%6,%7)").arg(s).arg(pt(a), pt(b)).arg(h).arg(shift).arg(raise).arg(flag);
    if (onKabe)
        onKabe();
    if (throwInKabe)
        throw vb::RuntimeError(5, QStringLiteral("壁を作れません"));
    quad(6);
}
inline void panel(PlanPoint p, PlanPoint q, int32_t bottom, int32_t height)
{
    log << QStringLiteral("MakeVerticalPanel3D(%1,%2,%3,%4)").arg(pt(p), pt(q)).arg(bottom).arg(height);
}
inline void sagari(int16_t s, PlanPoint a, PlanPoint b, int32_t hang, int16_t flag)
{
    log << QStringLiteral("MakeSagariKabe3D(%1,%2,%3,%4,%5)").arg(s).arg(pt(a), pt(b)).arg(hang).arg(flag);
}
inline void douma(int16_t n) { log << QStringLiteral("MakeDouma3D(%1)").arg(n); }
inline void entotu(int16_t n) { log << QStringLiteral("MakeEntotu3D(%1)").arg(n); }
inline void roofWindow(int16_t n) { log << QStringLiteral("MakeRoofWindow3D(%1)").arg(n); }
inline void bihin(int16_t n, int16_t s, int16_t flag)
{
    log << QStringLiteral("MakeBihin3D(%1,%2,%3)").arg(n).arg(s).arg(flag);
}
inline void joinLines() { log << QStringLiteral("MakeYaneJoinLines3D()"); }
inline void kaidan() { log << QStringLiteral("MakeKaidan3D()"); }
inline void partObject(int16_t n)
{
    log << QStringLiteral("MakePartObject3D(%1)").arg(n);
    quad(20);
}
inline void ground(int16_t n) { log << QStringLiteral("MakeGround3D(%1)").arg(n); }
// Does what the driver expects of a real interior build: raises the flag that marks the interior
// as present and reports step 12, which reaches the Progress callback as 67.
inline void naikan(TDClass& d)
{
    log << QStringLiteral("MakeNaikan3D()");
    gNaikanExists = -1;
    int16_t step = 12;
    d.ThrowEventProgress(step);
}
inline void storeyTables() { log << QStringLiteral("BuildStoreyTables()"); }
inline void extruded(const PointArray& o, int16_t n, int32_t base, int16_t height, const QString& tex, int16_t f1,
                     int16_t f2)
{
    log << QStringLiteral("AddExtrudedOutline(%1,%2,%3,%4,%5,%6,%7)")
               .arg(pt(o[0]))
               .arg(n)
               .arg(base)
               .arg(height)
               .arg(tex)
               .arg(f1)
               .arg(f2);
}
inline void foundation(const PointArray& o, int16_t n, int16_t wall)
{
    log << QStringLiteral("AddFoundation(%1,%2,%3)").arg(pt(o[0])).arg(n).arg(wall);
}
inline void column(PlanPoint p) { log << QStringLiteral("AddColumnAt(%1)").arg(pt(p)); }
inline void groundPlane()
{
    log << QStringLiteral("AddGroundPlane()");
    if (onGroundPlane)
        onGroundPlane();
}

// Clears the hooks and switches as well as the log, so a setting left by an earlier test cannot
// leak into the next. The table passed in must be the one the driver reads, as ScopedBuilders
// provides.
inline void install(BuilderCalls& c)
{
    log.clear();
    throwInKabe = false;
    yaneResult = 7;
    onKabe = nullptr;
    onGroundPlane = nullptr;
    c.MakeYane3D = yane;
    c.MakeYaneEdgeLine3D = edgeLine;
    c.MakeGaisyu3D = gaisyu;
    c.MakeKabe3D = kabe;
    c.MakeVerticalPanel3D = panel;
    c.MakeSagariKabe3D = sagari;
    c.MakeDouma3D = douma;
    c.MakeEntotu3D = entotu;
    c.MakeRoofWindow3D = roofWindow;
    c.MakeBihin3D = bihin;
    c.MakeYaneJoinLines3D = joinLines;
    c.MakeKaidan3D = kaidan;
    c.MakePartObject3D = partObject;
    c.MakeGround3D = ground;
    c.MakeNaikan3D = naikan;
    c.BuildStoreyTables = storeyTables;
    c.AddExtrudedOutline = extruded;
    c.AddFoundation = foundation;
    c.AddColumnAt = column;
    c.AddGroundPlane = groundPlane;
}

// Matches by prefix and keeps call order. Give the full builder name: MakeYane3D finds roof planes
// alone, while MakeYane would also return the edge and join line calls.
inline QStringList named(const QString& prefix)
{
    QStringList out;
    for (const QString& s : log)
        if (s.startsWith(prefix))
            out << s;
    return out;
}

} // namespace Recorders
