#include "model3d/store/render_values.h"

int32_t gUpColor[3] = {100, 150, 200};
int32_t gDnColor[3] = {50, 200, 150};
int16_t gEnvMapOff = 0;
double gTDLightVector[3] = {-2, 3, 3};
int16_t gTDBackgroundMode = 0;
int16_t gTDKaikouMap = -1;
int16_t gLightCount = 0;
float gAmbientFactor = 1.0f;
int32_t gTDGroundLevel = 0;

vb::Array<TDEdge> gTDEdge;
vb::Array<TDEdgeShade> gTDEdgeShade;
int32_t gTDEdgeCount = 0;

thread_local vb::Array<int32_t> gTDDepthRow;
thread_local vb::Array<int32_t> gTDFaceRow;
vb::Array<uint32_t> gTDBandPixels;
vb::Array<uint32_t> gTDAntiAliasRows;
vb::Array<int32_t> gTDParallelFaceRow;
vb::Array<int32_t> gTDAboveFaceRow;
vb::Array<uint32_t> gTDBackgroundPixels;

namespace TDModule {

void ResetRenderTables()
{
    constexpr int32_t kEdges = 10000;
    gTDEdge.redim(kEdges);
    gTDEdgeShade.redim(kEdges);
    gTDEdgeCount = 0;
    gTDDepthRow.redim(0);
    gTDFaceRow.redim(0);
    gTDBandPixels.redim(0);
    gTDAntiAliasRows.redim(0);
    gTDParallelFaceRow.redim(0);
    gTDAboveFaceRow.redim(0);
    gTDBackgroundPixels.redim(0);
}

} // namespace TDModule
