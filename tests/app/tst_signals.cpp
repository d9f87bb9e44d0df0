// A termination signal ends the program as closing its window does, also once
// the embedded database engine is loaded and attached.

#include "support/Form1Driver.h"

#include "support/TestDatabase.h"

#include <QTimer>
#include <csignal>

using namespace Form1Driver;

class TestSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PrepareProgramFolder(); }

    void terminationSignalEndsTheEventLoop()
    {
        // Regression: the engine took SIGTERM for itself, detached, and left
        // the window open on a connection every command failed on. (The engine
        // still shuts down on the signal, so one signal per process.)
        QFile::remove(LogFilePath());
        TestDatabase Db(TestDatabase::Create(QStringLiteral("signals")));
        Db.InsertFixture();
        WriteConfiguration(Db.Path());
        Window W;
        QCOMPARE(W.Child<TKavDatasetComboBox>("comboRegime")->count(), 4); // attached and read

        // The signal comes while the confirmation waits for an answer, which
        // refuses any close request: the program ends all the same, and
        // nothing is rewritten.
        Modal::WhenShown([](QWidget *) { std::raise(SIGTERM); });
        QTimer::singleShot(0, [&W]() { W.Child<QPushButton>("Button1")->click(); });
        // A signal left unhandled ends the process; one taken elsewhere never ends the loop.
        QTimer::singleShot(5000, []() { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!W.PaneLines().contains(QStringLiteral("MISE A JOUR TERMINEE")));
        QVERIFY(!QFile::exists(LogFilePath()));
    }
};

QTEST_MAIN(TestSignals)
#include "tst_signals.moc"
