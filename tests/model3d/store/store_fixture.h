/*
 * Gives each store test a temporary data folder of its own and a freshly initialised global model.
 * SetUp notes the two folder globals before pointing both at the temporary folder, and only then
 * clears the texture maps and initialises the model. TearDown resets the maps and the model first
 * and puts the noted folders back last.
 */
#pragma once
// A data folder of its own holding the program's "heimen.ini" and
// "dummy.bmp", set as data and text folder, and an empty model.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "model3d/store/td_module.h"
#include "plan/geometry/view_mapping.h"
#include "program/program_globals.h"

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/heimen.ini"), path("heimen.ini")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/dummy.bmp"), path("dummy.bmp")));
        // QFile::copy takes over the source's permissions, so a read-only source tree would leave
        // a read-only ini here.
        QFile::setPermissions(path("heimen.ini"), QFile::ReadOwner | QFile::WriteOwner);
        savedData = gDataFolder;
        savedText = gTextFolder;
        gDataFolder = gTextFolder = dir.path();
        CommonModule::InitHypotTable();
        TDModule::ClearTextureMaps();
        TDModule::InitModel();
    }
    void TearDown() override
    {
        TDModule::ClearTextureMaps();
        TDModule::InitModel();
        gDataFolder = savedData;
        gTextFolder = savedText;
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    QString savedData, savedText;
};
