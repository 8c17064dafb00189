/*
 * Shows or hides model faces by walking the face marks and flipping the hidden bit of the face
 * each one names. Mark and face must name each other before the face is touched; a mark that fails
 * this is detached, so later calls pass over it. Compass signs and the ground level are
 * independent of the marks.
 */
#include "model3d/store/face_visibility.h"

#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/render_values.h"

namespace TDModule {

namespace {

bool attached(const FaceMarkRec& m) { return (m.markState & MARK_USED) != 0; }

// The face the mark names, when that face names the mark back.
TDFace* namedFace(const FaceMarkRec& m, int32_t i)
{
    // The stored face number may be out of date, so it is checked against the count and the table
    // before the face's own Mark is compared with i.
    if (m.face < 0 || m.face >= gTDFaceCount)
        return nullptr;
    TDFace* f = gTDFace.find(m.face);
    return f && f->Mark == i ? f : nullptr;
}

void setHidden(TDFace& f, int16_t visible)
{
    if (visible != 0)
        f.Flags = int16_t(f.Flags & ~kFaceHidden);
    else
        f.Flags = int16_t(f.Flags | kFaceHidden);
}

} // namespace

void SetMarkTypeVisible(int16_t markType, int16_t visible)
{
    for (int32_t i = 0; i < gFaceMarkCount; ++i) {
        FaceMarkRec* m = gFaceMarks.find(i);
        if (!m || !attached(*m) || m->markType != markType)
            continue;
        if (TDFace* f = namedFace(*m, i))
            setHidden(*f, visible);
        else
            m->markState = int16_t(m->markState & ~MARK_USED);
    }
}

void SetElementFacesVisible(const int16_t* marks, int32_t count, int16_t visible)
{
    if (!marks)
        return;
    for (int32_t i = 0; i < gFaceMarkCount; ++i) {
        FaceMarkRec* m = gFaceMarks.find(i);
        // A mark with no face is passed over here and keeps MARK_USED, unlike in
        // SetMarkTypeVisible. The owner is checked against count before it indexes marks.
        if (!m || !attached(*m) || m->face < 0 || m->owner < 0 || m->owner >= count)
            continue;
        if (marks[m->owner] == 0)
            continue;
        if (TDFace* f = namedFace(*m, i))
            setHidden(*f, visible);
        else
            m->markState = int16_t(m->markState & ~MARK_USED);
    }
}

TDDirection GetDirectionSigns(int16_t direction, int16_t height)
{
    static constexpr int32_t kX[8] = {-1, 1, 1, -1, 0, 1, 0, -1};
    static constexpr int32_t kY[8] = {1, 1, -1, -1, 1, 0, -1, 0};
    TDDirection d;
    // Any other direction leaves x and y at 0, while height is still set.
    if (direction >= 0 && direction < 8) {
        d.x = kX[direction];
        d.y = kY[direction];
    }
    d.height = height == 0 ? 3 : height == 1 ? 1 : 0;
    return d;
}

// The level is stored negated and negated again on reading: 500 is held as -500. INT32_MIN
// therefore reads back as -2147483647.
void SetGroundLevel(int32_t level)
{
    // -INT_MIN does not exist; the lowest level stands for it.
    gTDGroundLevel = level == INT32_MIN ? INT32_MAX : -level;
}

int32_t GetGroundLevel() { return -gTDGroundLevel; }

} // namespace TDModule
