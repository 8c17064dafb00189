#include "model3d/store/render_values.h"

int32_t gUpColor[3] = {100, 150, 200};
int32_t gDnColor[3] = {50, 200, 150};
int16_t gEnvMapOff = 0;
double gTDLightVector[3] = {-2, 3, 3};
int16_t gTDBackgroundMode = 0;
int16_t gTDKaikouMap = -1;
int16_t gLightCount = 0;
float gAmbientFactor = 1.0f;
