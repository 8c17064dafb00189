#pragma once
// The estimate master database made from the checked-in SQL script, for the
// tests and benchmarks that read or write estimate rows.
#include <QFile>
#include <QString>

#include "platform/sys/database.h"

// Creates the database at path; db stays open on it for callers that add
// rows of their own. On failure *error says why.
inline bool MakeMasterDatabase(const QString& path, platform::Database& db, QString* error = nullptr)
{
    QFile sql(QStringLiteral(VOZUR_SOURCE_DIR "/data/sql/qs_Engine3.mfl.sql"));
    if (!sql.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("no SQL script: ") + sql.fileName();
        return false;
    }
    QString script = QString::fromUtf8(sql.readAll());
    script.remove(QStringLiteral("PRAGMA encoding = 'UTF-8';"));
    if (db.open(path, QStringLiteral("master-db-setup"), platform::Database::OpenMode::Create) && db.executeScript(script))
        return true;
    if (error)
        *error = db.lastError();
    return false;
}

inline bool MakeMasterDatabase(const QString& path, QString* error = nullptr)
{
    platform::Database db;
    return MakeMasterDatabase(path, db, error);
}
