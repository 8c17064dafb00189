#include "app/app_globals.h"

QString gCmdFile;
QString gDataFolderLong;
int16_t gNoTateguModel = 0;
double gDxAPI = 0;
double gDyAPI = 0;
