#pragma once
// The table of auxiliary lines and numbered grid lines: one table of their
// own beside the store, with a free list and a selection chain, saved as one
// section of the drawing file.
#include <cstdint>

#include <QString>

#include "platform/vb/array.h"

namespace platform {
class BinaryReader;
class BinaryWriter;
} // namespace platform

struct HojyoLine {
    int16_t Flags = 0;    // 1 in use, +2 selected
    int32_t X1 = 0, Y1 = 0;
    int32_t X2 = 0, Y2 = 0;
    QString Label;        // "1", "2", ... vertical; "A", "B", ... horizontal grid lines
    int16_t Kind = 0;     // 1 auxiliary, 2 grid; next free record once freed
    int16_t SelNext = -1; // next selected line, -1 ends the chain
    int16_t Storey = 0;   // 1-3; 0 every storey; -1 freed
    bool operator==(const HojyoLine&) const = default;
};

extern vb::Array<HojyoLine> gHojyoLines;   // 0..gHojyoMax
extern int16_t gHojyoCount;                // slots ever handed out
extern int16_t gHojyoMax;                  // capacity
extern int16_t gHojyoFree;                 // free-list head, -1 none
extern int16_t gHojyoSelHead;              // selection chain head, -1 none

namespace HojyoModule {

constexpr int16_t kFlagInUse = 1;
constexpr int16_t kFlagSelected = 2;
constexpr int16_t kAuxLine = 1;
constexpr int16_t kGridLine = 2;

// The table's change stamp: every change of a line makes the drawing modified.
constexpr int16_t kStamp = 42;

void ResetHojyoLines();
// -1 when the table cannot grow (more than 32,760 lines).
int16_t AllocHojyoLine();
// Line i when it lies among the slots handed out, else null.
HojyoLine* FindHojyoLine(int16_t i);

// ---- drawing file ------------------------------------------------------------
void SaveHojyoLines(platform::BinaryWriter& out);
// Throws vb::RuntimeError on a payload that does not fit what is left.
void LoadHojyoLines(platform::BinaryReader& in);

} // namespace HojyoModule
