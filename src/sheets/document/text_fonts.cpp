// Fonts moved between a font object and a text element.
#include "sheets/document/cad_module.h"

namespace CADModule {

// The stored size is multiplied by scale. An unknown record leaves the caller's font untouched,
// while an unknown font index only empties its name.
void GetTextElementFont(int32_t record, CadFont& font, float scale)
{
    const CadTextRec* t = gCadText.find(record);
    if (!t || record >= gCadTextHead.Count)
        return;
    const QString* name = gCadFont.find(t->Font);
    font.Name = name ? *name : QString();
    font.Size = double(t->Size * scale);
    font.Bold = t->Bold != 0;
    font.Italic = t->Italic != 0;
    font.Strikethrough = t->Strikethrough != 0;
    font.Underline = t->Underline != 0;
}

// The size is stored as given, with no scale taken out, and the name becomes an index through
// InternFontName. Flags are stored as -1 or 0.
void SetTextElementFont(const CadFont& font, int32_t record)
{
    CadTextRec* t = gCadText.find(record);
    if (!t || record >= gCadTextHead.Count)
        return;
    t->Font = InternFontName(font.Name);
    t->Size = float(font.Size);
    t->Bold = font.Bold ? -1 : 0;
    t->Italic = font.Italic ? -1 : 0;
    t->Strikethrough = font.Strikethrough ? -1 : 0;
    t->Underline = font.Underline ? -1 : 0;
}

} // namespace CADModule
