// The SQL connection: stored parameters, connection strings, and errors that
// carry the database's own message.

#include "DataTestUtil.h"

#include "Exception.h"
#include "SQLDriver.h"
#include "support/TestDatabase.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QtTest>

class TestConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectionStringChoosesEngineOrServer_data();
    void connectionStringChoosesEngineOrServer();
    void setParamReplacesInPlace();
    void opensFileWithEmbeddedEngineAsSuiteUser();
    void actionOnClosedConnectionOpensIt();
    void openErrorsCarryDatabaseMessage();
};

// Each row gives the text and the host, port and path expected from it. A port of -1 means none
// was given. The drive-letter row shows that "C:" followed by a backslash stays part of a local
// path, while "srv:" before the path is read as a host.
void TestConnection::connectionStringChoosesEngineOrServer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain path") << "/srv/data.fdb" << "" << -1 << "/srv/data.fdb";
    QTest::newRow("relative") << "data.fdb" << "" << -1 << "data.fdb";
    QTest::newRow("drive letter") << "C:\\Vantrelo\\Database\\data.gdb" << "" << -1
                                  << "C:\\Vantrelo\\Database\\data.gdb";
    QTest::newRow("server") << "srv:C:\\base\\data.gdb" << "srv" << -1 << "C:\\base\\data.gdb";
    QTest::newRow("server and port") << "127.0.0.1/3051:/x.fdb" << "127.0.0.1" << 3051 << "/x.fdb";
}

void TestConnection::connectionStringChoosesEngineOrServer()
{
    QFETCH(QString, text);
    // QTEST compares each field of the parsed target with the column of the same name in the
    // current row.
    const TConnectionTarget Target = ParseConnectionString(text);
    QTEST(Target.Host, "host");
    QTEST(Target.Port, "port");
    QTEST(Target.Path, "path");
}

// SetParam matches keys without regard to case and replaces the whole entry where it stands, key
// spelling included, so "database=new.fdb" takes index 1. A key not yet present, like Password, is
// appended at the end.
void TestConnection::setParamReplacesInPlace()
{
    TSQLConnection Connection;
    Connection.SetParams({QStringLiteral("DriverName=Interbase"), QStringLiteral("Database=old.gdb"),
                          QStringLiteral("User_Name=tolvik")});
    Connection.SetParam(QStringLiteral("database"), QStringLiteral("new.fdb"));
    Connection.SetParam(QStringLiteral("Password"), QStringLiteral("tolvik"));
    QCOMPARE(Connection.Params(), QStringList({QStringLiteral("DriverName=Interbase"), QStringLiteral("database=new.fdb"),
                                               QStringLiteral("User_Name=tolvik"), QStringLiteral("Password=tolvik")}));
    // Param looks the key up without regard to case, so "DATABASE" finds the entry stored as
    // "database".
    QCOMPARE(Connection.Param(QStringLiteral("DATABASE")), QStringLiteral("new.fdb"));
}

void TestConnection::opensFileWithEmbeddedEngineAsSuiteUser()
{
    // The file is made through the test helper and filled with rows that the counts below rely on:
    // three regimes and ten passages.
    TestDatabase Db(TestDatabase::Create(QStringLiteral("embedded")));
    Db.InsertFixture();
    QObject Owner;
    TSQLConnection *Connection = ToolConnection(&Owner, Db.Path());
    Connection->Open();
    QVERIFY(Connection->Connected());
    TSQLQuery Query;
    Query.SetSQLConnection(Connection);
    Query.SetSQL(QStringLiteral("select current_user, count(*) from regime"));
    Query.Open();
    // current_user shows the tool connection logs in as TOLVIK, and not as the user that made the
    // file.
    QCOMPARE(Query.Fields()[0]->AsString(), QStringLiteral("TOLVIK"));
    QCOMPARE(Query.Fields()[1]->Value().toInt(), 3);
    // The suite's user may read persons but not the purses.
    Query.SetSQL(QStringLiteral("select * from porte_monnaie"));
    // If Open does not throw, QFAIL ends the test. Catching EDatabaseError checks that the refusal
    // comes through with the engine's own wording.
    try {
        Query.Open();
        QFAIL("the purses must not be readable by the suite's user");
    } catch (const EDatabaseError &E) {
        QVERIFY2(E.Message().contains(QStringLiteral("no permission for SELECT access to TABLE PORTE_MONNAIE")),
                 qPrintable(E.Message()));
    }
    // Two connections to one file inside one process work side by side.
    QCOMPARE(Db.Value(QStringLiteral("select count(*) from passage")).toInt(), 10);
    Connection->Close();
    QVERIFY(!Connection->Connected());
}

// No Open is called here. ExecSQL must open the connection itself, and the update matches no row
// (id -1), so it reports 0 affected rows.
void TestConnection::actionOnClosedConnectionOpensIt()
{
    TestDatabase Db(TestDatabase::Create(QStringLiteral("closed")));
    QObject Owner;
    TSQLConnection *Connection = ToolConnection(&Owner, Db.Path());
    TSQLQuery Query;
    Query.SetSQLConnection(Connection);
    Query.SetSQL(QStringLiteral("update passage set montant = 0 where id = -1"));
    QCOMPARE(Query.ExecSQL(), 0);
    QVERIFY(Connection->Connected());
}

void TestConnection::openErrorsCarryDatabaseMessage()
{
    // The subfolder does not exist either, so the engine fails at opening the file, and the full
    // path must appear in its message.
    const QString Missing = QDir(TestEnv::Dir()).filePath(QStringLiteral("missing/none.fdb"));
    QObject Owner;
    TSQLConnection *Connection = ToolConnection(&Owner, Missing);
    try {
        Connection->Open();
        QFAIL("opening a database that does not exist must fail");
    } catch (const EDatabaseError &E) {
        // The engine's own words, with nothing of the driver added.
        QVERIFY2(E.Message().startsWith(QStringLiteral("I/O error during \"open\" operation for file")),
                 qPrintable(E.Message()));
        QVERIFY2(E.Message().contains(Missing), qPrintable(E.Message()));
        // The driver's own prefix must not be added in front of the engine's message.
        QVERIFY(!E.Message().contains(QStringLiteral("Error opening database")));
    }
    // A failed Open must leave the connection closed.
    QVERIFY(!Connection->Connected());
}

QTEST_MAIN(TestConnection)
#include "tst_data_connection.moc"
