#pragma once
// Field codes of sheet texts: "??" + letter + argument + ";" replaced by
// page numbers, company and project data, formula values and side names.
#include <QString>

namespace FormStringModule {
// The text with its field codes replaced. Resets the tip text.
QString ExpandFieldCodes(const QString& text);
// The tip text ("??m") the last expansion found, or "".
QString GetLastExpansion();
} // namespace FormStringModule
