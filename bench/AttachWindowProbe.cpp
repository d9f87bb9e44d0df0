// The engine's share of start-up and memory: the bare window of the tool's
// size that also attaches the database and reads the regimes straight through
// Qt SQL, with none of the tool's own work.
//   quillet_bench_attach DATABASE

#include "ProbeReport.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication App(argc, argv);
    if (argc != 2)
        return 2;
    {
        QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"));
        Db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
        Db.setUserName(QStringLiteral("tolvik"));
        Db.setPassword(QStringLiteral("tolvik"));
        if (!Db.open()) {
            fprintf(stderr, "%s\n", qPrintable(Db.lastError().text()));
            return 1;
        }
        QSqlQuery Query(Db);
        if (!Query.exec(QStringLiteral("select id,designation from regime order by designation"))) {
            fprintf(stderr, "%s\n", qPrintable(Query.lastError().text()));
            return 1;
        }
        while (Query.next())
            ;
    }
    QWidget Window;
    Window.resize(520, 381);
    return Probe::ShowUntilReady(Window);
}
