#pragma once
// What start-up sets and every layer reads: folders, the debug switch, titles,
// wall thickness, the room label font and the tatami formula.
#include <array>
#include <cstdint>

#include <QString>

// The program title: the section of the program folder's "heimen.ini", the
// default application title and the name the running instance answers to.
inline const QString kProgramTitle = QStringLiteral("ドミラ2010");

// ---- folders and switches ----
extern int16_t gDebug;            // -1 in debug mode
extern int16_t gNoTateguModel;    // "-abo": leave fitting models out of 3D
extern QString gDataFolder;       // data folder, no trailing separator
extern QString gTextFolder;       // texture folder, no trailing separator
extern QString gTempFolder;       // temporary folder, no trailing separator
extern QString gVozurFolder;      // drawings folder
extern QString gRoomFont;
extern std::array<int16_t, 2> gKabeAtu;   // wall thickness and its half (120, 60)

extern QString gAppTitle;          // caption prefix and message box title
extern QString gJyousuuExpr;       // tatami-count formula
