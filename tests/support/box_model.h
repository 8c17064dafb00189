#pragma once
// A small 3D model put into the store through its face adders: boxes with a
// one-colour texture, and a build procedure that makes one box per storey
// from the storey's room extents and counts its builds.
#include <QDir>
#include <QImage>
#include <QString>

#include "model3d/store/face_building.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "model3d/store/texture_maps.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_extents.h"
#include "program/program_globals.h"

namespace BoxModel {

// A 4 x 4 texture of one colour written into the texture folder.
inline int16_t plainMap(QRgb colour = qRgb(200, 200, 200))
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(colour);
    const QString name = QStringLiteral("boxmodel.bmp");
    img.save(QDir(gTextFolder).filePath(name), "BMP");
    return TDModule::RegisterTextureMap(name, QString(), 0);
}

// A face that owner (a plan node, -1 none) was built for, as the builders
// mark their faces.
inline int32_t quad(std::initializer_list<TDVertex> corners, int16_t map, int16_t owner = -1)
{
    vb::Array<TDVertex> p(3);
    int32_t i = 0;
    for (const TDVertex& v : corners)
        p[i++] = v;
    const int32_t f = TDModule::AddQuadFace(p, 0, 1, 2, 3, map, 0);
    gTDFace[f].TextureScaleU = gTDFace[f].TextureScaleV = 1000 * 32768;
    if (owner >= 0) {
        const int32_t m = TDMarkModule::AllocMark();
        gFaceMarks[m].inUse = -1;
        gFaceMarks[m].owner = owner;
        gFaceMarks[m].markType = 1;
        gFaceMarks[m].face = f;
        gTDFace[f].Mark = m;
    }
    return f;
}

// An axis-aligned box with its faces turned outwards.
inline void box(int32_t x0, int32_t h0, int32_t y0, int32_t x1, int32_t h1, int32_t y1, int16_t map,
                int16_t owner = -1)
{
    quad({{x0, h0, y0}, {x1, h0, y0}, {x1, h0, y1}, {x0, h0, y1}}, map, owner);
    quad({{x0, h1, y0}, {x0, h1, y1}, {x1, h1, y1}, {x1, h1, y0}}, map, owner);
    quad({{x0, h0, y1}, {x1, h0, y1}, {x1, h1, y1}, {x0, h1, y1}}, map, owner);
    quad({{x1, h0, y1}, {x1, h0, y0}, {x1, h1, y0}, {x1, h1, y1}}, map, owner);
    quad({{x1, h0, y0}, {x0, h0, y0}, {x0, h1, y0}, {x1, h1, y0}}, map, owner);
    quad({{x0, h0, y0}, {x0, h0, y1}, {x0, h1, y1}, {x0, h1, y0}}, map, owner);
}

// The first room of a storey (1-3), -1 for none.
inline int16_t firstRoom(int16_t storey)
{
    int16_t room = -1;
    ForEachOnList(storey, [&](int16_t n) {
        if (room < 0 && IsKindOf(gDrawNode[n], ObjKind::Room))
            room = n;
    });
    return room;
}

inline int gBuilds = 0;
inline bool gFailNext = false;

// One 2800 mm box per storey with rooms, over its room extents, its faces
// built for the storey's first room; a build
// made to fail leaves the model unbuilt, as a failed build does.
inline void build(TDClass& driver, int16_t&)
{
    ++gBuilds;
    driver.raiseBegin();
    TDModule::InitModel();
    TDMarkModule::ClearMarks();
    if (gFailNext) {
        gFailNext = false;
        driver.raiseDone(false);
        return;
    }
    PrinterModule::CalcStoreyExtents();
    const int16_t map = plainMap();
    for (int i = 0; i < 3; ++i) {
        if (!((gStoreyRoomMask >> i) & 1))
            continue;
        const StoreyExtent& e = gStoreyExtents[size_t(i)];
        box(e.MinX, i * 2800, e.MinY, e.MaxX, (i + 1) * 2800, e.MaxY, map, firstRoom(int16_t(i + 1)));
    }
    gNaikanExists = 0;
    gModelBuilt = -1;
    driver.raiseDone(true);
}

// The interior of a box model is the box itself.
inline void interior(TDClass&) { gNaikanExists = -1; }

// The two procedures as the builders' installer sets them.
inline void install()
{
    gBuilds = 0;
    gFailNext = false;
    TDClass::SetBuildProcedures(build, interior);
}

} // namespace BoxModel
