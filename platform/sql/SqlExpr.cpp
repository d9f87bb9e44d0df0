/*
 * TSQLConnection keeps "Name=Value" parameters and a driver connection registered under its own
 * unique name for its whole lifetime. Open reads Database, User_Name, Password and RoleName from
 * those parameters. TSQLQuery gets its database from that connection, opening it on demand, and
 * runs each statement in a transaction of its own, committed at once. Between StartApply and
 * EndApply, statements instead run in the single TClientTransaction of the apply.
 * TransactionOptions turns two stored parameters into the isolation and lock-wait choices given to
 * both kinds of transaction.
 */
#include "SqlExpr.h"

#include "ClientTransaction.h"
#include "Exception.h"

TSQLConnection::TSQLConnection(QObject *Owner)
    : QObject(Owner), FDriverConnection(AddIBaseDatabase(QStringLiteral("TSQLConnection")).connectionName())
{
}

TSQLConnection::~TSQLConnection()
{
    RemoveIBaseDatabase(FDriverConnection);
}

QString TSQLConnection::Param(const QString &Name) const
{
    for (const QString &Entry : FParams) {
        // Entries without '=' are skipped, and the first match wins, so a later duplicate name is
        // never read.
        const qsizetype Eq = Entry.indexOf(QLatin1Char('='));
        if (Eq >= 0 && Entry.left(Eq).compare(Name, Qt::CaseInsensitive) == 0)
            return Entry.mid(Eq + 1);
    }
    // A missing parameter reads as empty; an empty RoleName is then not sent at open.
    return {};
}

void TSQLConnection::SetParam(const QString &Name, const QString &Value)
{
    const QString Entry = Name + QLatin1Char('=') + Value;
    for (QString &Existing : FParams) {
        const qsizetype Eq = Existing.indexOf(QLatin1Char('='));
        if (Eq >= 0 && Existing.left(Eq).compare(Name, Qt::CaseInsensitive) == 0) {
            Existing = Entry;
            return;
        }
    }
    FParams.append(Entry);
}

void TSQLConnection::Open()
{
    if (Connected())
        return;
    // false: look the connection up without opening it, since opening is left to OpenIBase.
    QSqlDatabase Db = QSqlDatabase::database(FDriverConnection, false);
    OpenIBase(Db, Param(QStringLiteral("Database")), Param(QStringLiteral("User_Name")),
              Param(QStringLiteral("Password")), Param(QStringLiteral("RoleName")));
}

void TSQLConnection::Close()
{
    QSqlDatabase Db = QSqlDatabase::database(FDriverConnection, false);
    if (Db.isOpen())
        Db.close();
}

bool TSQLConnection::Connected() const
{
    return QSqlDatabase::database(FDriverConnection, false).isOpen();
}

QSqlDatabase TSQLConnection::Database()
{
    Open();
    return QSqlDatabase::database(FDriverConnection, false);
}

TTransactionOptions TSQLConnection::TransactionOptions() const
{
    TTransactionOptions Options;
    // Any value other than RepeatableRead, empty included, keeps read committed; " repeatableread
    // " still gives a snapshot after trimming.
    Options.ReadCommitted =
        Param(QStringLiteral("Interbase TransIsolation")).trimmed().compare(QLatin1String("RepeatableRead"),
                                                                           Qt::CaseInsensitive)
        != 0;
    Options.WaitOnLocks =
        Param(QStringLiteral("WaitOnLocks")).trimmed().compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
    return Options;
}

TSQLQuery::TSQLQuery(QObject *Owner) : TSQLSource(Owner) {}

TSQLQuery::~TSQLQuery() = default;

QSqlDatabase TSQLQuery::WorkDatabase()
{
    if (!FSQLConnection)
        throw EDatabaseError(QStringLiteral("Propriété SQLConnection non définie"));
    return FSQLConnection->Database();
}

int TSQLQuery::RunStatement(const QString &Sql, const QVariantList &Params)
{
    // Inside an apply, never outside its transaction, even once it is lost.
    if (FApply)
        return FApply->Execute(Sql, Params);
    // WorkDatabase throws when no connection is set, so FSQLConnection is non-null on the next
    // line.
    const QSqlDatabase Db = WorkDatabase();
    return ExecuteStatement(Db, Sql, Params, FSQLConnection->TransactionOptions());
}

void TSQLQuery::StartApply()
{
    const QSqlDatabase Db = WorkDatabase();
    // A second StartApply replaces the previous transaction object, destroying it.
    FApply = std::make_unique<TClientTransaction>(Db, FSQLConnection->TransactionOptions());
}

void TSQLQuery::EndApply(bool Commit)
{
    // Moved out first, so FApply is empty whatever follows, including when Commit throws.
    const std::unique_ptr<TClientTransaction> Apply = std::move(FApply);
    // A transaction lost with its connection has nothing left to roll back.
    if (!Commit) {
        if (Apply && Apply->Active())
            Apply->Rollback();
        return;
    }
    if (!Apply || !Apply->Active())
        throw EDatabaseError(QStringLiteral("Transaction non active"));
    Apply->Commit();
}
