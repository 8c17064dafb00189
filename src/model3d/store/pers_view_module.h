#pragma once
// The cameras of the perspective window: record 0 holds the current camera,
// the others the saved views, listed in a ring through record 0, each with a
// small ready-to-paint thumbnail. The list is saved with the drawing.
#include <cstdint>

#include <QImage>

#include "model3d/store/view_record.h"
#include "platform/vb/array.h"

namespace platform {
class BinaryReader;
class BinaryWriter;
class Dc;
} // namespace platform

struct PersViewRec {
    int16_t Next = 0, Previous = 0;
    TDViewSettings Camera;
    int32_t Width = 0, Height = 0;
    vb::Array<uint32_t> Pixels;   // empty: never created
    bool operator==(const PersViewRec&) const = default;
};

extern vb::Array<PersViewRec> gPersViews;   // 0..gPersViewMax
extern int16_t gPersViewCount;              // next never-used index
extern int16_t gPersViewMax;
extern int16_t gPersViewFree;               // head of the free list, -1 none

namespace PersViewModule {

void InitPersViews();
// False, and the list reset, for a payload that cannot be a list of views.
bool ReadPersViews(platform::BinaryReader& in);
void WritePersViews(platform::BinaryWriter& out);

// An id outside the table, record 0 or a freed view is refused: nothing
// changes, a getter answers a default.
int16_t AddPersView(const TDViewSettings& camera);
void DeletePersView(int16_t id);
int16_t CountPersViews();
int16_t GetPersViewByOrder(int16_t position);
int16_t GetPersViewOrder(int16_t id);   // 0 for a view not in the list
void SetPersViewThumbnail(int16_t id, const QImage& picture);
void SetPersViewCamera(int16_t id, const TDViewSettings& camera);
TDViewSettings GetPersViewCamera(int16_t id);
void DrawPersViewThumbnail(platform::Dc& dc, int16_t id, int x, int y);
void MovePersViewUp(int16_t id);
void MovePersViewDown(int16_t id);
// Moves every saved camera (record 0 stays) by m, indexed (row, column).
void TransformPersViews(const double m[3][3]);
double RotateViewYaw(double yaw, const double m[3][3]);

} // namespace PersViewModule
