#pragma once
// The suite's client dataset: runs SQL text against a bound connection in one
// call (statement, select, select handed back, one value), with one committed
// transaction per action on a native database, optional key-only update
// resolution on "ID", and optional conversion of lost-network errors.

#include "DBClient.h"
#include "Exception.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "Provider.h"
#include "SqlExpr.h"

#include <QPointer>
#include <QVariant>

// A database error that meant the connection to the server was lost; the
// bound connection has been closed and the caller reconnects to go on.
class TNetWorkDatabaseException : public Exception {
public:
    TNetWorkDatabaseException(const QString &Message, bool NetworkLost);
    bool NetworkLost() const { return FNetworkLost; }

private:
    bool FNetworkLost;
};

// Copied into each client dataset when it is created; off unless a program
// turns it on before creating its datasets.
extern bool DefaultNetworkCheck;

// SQL access as the suite's units ask for it. Holding one neither keeps the
// component alive nor frees it.
class ISQLAccess {
public:
    virtual void ExecSQL(const QString &Sql) = 0;
    virtual void OpenSQL(const QString &Sql) = 0;
    virtual void SetText(const QString &Value) = 0;
    virtual QString text() const = 0;
    virtual QVariant SelectValue(const QString &Sql) = 0;
    virtual TDataSet *AsDataSet() = 0;
    virtual void ResetView() = 0;

protected:
    ~ISQLAccess() = default;
};

class TKavClientDataSet : public TClientDataSet, public ISQLAccess {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE SetText)
    Q_PROPERTY(bool DefaultReconcileError READ DefaultReconcileError WRITE SetDefaultReconcileError)
    Q_PROPERTY(bool CommitEachAction READ CommitEachAction WRITE SetCommitEachAction)
    Q_PROPERTY(bool IdKeyOnly READ IdKeyOnly WRITE SetIdKeyOnly)
public:
    explicit TKavClientDataSet(QObject *Owner = nullptr);

    // A TSQLConnection binds as SQL connection, a TIBDatabase as native
    // database; anything else, nullptr included, binds nothing. Each binding
    // frees the provider and queries of the one before.
    void SetConnection(QObject *Connection);
    void BindSQLConnection(TSQLConnection *Connection);
    void BindIBDatabase(TIBDatabase *Database);
    void AttachProvider(TDataSetProvider *Provider);

    void ExecSQL(const QString &Sql) override;
    // Afterwards the dataset is open on the first of all the select's rows.
    void OpenSQL(const QString &Sql) override;
    // The dataset itself, valid until the component's next operation.
    TDataSet *OpenQuery(const QString &Sql);
    // The first field of the first row; an invalid QVariant when no row.
    QVariant SelectValue(const QString &Sql) override;
    TDataSet *AsDataSet() override { return this; }
    // Closes, then drops filter and index settings.
    void ResetView() override;

    QString text() const override { return CommandText(); }
    void SetText(const QString &Value) override;

    bool DefaultReconcileError() const { return FDefaultReconcileError; }
    void SetDefaultReconcileError(bool Value) { FDefaultReconcileError = Value; }
    bool CommitEachAction() const { return FCommitEachAction; }
    void SetCommitEachAction(bool Value) { FCommitEachAction = Value; }
    bool IdKeyOnly() const { return FIdKeyOnly; }
    // True sets key-only resolution up; False leaves an earlier set-up in force.
    void SetIdKeyOnly(bool Value);

    bool NetworkCheck() const { return FNetworkCheck; }
    void SetNetworkCheck(bool Value) { FNetworkCheck = Value; }
    const QString &NetworkErrorText() const { return FNetworkErrorText; }
    const QString &LastReconcileError() const { return FLastReconcileError; }

    // True when the check is on and the message tells of a lost network.
    // Not a mere test: it then closes the bound database and connection.
    bool IsNetworkError(const QString &Message);

    TDataSetProvider *OwnProvider() const { return FOwnProvider; }
    TSQLQuery *OwnQuery() const { return FOwnQuery; }
    TSQLConnection *BoundConnection() const { return FBoundConnection; }
    TIBQuery *OwnIBQuery() const { return FOwnIBQuery; }
    TIBTransaction *OwnIBTransaction() const { return FOwnIBTransaction; }
    TIBDatabase *BoundIBDatabase() const { return FBoundIBDatabase; }

    void SetActive(bool Value) override;
    void Execute() override;

protected:
    void InternalOpen() override;

private:
    void ReconcileErrorHandler(TClientDataSet *DataSet, const EReconcileError &E, TUpdateKind UpdateKind,
                               TReconcileAction &Action);
    void ReleaseBinding();
    void MarkIdKey(TDataSet *DataSet);
    void TransactionStep();
    void CommitAfterAction();
    [[noreturn]] void RaiseConverted(const Exception &E);

    QPointer<TDataSetProvider> FOwnProvider;
    bool FIdKeyOnly = false;
    QPointer<TSQLQuery> FOwnQuery;
    QPointer<TSQLConnection> FBoundConnection;
    QPointer<TIBQuery> FOwnIBQuery;
    QPointer<TIBTransaction> FOwnIBTransaction;
    QPointer<TIBDatabase> FBoundIBDatabase;
    bool FCommitEachAction = true;
    bool FDefaultReconcileError = false;
    QString FLastReconcileError;
    bool FNetworkCheck;
    QString FNetworkErrorText;
};
