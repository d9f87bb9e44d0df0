#include "SQLSource.h"

void TSQLSource::SetSQL(const QString &Sql)
{
    Close();
    FSQL = Sql;
}

int TSQLSource::ExecSQL()
{
    FRowsAffected = ExecuteStatement(WorkDatabase(), FSQL, FParams);
    return FRowsAffected;
}

int TSQLSource::ExecuteUpdate(const QString &Sql, const QVariantList &Params)
{
    return ExecuteStatement(WorkDatabase(), Sql, Params);
}

void TSQLSource::InternalOpen()
{
    SetData(ReadRows(WorkDatabase(), FSQL, FParams));
}
