#pragma once
// Dimension services the plan drawing calls (the dimension subsystem owns them).
#include <cstdint>

#include <QString>

#include "plan/model/kind_records.h"

namespace platform {
class Canvas;
}

struct SunpouRec {
    int16_t Owner = 0;
    int16_t Value1 = 0;
    int16_t Value2 = 0;
    QString Text;
    bool operator==(const SunpouRec&) const = default;
};
extern KindTable<SunpouRec> gSunpouRec;

namespace SunpouModule {
// One dimension line with its own colours. Pending: the dimension subsystem
// draws it.
void DrawSunpouElement(platform::Canvas& canvas, int16_t node);
// Dimension records.
int16_t AllocSunpou(int16_t node);
void FreeSunpou(int16_t r);
void InitSunpouTable();
} // namespace SunpouModule
