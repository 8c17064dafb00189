/*
 * Holds the one global position from which builders key their faces: an owner node and two running
 * serials. SetMarkOwner must come before an element's faces, since the Next functions count on
 * from the values it leaves.
 */
#include "model3d/builders/mark_owner.h"

#include "model3d/store/face_mark_apply.h"
#include "model3d/store/face_marks.h"
#include "platform/vb/error.h"

namespace Make3DModule {

FaceMarkOwner gFaceMarkOwner;

int16_t SetMarkOwner(int16_t owner, int16_t partSerial)
{
    const int16_t previous = gFaceMarkOwner.owner;
    gFaceMarkOwner.owner = owner;
    gFaceMarkOwner.partSerial = partSerial;
    SetMarkSubSerial(0);
    return previous;
}

int16_t GetMarkOwner() { return gFaceMarkOwner.owner; }

int16_t NextMarkSerial()
{
    // Tested before the increment: 32766 still yields 32767, and the next call raises overflow
    // with the counter unchanged.
    if (gFaceMarkOwner.partSerial >= 32767)
        throw vb::RuntimeError(6);
    return ++gFaceMarkOwner.partSerial;
}

int16_t GetMarkSerial() { return gFaceMarkOwner.partSerial; }

void SetMarkSubSerial(int16_t value) { gFaceMarkOwner.subSerial = value; }

int16_t NextMarkSubSerial()
{
    if (gFaceMarkOwner.subSerial >= 32767)
        throw vb::RuntimeError(6);
    return ++gFaceMarkOwner.subSerial;
}

void AddFaceMark(int16_t owner, int32_t markType, int16_t subSerial, int16_t partSerial, int32_t face)
{
    // Mark types are 16-bit in the table; the key keeps the low word.
    const int16_t type = int16_t(markType);
    // The live table takes no sub serial, so subSerial matters just while old marks are being
    // matched.
    if (gLegacyFaceMarks >= 1)
        TDMarkModule::ApplySnapshotMark(owner, type, subSerial, partSerial, face);
    else
        TDMarkModule::ApplyFaceMark(owner, type, partSerial, face);
}

} // namespace Make3DModule
