#pragma once
// Process-wide values that start-up sets and every subsystem reads.
#include <array>
#include <cstdint>

#include <QString>

// The program title: the section of the program folder's "heimen.ini", the
// default application title and the name the running instance answers to.
// ---- folders and switches ----
extern int16_t gDebug;            // -1 in debug mode
extern QString gDataFolder;       // data folder, no trailing separator
extern QString gTextFolder;
extern QString gTempFolder;       // temporary folder, no trailing separator
extern QString gVozurFolder;      // drawings folder
extern QString gRoomFont;
extern std::array<int16_t, 2> gKabeAtu;   // wall thickness and its half (120, 60)

inline const QString kProgramTitle = QStringLiteral("ドミラ2010");

extern QString gAppTitle;          // caption prefix and message box title
extern QString gCmdFile;           // drawing named on the command line ("" none)
extern QString gDataFolderLong;    // gDataFolder with the names as stored
extern int16_t gNoTateguModel;     // "-abo": leave fitting models out of 3D
extern QString gJyousuuExpr;       // tatami-count formula
extern int16_t gTateguModifyOption; // [Tategu] WModify
extern int16_t gBihinModifyOption;  // [Bihin] SModify
// gViewScaleX, gViewScaleY: plan mm per canvas pixel (plan/draw/plan_draw.h).
extern double gDxAPI;              // whole plan units per pixel, set by each redraw
extern double gDyAPI;
extern QString gNaikanKabeTexture; // wall texture of the interior models
