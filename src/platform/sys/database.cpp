/*
 * Wraps one named Qt SQLite connection. The object keeps only the connection's name and fetches
 * the handle from Qt when needed; an empty name means closed. Statements are prepared, bound and
 * run on a local query, and a failure is reported by the return value with its text in lastError_.
 * That text is not cleared by a later success, so read it only after a failure. inTrans_ follows
 * transactions started through beginTrans, and close() rolls back one still open.
 */
#include "platform/sys/database.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace platform {

namespace {

// Gives a text even when the driver supplies none, so a failure does not leave an empty message.
QString errorText(const QSqlError& e)
{
    QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("unknown database error") : t;
}

// Splits a script at ';' outside quotes, bracketed names and comments.
QStringList splitStatements(const QString& script)
{
    QStringList out;
    QString cur;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        // Quoted text is copied whole, so a ';' in 'a;b' or [a;b] does not end the statement. A
        // bracketed name ends at ']', the others at the character that opened them.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            cur += c;
            for (++i; i < n; ++i) {
                cur += script[i];
                if (script[i] == close) {
                    // a doubled quote stays inside the literal
                    if (close != QLatin1Char(']') && i + 1 < n && script[i + 1] == close) {
                        // In 'it''s; ok' the first inner quote is followed by another: both are
                        // copied and the scan goes on, so the ';' is still inside the literal.
                        cur += script[++i];
                        continue;
                    }
                    break;
                }
            }
        } else if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            // The comment is dropped but a line break stays in its place, so the words on either
            // side do not join. i stops on the line end, which the outer loop then steps over.
            while (i < n && script[i] != QLatin1Char('\n'))
                ++i;
            cur += QLatin1Char('\n');
        } else if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            // end + 1 is the closing '/', and the loop's own step moves past it. A comment that is
            // not closed swallows the rest of the script.
            i = end < 0 ? n : end + 1;
            cur += QLatin1Char(' ');
        } else if (c == QLatin1Char(';')) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last statement needs no ';' after it.
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

} // namespace

int QueryResult::columnIndex(const QString& name) const
{
    // When several columns share a name, the first one is found.
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant QueryResult::value(int row, const QString& column) const
{
    const int c = columnIndex(column);
    if (row < 0 || size_t(row) >= rows.size() || c < 0 || c >= rows[size_t(row)].size())
        return {};
    return rows[size_t(row)][c];
}

Database::~Database()
{
    close();
}

bool Database::open(const QString& path, const QString& connectionName, OpenMode mode)
{
    // Closing first means that a failed open leaves the object closed, even if it held another
    // database before.
    close();
    lastError_.clear();
    const QFileInfo fi(path);
    // The derived name holds the absolute path, so two objects opening the same file need
    // different explicit names to be open together.
    const QString name = connectionName.isEmpty() ? QStringLiteral("sqlite:") + fi.absoluteFilePath() : connectionName;
    // addDatabase would replace a connection already registered under this name, taking it away
    // from its holder.
    if (QSqlDatabase::contains(name)) {
        lastError_ = QStringLiteral("connection \"%1\" is already in use").arg(name);
        return false;
    }
    // Without this test SQLite would create an empty database for a mistyped path in ReadWrite
    // mode.
    if (mode != OpenMode::Create && !fi.isFile()) {
        lastError_ = QStringLiteral("database file not found: %1").arg(path);
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        lastError_ = QStringLiteral("the SQLite driver of Qt is not installed");
        return false;
    }
    bool ok = false;
    {
        // db and q live in this inner block because removeDatabase needs every handle and query of
        // the connection to be gone first.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // A statement that meets another connection's lock waits up to 5000 ms before it fails as
        // busy.
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
        if (mode == OpenMode::ReadOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        if (!db.open()) {
            lastError_ = QStringLiteral("%1: %2").arg(path, errorText(db.lastError()));
        } else {
            // SQLite opens any file lazily: read the schema to know it is a database.
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                lastError_ = QStringLiteral("%1: %2").arg(path, errorText(q.lastError()));
            else
                ok = true;
        }
        if (!ok)
            db.close();
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(name);
        return false;
    }
    // Set only after full success, since a filled connection_ is what marks the object as open.
    path_ = path;
    connection_ = name;
    inTrans_ = false;
    return true;
}

void Database::close()
{
    // Makes a repeated close harmless, such as the destructor's after an explicit one.
    if (connection_.isEmpty())
        return;
    {
        // The false argument keeps Qt from reopening a closed connection just to look it up. The
        // block ends the local handle before removeDatabase.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (inTrans_)
            db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
    connection_.clear();
    path_.clear();
    inTrans_ = false;
}

bool Database::isOpen() const
{
    return !connection_.isEmpty() && QSqlDatabase::database(connection_, false).isOpen();
}

QSqlDatabase Database::handle() const
{
    // The result shares the connection, so callers must drop their copies, and queries made from
    // them, before close().
    return connection_.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(connection_, false);
}

QueryResult Database::exec(const QString& sql, const QVariantList& params)
{
    QueryResult r;
    if (!isOpen()) {
        r.error = lastError_ = QStringLiteral("database is not open");
        return r;
    }
    QSqlQuery q(handle());
    // Rows are read once from front to back, so Qt need not cache them as well.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        r.error = lastError_ = errorText(q.lastError());
        return r;
    }
    for (const QVariant& v : params)
        q.addBindValue(v);
    if (!q.exec()) {
        r.error = lastError_ = errorText(q.lastError());
        return r;
    }
    if (q.isSelect()) {
        // Column names come from the statement, so they are filled in even when no row follows.
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            r.columns << rec.fieldName(i);
        while (q.next()) {
            QVariantList row;
            row.reserve(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                row << q.value(i);
            r.rows.push_back(std::move(row));
        }
        // next() returns false both at the end and on an error; only lastError tells them apart.
        // On an error the rows read so far stay in the result, with ok false.
        if (q.lastError().isValid()) {
            r.error = lastError_ = errorText(q.lastError());
            return r;
        }
    } else {
        r.rowsAffected = q.numRowsAffected();
        r.lastInsertId = q.lastInsertId();
    }
    r.ok = true;
    return r;
}

bool Database::execute(const QString& sql, const QVariantList& params)
{
    return exec(sql, params).ok;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    const QueryResult r = exec(sql, params);
    if (!r.ok || r.rows.empty() || r.rows.front().isEmpty())
        return {};
    return r.rows.front().front();
}

bool Database::forEach(const QString& sql, const QVariantList& params,
                       const std::function<bool(const QVariantList&)>& row)
{
    if (!isOpen()) {
        lastError_ = QStringLiteral("database is not open");
        return false;
    }
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        lastError_ = errorText(q.lastError());
        return false;
    }
    for (const QVariant& v : params)
        q.addBindValue(v);
    if (!q.exec()) {
        lastError_ = errorText(q.lastError());
        return false;
    }
    const int n = q.record().count();
    // One list is reused for all rows, so a callback that wants to keep the values must copy them.
    // Unlike exec, the whole result is not held in memory.
    QVariantList values;
    while (q.next()) {
        values.clear();
        for (int i = 0; i < n; ++i)
            values << q.value(i);
        // Stopping early at the callback's wish counts as success.
        if (!row(values))
            return true;
    }
    if (q.lastError().isValid()) {
        lastError_ = errorText(q.lastError());
        return false;
    }
    return true;
}

bool Database::executeBatch(const QString& sql, const std::vector<QVariantList>& rows)
{
    if (!isOpen()) {
        lastError_ = QStringLiteral("database is not open");
        return false;
    }
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        lastError_ = errorText(q.lastError());
        return false;
    }
    for (const QVariantList& row : rows) {
        // Binding by position overwrites the previous row's values, so each row must supply a
        // value for every placeholder.
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row[i]);
        if (!q.exec()) {
            lastError_ = errorText(q.lastError());
            return false;
        }
    }
    return true;
}

