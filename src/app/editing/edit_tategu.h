#pragma once
// Settings the fitting edits read: "WModify" of the data folder's
// "heimen.ini" (0: a dragged fitting's width is its centre-line length less
// the wall thickness) and the per-user "TateguKosyou" (0: a call name is
// placed only for a fitting whose middle lies in exactly one room).
#include <cstdint>

extern int16_t gTateguWModify;

// Reads "WModify" (section "Tategu"); a value that is no number counts as 0.
void LoadTateguWModify();
// True when "TateguKosyou" reads 0, is absent or is no number.
bool TateguKosyouOneRoom();
