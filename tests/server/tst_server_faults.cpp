// Faults that must lose nothing: the updating process or its server killed
// in the middle of a long update, two clients rewriting overlapping days at
// once, and a server that accepts connections and never answers. Afterwards
// every passage of the range is at one tariff, and every purse agrees with
// its passages (scripts/check-purses).

#include "TestServer.h"

#include "ClientTransaction.h"
#include "Exception.h"
#include "FbClient.h"
#include "FormRevisions.h"
#include "RevisionJournal.h"
#include "SQLDriver.h"
#include "SqlExpr.h"
#include "Startup.h"
#include "VantreloIniU.h"

#include "support/Form1Driver.h"
#include "support/Modal.h"
#include "support/TestDatabase.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QLabel>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Persons = 200;
constexpr int LongUpdate = 200000;

const QString WholeMonth = QStringLiteral(
    " update PASSAGE set montant = 3.5 where montant = 3.2 AND (jour >= '09-01-2026' AND jour < '10-01-2026')");

// The tool's update path in a process of its own.
struct Worker {
    QProcess Process;

    void Start(const QString &Database, const QString &Sql)
    {
        Process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/update_worker"),
                      {Database, Sql});
    }
    // True once the worker is about to send its statement.
    bool WaitExecuting()
    {
        QElapsedTimer Clock;
        Clock.start();
        while (Clock.elapsed() < 30000 && !Process.canReadLine())
            if (!Process.waitForReadyRead(1000) && Process.state() != QProcess::Running)
                return false;
        return Process.readLine().trimmed() == "executing";
    }
    // Exit code, or -1 when it did not finish in time or crashed.
    int Wait()
    {
        if (!Process.waitForFinished(120000)) {
            Process.kill();
            Process.waitForFinished();
            return -1;
        }
        return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    }
    QString Error() { return QString::fromUtf8(Process.readAllStandardError()).trimmed(); }
};

// The journal tells the whole story of every passage, all made at 3.20: its
// amount is 3.20 moved by each of its journal rows; every revision is whole.
void VerifyJournal(TestDatabase &Check)
{
    // Read from the journal's side, by the passages' key: each journaled
    // passage agrees, and as many passages left 3.20 as the journal moved.
    QCOMPARE(Check.Value(QStringLiteral(
                 "select count(*) from (select passage, sum(nouveau - ancien) as moved from revision_passage "
                 "group by passage) j join passage p on p.id = j.passage where p.montant <> 3.2 + j.moved")).toInt(),
             0);
    QCOMPARE(Check.Value(QStringLiteral("select count(*) from passage where montant <> 3.2")).toInt(),
             Check.Value(QStringLiteral("select count(*) from (select passage from revision_passage group by passage "
                                        "having sum(nouveau - ancien) <> 0)")).toInt());
    QCOMPARE(Check.Value(QStringLiteral(
                 "select count(*) from revision r where r.passages <> "
                 "(select count(*) from revision_passage j where j.revision = r.id)")).toInt(),
             0);
}

// Every passage still there, all at one of the two tariffs, the journal
// holding the update wholly or not at all; purses in step.
void VerifyAllOrNothing(const QString &Database, int Passages)
{
    {
        TestDatabase Check(Database);
        const QList<QVariantList> Amounts =
            Check.Rows(QStringLiteral("select montant, count(*) from passage group by montant"));
        QCOMPARE(Amounts.size(), 1);
        const double Amount = Amounts.first().at(0).toDouble();
        QVERIFY2(Amount == 3.2 || Amount == 3.5, qPrintable(QString::number(Amount)));
        QCOMPARE(Amounts.first().at(1).toInt(), Passages);
        VerifyJournal(Check);
    }
    QString Output;
    QVERIFY2(CheckPurses(Database, &Output) == 0, qPrintable(Output));
}

// A loopback listener that completes connections and never says a word.
class SilentListener {
public:
    SilentListener()
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Length = sizeof Address;
        if (FSocket >= 0 && ::bind(FSocket, reinterpret_cast<sockaddr *>(&Address), sizeof Address) == 0
            && ::listen(FSocket, 8) == 0
            && ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&Address), &Length) == 0)
            FPort = ntohs(Address.sin_port);
    }
    ~SilentListener()
    {
        if (FSocket >= 0)
            ::close(FSocket);
    }
    int Port() const { return FPort; }

