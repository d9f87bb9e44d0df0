/*
 * Binds a client dataset either to a SQL connection or to a native database. It does this by
 * creating its own provider and query, plus a transaction in the native case, and then runs each
 * SQL action through that provider. Every action follows one order: transaction step, view reset,
 * command text, open or execute, then commit. SetActive, InternalOpen and Execute send database
 * errors through RaiseConverted, which closes the bound connection and turns lost-network messages
 * into TNetWorkDatabaseException. Key-only resolution hangs an AfterOpen handler on the own query,
 * and that handler flags the ID field.
 */
#include "KavClientDataSet.h"

#include "RecError.h"

// Read once per dataset, in the constructor; changing it later leaves datasets that already exist
// as they were.
bool DefaultNetworkCheck = false;

TNetWorkDatabaseException::TNetWorkDatabaseException(const QString &Message, bool NetworkLost)
    : Exception(Message), FNetworkLost(NetworkLost)
{
}

TKavClientDataSet::TKavClientDataSet(QObject *Owner) : TClientDataSet(Owner)
{
    FCommitEachAction = true;
    // A handler assigned before this point is kept; the own handler only fills an empty slot.
    if (!OnReconcileError)
        OnReconcileError = [this](TClientDataSet *DataSet, const EReconcileError &E, TUpdateKind UpdateKind,
                                  TReconcileAction &Action) {
            ReconcileErrorHandler(DataSet, E, UpdateKind, Action);
        };
    // The message is compared after its A to Z letters are lowered, so this text must itself be
    // lower case to ever match.
    FNetworkErrorText = QStringLiteral("unable to complete network");
    FNetworkCheck = DefaultNetworkCheck;
}

void TKavClientDataSet::SetConnection(QObject *Connection)
{
    if (auto *Sql = qobject_cast<TSQLConnection *>(Connection))
        BindSQLConnection(Sql);
    else if (auto *Ib = qobject_cast<TIBDatabase *>(Connection))
        BindIBDatabase(Ib);
}

void TKavClientDataSet::ReleaseBinding()
{
    // A new binding replaces the earlier one whole: its provider and queries
    // would otherwise stay, idle, until the component is freed.
    delete FOwnProvider.data();
    delete FOwnQuery.data();
    delete FOwnIBQuery.data();
    delete FOwnIBTransaction.data();
    // The connection and the database are not owned, so only the pointers are dropped. The deletes
    // above null their QPointers themselves, and deleting a null pointer does nothing, so this
    // also runs when nothing was bound yet.
    FBoundConnection = nullptr;
    FBoundIBDatabase = nullptr;
}

void TKavClientDataSet::BindSQLConnection(TSQLConnection *Connection)
{
    ReleaseBinding();
    FBoundConnection = Connection;
    auto *Provider = new TDataSetProvider(this);
    Provider->SetOptions(poAllowCommandText);
    AttachProvider(Provider);
    FOwnQuery = new TSQLQuery(this);
    FOwnQuery->SetSQLConnection(Connection);
    Provider->SetDataSet(FOwnQuery);
    // Reapplies key-only resolution to the query just created, since the AfterOpen handler of the
    // old query was deleted with it.
    SetIdKeyOnly(FIdKeyOnly);
}

void TKavClientDataSet::BindIBDatabase(TIBDatabase *Database)
{
    ReleaseBinding();
    FBoundIBDatabase = Database;
    FOwnIBQuery = new TIBQuery(this);
    FOwnIBTransaction = new TIBTransaction(this);
    auto *Provider = new TDataSetProvider(this);
    FOwnIBTransaction->SetDefaultDatabase(Database);
    FOwnIBQuery->SetTransaction(FOwnIBTransaction);
    FOwnIBQuery->SetDatabase(Database);
    Provider->SetDataSet(FOwnIBQuery);
    Provider->SetOptions(poAllowCommandText);
    AttachProvider(Provider);
    SetIdKeyOnly(FIdKeyOnly);
}

void TKavClientDataSet::AttachProvider(TDataSetProvider *Provider)
{
    FOwnProvider = Provider;
    SetProvider(Provider);
}

void TKavClientDataSet::SetIdKeyOnly(bool Value)
{
    FIdKeyOnly = Value;
    if (!Value)
        return;
    if (FOwnProvider)
        FOwnProvider->SetUpdateMode(upWhereKeyOnly);
    // After a binding only one of the two queries exists; the native query is taken when it is
    // set.
    TSQLSource *Source = FOwnIBQuery ? static_cast<TSQLSource *>(FOwnIBQuery.data()) : FOwnQuery.data();
    if (Source)
        Source->AfterOpen = [this](TDataSet *DataSet) { MarkIdKey(DataSet); };
}

