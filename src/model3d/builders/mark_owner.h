#pragma once
// The owner under which the builders key the faces they add: the plan
// element being built and running serials, so that an unchanged element gets
// the same mark keys on every build.
#include <cstdint>

namespace Make3DModule {

struct FaceMarkOwner {
    int16_t owner = 0;        // plan node whose faces are being built
    int16_t partSerial = 0;   // serial of the last face made for the owner
    int16_t subSerial = 0;    // second running number (shape files placed in the house)
};
extern FaceMarkOwner gFaceMarkOwner;

// Returns the previous owner; clears the sub serial.
int16_t SetMarkOwner(int16_t owner, int16_t partSerial);
int16_t GetMarkOwner();
// Error 6 past 32767.
int16_t NextMarkSerial();
int16_t GetMarkSerial();
void SetMarkSubSerial(int16_t value);
int16_t NextMarkSubSerial();
// Registers the mark of one face; drawings read from older files find their
// marks under the sub serial in the snapshot.
void AddFaceMark(int16_t owner, int32_t markType, int16_t subSerial, int16_t partSerial, int32_t face);

} // namespace Make3DModule