private:
    int FSocket = -1;
    int FPort = 0;
};

} // namespace

class TestServerFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> Server;

    // Waits until the server runs the worker's update and it has changed rows.
    void WaitUpdateRunning(const QString &Database)
    {
        TestDatabase Monitor(Database);
        QElapsedTimer Clock;
        Clock.start();
        while (Monitor.Value(QStringLiteral("select count(*) from mon$statements s "
                                            "join mon$record_stats r on r.mon$stat_id = s.mon$stat_id "
                                            "where s.mon$state = 1 and r.mon$record_updates > 0 "
                                            "and s.mon$sql_text containing 'update PASSAGE set montant'"))
                   .toInt()
               == 0) {
            QVERIFY2(Clock.elapsed() < 30000, "the worker's update never ran");
            QTest::qWait(50);
        }
    }

    // Waits until the worker's commit runs its commit trigger.
    void WaitInCommit(const QString &Database)
    {
        TestDatabase Monitor(Database);
        QElapsedTimer Clock;
        Clock.start();
        while (Monitor.Value(QStringLiteral("select gen_id(COMMIT_STARTED, 0) from rdb$database")).toInt() == 0) {
            QVERIFY2(Clock.elapsed() < 30000, "the worker's commit never ran");
            QTest::qWait(50);
        }
    }

    // A database of Passages passages on the server (or a local file); an
    // empty text, the test failed, when it cannot be made.
    QString Prepare(const QString &Name, bool OnServer, int Passages, bool TwoRegimes = false)
    {
        try {
            const QString Database = OnServer ? Server->CreateDatabase(Name) : TestDatabase::Create(Name);
            FillPassages(Database, Persons, Passages, TwoRegimes);
            return Database;
        } catch (const Exception &E) {
            QTest::qFail(qPrintable(E.Message()), __FILE__, __LINE__);
            return {};
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // As the program does first: among others, a silent server fails in seconds.
        Form1Driver::PrepareProgramFolder();
        Server = std::make_unique<TestServer>(QDir(TestEnv::Dir()).filePath(QStringLiteral("server")));
        const QString Why = Server->Start();
        if (!Why.isEmpty())
            QSKIP(qPrintable(Why));
    }

    void cleanupTestCase() { Server.reset(); }

    void init()
    {
        if (!Server->Running()) {
            const QString Why = Server->Start();
            QVERIFY2(Why.isEmpty(), qPrintable(Why));
        }
    }

    void killedUpdateLosesNothing_data()
    {
        QTest::addColumn<bool>("OnServer");
        QTest::newRow("server") << true;
        QTest::newRow("embedded") << false;
    }

    void killedUpdateLosesNothing()
    {
        QFETCH(bool, OnServer);
        const QString Database = Prepare(QStringLiteral("killed"), OnServer, LongUpdate);
        if (Database.isEmpty())
            return;

        Worker Tool;
        Tool.Start(Database, WholeMonth);
        QVERIFY(Tool.WaitExecuting());
        if (OnServer)
            WaitUpdateRunning(Database);
        else
            QTest::qWait(1000); // the file is the worker's alone: no monitor
        QVERIFY2(Tool.Process.state() == QProcess::Running, "the update ended before it could be killed");
        Tool.Process.kill();
        Tool.Process.waitForFinished();

        VerifyAllOrNothing(Database, LongUpdate);
        // Nothing of the dead client holds the rows: the update runs again.
        Worker Again;
        Again.Start(Database, WholeMonth);
        QCOMPARE(Again.Wait(), 0);
        VerifyAllOrNothing(Database, LongUpdate);
    }

    void killedServerLosesNothing()
    {
        const QString Database = Prepare(QStringLiteral("crashed"), true, LongUpdate);
        if (Database.isEmpty())
            return;

        Worker Tool;
        Tool.Start(Database, WholeMonth);
        QVERIFY(Tool.WaitExecuting());
        WaitUpdateRunning(Database);
        Server->Kill();
        QCOMPARE(Tool.Wait(), 1);
        const QString Error = Tool.Error();
        QVERIFY2(Error.startsWith(QStringLiteral("Error reading data from the connection."))
                     || Error.startsWith(QStringLiteral("Error writing data to the connection.")),
                 qPrintable(Error));

        const QString Why = Server->Start();
        QVERIFY2(Why.isEmpty(), qPrintable(Why));
        VerifyAllOrNothing(Database, LongUpdate);
    }

    // The driver used to ignore the result of its commit: a server stopped,
    // then killed, while the update committed left every old amount with
    // "done" printed. The commit is held by another transaction keeping the
    // row its commit trigger rewrites (COMMIT_GATE), so each trial stops the
    // server inside the commit.
    void serverStoppedThenKilledDuringTheCommit()
    {
        constexpr int Trials = 3;
        constexpr int Passages = 20000;
        int FalseSuccesses = 0;
        for (int Trial = 1; Trial <= Trials; ++Trial) {
            if (!Server->Running()) {
                const QString Why = Server->Start();
                QVERIFY2(Why.isEmpty(), qPrintable(Why));
            }
            const QString Database = Prepare(QStringLiteral("commit%1").arg(Trial), true, Passages);
            if (Database.isEmpty())
                return;
            TestDatabase(Database).InstallCommitHooks();

            QSqlDatabase Holder = AddIBaseDatabase(QStringLiteral("GateHolder"));
            const QString HolderName = Holder.connectionName();
            OpenIBase(Holder, Database, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QString());
            auto Gate = std::make_unique<TClientTransaction>(Holder, TTransactionOptions{});
            Gate->Execute(QStringLiteral("update COMMIT_GATE set ID = ID"));

            Worker Tool;
            Tool.Start(Database, WholeMonth);
            QVERIFY(Tool.WaitExecuting());
            WaitInCommit(Database);
            if (QTest::currentTestFailed())
                return;
            Server->Pause();
            QTest::qWait(500);
            Server->Kill();
            const int Exit = Tool.Wait();
            const QString Error = Tool.Error();
            Gate.reset();
            Holder = QSqlDatabase();
            RemoveIBaseDatabase(HolderName);

            const QString Why = Server->Start();
            QVERIFY2(Why.isEmpty(), qPrintable(Why));
            VerifyAllOrNothing(Database, Passages);
            const bool Saved =
                TestDatabase(Database).Value(QStringLiteral("select count(*) from passage where montant = 3.5")).toInt()
                == Passages;
            if (Exit == 0 && !Saved)
                ++FalseSuccesses;
            else {
                QCOMPARE(Exit, 1);
                QVERIFY(!Saved);
                QVERIFY2(Error.startsWith(QStringLiteral("Error reading data from the connection."))
                             || Error.startsWith(QStringLiteral("Error writing data to the connection.")),
                         qPrintable(Error));
            }
        }
        qInfo("%d trials stopped in the commit, %d false successes", Trials, FalseSuccesses);
        QCOMPARE(FalseSuccesses, 0);
    }

    void overlappingUpdatesAtOnce()
    {
        const QString Database = Prepare(QStringLiteral("overlap"), true, 60000, true);
        if (Database.isEmpty())
            return;

        // A: days 1-20 to 3.5, B: days 11-30 to 3.6.
        Worker A, B;
        A.Start(Database, QStringLiteral(" update PASSAGE set montant = 3.5 where montant = 3.2 AND (jour >= "
                                         "'09-01-2026' AND jour < '09-21-2026')"));
        B.Start(Database, QStringLiteral(" update PASSAGE set montant = 3.6 where montant = 3.2 AND (jour >= "
                                         "'09-11-2026' AND jour < '10-01-2026') and individu in (select id "
                                         "from individu where regime = 4)"));
        const int ExitA = A.Wait();
        const int ExitB = B.Wait();
        const QString ErrorA = A.Error();
        const QString ErrorB = B.Error();
        QVERIFY2(ExitA == 0 || ExitB == 0, qPrintable(ErrorA + QLatin1Char('\n') + ErrorB));
        for (const auto &[Exit, Error] : {std::pair{ExitA, ErrorA}, std::pair{ExitB, ErrorB}})
            QVERIFY2(Exit == 0 || (Exit == 1 && Error.contains(QStringLiteral("update conflicts with concurrent update"))),
                     qPrintable(Error));

        TestDatabase Check(Database);
        auto Amounts = [&Check](const char *Days, const char *Regimes) {
            return Check.Rows(QStringLiteral("select distinct p.montant from passage p join individu i on i.id = "
                                             "p.individu where extract(day from p.jour) %1 and i.regime in (%2)")
                                  .arg(QLatin1String(Days), QLatin1String(Regimes)));
        };
        const QVariantList Old{3.2}, AsA{3.5}, AsB{3.6};
        // Days only one of them touches, and the other regime in B's days.
        QCOMPARE(Amounts("between 1 and 10", "1, 4"), QList<QVariantList>{ExitA == 0 ? AsA : Old});
        QCOMPARE(Amounts("between 21 and 30", "4"), QList<QVariantList>{ExitB == 0 ? AsB : Old});
        QCOMPARE(Amounts("between 21 and 30", "1"), QList<QVariantList>{Old});
        // Shared days of regime 4: wholly the one that came first.
        const QList<QVariantList> Shared = Amounts("between 11 and 20", "4");
        QCOMPARE(Shared.size(), 1);
        if (ExitA != 0)
            QCOMPARE(Shared.first(), AsB);
        else if (ExitB != 0)
            QCOMPARE(Shared.first(), AsA);
        QString Output;
        QVERIFY2(CheckPurses(Database, &Output) == 0, qPrintable(Output));
    }

    // Two programs undo the same update while a third rewrites part of its
    // days: no passage is restored twice, no revision is half-written.
    void undosAndUpdateAtOnce()
    {
        const QString Database = Prepare(QStringLiteral("undos"), true, 60000, true);
        if (Database.isEmpty())
            return;
        Worker First;
        First.Start(Database, WholeMonth);
        QCOMPARE(First.Wait(), 0);
        qint64 Update = 0;
        {
            TestDatabase Check(Database);
            Update = Check.Value(QStringLiteral("select max(id) from revision")).toLongLong();
        }
        const QString UndoSql = QStringLiteral(
            "execute block as declare x integer; begin "
            "x = rdb$set_context('USER_TRANSACTION', 'ANNULE_REVISION', %1); "
            "merge into passage p using (select passage, ancien, nouveau from revision_passage where revision = %1) j "
            "on p.id = j.passage and p.montant = j.nouveau when matched then update set montant = j.ancien; "
            "x = rdb$set_context('USER_TRANSACTION', 'ANNULE_REVISION', null); end").arg(Update);

        // Each of them either commits whole or fails on the others' rows.
        Worker A, B, C;
        A.Start(Database, UndoSql);
        B.Start(Database, UndoSql);
        C.Start(Database, QStringLiteral(" update PASSAGE set montant = 3.6 where montant = 3.5 AND (jour >= "
                                         "'09-21-2026' AND jour < '10-01-2026')"));
        for (Worker *W : {&A, &B, &C}) {
            const int Exit = W->Wait();
            const QString Error = W->Error();
            QVERIFY2(Exit == 0 || (Exit == 1 && Error.contains(QStringLiteral("update conflicts with concurrent update"))),
                     qPrintable(Error));
        }

        TestDatabase Check(Database);
        VerifyJournal(Check);
        QCOMPARE(Check.Value(QStringLiteral(
                     "select count(*) from (select j.passage from revision_passage j join revision r on r.id = j.revision "
                     "where r.annule_revision = %1 group by j.passage having count(*) > 1)").arg(Update)).toInt(),
                 0);
        QString Output;
        QVERIFY2(CheckPurses(Database, &Output) == 0, qPrintable(Output));
    }

    // The server is lost between the question and the undo: the user is told
    // in French, and the database holds the update as it was.
    void lostServerDuringAnUndo()
    {
        const QString Database = Prepare(QStringLiteral("lostundo"), true, 6000);
        if (Database.isEmpty())
            return;
        Worker First;
        First.Start(Database, WholeMonth);
        QCOMPARE(First.Wait(), 0);
        Form1Driver::WriteGeneralKeys(QStringLiteral("DBConnect=%1\r\n").arg(Database));
        Form1Driver::Window W;

        TRevisionJournal Journal(W.Form->Database);
        TFormRevisions Revisions(Journal);
        Revisions.Reload();
        Revisions.show();
        QCOMPARE(Revisions.GridRevisions->rowCount(), 1);
        QTRY_VERIFY(!Revisions.LabelResume->text().isEmpty());
        auto Error = std::make_shared<QString>();
        TestServer *Lost = Server.get();
        Modal::WhenShown([Error, Lost](QWidget *Question) {
            Lost->Kill();
            Modal::WhenShown([Error](QWidget *Box) {
                *Error = Modal::TextOf(Box);
                // The list cannot be read again either: its error box follows.
                Modal::WhenShown(Modal::ClickButton(QStringLiteral("OK")), 20000);
                Modal::ClickButton(QStringLiteral("OK"))(Box);
            });
            Modal::ClickButton(QStringLiteral("Oui"))(Question);
        });
        QTest::mouseClick(Revisions.BtnAnnuler, Qt::LeftButton);
        QVERIFY2(Error->startsWith(QStringLiteral("L'annulation de la révision 1 n'a pas abouti : ")), qPrintable(*Error));

        const QString Why = Server->Start();
        QVERIFY2(Why.isEmpty(), qPrintable(Why));
        VerifyAllOrNothing(Database, 6000);
        TestDatabase Check(Database);
        QCOMPARE(Check.Value(QStringLiteral("select count(*) from revision")).toInt(), 1);
    }

    void silentServerFailsInBoundedTimeAndTheWindowStaysUsable()
    {
        SilentListener Silent;
        QVERIFY(Silent.Port() > 0);
        Form1Driver::WriteGeneralKeys(
            QStringLiteral("BaseServer=127.0.0.1/%1\r\nBaseName=/data/none.fdb\r\n").arg(Silent.Port()));

        auto Error = std::make_shared<QString>();
        Modal::WhenShown(
            [Error](QWidget *Box) {
                *Error = Modal::TextOf(Box);
                Modal::ClickButton(QStringLiteral("OK"))(Box);
            },
            (DefaultConnectionWait + 20) * 1000);
        QElapsedTimer Clock;
        Clock.start();
        TForm1 Form;
        const qint64 Elapsed = Clock.elapsed();
        QVERIFY2(Elapsed < (DefaultConnectionWait + 10) * 1000, qPrintable(QString::number(Elapsed)));
        QCOMPARE(*Error, QStringLiteral("connection rejected by remote interface."));

        // The window opens and answers: the command refuses and says why.
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        const auto Refusal = Modal::Answer(QStringLiteral("OK"));
        QTest::mouseClick(Form.findChild<QPushButton *>(QStringLiteral("Button1")), Qt::LeftButton);
        QVERIFY2(Refusal->startsWith(QStringLiteral("La mise à jour est impossible")), qPrintable(*Refusal));
    }

    void closedPortFailsAtOnce()
    {
        const int Port = [] {
            SilentListener Gone;
            return Gone.Port();
        }();
        TSQLConnection Database;
        SetupToolConnection(Database);
        Database.SetParam(QStringLiteral("Database"), QStringLiteral("127.0.0.1/%1:/data/none.fdb").arg(Port));
        QElapsedTimer Clock;
        Clock.start();
        try {
            Database.Open();
            QFAIL("opened a closed port");
        } catch (const EDatabaseError &E) {
            QVERIFY2(E.Message().startsWith(QStringLiteral("Unable to complete network request to host \"127.0.0.1\".")),
                     qPrintable(E.Message()));
        }
        QVERIFY(Clock.elapsed() < 5000);
    }
};

QTEST_MAIN(TestServerFaults)
#include "tst_server_faults.moc"
