/*
 * Defines shared window values; gAbMode starts on (-1), the strings empty.
 */
#include "views/pers_globals.h"

int16_t gAbMode = -1;
QString gGaikanEnvMap;
QString gNaikanEnvMap;
QString gChoukanEnvMap;
QString gSaveFolder;
