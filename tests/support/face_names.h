#pragma once
// A font family as checks name it in any locale. fontconfig names a family
// once per language ("IPAGothic", "IPAゴシック") and Qt reports the name in
// the caller's language, so a check that a control shows a face asks
// whether the name Qt reports is one of that face's names.
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/draw/fonts.h"

namespace facenames {

// `shown` (a family Qt reports) is the face `face`, by any of its names.
inline ::testing::AssertionResult isFace(const QString& shown, const QString& face)
{
    const QStringList names = platform::FamilyNames(face);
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
    const QStringList names = platform::FamilyNames(face);
    for (const QString& n : names)
        if (listed.contains(n))
            return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no name of " << face.toStdString() << " ("
                                         << names.join(QStringLiteral(", ")).toStdString() << ") listed";
}

} // namespace facenames
