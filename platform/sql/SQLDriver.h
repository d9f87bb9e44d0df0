#pragma once
// The one place that talks to Qt SQL's InterBase/Firebird driver: opening a
// connection from the suite's connection string, running a statement, reading
// a select's rows, and turning driver errors into EDatabaseError.

#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

// Where a connection string points: "host:path" and "host/port:path" name a
// server; anything else (a plain path, "C:\..." included) is a local file
// opened by the embedded engine. On Linux a "C:\..." file is refused at open.
struct TConnectionTarget {
    QString Host;
    int Port = -1;
    QString Path;
};
TConnectionTarget ParseConnectionString(const QString &ConnectionString);

// A new QSqlDatabase of the driver, under a connection name never used before.
QSqlDatabase AddIBaseDatabase(const QString &Prefix);
void RemoveIBaseDatabase(const QString &ConnectionName);

// Opens Db on the connection string; an empty role is not sent. A file path
// reaches the client library in the form it reads whatever the locale.
void OpenIBase(QSqlDatabase &Db, const QString &ConnectionString, const QString &User,
               const QString &Password, const QString &Role);

// The database's own message: databaseText(), or text() when that is empty.
QString DatabaseErrorText(const QSqlError &Error);
[[noreturn]] void RaiseDatabaseError(const QSqlError &Error);

// How a transaction of the data layer sees other transactions' work and locks.
struct TTransactionOptions {
    // Read committed (latest committed row versions) when true, else one
    // snapshot throughout.
    bool ReadCommitted = true;
    // Waits for a lock held by another transaction when true, else fails at once.
    bool WaitOnLocks = true;
};

// A statement without result set, in a transaction of its own (see
// ClientTransaction.h) committed before returning: a refused commit is rolled
// back and raised. Returns the rows an insert, update or delete touched, -1
// for other statements.
int ExecuteStatement(const QSqlDatabase &Db, const QString &Sql, const QVariantList &Params = {},
                     TTransactionOptions Options = {});
// A statement without result set inside the driver's running transaction
// (QSqlDatabase::transaction()), which the caller ends.
int ExecuteInDriverTransaction(const QSqlDatabase &Db, const QString &Sql, const QVariantList &Params = {});

struct TFieldDesc {
    QString Name;
    QMetaType Type;
};

// Every row of a select, copied; the driver's statement (and the transaction
// it holds for a select) is released before returning.
struct TRowSet {
    QList<TFieldDesc> Fields;
    QList<QVariantList> Rows;
};
TRowSet ReadRows(const QSqlDatabase &Db, const QString &Sql, const QVariantList &Params = {});
