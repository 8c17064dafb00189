#include "platform/draw/fonts.h"

#include <cmath>
#include <mutex>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPointF>
#include <QSet>

#include <fontconfig/fontconfig.h>

#include "platform/sys/font_dialog_family.h"

namespace platform {
namespace {

struct Substitute {
    const char16_t* windowsName;
    const char* face;
};

// Windows face names (full-width and half-width spellings) and the IPA faces
// that stand in for them.
constexpr Substitute kSubstitutes[] = {
    {u"ＭＳ ゴシック", "IPAGothic"},
    {u"ＭＳ Ｐゴシック", "IPAPGothic"},
    {u"ＭＳ 明朝", "IPAMincho"},
    {u"ＭＳ Ｐ明朝", "IPAPMincho"},
    {u"ＭＳ ＵＩゴシック", "IPAPGothic"},
    {u"MS Gothic", "IPAGothic"},
    {u"MS PGothic", "IPAPGothic"},
    {u"MS Mincho", "IPAMincho"},
    {u"MS PMincho", "IPAPMincho"},
    {u"MS UI Gothic", "IPAPGothic"},
    {u"MS ゴシック", "IPAGothic"},
    {u"MS Pゴシック", "IPAPGothic"},
    {u"MS 明朝", "IPAMincho"},
    {u"MS P明朝", "IPAPMincho"},
};

// Face names compare without letter case and with the ideographic space
// treated as a plain one, as font names are typed both ways.
QString faceKey(const QString& name)
{
    QString k = name.trimmed();
    k.replace(QChar(0x3000), QLatin1Char(' '));
    return k.toCaseFolded();
}

struct Tables {
    QHash<QString, QString> substitutes; // key -> face
    QSet<QString> installed;             // faceKey of every name of every installed family
    QStringList families;
};

// Every name fontconfig knows each installed family by. A family is named
// once per language ("IPAGothic", "IPAゴシック"), and Qt lists only the name
// in the user's language, so under a Japanese locale the Latin names the
// substitution table maps to would look missing.
void addFontconfigNames(QSet<QString>& into)
{
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = pattern && wanted ? FcFontList(nullptr, pattern, wanted) : nullptr;
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* name = nullptr;
            for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k)
                into.insert(faceKey(QString::fromUtf8(reinterpret_cast<const char*>(name))));
        }
        FcFontSetDestroy(fonts);
    }
    if (wanted)
        FcObjectSetDestroy(wanted);
    if (pattern)
        FcPatternDestroy(pattern);
}

const Tables& tables()
{
    static const Tables t = [] {
        Tables r;
        for (const auto& s : kSubstitutes)
            r.substitutes.insert(faceKey(QString::fromUtf16(s.windowsName)), QString::fromLatin1(s.face));
        r.families = QFontDatabase::families();
        for (const QString& f : r.families)
            r.installed.insert(faceKey(f));
        addFontconfigNames(r.installed);
        return r;
    }();
    return t;
}

} // namespace

QString SubstituteFaceName(const QString& face)
{
    QString name = face.trimmed();
    if (name.startsWith(QLatin1Char('@')))
        name = name.mid(1);
    const auto& t = tables();
    auto it = t.substitutes.constFind(faceKey(name));
    return it != t.substitutes.constEnd() ? *it : name;
}

FaceInfo ResolveFace(const QString& face)
{
    FaceInfo info;
    info.vertical = face.trimmed().startsWith(QLatin1Char('@'));
    info.family = SubstituteFaceName(face);
    info.installed = !info.family.isEmpty() && tables().installed.contains(faceKey(info.family));
    return info;
}

bool IsFontInstalled(const QString& face)
{
    return ResolveFace(face).installed;
}

QStringList FamilyNames(const QString& family)
{
    QStringList names;
    const QByteArray wanted = family.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* set = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (pattern)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.constData()));
    FcFontSet* fonts = pattern && set ? FcFontList(nullptr, pattern, set) : nullptr;
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* name = nullptr;
            for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k) {
                const QString n = QString::fromUtf8(reinterpret_cast<const char*>(name));
                if (!names.contains(n))
                    names << n;
            }
        }
        FcFontSetDestroy(fonts);
    }
    if (set)
        FcObjectSetDestroy(set);
    if (pattern)
        FcPatternDestroy(pattern);
    return names;
}

