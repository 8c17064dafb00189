#include "app/app_globals.h"

int16_t gDebug = 0;
QString gDataFolder;
QString gTextFolder;
QString gTempFolder;
QString gVozurFolder;
QString gRoomFont;
std::array<int16_t, 2> gKabeAtu{120, 60};

QString gAppTitle = kProgramTitle;
QString gCmdFile;
QString gDataFolderLong;
int16_t gNoTateguModel = 0;
QString gJyousuuExpr;
int16_t gTateguModifyOption = 0;
int16_t gBihinModifyOption = 0;
double gDxAPI = 0;
double gDyAPI = 0;
QString gNaikanKabeTexture;
