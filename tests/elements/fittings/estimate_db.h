#pragma once
// A private estimate database made from the checked-in SQL script.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "plan/model/design_outline.h"
#include "platform/sys/database.h"

inline ::testing::AssertionResult MakeEstimateDb(const QString& path)
{
    QFile f(QStringLiteral(VOZUR_SOURCE_DIR "/data/sql/qs_Engine3.mfl.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no SQL script";
    platform::Database db;
    if (!db.open(path, QStringLiteral("estimate-db-setup"), platform::Database::OpenMode::Create))
        return ::testing::AssertionFailure() << db.lastError().toStdString();
    if (!db.executeScript(QString::fromUtf8(f.readAll())))
        return ::testing::AssertionFailure() << db.lastError().toStdString();
    return ::testing::AssertionSuccess();
}
