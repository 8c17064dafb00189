#pragma once
// A font family as checks name it in any locale. fontconfig names a family
// once per language ("IPAGothic", "IPAゴシック") and Qt reports the name in
// the caller's language, so a check that a control shows a face asks
// whether the name Qt reports is one of that face's names.
#include <fontconfig/fontconfig.h>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace facenames {

// Every name, in every language, of the installed family that `family`
// names; empty when none is installed.
inline QStringList namesOf(const QString& family)
{
    QStringList names;
    const QByteArray wanted = family.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* set = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.constData()));
    if (FcFontSet* fonts = FcFontList(nullptr, pattern, set)) {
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
    FcObjectSetDestroy(set);
    FcPatternDestroy(pattern);
    return names;
}

// `shown` (a family Qt reports) is the face `face`, by any of its names.
inline ::testing::AssertionResult isFace(const QString& shown, const QString& face)
{
    const QStringList names = namesOf(face);
    if (names.isEmpty())
        return ::testing::AssertionFailure() << face.toStdString() << " is not installed";
    if (shown == face || names.contains(shown))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shows " << shown.toStdString() << ", not " << face.toStdString()
                                         << " (" << names.join(QStringLiteral(", ")).toStdString() << ")";
}

// One of the face's names is among `listed`.
inline ::testing::AssertionResult listsFace(const QStringList& listed, const QString& face)
{
    const QStringList names = namesOf(face);
    for (const QString& n : names)
        if (listed.contains(n))
            return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no name of " << face.toStdString() << " ("
                                         << names.join(QStringLiteral(", ")).toStdString() << ") listed";
}

} // namespace facenames
