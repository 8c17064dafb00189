#pragma once
// The renderer's values that the model reset sets: the background gradient,
// the environment-map switch, the light, the opening texture and the light
// counts, the edge tables and the scan-line buffers. They live with the model
// because InitModel writes them.
#include <cstdint>

#include "platform/vb/array.h"

extern int32_t gUpColor[3];           // top colour of the background gradient, R, G, B
extern int32_t gDnColor[3];           // bottom colour
extern int16_t gEnvMapOff;            // truth value: environment mapping off
extern double gTDLightVector[3];      // direction towards the light, x, height, y (not unit)
extern int16_t gTDBackgroundMode;     // truth value: a background picture is shown
extern int16_t gTDKaikouMap;          // texture map of openings, -1 none
extern int16_t gLightCount;           // point lights in use
extern float gAmbientFactor;          // daylight factor, 1.0 (0.3 at night)
// The ground face's plane constant: the ground height negated. The ground
// builder lowers it; a new drawing starts again from 0.
extern int32_t gTDGroundLevel;

// One edge of a prepared face. Entries 0 to y2 - 1 of the table head the row
// buckets, one per screen row.
struct alignas(32) TDEdge {
    // What the walks of the active lists read on every row comes first, in
    // one stretch that never crosses a cache line: the table is far larger
    // than the processor's caches.
    int32_t ActivePrev = 0, ActiveNext = 0;
    float CurX = 0;                    // x at the current row's centre
    int32_t CurXFixed = 0;             // the same, pixels x 32768
    int32_t XStep = 0;                 // per row, pixels x 32768
    int16_t RowsLeft = 0;
    int16_t RowCount = 0;
    int32_t Face = 0;
    int16_t List = 0;                  // active face list 0..3 the face joins
    float UpX = 0, UpY = 0, UpZ = 0;   // upper end; UpY becomes the first scan line
    float DnX = 0, DnY = 0, DnZ = 0;   // lower end
    int32_t DnXRound = 0;
    int32_t BucketNext = 0, BucketPrev = 0;
    int32_t Reserved = 0;
};

// The shade that goes with an edge of the same index.
struct TDEdgeShade {
    int16_t Shade = 0;                 // at the current row, 1024 = full light
    int16_t ShadeLast = 0;             // at the lower end
    int32_t ShadeFixed = 0;            // x 32768
    int32_t ShadeStep = 0;             // per row, x 32768
    int32_t UpNormal[3] = {0, 0, 0};
    int32_t DnNormal[3] = {0, 0, 0};
};

extern vb::Array<TDEdge> gTDEdge;
extern vb::Array<TDEdgeShade> gTDEdgeShade;
extern int32_t gTDEdgeCount;          // entries in use (the row heads included)

// Scan-line buffers of the renderer, indexed by column (pixels 0x00RRGGBB).
// The depth and face rows are each thread's own: the band pool's threads
// draw rows of one picture side by side, and a row's passes read them.
extern thread_local vb::Array<int32_t> gTDDepthRow;
extern thread_local vb::Array<int32_t> gTDFaceRow;
extern vb::Array<uint32_t> gTDBandPixels;
extern vb::Array<uint32_t> gTDAntiAliasRows;
extern vb::Array<int32_t> gTDParallelFaceRow;
extern vb::Array<int32_t> gTDAboveFaceRow;
extern vb::Array<uint32_t> gTDBackgroundPixels;

namespace TDModule {
// The edge tables anew with entries 0 to 10000, the buffers with one entry.
void ResetRenderTables();
} // namespace TDModule
