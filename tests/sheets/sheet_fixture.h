#pragma once
// A fixture that starts every test from a reset sheet document and a data
// folder of its own.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/app_globals.h"
#include "sheets/document/cad_module.h"

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        gDataFolder = data.path();
        CADModule::ResetSheetDocumentGlobals();
    }
    void TearDown() override { CADModule::ResetSheetDocumentGlobals(); }

    static int16_t addLine(int32_t x = 0)
    {
        return CADModule::AddLineElement({x, 0}, {x + 100, 0}, 1, 0x0000FF, 0);
    }
    static CADModule::CadPartRec& part(int16_t p) { return CADModule::gCadPart[p]; }
    static CADModule::CadElemRef& entry(int16_t p, int16_t e) { return CADModule::gCadPart[p].Elems[e]; }

    QTemporaryDir data;
};
