/*
 * Binds the QIBASE driver to the framework. Connection strings are split into host, port and path
 * before opening, and each connection gets a unique name. Statements go through Run, which raises
 * EDatabaseError on failure and closes a connection the server has lost. The result is either a
 * row count, committed in its own client transaction or left in the driver's current one, or rows
 * read with their field names and types.
 */
#include "SQLDriver.h"

#include "ClientTransaction.h"
#include "Exception.h"
#include "FbClient.h"
#include "OSFiles.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

TConnectionTarget ParseConnectionString(const QString &ConnectionString)
{
    // A host of one letter is a drive letter: "C:\base\data.gdb" is a file.
    static const QRegularExpression Remote(QStringLiteral(R"(^([^:/\\]{2,})(?:/(\d+))?:(.+)$)"));
    TConnectionTarget Target;
    const QRegularExpressionMatch Match = Remote.match(ConnectionString);
    // A string without a host part of two or more characters is taken whole as a local path.
    if (!Match.hasMatch()) {
        Target.Path = ConnectionString;
        return Target;
    }
    Target.Host = Match.captured(1);
    // The port stays at the target's default unless digits follow a slash, e.g.
    // "srv/3050:/data/base.fdb" gives host srv, port 3050, path /data/base.fdb.
    if (Match.hasCaptured(2) && !Match.captured(2).isEmpty())
        Target.Port = Match.captured(2).toInt();
    Target.Path = Match.captured(3);
    return Target;
}

QSqlDatabase AddIBaseDatabase(const QString &Prefix)
{
    // The shared counter gives each connection a distinct name, e.g. TIBDatabase#1 and then
    // TIBDatabase#2, even across threads, so addDatabase never replaces a live connection.
    static std::atomic<int> Counter{0};
    const QString Name = QStringLiteral("%1#%2").arg(Prefix).arg(++Counter);
    return QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), Name);
}

void RemoveIBaseDatabase(const QString &ConnectionName)
{
    {
        // The handle lives in its own scope, so it is released before removeDatabase, which
        // expects no handle to the connection to remain.
        QSqlDatabase Db = QSqlDatabase::database(ConnectionName, false);
        if (Db.isOpen())
            Db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
}

void OpenIBase(QSqlDatabase &Db, const QString &ConnectionString, const QString &User,
               const QString &Password, const QString &Role)
{
    // An invalid handle means the QIBASE driver could not be loaded.
    if (!Db.isValid())
        throw EDatabaseError(QStringLiteral("Pilote de base de données QIBASE non disponible"));
    const TConnectionTarget Target = ParseConnectionString(ConnectionString);
    // Where paths have no drive letter, the client library would look the
    // letter up as a host name.
    if (!OSFiles::HasDriveLetters() && Target.Host.isEmpty() && IsDriveLetterPath(Target.Path))
        throw EDatabaseError(QStringLiteral("Le chemin de base de données « %1 » est un chemin Windows, "
                                            "introuvable sur ce poste. Indiquez le chemin de la base dans "
                                            "BaseName, ou le serveur et le chemin dans DBConnect, dans "
                                            "Vantrelo.ini")
                                 .arg(Target.Path));
    Db.setHostName(Target.Host);
    Db.setPort(Target.Port);
    Db.setDatabaseName(Target.Path);
    Db.setUserName(User);
    Db.setPassword(Password);
    // The role is passed as a connection option only when one is given; otherwise the options are
    // cleared.
    Db.setConnectOptions(Role.isEmpty() ? QString() : QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") + Role);
    bool Opened;
    {
        // UTF-8 file names apply only during the open call and end when the scope closes.
        TUtf8FileNames Utf8;
        Opened = Db.open();
    }
    if (!Opened)
        RaiseDatabaseError(Db.lastError());
}

QString DatabaseErrorText(const QSqlError &Error)
{
    const QString Text = Error.databaseText();
    // The server's own message is preferred; the driver's generic text is used only when the
    // server gave none.
    return Text.isEmpty() ? Error.text() : Text;
}

void RaiseDatabaseError(const QSqlError &Error)
{
    throw EDatabaseError(DatabaseErrorText(Error));
}

namespace {

// The driver keeps a connection whose server has gone "open", and every later
// statement fails the same way; closed here, the next action opens it again.
// Firebird reports such a loss, like any other fatal error, as SQLCODE -902.
[[noreturn]] void RaiseStatementError(const QSqlDatabase &Db, QSqlQuery &Query)
{
    const QSqlError Error = Query.lastError();
    if (Error.nativeErrorCode() == QLatin1String("-902")) {
        // The statement is released before the connection closes. Db is const here, so the close
        // goes through a copy of the handle.
        Query.clear();
        QSqlDatabase Lost = Db;
        Lost.close();
    }
    RaiseDatabaseError(Error);
}

void Run(const QSqlDatabase &Db, QSqlQuery &Query, const QString &Sql, const QVariantList &Params)
{
    bool Ok;
    // Without parameters the text runs directly; otherwise the values are bound by position in
    // list order.
    if (Params.isEmpty()) {
        Ok = Query.exec(Sql);
    } else {
        Ok = Query.prepare(Sql);
        if (Ok) {
            for (const QVariant &Value : Params)
                Query.addBindValue(Value);
            Ok = Query.exec();
        }
    }
    if (!Ok)
        RaiseStatementError(Db, Query);
}

} // namespace

int ExecuteStatement(const QSqlDatabase &Db, const QString &Sql, const QVariantList &Params,
                     TTransactionOptions Options)
{
    // The statement gets its own transaction, committed only after Execute returns without
    // raising.
    TClientTransaction Transaction(Db, Options);
    const int Rows = Transaction.Execute(Sql, Params);
    Transaction.Commit();
    return Rows;
}

int ExecuteInDriverTransaction(const QSqlDatabase &Db, const QString &Sql, const QVariantList &Params)
{
    // Runs inside whatever transaction the driver connection currently has, and commits nothing
    // itself.
    QSqlQuery Query(Db);
    Run(Db, Query, Sql, Params);
    return Query.numRowsAffected();
}

TRowSet ReadRows(const QSqlDatabase &Db, const QString &Sql, const QVariantList &Params)
{
    TRowSet Result;
    QSqlQuery Query(Db);
    // Forward-only is enough for reading the rows once, in order.
    Query.setForwardOnly(true);
    Run(Db, Query, Sql, Params);
    // Field names and types come from the record, so a query that returns no rows still yields its
    // fields.
    const QSqlRecord Record = Query.record();
    for (int I = 0; I < Record.count(); ++I)
        Result.Fields.append({Record.fieldName(I), Record.field(I).metaType()});
    while (Query.next()) {
        QVariantList Row;
        Row.reserve(Record.count());
        for (int I = 0; I < Record.count(); ++I)
            Row.append(Query.value(I));
        Result.Rows.append(Row);
    }
    // Some errors (a literal that does not convert) only show when fetching.
    if (Query.lastError().isValid())
        RaiseStatementError(Db, Query);
    // Rows come back in the order the server sent them, each holding one value per field, in field
    // order.
    return Result;
}
