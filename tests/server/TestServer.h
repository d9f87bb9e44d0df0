#pragma once
// A private Firebird server on a free loopback port, started with
// scripts/fbserver in a folder of the test's own and stopped when the object
// goes (also when the test fails). Databases on it are created through the
// server, so the files belong to the server's own user.

#include <QString>
#include <QStringList>

class TestServer {
public:
    // Folder is emptied first, stopping a server an earlier run left there.
    explicit TestServer(const QString &Folder);
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    // Starts on a free port (the same port again after a stop); empty when it
    // started, else why not.
    QString Start();
    void Stop();
    // SIGKILL, as a crash or power cut would leave it.
    void Kill();
    // SIGSTOP: the server holds its connections and answers nothing.
    void Pause();
    bool Running() const;

    // "localhost/PORT"
    QString Prefix() const;
    // "localhost/PORT:<folder>/data/<Name>.fdb"
    QString ConnectionString(const QString &Name) const;
    QString FilePath(const QString &Name) const;

    // Creates the database from db/schema.sql and db/journal.sql through the server, replacing
    // an earlier one of that name; returns its connection string.
    QString CreateDatabase(const QString &Name);

    // Runs a script with isql-fb as SYSDBA; throws Exception with its output
    // when it fails.
    static void RunIsql(const QString &Database, const QString &Script);

private:
    // The running server's process id, 0 when none.
    int ProcessId() const;
    QString Script(const QStringList &Arguments, int *ExitCode) const;

    QString FFolder;
    int FPort = 0;
};

// Runs scripts/check-purses on a database; returns its exit code and puts
// its output into Output.
int CheckPurses(const QString &Database, QString *Output = nullptr);

// Persons 1..Persons in regime 4 "Externe" (and regime 1 for the odd ones
// when TwoRegimes), each with a purse opened at 10000.00, and Passages
// passages at 3.20 spread over September 2026; made in one EXECUTE BLOCK.
void FillPassages(const QString &Database, int Persons, int Passages, bool TwoRegimes = false);

