#pragma once
// A copy of the build's data folder for one test. The program may still write
// the data folder (named sets, downloads), and ctest runs the test suites in
// parallel processes: each test that starts the program gets a folder of its
// own, so no test sees another's writes. (What the user changes goes to the
// user data folder, which the test main gives each test on its own.)
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

// Copies the data folder beside the test executable into target (made as
// needed), without the build system's own files; returns target.
inline QString copyBuildDataFolder(const QString& target)
{
    const QString source = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../data"));
    const QDir from(source);
    // A test program copied elsewhere without it would run the program with
    // no data at all, and pass for the wrong reason.
    if (!from.exists())
        ADD_FAILURE() << "no data folder beside the test program: " << source.toStdString();
    QDir().mkpath(target);
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = from.relativeFilePath(path);
        const QString top = relative.section(QLatin1Char('/'), 0, 0);
        // The user's preferences are written by the program, never built: one
        // left by an older run is no part of the data.
        if (top == QLatin1String("CMakeFiles") || top.endsWith(QLatin1String("_autogen"))
            || top == QLatin1String("cmake_install.cmake") || top == QLatin1String("Makefile")
            || top.compare(QLatin1String("Preference.ini"), Qt::CaseInsensitive) == 0)
            continue;
        const QString to = target + QLatin1Char('/') + relative;
        if (it.fileInfo().isDir())
            QDir().mkpath(to);
        else
            QFile::copy(path, to);
    }
    return target;
}
