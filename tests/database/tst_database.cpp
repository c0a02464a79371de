#include "database/database.h"
#include "database/schema.h"

#include "filepermissions.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using database::Connection;
using database::Database;
using database::DatabaseConfig;
using database::DatabaseError;
using Kind = database::DatabaseError::Kind;
using namespace Qt::StringLiterals;

namespace {

int countOrders(Database &db)
{
    return db.call<int>([](Connection &c) {
        QSqlQuery q = c.exec(QStringLiteral("SELECT COUNT(*) FROM orders"));
        q.next();
        return q.value(0).toInt();
    });
}

void insertOrder(Connection &c, const QString &key)
{
    c.exec(QStringLiteral("INSERT INTO orders (source_format, order_key, imported_at) VALUES ('test', ?, 0)"),
           {key});
}

Kind failureKind(const std::function<void()> &call)
{
    try {
        call();
    } catch (const DatabaseError &error) {
        return error.kind();
    }
    return Kind::Other;
}

} // namespace

class DatabaseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void configFromValue_data();
    void configFromValue();
    void configRefusesBadAddress();

    void createdOnFirstCallWithSchemaAndWal();
    void callsRunOffTheCallingThread();
    void failedTransactionLeavesNothing();
    void innerTransactionIsPartOfOuter_data();
    void innerTransactionIsPartOfOuter();
    void uniqueKeyIsAConflict();

    void failures_data();
    void failures();
    void lockedFileWaitsThenSaysSo();
    void slowCallTimesOut();

    void messages_data();
    void messages();
};

void DatabaseTest::configFromValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<QString>("where");  // sqlite path relative to /w, or host:port/db user password options

    QTest::newRow("empty: default file") << "" << false << "mekira.db";
    QTest::newRow("file name") << " shop.db " << false << "shop.db";
    QTest::newRow("address") << "postgresql://pack@db.local:5433/orders" << true
                             << "db.local:5433/orders pack  ";
    QTest::newRow("default port, password, option")
        << "postgres://pack:s3cret@10.0.0.5/shop?sslmode=require" << true
        << "10.0.0.5:5432/shop pack s3cret sslmode=require";
}

void DatabaseTest::configFromValue()
{
    QFETCH(QString, value);
    QFETCH(bool, postgres);
    QFETCH(QString, where);
    const DatabaseConfig config = DatabaseConfig::fromValue(value, QStringLiteral("/w"));
    QCOMPARE(config.engine == database::Engine::PostgreSQL, postgres);
    if (!postgres) {
        QCOMPARE(config.sqlitePath, QStringLiteral("/w/") + where);
        return;
    }
    QCOMPARE(QStringLiteral("%1:%2/%3 %4 %5 %6")
                 .arg(config.host).arg(config.port).arg(config.databaseName, config.user,
                                                        config.password, config.options),
             where);
    QVERIFY(!config.displayName().contains(QStringLiteral("s3cret")));
}

void DatabaseTest::configRefusesBadAddress()
{
    QVERIFY_THROWS_EXCEPTION(platform::Error, DatabaseConfig::fromValue(QStringLiteral("postgresql://host"), {}));
    QVERIFY_THROWS_EXCEPTION(platform::Error, DatabaseConfig::fromValue(QStringLiteral("postgresql:///db"), {}));
    // An address that is no address is shown as written, without its password.
    try {
        DatabaseConfig::fromValue(u"postgresql://mekira:s3cret@ho st/db"_s, {});
        QFAIL("accepted");
    } catch (const platform::Error &error) {
        QVERIFY2(error.message().contains(u"postgresql://mekira@ho st/db"_s), qPrintable(error.message()));
        QVERIFY(!error.message().contains(u"s3cret"_s));
    }
}

void DatabaseTest::createdOnFirstCallWithSchemaAndWal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mekira.db"));
    {
        Database db(DatabaseConfig::sqlite(path));
        QVERIFY(!QFile::exists(path));  // nothing opened before the first call
        const auto [version, journal] = db.call<std::pair<int, QString>>([](Connection &c) {
            QSqlQuery q = c.exec(QStringLiteral("PRAGMA journal_mode"));
            q.next();
            return std::pair{database::storedVersion(c), q.value(0).toString()};
        });
        QCOMPARE(version, database::schemaVersion());
        QCOMPARE(journal, QStringLiteral("wal"));
        db.call<void>([](Connection &c) { insertOrder(c, QStringLiteral("A-1")); });
    }
    Database reopened(DatabaseConfig::sqlite(path));
    QCOMPARE(countOrders(reopened), 1);
}