namespace {

// The family name under which Qt lists the face (after substitution) on this
// machine, in the user's language: "IPAPGothic", or "IPA Pゴシック" under a
// Japanese locale, for "ＭＳ Ｐゴシック". Empty when no listed family has it.
QString ListedFamilyName(const QString& face)
{
    const QString family = SubstituteFaceName(face);
    if (family.isEmpty())
        return {};
    const auto& t = tables();
    const QString key = faceKey(family);
    for (const QString& f : t.families)
        if (faceKey(f) == key)
            return f;
    // Listed under its name in another language: fontconfig knows them all.
    for (const QString& other : FamilyNames(family)) {
        const QString otherKey = faceKey(other);
        for (const QString& f : t.families)
            if (faceKey(f) == otherKey)
                return f;
    }
    return {};
}

// Font dialogs start on the face that stands in for a Windows name.
[[maybe_unused]] const bool fontDialogLookupSet = (setFontDialogFamilyLookup(&ListedFamilyName), true);
} // namespace

QStringList InstalledFontFaces()
{
    const auto& t = tables();
    QStringList out = t.families;
    for (const auto& s : kSubstitutes) {
        if (t.installed.contains(faceKey(QString::fromLatin1(s.face))))
            out << QString::fromUtf16(s.windowsName);
    }
    out.sort(Qt::CaseInsensitive);
    out.removeDuplicates();
    return out;
}

namespace {

// Cell height (ascent + descent) per pixel of em, per family: Windows
// positive font heights ask for the cell height.
double cellPerEm(const QString& family)
{
    static std::mutex m;
    static QHash<QString, double> cache;
    std::lock_guard<std::mutex> lock(m);
    auto it = cache.constFind(family);
    if (it != cache.constEnd())
        return *it;
    QFont f(family);
    f.setPixelSize(100);
    QFontMetricsF fm(f);
    double r = (fm.ascent() + fm.descent()) / 100.0;
    if (!(r > 0.3 && r < 3.0))
        r = 1.0;
    cache.insert(family, r);
    return r;
}

} // namespace

QFont FontFromLogFont(const LogFont& lf)
{
    const FaceInfo face = ResolveFace(lf.faceName);
    QFont f(face.family.isEmpty() ? QStringLiteral("IPAPGothic") : face.family);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    // abs() of INT32_MIN is undefined: clamp to a sane range first.
    const std::int64_t h = lf.height;
    int px;
    if (h < 0)
        px = static_cast<int>(std::min<std::int64_t>(-h, 10000));
    else if (h > 0)
        px = static_cast<int>(std::lround(static_cast<double>(std::min<std::int64_t>(h, 10000)) /
                                          cellPerEm(f.family())));
    else
        px = 16;
    f.setPixelSize(std::max(1, px));
    if (lf.weight > 0)
        f.setWeight(static_cast<QFont::Weight>(std::clamp(lf.weight / 10 * 10, 100, 900)));
    f.setItalic(lf.italic);
    f.setUnderline(lf.underline);
    f.setStrikeOut(lf.strikeOut);
    if (lf.width > 0) {
        QFontMetricsF fm(f);
        const double avg = fm.averageCharWidth();
        if (avg > 0) {
            const double stretch = std::min<double>(lf.width, 10000) / avg * 100.0;
            f.setStretch(std::clamp(static_cast<int>(std::lround(stretch)), 1, 4000));
        }
    }
    return f;
}

QFont FontFromPoints(const QString& face, double points, bool bold, bool italic, bool underline,
                     bool strikeOut, double dpi)
{
    LogFont lf;
    lf.faceName = face;
    double px = points * dpi / 72.0;
    if (!(px > 0) || !std::isfinite(px))
        px = 12;
    lf.height = -static_cast<std::int32_t>(std::lround(std::min(px, 10000.0)));
    lf.weight = bold ? FW_BOLD : FW_NORMAL;
    lf.italic = italic;
    lf.underline = underline;
    lf.strikeOut = strikeOut;
    return FontFromLogFont(lf);
}

void DrawFaceText(QPainter& painter, const QFont& font, const QPointF& origin, const QString& text,
                  bool vertical)
{
    painter.setFont(font);
    if (!vertical) {
        painter.drawText(origin, text);
        return;
    }
    const QFontMetricsF fm(font);
    const double asc = fm.ascent(), desc = fm.descent();
    double x = origin.x();
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString ch(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            ch += text[++i];
        const double adv = fm.horizontalAdvance(ch);
        const ushort u = ch[0].unicode();
        const bool wide = (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFF01 && u <= 0xFF60) || ch[0].isSurrogate();
        if (wide) {
            const QPointF centre(x + adv / 2, origin.y() - (asc - desc) / 2);
            painter.save();
            painter.translate(centre);
            painter.rotate(-90);
            painter.drawText(QPointF(-adv / 2, (asc - desc) / 2), ch);
            painter.restore();
        } else {
            painter.drawText(QPointF(x, origin.y()), ch);
        }
        x += adv;
    }
}

} // namespace platform
