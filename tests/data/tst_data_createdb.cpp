// scripts/createdb keeps what exists: an existing file only goes with
// --force, and a file that an engine has open never goes.

#include "support/TestDatabase.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

namespace {

// ExitCode stays -1 when the script timed out or crashed, so a comparison with 0 or 1 then fails.
struct TRun {
    int ExitCode = -1;
    QString Errors;
};

TRun CreateDb(const QStringList &Arguments)
{
    QProcess Script;
    // The script is run through bash from the source tree, with the caller's arguments after the
    // script path.
    Script.start(QStringLiteral("bash"), QStringList{TestEnv::SourceDir() + QStringLiteral("/scripts/createdb")} + Arguments);
    TRun Run;
    // After two minutes the script is killed and waited for, so the QProcess is not destroyed
    // while still running. The run comes back with -1 and no error text.
    if (!Script.waitForFinished(120000)) {
        Script.kill();
        Script.waitForFinished();
        return Run;
    }
    // A crash or signal gives -1 instead of whatever exitCode reports.
    Run.ExitCode = Script.exitStatus() == QProcess::NormalExit ? Script.exitCode() : -1;
    Run.Errors = QString::fromUtf8(Script.readAllStandardError());
    return Run;
}

} // namespace

class TestCreateDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void existingFileIsKeptWithoutForce();
    void forceReplacesAClosedFile();
    void fileOpenInTheEngineIsNeverReplaced();
};

// Without --force, an existing file makes the script exit with 1 and "already exists". The bytes
// must be the same, and no other file may be left beside it.
void TestCreateDb::existingFileIsKeptWithoutForce()
{
    const QString Folder = TestEnv::NewDir(QStringLiteral("keep"));
    const QString Path = QDir(Folder).filePath(QStringLiteral("data.fdb"));
    TestEnv::WriteFile(Path, "the user's bytes");
    const TRun Run = CreateDb({Path, QStringLiteral("--demo")});
    QCOMPARE(Run.ExitCode, 1);
    QVERIFY2(Run.Errors.contains(QStringLiteral("already exists")), qPrintable(Run.Errors));
    QCOMPARE(TestEnv::ReadFile(Path), QByteArray("the user's bytes"));
    // Hidden entries are listed too, so a leftover temporary or backup file would show here.
    QCOMPARE(QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("data.fdb")});
}

void TestCreateDb::forceReplacesAClosedFile()
{
    // An accented folder, made whatever the locale the test runs under.
    const QString Folder = TestEnv::NewDir(QStringLiteral("forcé"));
    const QString Path = QDir(Folder).filePath(QStringLiteral("data.fdb"));
    TestEnv::WriteFile(Path, "an old file");
    // With --force, a file that no engine holds open is replaced by a new database. It has no
    // regimes, and nothing else is left in the folder.
    const TRun Run = CreateDb({Path, QStringLiteral("--force")});
    QVERIFY2(Run.ExitCode == 0, qPrintable(Run.Errors));
    TestDatabase Db(Path);
    QCOMPARE(Db.Value(QStringLiteral("select count(*) from regime")).toInt(), 0);
    QCOMPARE(QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("data.fdb")});
}

// Db keeps the file open through the engine in this process, so even --force must exit with 1.
void TestCreateDb::fileOpenInTheEngineIsNeverReplaced()
{
    // The open window's database: this process holds it through the engine.
    TestDatabase Db(TestDatabase::Create(QStringLiteral("open")));
    Db.InsertFixture();
    const TRun Run = CreateDb({Db.Path(), QStringLiteral("--force")});
    QCOMPARE(Run.ExitCode, 1);
    QVERIFY2(Run.Errors.contains(QStringLiteral("is open in a Firebird engine")), qPrintable(Run.Errors));
    // The ten passages must still be there, seen both through the open handle and through a new
    // connection.
    QCOMPARE(Db.Value(QStringLiteral("select count(*) from passage")).toInt(), 10);
    TestDatabase Again(Db.Path());
    QCOMPARE(Again.Value(QStringLiteral("select count(*) from passage")).toInt(), 10);
}

QTEST_MAIN(TestCreateDb)
#include "tst_data_createdb.moc"
