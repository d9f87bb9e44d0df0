#pragma once
// The framework's SQL connection and query, over Qt SQL's InterBase/Firebird
// driver. Which stored parameters the driver honours: docs/database.md.

#include "SQLSource.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

class TClientTransaction;

class TSQLConnection : public QObject {
    Q_OBJECT
public:
    explicit TSQLConnection(QObject *Owner = nullptr);
    ~TSQLConnection() override;

    QString ConnectionName() const { return FConnectionName; }
    void SetConnectionName(const QString &Value) { FConnectionName = Value; }
    QString DriverName() const { return FDriverName; }
    void SetDriverName(const QString &Value) { FDriverName = Value; }
    QString LibraryName() const { return FLibraryName; }
    void SetLibraryName(const QString &Value) { FLibraryName = Value; }
    QString VendorLib() const { return FVendorLib; }
    void SetVendorLib(const QString &Value) { FVendorLib = Value; }
    QString GetDriverFunc() const { return FGetDriverFunc; }
    void SetGetDriverFunc(const QString &Value) { FGetDriverFunc = Value; }
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool Value) { FLoginPrompt = Value; }
    bool KeepConnection() const { return FKeepConnection; }
    void SetKeepConnection(bool Value) { FKeepConnection = Value; }

    // "Name=Value" entries in their stored order.
    const QStringList &Params() const { return FParams; }
    void SetParams(const QStringList &Params) { FParams = Params; }
    // The value of a parameter, names compared without regard to case.
    QString Param(const QString &Name) const;
    // Replaces the entry of that name in place, or appends one.
    void SetParam(const QString &Name, const QString &Value);

    // Raises EDatabaseError with the database's message when it cannot open.
    void Open();
    void Close();
    bool Connected() const;

    // The driver connection, opened first when closed.
    QSqlDatabase Database();

    // What the stored "Interbase TransIsolation" and "WaitOnLocks" ask of the
    // transactions that change data (RepeatableRead: one snapshot;
    // ReadCommited, DirtyRead or none: read committed; WaitOnLocks=False: no
    // wait).
    TTransactionOptions TransactionOptions() const;

private:
    QString FConnectionName;
    QString FDriverName;
    QString FLibraryName;
    QString FVendorLib;
    QString FGetDriverFunc;
    bool FLoginPrompt = true;
    bool FKeepConnection = true;
    QStringList FParams;
    QString FDriverConnection;
};

// Its statements run in transactions of the data layer: each one in its own,
// committed at once, or all those of an apply in one.
class TSQLQuery : public TSQLSource {
    Q_OBJECT
public:
    explicit TSQLQuery(QObject *Owner = nullptr);
    ~TSQLQuery() override;

    TSQLConnection *SQLConnection() const { return FSQLConnection; }
    void SetSQLConnection(TSQLConnection *Connection) { FSQLConnection = Connection; }

    void StartApply() override;
    void EndApply(bool Commit) override;

protected:
    QSqlDatabase WorkDatabase() override;
    int RunStatement(const QString &Sql, const QVariantList &Params) override;

private:
    QPointer<TSQLConnection> FSQLConnection;
    // The running apply's transaction.
    std::unique_ptr<TClientTransaction> FApply;
};
