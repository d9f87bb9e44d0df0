/*
 * Delegates to the subclass hooks: rows are read through WorkDatabase, and statements run through
 * RunStatement.
 */
#include "SQLSource.h"

void TSQLSource::SetSQL(const QString &Sql)
{
    Close();
    FSQL = Sql;
}

int TSQLSource::ExecSQL()
{
    // Cleared first, so a run that throws leaves -1 rather than the previous count.
    FRowsAffected = -1;
    FRowsAffected = RunStatement(FSQL, FParams);
    return FRowsAffected;
}

int TSQLSource::ExecuteUpdate(const QString &Sql, const QVariantList &Params)
{
    return RunStatement(Sql, Params);
}

void TSQLSource::InternalOpen()
{
    SetData(ReadRows(WorkDatabase(), FSQL, FParams));
}
