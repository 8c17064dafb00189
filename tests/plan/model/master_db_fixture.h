#pragma once
// A fresh store and an estimate master database made from the checked-in
// script in a temporary folder; gMasterDBPath points at it and gSheetDB is
// open on it.
#include <QFile>
#include <QTemporaryDir>

#include "model_fixture.h"
#include "plan/model/sheet_rows.h"
#include "platform/sys/database.h"

class MasterDbTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        gMasterDBPath = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
        QFile sql(sourceDataFolder() + QStringLiteral("/sql/qs_Engine3.mfl.sql"));
        ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
        QString script = QString::fromUtf8(sql.readAll());
        script.remove(QStringLiteral("PRAGMA encoding = 'UTF-8';"));
        platform::Database db;
        ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("master-db-setup"), platform::Database::OpenMode::Create));
        ASSERT_TRUE(db.executeScript(script)) << db.lastError().toStdString();
        db.close();
        SheetModule::OpenSheetDatabase();
        ASSERT_TRUE(gSheetDB.isOpen());
    }
    void TearDown() override
    {
        SheetModule::CloseSheetDatabase();
        gMasterDBPath.clear();
    }

    QTemporaryDir dir;
};
