#pragma once
// The model-file readers the builders call. They belong to the 3D file
// subsystem, which sits above the builders, so it hands them over at
// start-up; an empty entry means the reader is not there.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

#include "model3d/store/model_tables.h"

namespace TDXModule {

struct ShapeReaderCalls {
    // The bounds of a model file (min x, height, y, max x, height, y); may
    // change path to the file it used. GetShapeFileBound goes through it.
    std::function<bool(QString& path, std::array<float, 6>& bound)> ShapeFileBound;
    // A fitting's text model, placed in its opening; faces keyed under owner.
    std::function<void(const QString& path, int16_t owner, TDVertex position, float angle, int32_t pivotX,
                       int32_t pivotY, float scaleX, float scaleH, float scaleY, int16_t mirror)>
        LoadTategu3D;
    // A text (ReadTddFile) or binary (ReadTdbFile) shape file placed into the
    // model: moved to position less the pivot, turned by angle about it and
    // scaled, faces keyed under owner. False when the file could not be
    // opened or read; the faces read before a damaged part stay.
    std::function<bool(const QString& path, int16_t owner, TDVertex position, float angle, int32_t pivotX,
                       int32_t pivotY, float scaleX, float scaleH, float scaleY)>
        ReadTddFile;
    std::function<bool(const QString& path, int16_t owner, TDVertex position, float angle, int32_t pivotX,
                       int32_t pivotY, float scaleX, float scaleH, float scaleY, uint32_t tagMask)>
        ReadTdbFile;
    // Appends the faces of a shape file of the given kind; false when it could not be read.
    std::function<bool(const QString& path, float scale, const QString& kind, int16_t flag, bool option)>
        LoadShapeFile;
    // A ".tdb" part file: read, moved by the row-vector matrix that placement
    // makes from the part's bounds, stored under owner with markType; the
    // opening faces it stored go to openings. False when it could not be read.
    std::function<bool(const QString& path,
                       const std::function<void(const std::array<int32_t, 6>& bound, double mat[4][4])>& placement,
                       int16_t owner, int16_t markType, std::vector<int32_t>& openings)>
        PlacePartFile;
    // Draws the loaded model seen from above into a sheet part, at 1:20.
    std::function<void(int16_t part)> DrawTopViewOnSheet;
    // Places a model file by kind: "tdd" text, "tdb" binary, "tds" the
    // scrambled binary, "qs3" (turned and moved, own size), "3dv" (its own
    // coordinates). Each vertex relative to the model's least corner is
    // scaled, shifted back by the offsets, turned and moved to origin; faces
    // keyed under owner. False when the file could not be read whole (the
    // faces added before the failure stay).
    std::function<bool(const QString& path, const QString& kind, int16_t owner, TDVertex origin, float angle,
                       int32_t offsetAlong, int32_t offsetAcross, float scaleX, float scaleH, float scaleY)>
        PlaceModelFile;
    // The last face a model read added with the opening texture, -1 none.
    std::function<int32_t()> GetKaikouFaceIndex;
    std::function<void(int32_t index)> SetKaikouFaceIndex;
};

ShapeReaderCalls& ShapeReaders();

// Model files a build could not read. The build goes on with what it can
// read; at the end of the outermost scope the files are named in one
// message, each once with why. Readers and builders note them while a
// scope is open; outside one a note is dropped.
class UnreadableModelsReport {
public:
    UnreadableModelsReport();
    ~UnreadableModelsReport();
    UnreadableModelsReport(const UnreadableModelsReport&) = delete;
    UnreadableModelsReport& operator=(const UnreadableModelsReport&) = delete;
};
void NoteUnreadableModel(const QString& path, const QString& why);

// Swaps the readers for a scope (tests, benchmarks).
class ScopedShapeReaders {
public:
    ScopedShapeReaders() : saved_(ShapeReaders()) {}
    ~ScopedShapeReaders() { ShapeReaders() = saved_; }
    ScopedShapeReaders(const ScopedShapeReaders&) = delete;
    ScopedShapeReaders& operator=(const ScopedShapeReaders&) = delete;
    ShapeReaderCalls& calls() { return ShapeReaders(); }

private:
    ShapeReaderCalls saved_;
};

} // namespace TDXModule
