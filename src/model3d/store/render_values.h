#pragma once
// The renderer's values that the model reset sets: the background gradient,
// the environment-map switch, the light, the opening texture and the light
// counts. They live with the model because InitModel writes them.
#include <cstdint>

extern int32_t gUpColor[3];           // top colour of the background gradient, R, G, B
extern int32_t gDnColor[3];           // bottom colour
extern int16_t gEnvMapOff;            // truth value: environment mapping off
extern double gTDLightVector[3];      // direction towards the light, x, height, y (not unit)
extern int16_t gTDBackgroundMode;     // truth value: a background picture is shown
extern int16_t gTDKaikouMap;          // texture map of openings, -1 none
extern int16_t gLightCount;           // point lights in use
extern float gAmbientFactor;          // daylight factor, 1.0 (0.3 at night)
