// The tool against a real Firebird server on loopback: the configuration's
// server forms reach it, the update commits there, and a lost server gives
// the database's own messages, the window surviving and working again once
// the server is back.

#include "TestServer.h"

#include "KavClientDataSet.h"
#include "Startup.h"

#include "support/Form1Driver.h"
#include "support/Modal.h"
#include "support/TestDatabase.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

const QString WorkedExample = QStringLiteral(
    " update PASSAGE set montant = 3.5 where montant = 3.2 AND (jour >= '09-01-2026' AND jour < '10-01-2026')"
    " and individu in (select id from individu where regime = 4)");

// The fixture's rewritten passages and purses, seen from a connection of its own.
void VerifyWorkedExampleCommitted(const QString &Database)
{
    TestDatabase Other(Database);
    QCOMPARE(Other.Rows(QStringLiteral("select id from passage where montant = 3.5 order by id")),
             (QList<QVariantList>{{2}, {3}, {4}, {6}, {10}}));
    QCOMPARE(Other.Value(QStringLiteral("select solde from porte_monnaie where individu = 1")).toDouble(), 83.10);
    QCOMPARE(Other.Value(QStringLiteral("select solde from porte_monnaie where individu = 2")).toDouble(), 92.50);
}

struct Connected {
    TSQLConnection Database;
    TKavClientDataSet CDS;
    explicit Connected(const QString &ConnectionString)
    {
        SetupToolConnection(Database);
        Database.SetParam(QStringLiteral("Database"), ConnectionString);
        Database.Open();
        CDS.SetConnection(&Database);
    }
};