void TKavClientDataSet::MarkIdKey(TDataSet *)
{
    TSQLSource *Source = FOwnIBQuery ? static_cast<TSQLSource *>(FOwnIBQuery.data()) : FOwnQuery.data();
    if (!Source)
        return;
    // With upWhereKeyOnly and pfInKey, updates and deletes locate their row by ID alone; a select
    // without an ID column leaves every field's flags as they were.
    if (TField *Field = Source->FindField(QStringLiteral("ID")))
        Field->SetProviderFlags({pfInUpdate, pfInWhere, pfInKey});
}

void TKavClientDataSet::TransactionStep()
{
    if (!FOwnIBQuery || !FOwnIBTransaction)
        return;
    // With CommitEachAction, work left open by an earlier action is committed first; without it,
    // an active transaction carries on and a new one is started only when none is active.
    if (FCommitEachAction && FOwnIBTransaction->Active())
        FOwnIBTransaction->Commit();
    if (!FOwnIBTransaction->Active())
        FOwnIBTransaction->StartTransaction();
}

void TKavClientDataSet::CommitAfterAction()
{
    // Without CommitEachAction the transaction stays open after the action, to be carried into the
    // next one.
    if (FOwnIBQuery && FOwnIBTransaction && FCommitEachAction)
        FOwnIBTransaction->Commit();
}

void TKavClientDataSet::ExecSQL(const QString &Sql)
{
    TransactionStep();
    // The dataset must be closed before its command text changes; the filter and index settings of
    // the previous query are dropped along with it.
    ResetView();
    SetCommandText(Sql);
    Execute();
    CommitAfterAction();
}

void TKavClientDataSet::OpenSQL(const QString &Sql)
{
    TransactionStep();
    ResetView();
    SetCommandText(Sql);
    SetActive(true);
    CommitAfterAction();
}

TDataSet *TKavClientDataSet::OpenQuery(const QString &Sql)
{
    OpenSQL(Sql);
    return this;
}

QVariant TKavClientDataSet::SelectValue(const QString &Sql)
{
    QVariant Result;
    OpenSQL(Sql);
    // Opening leaves the cursor on the first row, so the first field holds column one of row one.
    if (RecordCount() > 0)
        Result = Fields().front()->Value();
    return Result;
}

void TKavClientDataSet::ResetView()
{
    Close();
    SetFilter(QString());
    SetFiltered(false);
    IndexDefs().Clear();
    SetIndexName(QString());
}

void TKavClientDataSet::SetText(const QString &Value)
{
    Close();
    SetCommandText(Value);
}

bool TKavClientDataSet::IsNetworkError(const QString &Message)
{
    if (!FNetworkCheck)
        return false;
    QString Lower = Message;
    // Only ASCII capitals are lowered: "Unable to complete network request" becomes "unable to
    // complete network request" and so contains the configured text.
    for (QChar &C : Lower)
        if (C >= QLatin1Char('A') && C <= QLatin1Char('Z'))
            C = QChar(C.unicode() + ('a' - 'A'));
    if (!Lower.contains(FNetworkErrorText))
        return false;
    try {
        if (FBoundIBDatabase)
            FBoundIBDatabase->Close();
        if (FBoundConnection)
            FBoundConnection->Close();
    } catch (const Exception &) {
        // The connection is gone either way; the caller learns it from the
        // network exception.
    }
    return true;
}

void TKavClientDataSet::RaiseConverted(const Exception &E)
{
    if (IsNetworkError(E.Message()))
        throw TNetWorkDatabaseException(E.Message(), true);
    // Called only from catch blocks here, so a message that is not a network error lets the caught
    // exception go on unchanged.
    throw;
}

void TKavClientDataSet::SetActive(bool Value)
{
    try {
        // Points the dataset at its own provider again before each open.
        if (Value && FOwnProvider)
            AttachProvider(FOwnProvider);
        TClientDataSet::SetActive(Value);
    } catch (const Exception &E) {
        RaiseConverted(E);
    }
}

void TKavClientDataSet::InternalOpen()
{
    try {
        TClientDataSet::InternalOpen();
    } catch (const Exception &E) {
        RaiseConverted(E);
    }
}

void TKavClientDataSet::Execute()
{
    try {
        if (FOwnProvider)
            AttachProvider(FOwnProvider);
        TClientDataSet::Execute();
    } catch (const Exception &E) {
        RaiseConverted(E);
    }
}

void TKavClientDataSet::ReconcileErrorHandler(TClientDataSet *DataSet, const EReconcileError &E,
                                              TUpdateKind UpdateKind, TReconcileAction &Action)
{
    FLastReconcileError = E.Message();
    // With the default handling off, Action keeps whatever value the caller passed in; the message
    // is recorded in both cases.
    if (FDefaultReconcileError)
        Action = TReconcileErrorForm::HandleReconcileError(DataSet, UpdateKind, E);
}
