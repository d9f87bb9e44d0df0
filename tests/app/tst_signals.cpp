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
        TestDatabase Db(TestDatabase::Create(QStringLiteral("signals")));
        Db.InsertFixture();
        WriteConfiguration(Db.Path());
        Window W;
        QCOMPARE(W.Child<TKavDatasetComboBox>("comboRegime")->count(), 4); // attached and read

        QTimer::singleShot(0, []() { std::raise(SIGTERM); });
        // A signal left unhandled ends the process; one taken elsewhere never ends the loop.
        QTimer::singleShot(5000, []() { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
    }
};

QTEST_MAIN(TestSignals)
#include "tst_signals.moc"
