/*
 * Defines the shared program settings with their starting values; folders stay empty until
 * assigned.
 */
#include "program/program_globals.h"

int16_t gNoTateguModel = 0;
int16_t gDebug = 0;
QString gDataFolder;
QString gTextFolder;
QString gTempFolder;
QString gVozurFolder;
QString gRoomFont;
std::array<int16_t, 2> gKabeAtu{120, 60};

QString gAppTitle = kProgramTitle;
QString gJyousuuExpr;
