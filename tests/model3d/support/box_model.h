#pragma once
// A box model file written by our own shape writers: 0..1000 along x,
// 0..height up and 0..600 across, with an optional face of the opening
// picture in the plane y = 0 (upright) or leaning out of it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "exchange/shape_files.h"
#include "exchange/tdb_records.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/td_module.h"
#include "model3d/store/texture_maps.h"
#include "platform/io/binstream.h"

namespace BoxModel {

enum class Opening { None, Upright, Leaning };

// Writes the box to file, its format by the file's extension ("tds" the
// scrambled binary). Uses the model store: it is emptied before and after.
inline bool Write(const QString& file, int32_t height = 500, Opening opening = Opening::None)
{
    TDModule::InitModel();
    const int16_t plain = TDModule::RegisterTextureMap(QStringLiteral("dummy.bmp"), QString(), 0);
    vb::Array<TDVertex> p(7);
    const int32_t X = 1000, Y = 600, H = height;
    p[0] = {0, 0, 0}, p[1] = {X, 0, 0}, p[2] = {X, 0, Y}, p[3] = {0, 0, Y};
    p[4] = {0, H, 0}, p[5] = {X, H, 0}, p[6] = {X, H, Y}, p[7] = {0, H, Y};
    const int16_t quads[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    for (const auto& q : quads)
        TDModule::AddQuadFace(p, q[0], q[1], q[2], q[3], plain, 0);
    if (opening != Opening::None) {
        const int16_t hole = TDModule::RegisterTextureMap(QStringLiteral("開口.bmp"), QString(), 0);
        vb::Array<TDVertex> o(3);
        const int32_t lean = opening == Opening::Leaning ? 200 : 0;
        o[0] = {200, 100, 0}, o[1] = {800, 100, 0}, o[2] = {800, 400, -lean}, o[3] = {200, 400, -lean};
        TDModule::AddQuadFace(o, 3, 2, 1, 0, hole, 0);
    }
    QDir().mkpath(QFileInfo(file).path());
    const QString kind = file.right(3).toLower();
    bool ok = true;
    if (kind == QLatin1String("tdd") || kind == QLatin1String("qs3")) {
        QFile f(file);
        ok = f.open(QIODevice::WriteOnly)
             && f.write(kind == QLatin1String("tdd") ? TDXModule::WriteTddFile() : TDXModule::WriteQs3File()) > 0;
    } else {
        platform::BinaryWriter w = platform::BinaryWriter::createFile(file);
        TDXModule::WriteTdbFile(w, kind == QLatin1String("tds") ? TDXModule::kTdsTagMask : 0);
        w.commit();
    }
    TDModule::InitModel();
    TDMarkModule::ClearMarks();
    return ok;
}

} // namespace BoxModel
