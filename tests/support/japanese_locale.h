#pragma once
// A test that must run as a Japanese user runs the program: under
// LANG=ja_JP.UTF-8 (and LC_ALL), which the C library, Qt and fontconfig
// read once at start-up, so the test binary runs the test again in a child
// process started with that environment. In a test body:
//
//     if (japanese::ranInChild())
//         return;          // the parent: the child ran the body and passed
//     ...                  // the child: the body, under the Japanese locale
#include <QFontDatabase>
#include <QString>

#include <gtest/gtest.h>

#include "platform/test_child.h"

namespace japanese {

inline constexpr char kRole[] = "japanese-locale";

// True in the parent once the child has run the test (the parent's test
// fails with the child's report when the child failed); false in the child.
inline bool ranInChild()
{
    if (testchild::childRole() == QLatin1String(kRole)) {
        // The locale reached fontconfig: Qt names the IPA faces in Japanese.
        EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("IPAゴシック")))
            << "the child does not see the Japanese locale: "
            << QFontDatabase::families().filter(QStringLiteral("IPA")).join(u',').toStdString();
        return false;
    }
    const QString locale = QStringLiteral("ja_JP.UTF-8");
    testchild::Child child;
    child.start(QString::fromLatin1(kRole), {}, {},
                {{QStringLiteral("LANG"), locale},
                 {QStringLiteral("LC_ALL"), locale},
                 {QStringLiteral("LANGUAGE"), std::nullopt},
                 {QStringLiteral("LC_CTYPE"), std::nullopt},
                 {QStringLiteral("LC_MESSAGES"), std::nullopt}});
    EXPECT_TRUE(child.finish(120000)) << "under the Japanese locale:\n" << child.output().toStdString();
    return true;
}

} // namespace japanese
