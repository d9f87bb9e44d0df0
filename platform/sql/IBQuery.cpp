/*
 * Gives TSQLSource a database connection only inside an active transaction and runs statements in
 * it without committing. StartApply and EndApply bracket applying changes, starting and ending the
 * transaction only when none was active before.
 */
#include "IBQuery.h"

#include "Exception.h"
#include "SQLDriver.h"

QSqlDatabase TIBQuery::WorkDatabase()
{
    if (!FDatabase)
        throw EDatabaseError(QStringLiteral("Base de données non assignée"));
    if (!FTransaction)
        throw EDatabaseError(QStringLiteral("Transaction non assignée"));
    if (!FTransaction->Active())
        throw EDatabaseError(QStringLiteral("Transaction non active"));
    return FDatabase->Database();
}

int TIBQuery::RunStatement(const QString &Sql, const QVariantList &Params)
{
    return ExecuteInDriverTransaction(WorkDatabase(), Sql, Params);
}

void TIBQuery::StartApply()
{
    if (!FTransaction)
        throw EDatabaseError(QStringLiteral("Transaction non assignée"));
    // Records whether this apply opened the transaction, so that EndApply leaves a transaction
    // started by the caller open.
    FApplyStarted = !FTransaction->Active();
    if (FApplyStarted)
        FTransaction->StartTransaction();
}

void TIBQuery::EndApply(bool Commit)
{
    if (!FApplyStarted)
        return;
    // The flag is cleared before committing, so a commit or rollback that raises does not leave it
    // set.
    FApplyStarted = false;
    Commit ? FTransaction->Commit() : FTransaction->Rollback();
}
