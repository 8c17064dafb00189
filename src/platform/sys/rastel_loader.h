#pragma once
// Calls into libRastel.so. The library is opened at the first call of any of
// its routines and stays loaded; each entry is looked up at its first call.
// A missing library fails that call with vb::RuntimeError 53 (file not
// found), a missing entry with 453 (entry point not found); the next call
// tries again. One thread (the UI thread) only.
#include <QString>
#include "rastel/rastel.h"

namespace platform {

constexpr int kErrEntryPointNotFound = 453;

// Library file to open: empty (the default) looks for "libRastel.so" in the
// program folder and then on the default search path. A path with a '/' is
// opened as it stands. Changing it drops the cached entries.
void SetRastelLibraryPath(const QString& path);
QString RastelLibraryPath();
// Looks every entry up now, so that threads calling the span routines later
// only read the table; false when the library or an entry is missing.
bool ResolveRastelEntries();

namespace rastel {

void MapLineEx(MapLineRec* rec);
void MapLineSdwEx(MapLineRec* rec);
void SetShadow(int16_t first, int16_t last, const int32_t* depthRow, int16_t* shadeRow,
               const int32_t* farRow, const int32_t* nearRow, int32_t cells);
void MapLineC(int16_t xLast, int16_t xFirst, int32_t keyColor, int32_t uDiv, int32_t vDiv,
              int32_t uMask, int32_t vMask, int32_t wAcc, int32_t zNum, int32_t uStep,
              int32_t vStep, int32_t uOffset, int32_t vOffset, int32_t uAcc, int32_t vAcc,
              int32_t wStep, int32_t faceId, int16_t rowOffset, uint32_t* colorRow,
              const uint32_t* pixels, int16_t* faceRow, int32_t* depthRow,
              int32_t colorCells, int32_t pixelCount, int32_t faceCells, int32_t depthCells);
void MapLineCAT(int16_t xLast, int16_t xFirst, int32_t keyColor, int32_t uDiv, int32_t vDiv,
                int32_t uMask, int32_t vMask, int32_t wAcc, int32_t zNum, int32_t uStep,
                int32_t vStep, int32_t uOffset, int32_t vOffset, int32_t uAcc, int32_t vAcc,
                int32_t wStep, int32_t faceId, int16_t rowOffset, uint32_t* colorRow,
                const uint32_t* pixels, int16_t* faceRow, int32_t* depthRow,
                int32_t colorCells, int32_t pixelCount, int32_t faceCells, int32_t depthCells);
void VAntiA(int16_t first, int16_t last, const uint32_t* source, uint32_t* half, int32_t cells);
void VAntiA2(int16_t first, int16_t last, const uint32_t* rowA, const uint32_t* rowB,
             uint32_t* half, int32_t cells);
void VEffect(int16_t distanceFlag, int16_t shadeFlag, int16_t cap, int16_t first, int16_t last,
             int32_t start, int32_t offset, int32_t range, const int32_t* depthRow,
             const int16_t* shadeRow, uint32_t* colorRow, int32_t cells);
void VEffectAT(int16_t distanceFlag, int16_t shadeFlag, int16_t cap, int16_t first, int16_t last,
               int32_t start, int32_t offset, int32_t range, const int32_t* depthRow,
               const int16_t* shadeRow, uint32_t* colorRow, int32_t cells);
void VFillLine(int16_t first, int16_t last, uint32_t color, const int32_t* depthRow,
               uint32_t* colorRow, int32_t cells);
void VShMapping(int16_t first, int16_t last, int16_t shadeFirst, int16_t shadeLast, int16_t face,
                const int16_t* faceRow, int16_t* shadeRow, int32_t cells);
void VShMapping2(int16_t first, int16_t last, int16_t shadeFirst, int16_t shadeLast, int32_t face,
                 const int32_t* faceRow, int16_t* shadeRow, int32_t cells);
void WtoV(int32_t x0, int32_t y0, int32_t z0, double c, double s, int32_t zOffset, int16_t count,
          const int32_t* source, int32_t* target);
void CopyPict(const RastelPixelSource* dc, int32_t width, int32_t height, uint32_t* out, int32_t outCells);
void AlphaBlending(int16_t first, int16_t end, const uint32_t* source, uint32_t* dest, int32_t cells);
void AddBlending(int16_t first, int16_t end, const uint32_t* source, uint32_t* dest, int32_t cells);
void InsYList(int16_t index, RastelEdge* table, RastelEdge* entry, int32_t count);
void InsXList(RastelEdge* table, int16_t index, int32_t count);
void SortInY(RastelEdge* table, const int16_t* indexes, int16_t n, int32_t y, int32_t count);
void NextY(int32_t y, RastelEdge* table, RastelEdgeSide* side, int32_t count);
int32_t GetSpecialFolder(void* window, int32_t folder, char* path, int32_t pathSize);
int32_t GetDesktopFolder(void* window, char* path, int32_t pathSize);

// The user's documents folder through GetSpecialFolder (identifier 5):
// empty when the lookup fails or reports success without writing. Throws
// like the routines when the library or the entry is missing.
QString DocumentsFolder(void* window = nullptr);
// The same through another routine of GetSpecialFolder's signature.
using SpecialFolderRoutine = int32_t (*)(void* window, int32_t folder, char* path, int32_t pathSize);
QString DocumentsFolder(void* window, SpecialFolderRoutine routine);

} // namespace rastel
} // namespace platform
