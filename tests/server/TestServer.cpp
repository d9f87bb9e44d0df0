/*
 * Runs a private Firebird server for tests in a folder of its own, driving scripts/fbserver with
 * its start, stop and status commands. The port is chosen once and reused on each later start, so
 * connection strings stay valid across stops. The constructor stops any server left in the folder
 * and then empties it. Pause and Kill signal only the process whose pid file, command line and
 * environment match this folder. Databases are created and filled by piping scripts to isql-fb.
 * CheckPurses and FillPassages are free helpers that work on a database.
 */
#include "TestServer.h"

#include "support/TestEnv.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A port nobody listens on now: bound once on 127.0.0.1 by the system.
int FreeLoopbackPort()
{
    // Binding to port 0 lets the system pick a free port, and getsockname reads which one it
    // chose. The socket is then closed so the server can take the port. The function returns 0
    // when the socket or the bind fails, and since FPort then stays 0, the next Start picks again.
    const int Socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (Socket < 0)
        return 0;
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Address.sin_port = 0;
    socklen_t Length = sizeof Address;
    int Port = 0;
    if (::bind(Socket, reinterpret_cast<sockaddr *>(&Address), sizeof Address) == 0
        && ::getsockname(Socket, reinterpret_cast<sockaddr *>(&Address), &Length) == 0)
        Port = ntohs(Address.sin_port);
    ::close(Socket);
    return Port;
}

