#pragma once
// The tool's SQL connection as its main window stores it, on a test database.

#include "SqlExpr.h"

#include <QStringList>

inline TSQLConnection *ToolConnection(QObject *Owner, const QString &Database)
{
    auto *Connection = new TSQLConnection(Owner);
    Connection->SetConnectionName(QStringLiteral("TEST"));
    Connection->SetDriverName(QStringLiteral("Interbase"));
    Connection->SetLoginPrompt(false);
    Connection->SetParams({
        QStringLiteral("DriverName=Interbase"), QStringLiteral("Database=C:\\Vantrelo\\Database\\data.gdb"),
        QStringLiteral("RoleName=RoleName"), QStringLiteral("User_Name=tolvik"), QStringLiteral("Password=tolvik"),
        QStringLiteral("ServerCharSet="), QStringLiteral("SQLDialect=3"), QStringLiteral("BlobSize=-1"),
        QStringLiteral("CommitRetain=False"), QStringLiteral("WaitOnLocks=True"),
        QStringLiteral("ErrorResourceFile="), QStringLiteral("LocaleCode=0000"),
        QStringLiteral("Interbase TransIsolation=ReadCommited"), QStringLiteral("Trim Char=False")});
    Connection->SetParam(QStringLiteral("Database"), Database);
    return Connection;
}
