/*
 * Joins a control's condition onto SQL, with the connector only after existing text.
 */
#include "KavControlsInterface.h"

void AppendSQLCondition(QString &SQL, IKavSQLControl &Control)
{
    if (SQL.isEmpty())
        SQL = Control.GetSQLCondition(false);
    else
        SQL += Control.GetSQLCondition(true);
}
