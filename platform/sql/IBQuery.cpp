#include "IBQuery.h"

#include "Exception.h"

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

void TIBQuery::StartApply()
{
    if (!FTransaction)
        throw EDatabaseError(QStringLiteral("Transaction non assignée"));
    FApplyStarted = !FTransaction->Active();
    if (FApplyStarted)
        FTransaction->StartTransaction();
}

void TIBQuery::EndApply(bool Commit)
{
    if (!FApplyStarted)
        return;
    FApplyStarted = false;
    Commit ? FTransaction->Commit() : FTransaction->Rollback();
}
