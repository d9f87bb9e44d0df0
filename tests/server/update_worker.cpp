// The tool's update path in a process of its own, so that tests can kill it
// (or its server) in the middle of a statement:
//   update_worker CONNECTION SQL
// Prints "executing" before sending the statement and "done" once it has
// returned; a failure prints the error's message on stderr and exits 1.

#include "KavClientDataSet.h"
#include "SqlExpr.h"
#include "Startup.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication App(argc, argv);
    const QStringList Arguments = App.arguments();
    if (Arguments.size() != 3) {
        std::fputs("usage: update_worker CONNECTION SQL\n", stderr);
        return 2;
    }
    try {
        TSQLConnection Database;
        SetupToolConnection(Database);
        Database.SetParam(QStringLiteral("Database"), Arguments[1]);
        Database.Open();
        TKavClientDataSet CDS;
        CDS.SetConnection(&Database);
        std::puts("executing");
        std::fflush(stdout);
        CDS.ExecSQL(Arguments[2]);
        std::puts("done");
        std::fflush(stdout);
        return 0;
    } catch (const std::exception &E) {
        std::fputs(ExceptionMessage(E).toUtf8().constData(), stderr);
        std::fputc('\n', stderr);
        return 1;
    }
}
