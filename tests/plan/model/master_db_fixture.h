#pragma once
// A fresh store and an estimate master database made from the checked-in
// script in a temporary folder; gMasterDBPath points at it and gSheetDB is
// open on it.
#include <QFile>
#include <QTemporaryDir>

#include "model_fixture.h"
#include "plan/model/sheet_rows.h"
#include "platform/sys/database.h"
#include "support/master_db.h"

class MasterDbTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        gMasterDBPath = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
        QString error;
        ASSERT_TRUE(MakeMasterDatabase(gMasterDBPath, &error)) << error.toStdString();
        SheetModule::OpenSheetDatabase();
        ASSERT_TRUE(gSheetDB.isOpen());
    }
    void TearDown() override
    {
        SheetModule::CloseSheetDatabase();
        gMasterDBPath.clear();
    }

    // The shipped lists of eleven room kinds and the four stair and roof
    // items, without the shipped sheets, defaults and materials: for tests
    // that set up sheets of their own.
    static void UseBareMaster()
    {
        for (const char* statement : {
                 "DELETE FROM \"部屋リスト\" WHERE \"部屋ID\" > 11",
                 "UPDATE \"部屋リスト\" SET \"デフォルト\" = NULL",
                 "DELETE FROM \"備品リスト\" WHERE \"備品ID\" < 100 OR \"備品ID\" > 103",
                 "UPDATE \"備品リスト\" SET \"デフォルト\" = NULL",
                 "UPDATE \"その他リスト\" SET \"デフォルト\" = NULL",
                 "UPDATE \"建具マスタ\" SET \"シート名\" = NULL",
                 "DELETE FROM \"部屋マスタ\"", "DELETE FROM \"積算部屋マスタ\"", "DELETE FROM \"部材マスタ\"",
                 "DELETE FROM \"積算建具マスタ\"", "DELETE FROM \"備品マスタ\"", "DELETE FROM \"その他マスタ\"",
                 "DELETE FROM \"外部マスタ\"", "DELETE FROM \"積算外部マスタ\""})
            ASSERT_TRUE(gSheetDB.execute(QString::fromUtf8(statement))) << gSheetDB.lastError().toStdString();
    }

    QTemporaryDir dir;
};