// Makes an SQL string literal by doubling inner quotes: it's becomes 'it''s'.
QString Quoted(const QString &Text)
{
    QString Result = Text;
    return QLatin1Char('\'') + Result.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

// The stop must come first, because the script finds the old server through the folder's pid file.
TestServer::TestServer(const QString &Folder) : FFolder(Folder)
{
    // A run that died (timeout, crash) cannot stop its server: stop it now,
    // before its folder and pid file go.
    Stop();
    QDir(FFolder).removeRecursively();
    QDir().mkpath(FFolder);
}

TestServer::~TestServer()
{
    Stop();
}

// Output and errors are merged. After 60 s the script is killed and ExitCode is -1, which is also
// the result of a crash. ExitCode must point to an int.
QString TestServer::Script(const QStringList &Arguments, int *ExitCode) const
{
    QProcess Process;
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.start(QStringLiteral("bash"),
                  QStringList{TestEnv::SourceDir() + QStringLiteral("/scripts/fbserver")} + Arguments);
    if (!Process.waitForFinished(60000)) {
        Process.kill();
        Process.waitForFinished();
        *ExitCode = -1;
        return QStringLiteral("scripts/fbserver did not finish");
    }
    *ExitCode = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    return QString::fromLocal8Bit(Process.readAll()).trimmed();
}

// The error text is empty on success, otherwise it explains the failure, including the script's
// output.
QString TestServer::Start()
{
    if (!QFile::exists(QStringLiteral("/usr/sbin/firebird")))
        return QStringLiteral("no Firebird server installed (/usr/sbin/firebird)");
    if (FPort == 0)
        FPort = FreeLoopbackPort();
    int ExitCode = 0;
    const QString Output = Script({QStringLiteral("start"), FFolder, QString::number(FPort)}, &ExitCode);
    if (ExitCode != 0)
        return QStringLiteral("the server did not start: ") + Output;
    return {};
}

// The exit code and output of the stop are ignored.
void TestServer::Stop()
{
    int ExitCode = 0;
    Script({QStringLiteral("stop"), FFolder}, &ExitCode);
}

// The pid is confirmed in /proc. Padding the environment with a leading '\0' lets the first entry
// match too, and the trailing '\0' keeps the folder "/t/server" from matching an entry for
// "/t/server2".
int TestServer::ProcessId() const
{
    QFile PidFile(QDir(FFolder).filePath(QStringLiteral("pid")));
    if (!PidFile.open(QIODevice::ReadOnly))
        return 0;
    const pid_t Pid = PidFile.readAll().trimmed().toInt();
    PidFile.close();
    // Only the server started in this folder: a stale pid may name anything.
    const QByteArray Environment = TestEnv::ReadFile(QStringLiteral("/proc/%1/environ").arg(Pid));
    if (Pid <= 0 || !TestEnv::ReadFile(QStringLiteral("/proc/%1/cmdline").arg(Pid)).startsWith("/usr/sbin/firebird\0")
        || !('\0' + Environment).contains('\0' + QFile::encodeName(QStringLiteral("FIREBIRD=") + FFolder) + '\0'))
        return 0;
    return Pid;
}

void TestServer::Pause()
{
    if (const pid_t Pid = ProcessId())
        ::kill(Pid, SIGSTOP);
}

// The wait lasts at most 100 × 50 ms = 5 s. Removing the pid file afterwards makes ProcessId
// return 0.
void TestServer::Kill()
{
    const pid_t Pid = ProcessId();
    if (Pid <= 0)
        return;
    QFile PidFile(QDir(FFolder).filePath(QStringLiteral("pid")));
    ::kill(Pid, SIGKILL);
    // Bounded wait for the process to be gone.
    for (int I = 0; I < 100 && ::kill(Pid, 0) == 0; ++I)
        QThread::msleep(50);
    PidFile.remove();
}

// Only the exit code of "status" counts: 0 means the server is running.
bool TestServer::Running() const
{
    int ExitCode = 0;
    Script({QStringLiteral("status"), FFolder}, &ExitCode);
    return ExitCode == 0;
}

QString TestServer::Prefix() const
{
    return QStringLiteral("localhost/%1").arg(FPort);
}

QString TestServer::FilePath(const QString &Name) const
{
    return QDir(FFolder).filePath(QStringLiteral("data/%1.fdb").arg(Name));
}

QString TestServer::ConnectionString(const QString &Name) const
{
    return Prefix() + QLatin1Char(':') + FilePath(Name);
}

// The old file is removed first so that CREATE DATABASE can make it anew. isql-fb is given no
// database because the script creates it, and the schema is loaded before the journal.
QString TestServer::CreateDatabase(const QString &Name)
{
    QFile::remove(FilePath(Name));
    const QString Database = ConnectionString(Name);
    RunIsql(QString(),
            QStringLiteral("CREATE DATABASE %1 USER 'SYSDBA' PASSWORD 'masterkey' PAGE_SIZE 16384 "
                           "DEFAULT CHARACTER SET UTF8;\nINPUT %2;\nINPUT %3;\n")
                .arg(Quoted(Database), Quoted(TestEnv::SourceDir() + QStringLiteral("/db/schema.sql")),
                     Quoted(TestEnv::SourceDir() + QStringLiteral("/db/journal.sql"))));
    return Database;
}

// -bail stops at the first failing statement with a nonzero exit. Closing the write channel gives
// isql-fb end of input so it can finish, and it is given at most 180 s.
void TestServer::RunIsql(const QString &Database, const QString &Script)
{
    QStringList Arguments{QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                          QStringLiteral("SYSDBA"), QStringLiteral("-password"), QStringLiteral("masterkey")};
    if (!Database.isEmpty())
        Arguments << Database;
    QProcess Process;
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.start(QStringLiteral("isql-fb"), Arguments);
    Process.write(Script.toUtf8());
    Process.closeWriteChannel();
    if (!Process.waitForFinished(180000)) {
        Process.kill();
        Process.waitForFinished();
        throw Exception(QStringLiteral("isql-fb did not finish"));
    }
    const QString Output = QString::fromUtf8(Process.readAll());
    if (Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0)
        throw Exception(QStringLiteral("isql-fb failed: ") + Output);
}

// Returns -1 after a 120 s timeout or a crash. The output is stored only when Output is given.
int CheckPurses(const QString &Database, QString *Output)
{
    QProcess Process;
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.start(QStringLiteral("bash"),
                  {TestEnv::SourceDir() + QStringLiteral("/scripts/check-purses"), Database});
    if (!Process.waitForFinished(120000)) {
        Process.kill();
        Process.waitForFinished();
        return -1;
    }
    if (Output)
        *Output = QString::fromUtf8(Process.readAll());
    return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
}

void FillPassages(const QString &Database, int Persons, int Passages, bool TwoRegimes)
{
    // Passages go in before the purses, so that each purse is opened once at
    // its final balance instead of being moved by every insert.
    TestServer::RunIsql(Database, QStringLiteral(R"(
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE I INTEGER = 1;
BEGIN
  INSERT INTO REGIME (ID, DESIGNATION) VALUES (1, 'Demi-pensionnaire');
  INSERT INTO REGIME (ID, DESIGNATION) VALUES (4, 'Externe');
  WHILE (I <= %1) DO
  BEGIN
    INSERT INTO INDIVIDU (ID, NOM, REGIME) VALUES (:I, 'P' || :I, IIF(%3 = 1 AND MOD(:I, 2) = 1, 1, 4));
    I = I + 1;
  END
  I = 0;
  WHILE (I < %2) DO
  BEGIN
    INSERT INTO PASSAGE (ID, INDIVIDU, JOUR, MONTANT)
      VALUES (:I + 1, MOD(:I, %1) + 1, DATEADD(MOD(:I / %1, 30) DAY TO DATE '2026-09-01'), 3.20);
    I = I + 1;
  END
  INSERT INTO PORTE_MONNAIE (INDIVIDU, SOLDE_INITIAL) SELECT ID, 10000 FROM INDIVIDU;
END^
SET TERM ; ^
COMMIT;
)")
                                           .arg(Persons)
                                           .arg(Passages)
                                           .arg(TwoRegimes ? 1 : 0));
}