void DatabaseTest::callsRunOffTheCallingThread()
{
    QTemporaryDir dir;
    Database db(DatabaseConfig::sqlite(dir.filePath(QStringLiteral("mekira.db"))));
    QSignalSpy busy(&db, &Database::busyChanged);
    QFuture<QThread *> future = db.run<QThread *>([](Connection &) { return QThread::currentThread(); });
    QTRY_VERIFY(future.isFinished());
    QVERIFY(future.result() != QThread::currentThread());
    QTRY_COMPARE(busy.size(), 2);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QCOMPARE(busy.at(1).at(0).toBool(), false);
}

void DatabaseTest::failedTransactionLeavesNothing()
{
    QTemporaryDir dir;
    Database db(DatabaseConfig::sqlite(dir.filePath(QStringLiteral("mekira.db"))));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, db.call<void>([](Connection &c) {
        c.transaction([&] {
            insertOrder(c, QStringLiteral("1"));
            insertOrder(c, QStringLiteral("2"));
            throw std::runtime_error("stopped half-way");
        });
    }));
    QCOMPARE(countOrders(db), 0);
}

// A transaction run inside another's work (a print job's slips recorded with their
// orders marked printed) commits or rolls back with the outer one as a whole.
void DatabaseTest::innerTransactionIsPartOfOuter_data()
{
    QTest::addColumn<bool>("innerRaises");
    QTest::addColumn<bool>("outerRaises");
    QTest::addColumn<int>("stored");
    QTest::newRow("both finish") << false << false << 3;
    QTest::newRow("inner raises") << true << false << 0;
    QTest::newRow("outer raises after the inner finished") << false << true << 0;
}

void DatabaseTest::innerTransactionIsPartOfOuter()
{
    QFETCH(bool, innerRaises);
    QFETCH(bool, outerRaises);
    QFETCH(int, stored);
    QTemporaryDir dir;
    Database db(DatabaseConfig::sqlite(dir.filePath(QStringLiteral("mekira.db"))));
    bool raised = false;
    try {
        db.call<void>([&](Connection &c) {
            c.transaction([&] {
                insertOrder(c, QStringLiteral("outer"));
                c.transaction([&] {
                    insertOrder(c, QStringLiteral("inner 1"));
                    insertOrder(c, QStringLiteral("inner 2"));
                    if (innerRaises)
                        throw std::runtime_error("inner stopped");
                });
                if (outerRaises)
                    throw std::runtime_error("outer stopped");
            });
        });
    } catch (const std::runtime_error &) {
        raised = true;
    }
    QCOMPARE(raised, innerRaises || outerRaises);
    QCOMPARE(countOrders(db), stored);
    // The connection is out of the transaction: the next one begins anew.
    db.call<void>([](Connection &c) { c.transaction([&] { insertOrder(c, QStringLiteral("after")); }); });
    QCOMPARE(countOrders(db), stored + 1);
}

void DatabaseTest::uniqueKeyIsAConflict()
{
    QTemporaryDir dir;
    Database db(DatabaseConfig::sqlite(dir.filePath(QStringLiteral("mekira.db"))));
    db.call<void>([](Connection &c) { insertOrder(c, QStringLiteral("1")); });
    QCOMPARE(failureKind([&] { db.call<void>([](Connection &c) { insertOrder(c, QStringLiteral("1")); }); }),
             Kind::Conflict);
}

void DatabaseTest::failures_data()
{
    QTest::addColumn<QByteArray>("contents");  // of mekira.db before the first call
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("kind");

    QTest::newRow("damaged") << QByteArray("This is a text file, not a database.\n").repeated(200) << false
                             << int(Kind::Damaged);
    QTest::newRow("read-only folder, new") << QByteArray() << true << int(Kind::Unavailable);
    QTest::newRow("read-only file") << QByteArray("existing") << true << int(Kind::ReadOnly);
}

void DatabaseTest::failures()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, readOnly);
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mekira.db"));
    if (contents == "existing") {  // a whole order book
        Database db(DatabaseConfig::sqlite(path));
        db.call<void>([](Connection &c) { insertOrder(c, QStringLiteral("1")); });
        contents = QByteArray();
    } else if (!contents.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    FilePermissionsObeyed obeyed;
    if (readOnly) {
        QFile::setPermissions(path, QFile::ReadOwner);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    }
    Database db(DatabaseConfig::sqlite(path));
    const Kind seen = failureKind([&] {
        countOrders(db);
        db.call<void>([](Connection &c) { insertOrder(c, QStringLiteral("2")); });
    });
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(int(seen), kind);
    if (!contents.isEmpty()) {  // nothing of the user's file is changed
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);
    }
}

