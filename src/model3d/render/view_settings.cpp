/*
 * Reads and writes the renderer's view, which is held in shared globals that TransformVertices
 * uses for the next picture. Most functions change or return one part of that state;
 * GetViewSettings and ApplyViewSettings copy a whole view out to a record and back. Of the
 * functions here, only ApplyViewSettings also resizes the row buffers and the drawing target to
 * match the viewport. SaveCurrentCamera builds on the capture to store the view under an id.
 */
#include "model3d/render/view_settings.h"

#include <algorithm>
#include <cmath>

#include "model3d/render/render_math.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/pers_view_module.h"
#include "platform/draw/picturebox.h"
#include "platform/vb/numeric.h"

namespace TDModule {

void GetViewSettings(TDViewSettings& rec, platform::PictureBox*& target)
{
    rec.ViewX1 = gTDViewport.x1;
    rec.ViewY1 = gTDViewport.y1;
    rec.ViewX2 = gTDViewport.x2;
    rec.ViewY2 = gTDViewport.y2;
    rec.CenterX = gTDScreenCenterX;
    rec.CenterY = gTDScreenCenterY;
    rec.Scale = gTDViewScale;
    rec.CameraX = gTDCameraX;
    rec.CameraHeight = gTDCameraHeight;
    rec.CameraY = gTDCameraY;
    rec.ViewAngle = gTDViewAngle;
    rec.EyeDistance = gTDEyeDistance;
    rec.Perspective = gTDPerspective;
    rec.ParallelScale = gTDParallelScale;
    rec.FogOn = gTDFogOn;
    rec.FogStart = gTDFogStart;
    rec.FogRange = gTDFogRange;
    rec.LightingOn = gTDLightingOn;
    for (int k = 0; k < 3; ++k) {
        rec.LightVector[k] = gTDLightVector[k];
        rec.ViewLight[k] = gTDViewLight[k];
    }
    rec.SoftShading = gTDSoftShading;
    // These four have no field of their own in the record; they are stored as named values, and
    // ApplyViewSettings must look them up under the same names.
    SetViewSettingValue(rec, QStringLiteral("DropShadow"), ViewSettingTruth(gTDShadowActive));
    SetViewSettingValue(rec, QStringLiteral("NoDrawMune"), ViewSettingTruth(gTDNoDrawMune));
    SetViewSettingValue(rec, QStringLiteral("ShadeGlobalFix"), ViewSettingTruth(gTDLightMode));
    SetViewSettingValue(rec, QStringLiteral("AngleX"), gTDViewPitch);
    target = gTDTarget;
}

void ApplyViewSettings(platform::PictureBox* target, const TDViewSettings& rec)
{
    gTDViewport = TDViewport{rec.ViewX1, rec.ViewY1, rec.ViewX2, rec.ViewY2};
    gTDScreenCenterX = rec.CenterX;
    gTDScreenCenterY = rec.CenterY;
    gTDViewScale = rec.Scale;
    gTDCameraX = rec.CameraX;
    gTDCameraHeight = rec.CameraHeight;
    gTDCameraY = rec.CameraY;
    gTDViewAngle = rec.ViewAngle;
    gTDEyeDistance = rec.EyeDistance;
    gTDPerspective = rec.Perspective;
    gTDParallelScale = rec.ParallelScale;
    gTDFogOn = rec.FogOn;
    gTDFogStart = rec.FogStart;
    gTDFogRange = rec.FogRange;
    gTDLightingOn = rec.LightingOn;
    for (int k = 0; k < 3; ++k) {
        gTDLightVector[k] = rec.LightVector[k];
        gTDViewLight[k] = rec.ViewLight[k];
    }
    gTDSoftShading = rec.SoftShading;
    // A switch counts as on only when its text equals "True" exactly, and is then set to -1. Any
    // other light mode number is therefore not kept through a record.
    const QString t = QStringLiteral("True");
    gTDNoDrawMune = GetViewSettingValue(rec, QStringLiteral("NoDrawMune"), QString()) == t ? -1 : 0;
    gTDLightMode = GetViewSettingValue(rec, QStringLiteral("ShadeGlobalFix"), QString()) == t ? -1 : 0;
    gTDViewPitch = vb::Val(GetViewSettingValue(rec, QStringLiteral("AngleX"), QStringLiteral("0.0")));
    // A null target keeps the picture box already in use.
    if (target)
        gTDTarget = target;
    // A parallel record with scale 0 keeps an inverse of 0: it shows no face.
    if (gTDPerspective == 0)
        gTDParallelInverse = gTDParallelScale != 0 ? 1 / gTDParallelScale : 0;
    // A reversed viewport counts as width 0. With x1 = 10 and x2 = 650, w is 640: the depth row is
    // sized with 641, the face row with 640. The viewport must be assigned before this point.
    const int32_t w = std::max(0, gTDViewport.x2 - gTDViewport.x1);
    gTDDepthRow.redim(w + 1);
    gTDFaceRow.redim(w);
    if (!gTDTarget) {
        gTDTargetWidth = gTDViewport.x2;
        gTDTargetHeight = gTDViewport.y2;
    } else {
        gTDTargetWidth = int32_t(gTDTarget->ScaleWidth());
        gTDTargetHeight = int32_t(gTDTarget->ScaleHeight());
    }
    // An empty or collapsed picture box still gives a target of at least 1 by 1. The size has to
    // be final before the bitmap setup below.
    gTDTargetWidth = std::max(gTDTargetWidth, 1);
    gTDTargetHeight = std::max(gTDTargetHeight, 1);
    if (gTDDibMode != 0)
        CreateDibTarget();
    else
        SetupBandBitmapInfo();
}

int16_t ChangeViewDistance(int32_t delta)
{
    // The 64-bit sum cannot overflow for any delta. Both 0 and 50000 are accepted; 49000 + 2000 =
    // 51000 is refused and the old distance stays.
    const int64_t n = int64_t(gTDEyeDistance) + delta;
    if (n > 50000 || n < 0)
        return 0;
    gTDEyeDistance = int32_t(n);
    return -1;
}

int32_t GetViewDistance() { return gTDEyeDistance; }

void MoveEyeHeight(int16_t delta)
{
    // The difference is taken in double, so it cannot wrap before checkedWhole narrows it.
    gTDCameraHeight = TDRender::checkedWhole<int32_t>(double(gTDCameraHeight) - delta);
}

void SetEyeHeight(int32_t height) { gTDCameraHeight = height; }

void SetCameraPosition(int32_t x, int32_t height, int32_t y)
{
    gTDCameraX = x;
    gTDCameraHeight = height;
    gTDCameraY = y;
}

void GetCameraPosition(int32_t& x, int32_t& height, int32_t& y)
{
    x = gTDCameraX;
    height = gTDCameraHeight;
    y = gTDCameraY;
}

// The centre is added after projection, so a positive delta moves the picture right here and down
// in PanViewY.
void PanViewX(int16_t delta) { gTDScreenCenterX = TDRender::checkedWhole<int16_t>(double(gTDScreenCenterX) + delta); }
void PanViewY(int16_t delta) { gTDScreenCenterY = TDRender::checkedWhole<int16_t>(double(gTDScreenCenterY) + delta); }

void CenterViewport()
{
    gTDScreenCenterX = TDRender::checkedWhole<int16_t>(gTDViewport.x1 + (gTDViewport.x1 + gTDViewport.x2) / 2);
    gTDScreenCenterY = TDRender::checkedWhole<int16_t>(gTDViewport.y1 + (gTDViewport.y1 + gTDViewport.y2) / 2);
}

int16_t GetViewportWidth() { return TDRender::checkedWhole<int16_t>(gTDViewport.x2 - gTDViewport.x1); }

int16_t ChangeViewScale(int16_t delta)
{
    // Accepted scales run from 51 to 30000: 60 - 10 = 50 is refused. The scale is a divisor in the
    // transform, so this path never lets it reach 0.
    const int32_t n = int32_t(gTDViewScale) + delta;
    if (n <= 50 || n > 30000)
        return 0;
    gTDViewScale = int16_t(n);
    return -1;
}

int16_t GetViewScale() { return gTDViewScale; }

// Takes degrees but stores radians, as cos and sin need: 90 becomes about 1.5708. GetViewAngle
// returns the radians, so its result must not be passed back in here.
void SetViewAngle(int16_t degrees) { gTDViewAngle = degrees * 3.1415927 / 180; }

float GetViewAngle() { return float(gTDViewAngle); }

void SetFogParams(int16_t on, int32_t start, int32_t range)
{
    gTDFogOn = on;
    gTDFogStart = start;
    gTDFogRange = range;
}

void GetFogParams(int16_t& on, int32_t& start, int32_t& range)
{
    on = gTDFogOn;
    start = gTDFogStart;
    range = gTDFogRange;
}

QImage SetBackgroundPicture(int16_t mode, const QImage& picture)
{
    gTDBackgroundMode = mode;
    // Mode 0 drops the held picture, so the null image is returned. SetBackgroundPictureMode
    // changes the mode alone and keeps the picture.
    gTDBackgroundPicture = mode != 0 ? picture : QImage();
    return gTDBackgroundPicture;
}

QImage GetBackgroundPicture() { return gTDBackgroundPicture; }

void SetPerspectiveMode(int16_t flag) { gTDPerspective = flag; }

void SetOutlineMode(int16_t mode) { gTDOutlineMode = mode; }

void SetWhiteFaceMode(int16_t mode)
{
    gRitumenBW = mode != 0 ? kWhiteFaceDrawing : 0;
    if (mode != 0)
        gTDOutlineMode = -1;
}

// Keeps the inverse in step with the scale; a scale of 0 gives an inverse of 0 instead of a
// division by zero.
void SetParallelScale(double scale)
{
    gTDParallelScale = scale;
    gTDParallelInverse = scale != 0 ? 1 / scale : 0;
}

int16_t SetSoftShading(int16_t flag)
{
    // The former value is returned so that a caller can put it back later.
    const int16_t old = gTDSoftShading;
    gTDSoftShading = flag;
    return old;
}

void SetLightingEnabled(int16_t flag) { gTDLightingOn = flag; }
int16_t GetLightingEnabled() { return gTDLightingOn; }

int16_t SetBackgroundPictureMode(int16_t mode)
{
    const int16_t old = gTDBackgroundMode;
    gTDBackgroundMode = mode;
    return old;
}

int16_t GetBackgroundPictureMode() { return gTDBackgroundMode; }

// Solves the projection for the centre row, taking a level camera at height 0. With heights 0 to
// 3000, c is 1500; at eye distance 10000 and scale 500 the ratio is 20 model units per pixel, so
// the model's middle lies 75 rows above the centre. In a viewport of rows 0 to 480 the centre
// becomes 240 + 75 = 315.
int16_t CalcModelCenterY()
{
    const double c = (double(gTDBounds.MinH) + gTDBounds.MaxH) / 2;
    const int32_t middle = (int32_t(gTDViewport.y2) + gTDViewport.y1) / 2;
    double y;
    if (gTDPerspective != 0) {
        // At eye distance 0 (or scale 0) the middle row.
        const double ratio = gTDViewScale != 0 ? double(gTDEyeDistance) / gTDViewScale : 0;
        y = ratio != 0 ? middle + c / ratio : middle;
    } else {
        y = c * gTDParallelScale + middle;
    }
    gTDScreenCenterY = TDRender::roundInt(y);
    return gTDScreenCenterY;
}

// The sums are made in double because two large bounds could overflow 32 bits. Bounds of -2000 and
// 6000 give 2000.
void GetModelCenter(int32_t& x, int32_t& height, int32_t& y)
{
    x = TDRender::roundLong((double(gTDBounds.MinX) + gTDBounds.MaxX) / 2);
    height = TDRender::roundLong((double(gTDBounds.MinH) + gTDBounds.MaxH) / 2);
    y = TDRender::roundLong((double(gTDBounds.MinY) + gTDBounds.MaxY) / 2);
}

// The vector is stored as given, without scaling to unit length, and gTDViewLight is left as it
// was.
void SetLightVector(int16_t mode, float x, float height, float y)
{
    gTDLightMode = mode;
    gTDLightVector[0] = x;
    gTDLightVector[1] = height;
    gTDLightVector[2] = y;
}

} // namespace TDModule

namespace PersViewModule {

void SaveCurrentCamera(int16_t id)
{
    TDViewSettings rec;
    // GetViewSettings also hands out the picture box, which is not part of the saved camera and is
    // dropped here.
    platform::PictureBox* target = nullptr;
    TDModule::GetViewSettings(rec, target);
    SetPersViewCamera(id, rec);
}

} // namespace PersViewModule
