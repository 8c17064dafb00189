#pragma once
// The family a font dialog lists for a face name. The font layer above sets
// it (Windows names stand for the faces of its substitution table); without
// it the dialog looks for the name as given.
#include <QString>

namespace platform {

using FontFamilyLookup = QString (*)(const QString& face);
void setFontDialogFamilyLookup(FontFamilyLookup lookup);

} // namespace platform
