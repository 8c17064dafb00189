/*
 * Holds the single definitions of the globals that app_globals.h declares extern.
 */
#include "app/app_globals.h"

QString gCmdFile;
QString gDataFolderLong;
double gDxAPI = 0;
double gDyAPI = 0;
