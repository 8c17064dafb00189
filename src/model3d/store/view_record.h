#pragma once
// A captured view of the 3D model: the viewport, the camera, the projection,
// the light and the darkening, and an open list of "key=value" texts for
// settings added later. Saved views, sheet views and the camera film keep
// such records, and the drawing file stores them (WriteViewRecord).
#include <cstdint>

#include <QString>

#include "platform/vb/array.h"

namespace platform {
class BinaryReader;
class BinaryWriter;
} // namespace platform

struct TDViewSettings {
    int16_t ViewX1 = 0, ViewY1 = 0, ViewX2 = 0, ViewY2 = 0;   // viewport, pixels
    int16_t CenterX = 0, CenterY = 0;                          // screen centre
    int16_t Scale = 0;                                         // focal length, pixels
    int32_t CameraX = 0, CameraHeight = 0, CameraY = 0;        // mm
    double ViewAngle = 0;                                      // radians
    int32_t EyeDistance = 0;                                   // mm
    int16_t Perspective = 0;                                   // -1 perspective, 0 parallel
    double ParallelScale = 0;                                  // pixels per mm
    int16_t FogOn = 0;
    int32_t FogStart = 0, FogRange = 0;
    int16_t LightingOn = 0;
    int16_t Reserved = 0;                                      // stored, never written by the renderer
    double LightVector[4] = {0, 0, 0, 0};                      // x, height, y, reserved
    double ViewLight[4] = {0, 0, 0, 0};                        // view space X, Y, Z, reserved
    int16_t SoftShading = 0;
    int16_t EntryCount = 0;
    vb::Array<QString> Entries;                                // 0..EntryCount when EntryCount > 0

    bool operator==(const TDViewSettings&) const = default;
};
using gTDViewSettings = TDViewSettings;

namespace TDModule {

// Stores "key=value" in the first entry whose key (the text before the first
// "=") is key, else in a new entry.
void SetViewSettingValue(TDViewSettings& rec, const QString& key, const QString& value);
void SetViewSettingValue(TDViewSettings& rec, const QString& key, double value);
// The text between the first and the second "=" of the first entry of key,
// else defaultValue.
QString GetViewSettingValue(const TDViewSettings& rec, const QString& key, const QString& defaultValue);
// "True" or "False".
QString ViewSettingTruth(int16_t value);

// The stored form: the fixed part in four blocks without the alignment gaps
// (130 bytes), then the entries: an Integer 0 for none, else a list header
// of EntryCount + 1 and that many counted texts.
void WriteViewRecord(platform::BinaryWriter& out, const TDViewSettings& rec);
// False (rec unchanged) for a record the bytes cannot hold: a list header
// that does not match the entry count or texts past the data. A read past
// the end throws as the reader does.
bool ReadViewRecord(platform::BinaryReader& in, TDViewSettings& rec);

} // namespace TDModule
