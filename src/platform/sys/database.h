#pragma once
// SQLite databases through Qt Sql under named connections, in place of the
// Jet engine: bound parameters only, transactions for multi-statement commits.
#include <cstdint>
#include <functional>
#include <vector>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlDatabase;

namespace platform {

struct QueryResult {
    bool ok = false;
    QString error;
    QStringList columns;
    std::vector<QVariantList> rows;
    int64_t rowsAffected = -1;   // for statements that change rows
    QVariant lastInsertId;

    int columnIndex(const QString& name) const;  // -1 when absent
    // rows[row][column name]; null QVariant when out of range
    QVariant value(int row, const QString& column) const;
};

class Database {
public:
    enum class OpenMode {
        ReadWrite,   // the file must exist
        ReadOnly,    // the file must exist
        Create,      // created when missing
    };

    Database() = default;
    ~Database();     // closes and removes the connection
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens `path` under `connectionName` (empty: derived from the path).
    // Fails when the connection name is already in use by another open
    // database, the file is missing (unless Create) or not a database.
    bool open(const QString& path, const QString& connectionName = QString(),
              OpenMode mode = OpenMode::ReadWrite);
    void close();
    bool isOpen() const;
    QString path() const { return path_; }
    QString connectionName() const { return connection_; }
    QString lastError() const { return lastError_; }
    // The Qt connection (for QSqlTableModel and friends); invalid when closed.
    QSqlDatabase handle() const;

    // Runs one statement with ? placeholders bound in order.
    QueryResult exec(const QString& sql, const QVariantList& params = {});
    // Convenience: true on success (lastError() tells why not).
    bool execute(const QString& sql, const QVariantList& params = {});
    // First column of the first row; invalid QVariant when no row or error.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Calls `row` for each result row (values in column order); stops when it
    // returns false. Returns false on an error.
    bool forEach(const QString& sql, const QVariantList& params,
                 const std::function<bool(const QVariantList&)>& row);
    // Prepares `sql` once and runs it for each row of bound values (in ?
    // order). Stops at the first failing row; no transaction of its own, so
    // run it inside one to make it all or nothing. A null value is bound as
    // given (a typed null QVariant stays NULL).
    bool executeBatch(const QString& sql, const std::vector<QVariantList>& rows);
    // Runs a script of ';'-separated statements (no bound values) in one
    // transaction: all or nothing.
    bool executeScript(const QString& script);

    bool beginTrans();
    bool commitTrans();
    bool rollback();
    // Runs `work` in a transaction: commits when it returns true, otherwise
    // (or when it throws) rolls back. True when committed.
    bool inTransaction(const std::function<bool()>& work);

    QStringList tables() const;
    bool hasTable(const QString& name) const;
    QStringList columns(const QString& table) const;

private:
    QString path_;
    QString connection_;
    QString lastError_;
    bool inTrans_ = false;
};

// "名前" with embedded double quotes doubled: for table and column names.
QString QuoteIdentifier(const QString& name);

} // namespace platform
