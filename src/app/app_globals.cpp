#include "app/app_globals.h"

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
