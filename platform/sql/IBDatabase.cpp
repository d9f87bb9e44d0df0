/*
 * Keeps a database's connection settings and opens a privately named QIBASE connection on demand,
 * and tracks a transaction on it. TIBTransaction drives the driver's transaction calls on the
 * connection that Database() returns, and counts as active only while that connection is still
 * open.
 */
#include "IBDatabase.h"

#include "Exception.h"
#include "SQLDriver.h"

// Each instance gets its own uniquely named driver connection, removed again by the destructor.
TIBDatabase::TIBDatabase(QObject *Owner)
    : QObject(Owner), FDriverConnection(AddIBaseDatabase(QStringLiteral("TIBDatabase")).connectionName())
{
}

TIBDatabase::~TIBDatabase()
{
    RemoveIBaseDatabase(FDriverConnection);
}

QString TIBDatabase::Param(const QString &Name) const
{
    for (const QString &Entry : FParams) {
        const qsizetype Eq = Entry.indexOf(QLatin1Char('='));
        // The first entry whose trimmed name matches, ignoring case, wins; its value is everything
        // after the first '=', untrimmed. A missing entry gives an empty string.
        if (Eq >= 0 && Entry.left(Eq).trimmed().compare(Name, Qt::CaseInsensitive) == 0)
            return Entry.mid(Eq + 1);
    }
    return {};
}

void TIBDatabase::Open()
{
    // Open on an already open connection does nothing, so Database() can call it each time.
    if (Connected())
        return;
    QSqlDatabase Db = QSqlDatabase::database(FDriverConnection, false);
    OpenIBase(Db, FDatabaseName, Param(QStringLiteral("user_name")), Param(QStringLiteral("password")),
              Param(QStringLiteral("sql_role_name")));
}

void TIBDatabase::Close()
{
    QSqlDatabase Db = QSqlDatabase::database(FDriverConnection, false);
    if (Db.isOpen())
        Db.close();
}

bool TIBDatabase::Connected() const
{
    return QSqlDatabase::database(FDriverConnection, false).isOpen();
}

QSqlDatabase TIBDatabase::Database()
{
    Open();
    return QSqlDatabase::database(FDriverConnection, false);
}

TIBDatabase *TIBTransaction::CheckDatabase() const
{
    if (!FDefaultDatabase)
        throw EDatabaseError(QStringLiteral("Base de données non assignée"));
    return FDefaultDatabase;
}

bool TIBTransaction::Active() const
{
    // Closing the database ends its transaction with it.
    return FActive && FDefaultDatabase && FDefaultDatabase->Connected();
}

void TIBTransaction::StartTransaction()
{
    if (Active())
        throw EDatabaseError(QStringLiteral("Transaction déjà active"));
    QSqlDatabase Db = CheckDatabase()->Database();
    // On failure the error is raised before FActive changes, so a failed start, commit or rollback
    // leaves the flag as it was.
    if (!Db.transaction())
        RaiseDatabaseError(Db.lastError());
    FActive = true;
}

void TIBTransaction::Commit()
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Transaction non active"));
    QSqlDatabase Db = CheckDatabase()->Database();
    if (!Db.commit())
        RaiseDatabaseError(Db.lastError());
    FActive = false;
}

void TIBTransaction::Rollback()
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Transaction non active"));
    QSqlDatabase Db = CheckDatabase()->Database();
    if (!Db.rollback())
        RaiseDatabaseError(Db.lastError());
    FActive = false;
}
