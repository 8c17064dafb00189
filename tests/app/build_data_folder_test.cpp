// The data folder the build lays out beside the program holds the program's
// data only: the library pane and every data picker list its folders, so a
// file or folder of the build system there would show to the user.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

TEST(BuildDataFolder, HoldsNoFilesOfTheBuildSystem)
{
    const QString data = QStringLiteral(VOZUR_BUILD_DATA_DIR);
    ASSERT_TRUE(QFileInfo::exists(data + QStringLiteral("/heimen.ini"))) << data.toStdString();
    ASSERT_TRUE(QFileInfo(data + QStringLiteral("/建具")).isDir());
    QStringList found;
    QDirIterator it(data, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (name == QLatin1String("CMakeFiles") || name == QLatin1String("cmake_install.cmake")
            || name == QLatin1String("CTestTestfile.cmake") || name == QLatin1String("Makefile")
            || name == QLatin1String("build.ninja") || name.endsWith(QLatin1String("_autogen")))
            found << QDir(data).relativeFilePath(it.filePath());
    }
    EXPECT_EQ(found.join(u' ').toStdString(), "");
}
