#pragma once
// A private estimate database made from the checked-in SQL script.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "plan/model/design_outline.h"
#include "platform/sys/database.h"
#include "support/master_db.h"

inline ::testing::AssertionResult MakeEstimateDb(const QString& path)
{
    QString error;
    if (!MakeMasterDatabase(path, &error))
        return ::testing::AssertionFailure() << error.toStdString();
    return ::testing::AssertionSuccess();
}
