// The tool against a real Firebird server on loopback: the configuration's
// server forms reach it, the update commits there, and a lost server gives
// the database's own messages, the window surviving and working again once
// the server is back.

#include "TestServer.h"

#include "app/FormMain.h"
#include "config/VantreloIniU.h"
#include "controls/CurrEdit.h"
#include "controls/KavComboBox.h"
#include "controls/KavDateTimePanels.h"
#include "data/KavClientDataSet.h"
#include "platform/text/FormatSettings.h"

#include "support/Modal.h"
#include "support/TestDatabase.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

const QString WorkedExample = QStringLiteral(
    " update PASSAGE set montant = 3.5 where montant = 3.2 AND (jour >= '09-01-2026' AND jour < '10-01-2026')"
    " and individu in (select id from individu where regime = 4)");

void WriteIni(const QString &Dir, const QString &Lines)
{
    QFile File(QDir(Dir).filePath(QStringLiteral("Vantrelo.ini")));
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write((QStringLiteral("[General]\r\n") + Lines).toLocal8Bit());
}

QString LogFilePath()
{
    return QCoreApplication::applicationFilePath() + QStringLiteral(".log.txt");
}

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
        Database.SetParams({QStringLiteral("Database=") + ConnectionString, QStringLiteral("User_Name=tolvik"),
                            QStringLiteral("Password=tolvik")});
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
        SetFormatSettings(FrenchFormatSettings());
        qputenv("QUILLET_REGISTRY_DIR", TestEnv::NewDir(QStringLiteral("registry")).toUtf8());
        SetProgramDirectory(TestEnv::Dir() + QLatin1Char('/'));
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
        WriteIni(Dir, Keys.arg(Server->Prefix(), Server->FilePath(QStringLiteral("tariff"))));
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
        WriteIni(TestEnv::Dir(), QStringLiteral("DBConnect=%1\r\n")
                                     .arg(Target.arg(Server->Prefix(), Folder, Server->FilePath(QStringLiteral("tariff")))));
        if (WrongPassword)
            TestServer::RunIsql(Database, QStringLiteral("alter user TOLVIK password 'autre';\ncommit;\n"));
        auto StartupError = std::make_shared<QString>();
        Modal::WhenShown([StartupError](QWidget *Box) {
            *StartupError = Modal::TextOf(Box);
            Modal::ClickButton(QStringLiteral("OK"))(Box);
        });
        TForm1 Form;
        if (WrongPassword)
            TestServer::RunIsql(Database, QStringLiteral("alter user TOLVIK password 'tolvik';\ncommit;\n"));
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        QVERIFY2(StartupError->contains(Expected), qPrintable(*StartupError));

        auto Refusal = std::make_shared<QString>();
        Modal::WhenShown([Refusal](QWidget *Box) {
            *Refusal = Modal::TextOf(Box);
            Modal::ClickButton(QStringLiteral("OK"))(Box);
        });
        QTest::mouseClick(Form.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
        QVERIFY2(Refusal->startsWith(QStringLiteral("La mise à jour est impossible")), qPrintable(*Refusal));
        QVERIFY(Form.isVisible());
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

    void windowSurvivesTheServerAndWorksOnceItIsBack()
    {
        WriteIni(TestEnv::Dir(), QStringLiteral("BaseServer=%1\r\nBaseName=%2\r\n")
                                     .arg(Server->Prefix(), Server->FilePath(QStringLiteral("tariff"))));
        TForm1 Form;
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        auto *Pane = Form.findChild<QPlainTextEdit *>(QStringLiteral("Memolog"));
        for (const char *Name : {"EditOldtarif", "EditNewtarif"}) {
            auto *Edit = Form.findChild<TCurrencyEdit *>(QLatin1String(Name));
            Edit->setFocus();
            QTest::keyClicks(Edit, QLatin1String(Name) == QLatin1String("EditOldtarif") ? QStringLiteral("3,2")
                                                                                       : QStringLiteral("3,5"));
        }
        auto *Combo = Form.findChild<TKavDatasetComboBox *>(QStringLiteral("comboRegime"));
        Combo->setFocus();
        for (int I = 0; I < Combo->count() && Combo->currentText() != QStringLiteral("Externe"); ++I)
            QTest::keyClick(Combo, Qt::Key_Down);
        QCOMPARE(Combo->currentText(), QStringLiteral("Externe"));
        auto *Panel = Form.findChild<TKavDateBetweenPanel *>(QStringLiteral("datePanel"));
        Panel->EditDebut()->setDate(QDate(2026, 9, 1));
        Panel->EditFin()->setDate(QDate(2026, 9, 30));

        // Presses "Exécuter" and says "Oui"; returns the text of the box that
        // follows (or of a box shown instead of the question), empty when none.
        auto Press = [&Form]() {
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
            QTest::mouseClick(Form.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
            return *Error;
        };

        Server->Stop();
        const QString Error = Press();
        QVERIFY2(Error.startsWith(QStringLiteral("Error writing data to the connection"))
                     || Error.startsWith(QStringLiteral("Error reading data from the connection")),
                 qPrintable(Error));
        QVERIFY(!Pane->toPlainText().contains(QStringLiteral("MISE A JOUR TERMINEE")));
        QVERIFY(!QFile::exists(LogFilePath()));
        QVERIFY(Form.isVisible());

        StartServer();
        QTest::ignoreMessage(QtWarningMsg, "Modal::WhenShown: no modal window appeared");
        const QString Second = Press();
        // Lets the watch for an error box run out.
        QTest::qWait(1200);
        QVERIFY2(Second.isEmpty(), qPrintable(Second));
        QVERIFY(Pane->toPlainText().endsWith(QStringLiteral("MISE A JOUR TERMINEE")));
        QVERIFY(QFile::exists(LogFilePath()));
        VerifyWorkedExampleCommitted(Database);
    }
};

QTEST_MAIN(TestServerConnection)
#include "tst_server_connection.moc"