void DatabaseTest::lockedFileWaitsThenSaysSo()
{
    QTemporaryDir dir;
    DatabaseConfig config = DatabaseConfig::sqlite(dir.filePath(QStringLiteral("mekira.db")));
    config.lockWaitMs = 200;
    Database holder(config);
    Database other(config);
    countOrders(other);  // schema in place
    QSemaphore locked, release;
    QFuture<void> holding = holder.run<void>([&](Connection &c) {
        c.transaction([&] {
            insertOrder(c, QStringLiteral("held"));
            locked.release();
            release.acquire();
        });
    });
    locked.acquire();
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(failureKind([&] { other.call<void>([](Connection &c) {
                 c.transaction([&] { insertOrder(c, QStringLiteral("other")); });
             }); }),
             Kind::Locked);
    QVERIFY(timer.elapsed() >= 150);
    release.release();
    holding.waitForFinished();
    QCOMPARE(countOrders(other), 1);
}

void DatabaseTest::slowCallTimesOut()
{
    QTemporaryDir dir;
    Database db(DatabaseConfig::sqlite(dir.filePath(QStringLiteral("mekira.db"))));
    QCOMPARE(failureKind([&] {
                 db.call<void>([](Connection &) { QThread::msleep(400); }, std::chrono::milliseconds(50));
             }),
             Kind::TimedOut);
    QCOMPARE(countOrders(db), 0);  // the queue goes on after the late answer
}

void DatabaseTest::messages_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    const int statement = int(QSqlError::StatementError);
    QTest::newRow("sqlite locked") << u"5"_s << u"database is locked"_s << statement << int(Kind::Locked);
    QTest::newRow("sqlite disk full") << u"13"_s << u"database or disk is full"_s << statement << int(Kind::DiskFull);
    QTest::newRow("postgresql disk full") << u"53100"_s << u"ERROR: could not extend file"_s << statement
                                          << int(Kind::DiskFull);
    QTest::newRow("sqlite read-only") << u"8"_s << u"attempt to write a readonly database"_s << statement
                                      << int(Kind::ReadOnly);
    QTest::newRow("sqlite damaged") << u"26"_s << u"file is not a database"_s << statement << int(Kind::Damaged);
    QTest::newRow("postgresql unique, with the values")
        << u"23505"_s
        << u"ERROR: duplicate key value violates unique constraint DETAIL: Key (custo1)=(山田 太郎) already exists."_s
        << statement << int(Kind::Conflict);
    QTest::newRow("postgresql statement limit") << u"57014"_s << u"ERROR: canceling statement due to statement timeout"_s
                                                << statement << int(Kind::TimedOut);
    QTest::newRow("postgresql restarted") << u"57P01"_s << u"FATAL: terminating connection due to administrator command"_s
                                          << statement << int(Kind::Unavailable);
    QTest::newRow("connection lost, no words") << QString() << QString() << int(QSqlError::ConnectionError)
                                               << int(Kind::Unavailable);
    QTest::newRow("unknown, no words") << QString() << QString() << statement << int(Kind::Other);
    QTest::newRow("unknown, raw statement")
        << u"XX000"_s << u"ERROR: INSERT INTO orders (custo1) VALUES ('山田 太郎')"_s << statement << int(Kind::Other);
}

// Every failure is told in Japanese with what to do next: never an empty detail, the
// driver's English or the statement's values.
void DatabaseTest::messages()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(int, kind);
    const DatabaseError error = DatabaseError::fromSql(QSqlError(text, QString(), QSqlError::ErrorType(type), code),
                                                       u"注文の保存"_s);
    QCOMPARE(int(error.kind()), kind);
    const QString message = error.message();
    QVERIFY(message.endsWith(u'。'));
    QVERIFY2(!message.contains(u"()"_s) && !message.contains(u"。."_s) && !message.contains(u"山田"_s),
             qPrintable(message));
    static const QRegularExpression english(u"[A-Za-z]{3,}"_s);
    QVERIFY2(!english.match(message).hasMatch(), qPrintable(message));
}

QTEST_GUILESS_MAIN(DatabaseTest)
#include "tst_database.moc"
