/*
 * Each fuzz target hands run a shape kind and the raw input. It resets the process-wide model,
 * passes the bytes to the reader for that kind, absorbs vb::RuntimeError and then lets checkModel
 * walk the face table. The model lives in globals shared by all inputs of one process, so the
 * reset before each read has to stay. A broken rule ends in abort, which the fuzzer records as a
 * crash.
 */
#pragma once
// Shared body of the shape-reader fuzz targets: the bytes are read as one
// shape kind into an empty model; a read either fails with a run-time error
// or leaves every face's vertex, link and texture index in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "exchange/shape_files.h"
#include "model3d/store/td_module.h"
#include "platform/io/binstream.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"

namespace fuzzshape {

inline void checkModel()
{
    // Imported faces start at slot 4, so an empty model has a count of 4. ubound() is the last
    // index: with an ubound of 9 a count of 10 passes and 11 aborts.
    if (gTDFaceCount < 4 || gTDFaceCount > gTDFace.ubound() + 1 || gTDVertexCount > gTDVertex.ubound() + 1)
        std::abort();
    for (int32_t i = 4; i < gTDFaceCount; ++i) {
        const TDFace& f = gTDFace[i];
        if (f.VertexMax < 0 || f.VertexMax > int64_t(f.Vertex.size()))
            std::abort();
        for (int32_t j = 0; j < f.VertexMax; ++j)
            if (f.Vertex[j] < 0 || f.Vertex[j] >= gTDVertexCount)
                std::abort();
        // NextSub may be -1 for no link, while ParentIndex must always name a slot.
        if (f.ParentIndex < 0 || f.ParentIndex >= gTDFaceCount || f.NextSub < -1 || f.NextSub >= gTDFaceCount)
            std::abort();
        if (f.Texture < 0 || f.Texture > gTDTextureMap.ubound())
            std::abort();
    }
}

inline int run(const char* kind, const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static bool ready = [] {
        gDataFolder = gTextFolder = dir.path();
        TDModule::InitModel();
        return true;
    }();
    (void)ready;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TDModule::InitModel();
    TDXModule::ResetImportBuffers();
    const QString k = QString::fromLatin1(kind);
    try {
        float scale = 1;
        if (k == QLatin1String("tdd")) {
            TDXModule::ReadTddFile(bytes, 0, TDVertex{}, 0.5f, 0, 0, -1, 1, 2);
        } else if (k == QLatin1String("tdb")) {
            platform::BinaryReader r = platform::BinaryReader::fromBytes(bytes);
            TDXModule::ReadTdbFile(r, 0, TDVertex{}, 0.5f, 0, 0, -1, 1, 2, 0);
        } else if (k == QLatin1String("qs3")) {
            TDXModule::ReadQs3File(bytes, scale, TDVertex{}, 0.5f, 0);
        } else if (k == QLatin1String("3dv")) {
            TDXModule::Read3dvFile(bytes, scale);
        } else if (k == QLatin1String("wrl")) {
            TDXModule::ReadWrlFile(bytes);
        } else {
            // These two readers take a path. Truncate keeps the tail of a longer earlier input out
            // of this one.
            const QString file = dir.filePath(QStringLiteral("shape.") + k);
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 0;
            f.write(bytes);
            f.close();
            if (k == QLatin1String("dxf"))
                TDXModule::ReadDxfFile(file);
            else
                TDXModule::ReadObjFile(file);
        }
    } catch (const vb::RuntimeError&) {
    }
    // Runs after a failed read too, so a reader that throws halfway must still leave the tables
    // consistent.
    checkModel();
    return 0;
}

} // namespace fuzzshape
