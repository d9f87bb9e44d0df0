// The client library's set-up around a connection: the private folder that
// bounds the wait for a silent server still lets the embedded engine read
// every character set; file names reach the library whatever the locale; a
// Windows path is refused before any connection.

#include "DataTestUtil.h"

#include "Exception.h"
#include "FbClient.h"
#include "support/TestDatabase.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat reports a symbolic link itself, not its target, and the mask 07777 keeps the permission
// and special bits. A failed lstat gives 0, which never equals 0700.
mode_t ModeOf(const QString &Path)
{
    struct stat Status;
    return ::lstat(QFile::encodeName(Path).constData(), &Status) == 0 ? Status.st_mode & 07777 : 0;
}

} // namespace

class TestFbClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void clientFolderIsPrivate();
    void plantedFolderIsRefused_data();
    void plantedFolderIsRefused();
    void windowsCharacterSetsOpen();
    void accentedPathOpensUnderCLocale();
    void driveLetterRefusedOnlyWithoutHost_data();
    void driveLetterRefusedOnlyWithoutHost();

private:
    // This is the folder standing in as XDG_RUNTIME_DIR for every slot. The client folder is made
    // inside it.
    QString FRuntime;
};

void TestFbClient::initTestCase()
{
    // As the program does first, with the user's runtime folder in the
    // test's own.
    FRuntime = TestEnv::NewDir(QStringLiteral("runtime"));
    // Owner-only rights, as a user's runtime folder has.
    QVERIFY(QFile::setPermissions(FRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(FRuntime));
    // FIREBIRD is cleared so that BoundConnectionWait must set it. The comparison then checks it
    // chose <runtime>/quillet-fbclient.
    qunsetenv("FIREBIRD");
    // This runs once before any connection in the process, and later slots read the FIREBIRD
    // variable it leaves.
    BoundConnectionWait();
    QCOMPARE(qEnvironmentVariable("FIREBIRD"), QDir(FRuntime).filePath(QStringLiteral("quillet-fbclient")));
}

// The client folder must be exactly 0700 and owned by the current user. Its firebird.conf must
// carry the ten-second connection timeout line.
void TestFbClient::clientFolderIsPrivate()
{
    const QString Folder = qEnvironmentVariable("FIREBIRD");
    QCOMPARE(ModeOf(Folder), mode_t(0700));
    struct stat Status;
    QCOMPARE(::lstat(QFile::encodeName(Folder).constData(), &Status), 0);
    QCOMPARE(Status.st_uid, ::getuid());
    const QByteArray Conf = TestEnv::ReadFile(QDir(Folder).filePath(QStringLiteral("firebird.conf")));
    QVERIFY2(Conf.contains("ConnectionTimeout = 10\n"), Conf.constData());
    // Made again over itself (another program of the user starting), it stays whole.
    QVERIFY(PrepareClientFolder(Folder, EngineRootFolder(), DefaultConnectionWait));
    QCOMPARE(TestEnv::ReadFile(QDir(Folder).filePath(QStringLiteral("firebird.conf"))), Conf);
}

// These are three kinds of existing folder at the expected name: one with mode 0777, a symbolic
// link, and one owned by another user.
void TestFbClient::plantedFolderIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("open to all") << "open";
    QTest::newRow("symbolic link") << "link";
    QTest::newRow("another user's") << "owner";
}

