// Small utilities shared across the program: the etched separator, null-safe
// conversions of database values, toolbar pictures, a byte-length test and
// path helpers.
#include "plan/model/gaiyo.h"

#include <QFileInfo>

#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/twips.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace Gaiyo {

// Clears the window, then draws a grey line along its top edge and a white one a pixel below,
// across the full scale width. The caller's draw mode and AutoRedraw are put back at the end; the
// draw width stays at 1.
void DrawEtchedLine(platform::PictureBox& window)
{
    const int mode = window.DrawMode();
    const bool redraw = window.AutoRedraw();
    window.setDrawMode(13);
    window.setAutoRedraw(true);
    window.setDrawWidth(1);
    window.Cls();
    const double w = window.ScaleWidth();
    // One pixel lower, in the window's own scale units.
    const double p = window.ScaleHeight() / std::max(1, window.height());
    window.Line(0, 0, w, 0, 0x808080);
    window.Line(0, p, w, p, 0xFFFFFF);
    window.setAutoRedraw(redraw);
    window.setDrawMode(mode);
}

namespace {
bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// NzLong and NzSingle deal with null before they call this. Text must pass IsNumeric first,
// because Val alone would read "12abc" as 12. True counts as -1, as in Visual Basic.
double number(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QString:
        if (!vb::IsNumeric(v.toString()))
            throw vb::RuntimeError(13);
        return vb::Val(v.toString());
    case QMetaType::Bool:
        return v.toBool() ? -1 : 0;
    default:
        break;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw vb::RuntimeError(13);
    return d;
}
} // namespace

QString NzStr(const QVariant& v)
{
    if (isNull(v))
        return {};
    if (!v.canConvert<QString>())
        throw vb::RuntimeError(13);
    // Tested before the general conversion, because Qt's own text for a Boolean is lower-case
    // "true" or "false".
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        return vb::CStr(v.toDouble());
    return v.toString();
}

int32_t NzLong(const QVariant& v)
{
    if (isNull(v))
        return 0;
    const double d = number(v);
    // Checked before converting, so a value out of range raises overflow: 2147483647.4 passes,
    // 2147483647.5 does not. The negated form also catches NaN, which fails both comparisons.
    if (!(d > -2147483648.5 && d < 2147483647.5))
        throw vb::RuntimeError(6);
    return vb::CLng(d);
}

float NzSingle(const QVariant& v)
{
    if (isNull(v))
        return 0.0f;
    return vb::CSng(number(v));
}

void BindToolbarImages(platform::Toolbar& toolbar, platform::ImageList& images)
{
    toolbar.setImageList(&images);
    for (int i = 1; i <= toolbar.ButtonCount(); ++i) {
        platform::ToolbarButton& b = toolbar.Buttons(i);
        if (b.Key().isEmpty())
            continue;
        // A button whose key matches no picture keeps the image it had. Both collections count
        // from 1.
        for (int k = 1; k <= images.Count(); ++k)
            if (images.Key(k) == b.Key())
                b.setImage(b.Key());
    }
}

// Bytes count, not characters: three kanji take 6 bytes in CP932, so they fit a maximum of 6 but
// not 5.
bool FitsByteLength(const QString& text, int16_t maximum) { return vb::toCp932(text).size() <= maximum; }

namespace {
bool isSep(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// Index of the last separator, -1 when none.
qsizetype lastSep(const QString& p)
{
    for (qsizetype i = p.size() - 1; i >= 0; --i)
        if (isSep(p[i]))
            return i;
    return -1;
}

// Length of the root that stays: "C:\", "\", "/", "\\server\share\".
qsizetype rootLength(const QString& p)
{
    // Must come before the two-character test, or PathRemoveFileName would cut "C:\a.txt" down to
    // "C:" and lose the root's separator.
    if (p.size() >= 3 && p[1] == QLatin1Char(':') && isSep(p[2]))
        return 3;
    if (p.size() >= 2 && p[1] == QLatin1Char(':'))
        return 2;
    if (!p.isEmpty() && isSep(p[0]))
        return 1;
    return 0;
}

// Start of the extension in the last component, -1 when it has none.
qsizetype extStart(const QString& p)
{
    const qsizetype dot = p.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name does not count: "a.b\c" has no extension.
    if (dot < 0 || dot <= lastSep(p))
        return -1;
    // An extension holds no blank.
    if (p.indexOf(QLatin1Char(' '), dot) >= 0)
        return -1;
    return dot;
}
} // namespace

QString PathRemoveFileName(const QString& path)
{
    const qsizetype s = lastSep(path);
    const qsizetype root = rootLength(path);
    if (s < 0)
        return root == 2 ? path : QString();
    // The last separator belongs to the root here, so the root stays whole: "C:\a.txt" gives
    // "C:\", while "C:\dir\a.txt" gives "C:\dir".
    if (s < root)
        return path.left(root);
    return path.left(s);
}

bool PathExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo::exists(p);
}

QString PathRemoveExt(const QString& path)
{
    const qsizetype e = extStart(path);
    return e < 0 ? path : path.left(e);
}

// The new extension is appended as given and must bring its own dot: "plan.dat" with ".bak" gives
// "plan.bak".
QString PathChangeExt(const QString& path, const QString& ext) { return PathRemoveExt(path) + ext; }

} // namespace Gaiyo
