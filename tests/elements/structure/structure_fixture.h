#pragma once
// A fresh drawing with the shipped data folder and the usual view scale.
#include <gtest/gtest.h>

#include "app/app_globals.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"

class StructureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gDebug = 0;
        gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
        FileIOModule::InitDrawingData();
        gViewScaleX = gViewScaleY = 27.0;
    }
    void TearDown() override { gViewScaleX = gViewScaleY = 27.0; }
};
