// The estimate master database made from the checked-in script, for the
// benchmarks that read or write estimate rows.
#pragma once

#include <QFile>
#include <QString>

#include "platform/sys/database.h"
#include "plan/model/design_outline.h"

// Creates the database at path from the script and points gMasterDBPath at
// it; db stays open on it for callers that add their own rows.
inline bool CreateMasterDatabase(const QString& path, platform::Database& db)
{
    gMasterDBPath = path;
    QFile sql(QStringLiteral(VOZUR_SOURCE_DIR "/data/sql/qs_Engine3.mfl.sql"));
    if (!sql.open(QIODevice::ReadOnly))
        return false;
    QString script = QString::fromUtf8(sql.readAll());
    script.remove(QStringLiteral("PRAGMA encoding = 'UTF-8';"));
    return db.open(path, QStringLiteral("bench-setup"), platform::Database::OpenMode::Create) && db.executeScript(script);
}

inline bool CreateMasterDatabase(const QString& path)
{
    platform::Database db;
    return CreateMasterDatabase(path, db);
}
