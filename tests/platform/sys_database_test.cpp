/*
 * Runs the Database layer against real SQLite files, each test in its own temporary folder except
 * the last, which reads what the build made. The checks go from opening and naming connections
 * through bound statements, transactions and batches to whole scripts. Failures come back as
 * false, ok = false or an invalid value, with a text in lastError() or QueryResult::error; an
 * exception gets out of inTransaction when the caller's own batch throws it. Connection names are
 * shared by all of Qt, so a name must be free before an open, and close() or a failed open leaves
 * it free again.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/sys/database.h"
#include "support/outside_tool.h"

using namespace platform;

namespace {

// SQLite folds case for ASCII letters only and compares other characters as they are, so the
// half-width ｺｰﾄﾞ must be spelled the same here and in the script; the full-width form would be
// another column.
const QString kRoom = QStringLiteral("部屋マスタ");
const QString kCode = QStringLiteral("ｺｰﾄﾞ");
const QString kName = QStringLiteral("名称");

QString q(const QString& s) { return QuoteIdentifier(s); }

} // namespace

TEST(SysDatabase, OpenModesAndConnectionNames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.db");
    Database db;
    EXPECT_FALSE(db.open(path));  // must exist
    EXPECT_TRUE(db.lastError().contains("not found"));
    ASSERT_TRUE(db.open(path, "est", Database::OpenMode::Create)) << qPrintable(db.lastError());
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.connectionName(), QStringLiteral("est"));

    // The same name cannot be taken twice.
    Database other;
    EXPECT_FALSE(other.open(path, "est"));
    EXPECT_TRUE(other.lastError().contains("in use"));
    // A second connection under another name works.
    EXPECT_TRUE(other.open(path, "est2"));
    other.close();
    EXPECT_FALSE(QSqlDatabase::contains("est2"));

    // Not a database.
    QFile junk(dir.filePath("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // SQLite reads the file header at the first access, not when the handle is made, so open() has
    // to touch the database for this junk to be noticed here and not at a later statement.
    junk.write(QByteArray(2048, 'x'));
    junk.close();
    Database bad;
    EXPECT_FALSE(bad.open(junk.fileName(), "junk"));
    EXPECT_FALSE(bad.lastError().isEmpty());
    EXPECT_FALSE(QSqlDatabase::contains("junk"));

    db.close();
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QSqlDatabase::contains("est"));
    EXPECT_FALSE(db.execute("SELECT 1"));
}

TEST(SysDatabase, JapaneseNamesBoundParametersAndQueries)
{
    QTemporaryDir dir;
    Database db;
    ASSERT_TRUE(db.open(dir.filePath("jp.db"), "jp", Database::OpenMode::Create));
    // The arg() call with several strings fills all places in one pass, so a % inside a quoted
    // name is not taken for another place.
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE %1 (%2 INTEGER PRIMARY KEY, %3 TEXT, %4 REAL)")
                               .arg(q(kRoom), q(kCode), q(kName), q(QStringLiteral("ﾀﾝｶ")))))
        << qPrintable(db.lastError());
    const QString insert = QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                               .arg(q(kRoom), q(kCode), q(kName), q(QStringLiteral("ﾀﾝｶ")));
    // Values with quotes and SQL in them are data, not SQL.
    const QString names[] = {"洋室", "it's", "x'); DROP TABLE \"部屋マスタ\"; --", "ﾘﾋﾞﾝｸﾞ"};
    for (int i = 0; i < 4; ++i) {
        // Keys run from 1 and names from 0, so ﾘﾋﾞﾝｸﾞ gets 4 and the ordered query below returns
        // names[i] in row i. The third name would end the statement and drop the table if it were
        // pasted into the SQL; bound, it must come back unchanged.
        const QueryResult r = db.exec(insert, {i + 1, names[i], 1000.5 * i});
        ASSERT_TRUE(r.ok) << qPrintable(r.error);
        EXPECT_EQ(r.rowsAffected, 1);
    }
    EXPECT_TRUE(db.hasTable(kRoom));
    EXPECT_EQ(db.columns(kRoom), (QStringList{kCode, kName, QStringLiteral("ﾀﾝｶ")}));

    const QueryResult all = db.exec(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(q(kCode), q(kName), q(kRoom)));
    ASSERT_TRUE(all.ok);
    ASSERT_EQ(all.rows.size(), 4u);
    EXPECT_EQ(all.columns, (QStringList{kCode, kName}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(all.value(i, kName).toString(), names[i]);
    // A row past the end or an unknown column gives an invalid QVariant, so callers can ask
    // without checking the range first.
    EXPECT_FALSE(all.value(9, kName).isValid());
    EXPECT_FALSE(all.value(0, "nothing").isValid());

    EXPECT_EQ(db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(q(kCode), q(kRoom), q(kName)),
                        {QStringLiteral("ﾘﾋﾞﾝｸﾞ")}).toInt(), 4);
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(q(kRoom), q(kCode)), {99}).isValid());

    int seen = 0;
    // The callback returns true to go on: 1 < 2 holds after the first row, 2 < 2 does not after
    // the second, so the other two of the four rows are not delivered.
    EXPECT_TRUE(db.forEach(QStringLiteral("SELECT %1 FROM %2").arg(q(kCode), q(kRoom)), {},
                           [&](const QVariantList&) { return ++seen < 2; }));
    EXPECT_EQ(seen, 2);  // stopped when asked

    // Errors are reported, not thrown.
    const QueryResult bad = db.exec("SELECT * FROM nowhere");
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.error.isEmpty());
    EXPECT_EQ(QuoteIdentifier("a\"b"), QStringLiteral("\"a\"\"b\""));
}

TEST(SysDatabase, TransactionsCommitAllOrNothing)
{
    QTemporaryDir dir;
    Database db;
    ASSERT_TRUE(db.open(dir.filePath("t.db"), "t", Database::OpenMode::Create));
    ASSERT_TRUE(db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)"));

    // The batch's return value decides: true commits, false rolls back. The && keeps the second
    // statement from running once the first has failed.
    EXPECT_TRUE(db.inTransaction([&] {
        return db.execute("INSERT INTO t VALUES (1, 'a')") && db.execute("INSERT INTO t VALUES (2, 'b')");
    }));
    // A failing statement (duplicate key) undoes the whole batch.
    EXPECT_FALSE(db.inTransaction([&] {
        return db.execute("INSERT INTO t VALUES (3, 'c')") && db.execute("INSERT INTO t VALUES (1, 'dup')");
    }));
    EXPECT_FALSE(db.lastError().isEmpty());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 2);
    // A throwing batch is rolled back too.
    EXPECT_THROW(db.inTransaction([&]() -> bool {
        db.execute("INSERT INTO t VALUES (4, 'd')");
        throw std::runtime_error("boom");
    }), std::runtime_error);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 2);

    EXPECT_TRUE(db.beginTrans());
    EXPECT_FALSE(db.beginTrans());  // no nesting
    EXPECT_TRUE(db.execute("DELETE FROM t"));
    EXPECT_TRUE(db.rollback());
    EXPECT_FALSE(db.commitTrans());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 2);

    // Closing with an open transaction rolls it back.
    EXPECT_TRUE(db.beginTrans());
    EXPECT_TRUE(db.execute("DELETE FROM t"));
    db.close();
    // The default mode needs an existing file and opens a new connection, so the count below is
    // what the file holds, not what the closed connection saw.
    ASSERT_TRUE(db.open(dir.filePath("t.db"), "t"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 2);

    // Read-only connections refuse changes.
    Database ro;
    ASSERT_TRUE(ro.open(dir.filePath("t.db"), "ro", Database::OpenMode::ReadOnly));
    EXPECT_FALSE(ro.execute("DELETE FROM t"));
    EXPECT_EQ(ro.scalar("SELECT count(*) FROM t").toInt(), 2);
}

TEST(SysDatabase, BatchBindsEachRowIncludingTypedNulls)
{
    QTemporaryDir dir;
    Database db;
    ASSERT_TRUE(db.open(dir.filePath("b.db"), "b", Database::OpenMode::Create));
    ASSERT_TRUE(db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, v TEXT)"));
    std::vector<QVariantList> rows;
    rows.push_back({1, 10, QStringLiteral("名前")});
    // A QVariant made from a type alone is null but keeps that type. It must arrive as SQL NULL
    // and not as 0 or an empty string, which the IS NULL count below tells apart.
    rows.push_back({2, QVariant(QMetaType::fromType<int>()), QVariant(QMetaType::fromType<QString>())});
    EXPECT_TRUE(db.executeBatch("INSERT INTO t VALUES (?, ?, ?)", rows));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t WHERE n IS NULL AND v IS NULL").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT v FROM t WHERE id = 1").toString(), QStringLiteral("名前"));
    // A failing row stops the batch; a transaction around it undoes the rest.
    rows = {{3, 0, QString()}, {1, 0, QString()}};
    EXPECT_FALSE(db.inTransaction([&] { return db.executeBatch("INSERT INTO t VALUES (?, ?, ?)", rows); }));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 2);
    EXPECT_FALSE(db.executeBatch("INSERT INTO nowhere VALUES (?)", {{1}}));
    db.close();
    EXPECT_FALSE(db.executeBatch("INSERT INTO t VALUES (?, ?, ?)", {}));
}

TEST(SysDatabase, ScriptSplittingAndTheSqliteCommandLine)
{
    QFile script(QStringLiteral(VOZUR_TEST_DATA "/fixtures/db/tiny.sql"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString sql = QString::fromUtf8(script.readAll());
    QTemporaryDir dir;

    // Our own script runner.
    Database own;
    ASSERT_TRUE(own.open(dir.filePath("own.db"), "own", Database::OpenMode::Create));
    ASSERT_TRUE(own.executeScript(sql)) << qPrintable(own.lastError());
    // This name holds a semicolon, so the script runner must not end a statement inside quotes.
    EXPECT_EQ(own.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 2").arg(q(kName), q(kRoom), q(kCode))).toString(),
              QStringLiteral("和室; 畳"));
    // A failing script leaves nothing behind.
    EXPECT_FALSE(own.executeScript("CREATE TABLE x (a); INSERT INTO nowhere VALUES (1)"));
    EXPECT_FALSE(own.hasTable("x"));

    // The build makes databases with the sqlite3 tool from such scripts.
    REQUIRE_OUTSIDE_TOOLS(QStringLiteral("sqlite3"));
    const QString sqlite3 = QStandardPaths::findExecutable("sqlite3");
    QProcess p;
    // Standard input has to be set before start(); the tool then reads the script from it and
    // writes cli.db.
    p.setStandardInputFile(script.fileName());
    p.start(sqlite3, {dir.filePath("cli.db")});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    Database cli;
    ASSERT_TRUE(cli.open(dir.filePath("cli.db"), "cli", Database::OpenMode::ReadOnly));
    const QueryResult r = cli.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(q(kRoom), q(kCode)));
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.columns, (QStringList{kCode, kName, QStringLiteral("単価")}));
    EXPECT_EQ(r.value(0, kName).toString(), QStringLiteral("洋室"));
    EXPECT_DOUBLE_EQ(r.value(0, QStringLiteral("単価")).toDouble(), 12000.5);
    EXPECT_EQ(r.value(2, kName).toString(), QStringLiteral("it's"));
    EXPECT_TRUE(r.value(2, QStringLiteral("単価")).isNull());
}

// The build makes build/data/<name> from each data/sql/<name>.sql; where it
// has done so, our layer opens the result and finds every table the script
// creates.
TEST(SysDatabase, DatabasesMadeByTheBuildOpen)
{
    const QDir scripts(QStringLiteral(VOZUR_SOURCE_DIR "/data/sql"));
    const QDir built(QCoreApplication::applicationDirPath() + QStringLiteral("/../data"));
    const QStringList sqlFiles = scripts.entryList({QStringLiteral("*.sql")}, QDir::Files);
    int checked = 0;
    // Captures names in double quotes that follow CREATE TABLE directly; tables written in another
    // way are not looked for.
    static const QRegularExpression createTable(QStringLiteral("CREATE\\s+TABLE\\s+\"([^\"]+)\""),
                                                QRegularExpression::CaseInsensitiveOption);
    for (const QString& sqlName : sqlFiles) {
        const QString dbPath = built.filePath(sqlName.chopped(4));
        if (!QFileInfo::exists(dbPath))
            continue;
        SCOPED_TRACE(qPrintable(dbPath));
        QFile f(scripts.filePath(sqlName));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString script = QString::fromUtf8(f.readAll());
        Database db;
        ASSERT_TRUE(db.open(dbPath, QStringLiteral("built-") + sqlName, Database::OpenMode::ReadOnly))
            << qPrintable(db.lastError());
        for (auto it = createTable.globalMatch(script); it.hasNext();) {
            const QString table = it.next().captured(1);
            EXPECT_TRUE(db.hasTable(table)) << qPrintable(table);
        }
        ++checked;
    }
    // A run in which no database existed has proved nothing, so it must not count as a plain pass.
    if (checked == 0)
        SKIP_UNLESS_ON_CI(std::string("no database made by the build yet"));
}
