#pragma once
// The view operations the windows use: one view parameter each, and the
// whole view captured into a view record and restored from one. None
// renders; callers render afterwards.
#include <cstdint>

#include <QImage>
#include <QString>

#include "model3d/render/render_state.h"
#include "model3d/store/view_record.h"

namespace TDModule {

void GetViewSettings(TDViewSettings& rec, platform::PictureBox*& target);
void ApplyViewSettings(platform::PictureBox* target, const TDViewSettings& rec);

int16_t ChangeViewDistance(int32_t delta);   // -1 taken, 0 refused
int32_t GetViewDistance();
void MoveEyeHeight(int16_t delta);
void SetEyeHeight(int32_t height);
void SetCameraPosition(int32_t x, int32_t height, int32_t y);
void GetCameraPosition(int32_t& x, int32_t& height, int32_t& y);
void PanViewX(int16_t delta);
void PanViewY(int16_t delta);
void CenterViewport();
int16_t GetViewportWidth();
int16_t ChangeViewScale(int16_t delta);      // -1 taken, 0 refused
int16_t GetViewScale();
void SetViewAngle(int16_t degrees);
float GetViewAngle();
void SetFogParams(int16_t on, int32_t start, int32_t range);
void GetFogParams(int16_t& on, int32_t& start, int32_t& range);
QImage SetBackgroundPicture(int16_t mode, const QImage& picture);
QImage GetBackgroundPicture();
void SetPerspectiveMode(int16_t flag);
void SetOutlineMode(int16_t mode);
// Non-zero: every face white with black outlines, a line drawing for
// elevations on paper (the black-and-white display and the outline pass
// together). 0 ends the black-and-white display; the outline switch stays,
// as the perspective window set it.
void SetWhiteFaceMode(int16_t mode);
void SetParallelScale(double scale);
int16_t SetSoftShading(int16_t flag);
void SetLightingEnabled(int16_t flag);
int16_t GetLightingEnabled();
int16_t SetBackgroundPictureMode(int16_t mode);
int16_t GetBackgroundPictureMode();
// The screen centre row that puts the model's middle height on the middle
// of the picture; stored and returned.
int16_t CalcModelCenterY();
void GetModelCenter(int32_t& x, int32_t& height, int32_t& y);
void SetLightVector(int16_t mode, float x, float height, float y);

} // namespace TDModule

namespace PersViewModule {
// The renderer's current view as the camera of saved view id; view 0 is the
// perspective window's current camera.
void SaveCurrentCamera(int16_t id);
} // namespace PersViewModule
