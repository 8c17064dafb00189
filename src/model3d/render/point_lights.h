#pragma once
// Point lights made from area-light materials, each with six cube depth maps
// rendered from its position, and the light that reaches a surface point.
#include <array>
#include <cstdint>

#include "platform/vb/array.h"

struct LightRec {
    int32_t x = 0, height = 0, y = 0;
    float inverseRange = 0, falloff = 0, intensity = 0;
    int16_t kind = 0;          // 0 shadow-mapped, 1 shadowless
    int16_t mapSize = 0;
    int32_t projectionScale = 0, sampleOrigin = 0;
    // pitch -90, pitch +90, yaw 0, 90, 180, 270; 401 rows of 401 depths each
    std::array<vb::Array<int32_t>, 6> maps;
};

extern vb::Array<LightRec> gLightTbl;
extern int16_t gLightSetupAbort;
extern float gShadowedLightWeight;

namespace TDX5Module {
// Finds the area lights of the model and renders their maps. Lets the
// message loop run after each light; an abort there leaves no light.
void MakeLightList();
void AbortLightSetup();
// The shade (1024 = full light) that the lights give world point p with unit
// normal n on material map; the second adds highlights for eye direction v.
int32_t LightAtPoint(int32_t face, const float p[3], const float n[3], int16_t map);
int32_t LightAtPointN(int32_t face, const float p[3], const float n[3], int16_t map, const float v[3]);
// The lamp light that falls on a pane at world point p (unit normal n) from
// the side away from the eye (v points from p to the eye): the sum of the
// lights' strengths there, faded with distance as LightAtPoint fades them,
// counting only the lights that see the pane across the wall it sits in.
double LightBehindPane(const float p[3], const float n[3], const float v[3]);
} // namespace TDX5Module

namespace KabeModule {
struct DepthPosition {
    int32_t x = 0, height = 0, y = 0;
};
// The model's depths seen from position, yaw and pitch in degrees, into map
// (stride cells a row); leaves the view and the shading switches as it found them.
void RenderDepthMap(DepthPosition position, float yaw, float pitch, int16_t width, int16_t height, int16_t depth,
                    vb::Array<int32_t>& map, int32_t stride);
void ScanDepthMap(vb::Array<int32_t>& map, int32_t stride);
void DepthMapSpan(int32_t face, int16_t row, int32_t left, int32_t right, vb::Array<int32_t>& map,
                  int32_t rowOffset);
} // namespace KabeModule
