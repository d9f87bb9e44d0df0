#pragma once
// The tool's SQL connection as its main window stores it, on a test database.

#include "SqlExpr.h"
#include "Startup.h"

inline TSQLConnection *ToolConnection(QObject *Owner, const QString &Database)
{
    auto *Connection = new TSQLConnection(Owner);
    SetupToolConnection(*Connection);
    Connection->SetParam(QStringLiteral("Database"), Database);
    return Connection;
}
