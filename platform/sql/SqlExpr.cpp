#include "SqlExpr.h"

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
        const qsizetype Eq = Entry.indexOf(QLatin1Char('='));
        if (Eq >= 0 && Entry.left(Eq).compare(Name, Qt::CaseInsensitive) == 0)
            return Entry.mid(Eq + 1);
    }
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

QSqlDatabase TSQLQuery::WorkDatabase()
{
    if (!FSQLConnection)
        throw EDatabaseError(QStringLiteral("Propriété SQLConnection non définie"));
    return FSQLConnection->Database();
}

void TSQLQuery::StartApply()
{
    QSqlDatabase Db = WorkDatabase();
    if (!Db.transaction())
        RaiseDatabaseError(Db.lastError());
}

void TSQLQuery::EndApply(bool Commit)
{
    QSqlDatabase Db = WorkDatabase();
    if (!(Commit ? Db.commit() : Db.rollback()))
        RaiseDatabaseError(Db.lastError());
}
