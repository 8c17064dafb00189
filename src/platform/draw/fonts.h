#pragma once
// Font faces: the Windows face names drawings and settings carry, mapped to
// the faces this machine has, and the logical font description the device
// context selects.

#include <cstdint>

#include <QString>
#include <QStringList>

class QFont;
class QPainter;
class QPointF;

namespace platform {

// Character sets of a logical font.
constexpr std::uint8_t ANSI_CHARSET = 0;
constexpr std::uint8_t DEFAULT_CHARSET = 1;
constexpr std::uint8_t SHIFTJIS_CHARSET = 128;

// Weights.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// A logical font as the drawing code describes it. Heights are in device
// pixels: negative is the character height (em), positive the cell height
// (ascent + descent), 0 a default size. Width 0 keeps the face's own
// proportions; otherwise it is the average character width. Escapement is
// the baseline angle in tenths of a degree, counter-clockwise.
struct LogFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint8_t charSet = DEFAULT_CHARSET;
    QString faceName;

    bool operator==(const LogFont&) const = default;
};

// What a face name resolves to on this machine.
struct FaceInfo {
    QString family;        // the family to ask Qt for (after substitution)
    bool vertical = false; // the name started with '@': vertical writing
    bool installed = false;
};

// The substitution table: "ＭＳ ゴシック" -> "IPAGothic" and so on, full-width
// and half-width spellings; a leading '@' is dropped (vertical face). Names not
// in the table come back unchanged (without the '@').
QString SubstituteFaceName(const QString& face);

// Table lookup plus the installed test. A face counts as installed when
// fontconfig has it or the table maps it to a face it has.
FaceInfo ResolveFace(const QString& face);
bool IsFontInstalled(const QString& face);

// Every name, in every language, of the installed family that `family`
// names: fontconfig names a family once per language ("IPAGothic",
// "IPAゴシック"). Empty when none is installed.
QStringList FamilyNames(const QString& family);

// Faces to offer in font lists: every installed family plus the table's
// Windows names whose substitute is installed, sorted, no duplicates.
QStringList InstalledFontFaces();

// The Qt font for a logical font (face substituted, pixel sizes, weight,
// width as stretch). Escapement and the vertical flag are not part of QFont:
// the caller rotates.
QFont FontFromLogFont(const LogFont& lf);

// The Qt font for a VB-style font (name, size in points, styles) at the given
// device resolution (dots per inch), sized in pixels so that screen and
// offscreen images agree.
QFont FontFromPoints(const QString& face, double points, bool bold, bool italic, bool underline,
                     bool strikeOut, double dpi = 96.0);

// Draws a line of text with its baseline starting at `origin` in the
// painter's coordinates. For a vertical-writing face ('@' name) the wide
// (Japanese) characters are turned a quarter counter-clockwise within their
// cells, as such faces do; a caller rotating the line by 270 degrees gets
// upright characters running downwards.
void DrawFaceText(QPainter& painter, const QFont& font, const QPointF& origin, const QString& text,
                  bool vertical);

} // namespace platform
