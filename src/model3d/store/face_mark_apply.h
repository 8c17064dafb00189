#pragma once
// What a face mark does to a face: a user's setting is laid onto the rebuilt
// face, otherwise the mark is refreshed from the face as built. A texture axis
// is kept in the face plane's own coordinates so it follows a moved element.
#include <cstdint>

#include "model3d/store/model_tables.h"

namespace TDMarkModule {

// -1 when a user setting was applied; otherwise the mark created or
// refreshed; 0 for face -1.
int32_t ApplyFaceMark(int16_t owner, int16_t markType, int16_t serial, int32_t face);
// Makes the face's texture settings the user setting of its mark. A face
// without a mark carries no key a later build could find: nothing happens.
void StoreFaceMark(int32_t face, int32_t unused = 0);
// Marks of drawings read from files: the builder's old serial is looked up in
// the snapshot and its setting moved to the new serial.
int32_t ApplySnapshotMark(int16_t owner, int16_t markType, int16_t oldSerial, int16_t newSerial, int32_t face);

// Plane coordinates (u, v, third left as it is) of world points relative to
// the face's TextureSp, and back.
void ToFacePlane(int32_t face, const TDVertex* points, int32_t (*planePoints)[3], int16_t count);
void FromFacePlane(int32_t face, const int32_t (*planePoints)[3], TDVertex* points, int16_t count);

} // namespace TDMarkModule