// The message of what Action throws; fails the test when nothing is thrown.
template <class Fn>
QString ErrorOf(Fn Action, bool *NetworkLost = nullptr)
{
    if (NetworkLost)
        *NetworkLost = false;
    try {
        Action();
    } catch (const TNetWorkDatabaseException &E) {
        if (NetworkLost)
            *NetworkLost = E.NetworkLost();
        return E.Message();
    } catch (const Exception &E) {
        return E.Message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

using namespace Form1Driver;

class TestServerConnection : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> Server;
    QString Database;

    void StartServer()
    {
        const QString Why = Server->Start();
        QVERIFY2(Why.isEmpty(), qPrintable(Why));
    }

private Q_SLOTS:
    void initTestCase()
    {
        PrepareProgramFolder();
        Server = std::make_unique<TestServer>(QDir(TestEnv::Dir()).filePath(QStringLiteral("server")));
        const QString Why = Server->Start();
        if (!Why.isEmpty())
            QSKIP(qPrintable(Why));
    }

    void cleanupTestCase() { Server.reset(); }

    void init()
    {
        if (!Server->Running())
            StartServer();
        QFile::remove(LogFilePath());
        try {
            Database = Server->CreateDatabase(QStringLiteral("tariff"));
            TestDatabase(Database).InsertFixture();
        } catch (const Exception &E) {
            QFAIL(qPrintable(E.Message()));
        }
    }

    void configurationReachesTheServer_data()
    {
        QTest::addColumn<QString>("Keys");
        QTest::newRow("BaseServer and BaseName") << QStringLiteral("BaseServer=%1\r\nBaseName=%2\r\n");
        QTest::newRow("DBConnect") << QStringLiteral("DBConnect=%1:%2\r\n");
    }

    void configurationReachesTheServer()
    {
        QFETCH(QString, Keys);
        const QString Dir = TestEnv::NewDir(QStringLiteral("config"));
        WriteGeneralKeys(Keys.arg(Server->Prefix(), Server->FilePath(QStringLiteral("tariff"))), Dir);
        TVantreloIni Ini(nullptr, Dir);
        Ini.SetNoSave(true);
        QCOMPARE(Ini.GetDatabasePath(), Database);

        Connected Tool(Ini.GetDatabasePath());
        Tool.CDS.ExecSQL(WorkedExample);
        VerifyWorkedExampleCommitted(Database);
        QString Output;
        QCOMPARE(CheckPurses(Database, &Output), 0);
    }

    void lostServerGivesTheDatabaseMessages_data()
    {
        QTest::addColumn<bool>("NetworkCheck");
        QTest::newRow("check off") << false;
        QTest::newRow("check on") << true;
    }

    void lostServerGivesTheDatabaseMessages()
    {
        QFETCH(bool, NetworkCheck);
        Connected Tool(Database);
        Tool.CDS.SetNetworkCheck(NetworkCheck);
        QCOMPARE(Tool.CDS.SelectValue(QStringLiteral("select count(*) from regime")).toInt(), 3);

        // Stopped under an open connection: the next action fails with the
        // database's text, unchanged, whatever the check.
        Server->Stop();
        bool NetworkLost = true;
        const QString Lost = ErrorOf([&] { Tool.CDS.ExecSQL(WorkedExample); }, &NetworkLost);
        QVERIFY2(Lost.startsWith(QStringLiteral("Error writing data to the connection."))
                     || Lost.startsWith(QStringLiteral("Error reading data from the connection.")),
                 qPrintable(Lost));
        QVERIFY(!NetworkLost);
        // A lost connection is closed, not left looking open.
        QVERIFY(!Tool.Database.Connected());

        // Against a stopped server, the next action opens it again and cannot
        // reach the host.
        const QString Unreachable = ErrorOf([&] { Tool.CDS.ExecSQL(WorkedExample); }, &NetworkLost);
        QVERIFY2(Unreachable.startsWith(QStringLiteral("Unable to complete network request to host \"localhost\".")),
                 qPrintable(Unreachable));
        QCOMPARE(NetworkLost, NetworkCheck);
        QVERIFY(!Tool.Database.Connected());

        // Back again: the next action reopens and commits.
        StartServer();
        Tool.CDS.ExecSQL(WorkedExample);
        QVERIFY(Tool.Database.Connected());
        VerifyWorkedExampleCommitted(Database);
    }

    // A wrong connection is reported at start-up with the database's own
    // words; the window opens and refuses to update instead of failing.
    void badConnectionShowsTheDatabaseMessage_data()
    {
        QTest::addColumn<QString>("Target");
        QTest::addColumn<bool>("WrongPassword");
        QTest::addColumn<QString>("Expected");
        QTest::newRow("missing file on the server")
            << QStringLiteral("%1:%2/absent.fdb") << false << QStringLiteral("I/O error during \"open\" operation");
        QTest::newRow("wrong port") << QStringLiteral("localhost/1:%2/absent.fdb") << false
                                    << QStringLiteral("Unable to complete network request to host \"localhost\"");
        QTest::newRow("wrong password") << QStringLiteral("%1:%3") << true
                                        << QStringLiteral("Your user name and password are not defined");
    }

    void badConnectionShowsTheDatabaseMessage()
    {
        QFETCH(QString, Target);
        QFETCH(bool, WrongPassword);
        QFETCH(QString, Expected);
        const QString Folder = QFileInfo(Server->FilePath(QStringLiteral("tariff"))).path();
        WriteGeneralKeys(QStringLiteral("DBConnect=%1\r\n")
                                     .arg(Target.arg(Server->Prefix(), Folder, Server->FilePath(QStringLiteral("tariff")))));
        if (WrongPassword)
            TestServer::RunIsql(Database, QStringLiteral("alter user TOLVIK password 'autre';\ncommit;\n"));
        const Window W(true);
        // Later tests log in again with the right password.
        if (WrongPassword)
            TestServer::RunIsql(Database, QStringLiteral("alter user TOLVIK password 'tolvik';\ncommit;\n"));
        QVERIFY2(W.StartupError.contains(Expected), qPrintable(W.StartupError));

        const auto Refusal = Modal::Answer(QStringLiteral("OK"));
        W.Click("Button1");
        QVERIFY2(Refusal->startsWith(QStringLiteral("La mise à jour est impossible")), qPrintable(*Refusal));
        QVERIFY(W.Form->isVisible());
    }

    // A database set read-only opens, and the update fails with its message.
    void readOnlyDatabaseRefusesTheUpdate()
    {
        QProcess Gfix;
        Gfix.start(QStringLiteral("gfix"), {QStringLiteral("-mode"), QStringLiteral("read_only"), QStringLiteral("-user"),
                                            QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                                            QStringLiteral("masterkey"), Database});
        QVERIFY(Gfix.waitForFinished(30000));
        QCOMPARE(Gfix.exitCode(), 0);
        Connected Tool(Database);
        QCOMPARE(Tool.CDS.SelectValue(QStringLiteral("select count(*) from regime")).toInt(), 3);
        const QString Error = ErrorOf([&]() { Tool.CDS.ExecSQL(WorkedExample); });
        QVERIFY2(Error.contains(QStringLiteral("attempted update on read-only database")), qPrintable(Error));
    }

    // A French school's database made on Windows has WIN1252 and ISO8859_1
    // columns; the server reads them with its character-set module.
    void windowsCharacterSetsOnTheServer()
    {
        try {
            TestDatabase Admin(Database);
            Admin.Exec(QStringLiteral("create table ECOLE (NOM varchar(40) character set WIN1252, "
                                      "VILLE varchar(40) character set ISO8859_1)"));
            Admin.Exec(QStringLiteral("grant select on ECOLE to TOLVIK"));
            Admin.Exec(QStringLiteral("insert into ECOLE values ('Collège Émile', 'Besançon')"));
        } catch (const Exception &E) {
            QFAIL(qPrintable(E.Message()));
        }
        Connected Tool(Database);
        Tool.CDS.OpenSQL(QStringLiteral("select NOM, VILLE from ECOLE"));
        QCOMPARE(Tool.CDS.FieldByName(QStringLiteral("NOM"))->AsString(), QStringLiteral("Collège Émile"));
        QCOMPARE(Tool.CDS.FieldByName(QStringLiteral("VILLE"))->AsString(), QStringLiteral("Besançon"));
    }

    // "fbserver stop" with a pid file that no longer names its server: the
    // process that now has the pid is left alone, be it any program or the
    // server of another folder.
    void stopSignalsOnlyItsOwnServer_data()
    {
        QTest::addColumn<bool>("OtherServer");
        QTest::newRow("a program of ours") << false;
        QTest::newRow("the server of another folder") << true;
    }

    void stopSignalsOnlyItsOwnServer()
    {
        QFETCH(bool, OtherServer);
        QProcess Sleeper;
        QString Pid;
        if (OtherServer) {
            Pid = QString::fromLatin1(TestEnv::ReadFile(QDir(TestEnv::Dir()).filePath(QStringLiteral("server/pid"))))
                      .trimmed();
        } else {
            Sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
            QVERIFY(Sleeper.waitForStarted());
            Pid = QString::number(Sleeper.processId());
        }
        QVERIFY(!Pid.isEmpty());
        const QString Stale = TestEnv::NewDir(QStringLiteral("stale"));
        TestEnv::WriteFile(QDir(Stale).filePath(QStringLiteral("pid")), Pid.toLatin1() + '\n');
        QProcess Stop;
        Stop.start(QStringLiteral("bash"), {TestEnv::SourceDir() + QStringLiteral("/scripts/fbserver"),
                                            QStringLiteral("stop"), Stale});
        QVERIFY(Stop.waitForFinished(30000));
        QCOMPARE(Stop.exitCode(), 0);
        QVERIFY(!QFile::exists(QDir(Stale).filePath(QStringLiteral("pid"))));
        if (OtherServer) {
            QVERIFY(Server->Running());
        } else {
            QCOMPARE(Sleeper.state(), QProcess::Running);
            Sleeper.kill();
            Sleeper.waitForFinished();
        }
    }

    void windowSurvivesTheServerAndWorksOnceItIsBack()
    {
        WriteGeneralKeys(QStringLiteral("BaseServer=%1\r\nBaseName=%2\r\n")
                                     .arg(Server->Prefix(), Server->FilePath(QStringLiteral("tariff"))));
        Window W;
        W.ChooseRegime(QStringLiteral("Externe"));
        W.Request(QStringLiteral("3,2"), QStringLiteral("3,5"), QDate(2026, 9, 1), QDate(2026, 9, 30));

        // Presses "Exécuter" and says "Oui"; returns the text of the box that
        // follows (or of a box shown instead of the question), empty when none.
        auto Press = [&W]() {
            auto Error = std::make_shared<QString>();
            auto Answer = [Error](QWidget *Box) {
                *Error = Modal::TextOf(Box);
                Modal::ClickButton(QStringLiteral("OK"))(Box);
            };
            Modal::WhenShown([Error, Answer](QWidget *Question) {
                if (!Modal::TextOf(Question).startsWith(QStringLiteral("Confirmez vous"))) {
                    Answer(Question);
                    return;
                }
                Modal::ClickButton(QStringLiteral("Oui"))(Question);
                Modal::WhenShown(Answer, 1000);
            });
            W.Click("Button1");
            return *Error;
        };

        Server->Stop();
        const QString Error = Press();
        QVERIFY2(Error.startsWith(QStringLiteral("Error writing data to the connection"))
                     || Error.startsWith(QStringLiteral("Error reading data from the connection")),
                 qPrintable(Error));
        QVERIFY(!W.PaneLines().contains(QStringLiteral("MISE A JOUR TERMINEE")));
        QVERIFY(!QFile::exists(LogFilePath()));
        QVERIFY(W.Form->isVisible());

        StartServer();
        const QString Second = Press();
        // The command has run to its end: an error box would have been answered.
        QVERIFY2(Second.isEmpty(), qPrintable(Second));
        Modal::CancelPending();
        QVERIFY(W.PaneLines().endsWith(QStringLiteral("MISE A JOUR TERMINEE")));
        QVERIFY(QFile::exists(LogFilePath()));
        VerifyWorkedExampleCommitted(Database);
    }
};

QTEST_MAIN(TestServerConnection)
#include "tst_server_connection.moc"
