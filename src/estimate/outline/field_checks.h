#pragma once
// The checks the design outline runs on a field the user leaves.
#include <cstdint>

#include <QString>

namespace SekkeiGaiyo {

enum class FieldId {
    NameText,   // work name and building site: at most 50 bytes
    AreaText,   // areas in m²
    Pitch,      // roof pitch, -100 to 100
    Height,     // eaves projection, eaves and base heights, above 0
    Band,       // decorative band height and width, 0 to 32767
    FreeText,   // not checked
};

// Kinds of ShowInputError: 1 not a number, 2 out of range, 3 too long,
// 4 pitch above 100, 5 pitch below -100.
struct CheckResult {
    bool accepted = true;
    QString text;        // the text the field shows when accepted
    int16_t kind = 0;    // when refused
};

CheckResult CheckField(FieldId field, const QString& text);

// The message of a refusal kind 1-5; "" for any other.
QString InputErrorText(int16_t kind);

} // namespace SekkeiGaiyo
