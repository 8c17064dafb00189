/*
 * Readies an estimate database for tests that need a shown plan window. SetUp swaps the global
 * data folder for a temporary one, creates and opens the database, and only then runs the base
 * SetUp. TearDown runs the base part before it closes the database and puts the old folder back.
 */
#pragma once
// The plan window shown over a data folder of its own with a fresh estimate
// database open, the drawing marked saved.
#include <QTemporaryDir>

#include "plan_window_fixture.h"

#include "elements/fittings/estimate_db.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "plan/model/sheet_rows.h"
#include "platform/io/ini.h"

class EstimateDbWindowTest : public PlanWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        savedData = gDataFolder;
        gDataFolder = data.path();
        gRemodelMode = 0;
        // Cached profile values could still come from the previous data folder.
        platform::clearProfileCache();
        gMasterDBPath = data.filePath(QStringLiteral("qs_Engine3.mfl"));
        ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
        SheetModule::OpenSheetDatabase();
        ASSERT_TRUE(gSheetDB.isOpen());
        PlanWindowTest::SetUp();
        form->show();
    }
    void TearDown() override
    {
        SekkeiGaiyoForm::unload();
        gRemodelMode = 0;
        PlanWindowTest::TearDown();
        SheetModule::CloseSheetDatabase();
        gMasterDBPath.clear();
        gDataFolder = savedData;
        platform::clearProfileCache();
    }
    QTemporaryDir data;
    QString savedData;
};