// PrivateClientFolder must return an empty string for each kind.
void TestFbClient::plantedFolderIsRefused()
{
    QFETCH(QString, kind);
    const QString Base = TestEnv::NewDir(QStringLiteral("planted-") + kind);
    const QString Folder = QDir(Base).filePath(QStringLiteral("quillet-fbclient"));
    if (kind == QLatin1String("link")) {
        // The link's target is itself owner-only, so only the link, not the target's rights, can
        // cause the refusal.
        const QString Elsewhere = TestEnv::NewDir(QStringLiteral("elsewhere"));
        QVERIFY(QFile::setPermissions(Elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::link(Elsewhere, Folder));
    } else {
        QVERIFY(QDir().mkdir(Folder));
        // The mode is set with chmod because mkdir's result depends on the umask.
        QCOMPARE(::chmod(QFile::encodeName(Folder).constData(), kind == QLatin1String("open") ? 0777 : 0700), 0);
        if (kind == QLatin1String("owner")) {
            // Only root can change a folder's owner, so other runs skip this row instead of
            // failing.
            if (::getuid() != 0)
                QSKIP("only root can give a folder to another user");
            QCOMPARE(::chown(QFile::encodeName(Folder).constData(), 65534, 65534), 0);
        }
    }
    QCOMPARE(PrivateClientFolder(Base), QString());
}

void TestFbClient::windowsCharacterSetsOpen()
{
    // A French school's database made on Windows: WIN1252 and ISO8859_1
    // columns, read and written through the tool's connection.
    TestDatabase Db(TestDatabase::Create(QStringLiteral("charsets")));
    // The table is made and granted through the helper's connection. The tool's connection then
    // works as TOLVIK, which needs select and update.
    Db.Exec(QStringLiteral("create table ECOLE (NOM varchar(40) character set WIN1252, "
                           "VILLE varchar(40) character set ISO8859_1)"));
    Db.Exec(QStringLiteral("grant select, update on ECOLE to TOLVIK"));
    Db.Exec(QStringLiteral("insert into ECOLE values ('Collège Émile', 'Besançon')"));
    QObject Owner;
    TSQLConnection *Connection = ToolConnection(&Owner, Db.Path());
    TSQLQuery Query;
    Query.SetSQLConnection(Connection);
    // Appending accented text checks writing in both character sets, and ExecSQL must report the
    // one row changed.
    Query.SetSQL(QStringLiteral("update ECOLE set NOM = NOM || ' été'"));
    QCOMPARE(Query.ExecSQL(), 1);
    Query.SetSQL(QStringLiteral("select NOM, VILLE from ECOLE"));
    Query.Open();
    QCOMPARE(Query.Fields()[0]->AsString(), QStringLiteral("Collège Émile été"));
    QCOMPARE(Query.Fields()[1]->AsString(), QStringLiteral("Besançon"));
}

void TestFbClient::accentedPathOpensUnderCLocale()
{
    const QString Folder = TestEnv::NewDir(QStringLiteral("données été"));
    const QString Path = QDir(Folder).filePath(QStringLiteral("élèves.fdb"));
    // QFile::rename does not overwrite, so any file left from an earlier run is removed first.
    QFile::remove(Path);
    QVERIFY(QFile::rename(TestDatabase::Create(QStringLiteral("accented")), Path));
    {
        // The inner block ends this TestDatabase before the worker process opens the file.
        TestDatabase Db(Path);
        Db.InsertFixture();
    }
    // The tool's update path in a process of its own, under the C locale.
    QProcess Worker;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LANG set to C take away any UTF-8 locale in the worker, so the accented path must
    // still reach the library.
    Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    Env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    Worker.setProcessEnvironment(Env);
    Worker.start(QStringLiteral(UPDATE_WORKER),
                 {Path, QStringLiteral("update passage set montant = 3.5 where montant = 3.2")});
    QVERIFY(Worker.waitForFinished(60000));
    QVERIFY2(Worker.exitCode() == 0, Worker.readAllStandardError().constData());
    TestDatabase Db(Path);
    // Nine passages start at 3.20 and the tenth is at 4.00, so all nine must have changed.
    QCOMPARE(Db.Value(QStringLiteral("select count(*) from passage where montant = 3.5")).toInt(), 9);
}

void TestFbClient::driveLetterRefusedOnlyWithoutHost_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // %1 is replaced by the refused path, so the message echoes the path exactly as given.
    const QString Refusal = QStringLiteral("Le chemin de base de données « %1 » est un chemin Windows, introuvable "
                                           "sur ce poste. Indiquez le chemin de la base dans BaseName, ou le "
                                           "serveur et le chemin dans DBConnect, dans Vantrelo.ini");
    QTest::newRow("backslashes") << "C:\\Vantrelo\\Database\\data.gdb"
                                 << Refusal.arg(QStringLiteral("C:\\Vantrelo\\Database\\data.gdb"));
    QTest::newRow("slashes, lower case") << "d:/base/data.gdb" << Refusal.arg(QStringLiteral("d:/base/data.gdb"));
    // A server's Windows path and a port stay server strings: the server is asked.
    QTest::newRow("server's drive letter") << "127.0.0.1/1:C:\\base\\data.gdb"
                                           << "Unable to complete network request to host \"127.0.0.1\"";
    QTest::newRow("host and port") << "localhost/1:/x.fdb"
                                   << "Unable to complete network request to host \"localhost\"";
}

void TestFbClient::driveLetterRefusedOnlyWithoutHost()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QObject Owner;
    TSQLConnection *Connection = ToolConnection(&Owner, path);
    try {
        Connection->Open();
        QFAIL("neither a Windows path nor a closed port may open");
    } catch (const EDatabaseError &E) {
        // The expected text is only a prefix, because the network message goes on after the host.
        QVERIFY2(E.Message().startsWith(expected), qPrintable(E.Message()));
    }
    // Whether refused before connecting or by the network, the connection stays closed.
    QVERIFY(!Connection->Connected());
}

QTEST_MAIN(TestFbClient)
#include "tst_data_fbclient.moc"