bool Database::executeScript(const QString& script)
{
    // As the transaction is opened here, the script must not contain its own BEGIN, and the call
    // fails when one is already open through beginTrans.
    return inTransaction([&] {
        for (const QString& statement : splitStatements(script))
            if (!execute(statement))
                return false;
        return true;
    });
}

bool Database::beginTrans()
{
    if (!isOpen()) {
        lastError_ = QStringLiteral("database is not open");
        return false;
    }
    // SQLite does not nest plain transactions, so a second begin is refused here.
    if (inTrans_) {
        lastError_ = QStringLiteral("a transaction is already open");
        return false;
    }
    QSqlDatabase db = handle();
    if (!db.transaction()) {
        lastError_ = errorText(db.lastError());
        return false;
    }
    inTrans_ = true;
    return true;
}

bool Database::commitTrans()
{
    if (!inTrans_) {
        lastError_ = QStringLiteral("no transaction is open");
        return false;
    }
    QSqlDatabase db = handle();
    if (!db.commit()) {
        lastError_ = errorText(db.lastError());
        return false;  // still open: the caller may roll back
    }
    inTrans_ = false;
    return true;
}

bool Database::rollback()
{
    if (!inTrans_) {
        lastError_ = QStringLiteral("no transaction is open");
        return false;
    }
    QSqlDatabase db = handle();
    inTrans_ = false;
    if (!db.rollback()) {
        lastError_ = errorText(db.lastError());
        return false;
    }
    return true;
}

bool Database::inTransaction(const std::function<bool()>& work)
{
    if (!beginTrans())
        return false;
    bool ok = false;
    try {
        ok = work();
    } catch (...) {
        // Rolls back before passing the exception on, so the caller does not inherit an open
        // transaction.
        rollback();
        throw;
    }
    if (ok && commitTrans())
        return true;
    // rollback() may put its own message in lastError_; the reason for the first failure is kept
    // and restored.
    const QString why = lastError_;
    // Still set after a failed commit or when work returned false; already clear if work ended the
    // transaction itself.
    if (inTrans_)
        rollback();
    lastError_ = why;
    return false;
}

QStringList Database::tables() const
{
    // QSql::Tables leaves out views, so hasTable does not find them either.
    return isOpen() ? handle().tables(QSql::Tables) : QStringList();
}

bool Database::hasTable(const QString& name) const
{
    for (const QString& t : tables())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList Database::columns(const QString& table) const
{
    QStringList out;
    if (!isOpen())
        return out;
    const QSqlRecord rec = handle().record(table);
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

QString QuoteIdentifier(const QString& name)
{
    // Placeholders can stand only for values, so names must go into the SQL text: a"b becomes
    // "a""b".
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace platform
