#pragma once
// The drawing's change stamps: one counter per table of the drawing, bumped
// on every change, with copies taken at the last save and the last backup.
// They sit this low so the 3D model store can mark the drawing modified.
#include <cstdint>

#include "platform/vb/array.h"

constexpr int kChangeStampCount = 83;   // tags 0-82

// Change-stamp tags the store bumps itself.
namespace StampTag {
constexpr int16_t Room = 2;
constexpr int16_t YanePlane = 3;
constexpr int16_t YaneLine = 5;
constexpr int16_t Nodes = 6;
constexpr int16_t Douma = 9;
constexpr int16_t Entotu = 10;
constexpr int16_t RoofWind = 11;
constexpr int16_t Grid = 13;
constexpr int16_t Kaidan = 25;
constexpr int16_t Gaiyou = 27;
constexpr int16_t Bihin = 29;
constexpr int16_t Noki = 32;
constexpr int16_t Buhin = 34;
constexpr int16_t Tategu = 35;
constexpr int16_t Sheet = 37;
constexpr int16_t Site = 43;
constexpr int16_t Sunpou = 58;
constexpr int16_t FaceMarks = 67;
constexpr int16_t Kabe = 73;
} // namespace StampTag

extern vb::Array<int32_t> gChangeStamp;        // 0-82
extern vb::Array<int32_t> gChangeStampSaved;   // copies at the last save
extern vb::Array<int32_t> gChangeStampBackup;  // copies at the last backup

namespace CommonModule {
void BumpChangeStamp(int16_t tag);
int16_t IsModifiedSinceSave();     // -1 / 0
int16_t IsModifiedSinceBackup();   // -1 / 0
void MarkSaved();
void MarkBackedUp();
void ResetChangeStamps();
// How many times the stamps were reset (new and read drawings): stamps
// copied before a reset say nothing about the drawing after it.
extern uint32_t gStampResets;
} // namespace CommonModule
