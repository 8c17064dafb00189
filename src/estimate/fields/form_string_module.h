#pragma once
// Field codes of sheet texts.
#include <QString>

namespace FormStringModule {
// Keeps the text that the field code "??r" inserts (the length of the last
// dimension line drawn) and returns it.
QString SetFieldCodeValue(const QString& text);
// The text last kept for "??r".
QString GetFieldCodeValue();
} // namespace FormStringModule
