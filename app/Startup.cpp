/*
 * Two set-up steps: PrepareToolProcess, run once before the window exists, and
 * SetupToolConnection, which the window's constructor applies to its connection before FormCreate
 * opens it with the configured path.
 */
#include "Startup.h"

#include "Application.h"
#include "FbClient.h"
#include "FormatSettings.h"
#include "OSFiles.h"
#include "SqlExpr.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLocale>

void PrepareToolProcess()
{
    // Comes first, so that it holds for every connection the process opens.
    BoundConnectionWait();
    OSFiles::FailWritesPastSizeLimit();
    Application::QuitOnTerminationSignals();
    Application::SetTitle(QStringLiteral("Quillet"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillet.svg")));
    // Month and day names of the calendars follow the regional settings too.
    QLocale::setDefault(RegionalLocale());
    // The window's stored font; where the system lacks it, a sans serif of
    // close metrics keeps the fixed layout readable.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Arial")});
}

void SetupToolConnection(TSQLConnection &Connection)
{
    Connection.SetConnectionName(QStringLiteral("TEST"));
    Connection.SetDriverName(QStringLiteral("Interbase"));
    Connection.SetGetDriverFunc(QStringLiteral("getSQLDriverINTERBASE"));
    Connection.SetLibraryName(QStringLiteral("dbexpint.dll"));
    Connection.SetVendorLib(QStringLiteral("gds32.dll"));
    // With no prompt, Open uses the user and password from these parameters.
    Connection.SetLoginPrompt(false);
    // The Database entry here is only the stored default; FormCreate sets the configured path
    // before the first Open.
    Connection.SetParams({
        QStringLiteral("DriverName=Interbase"),
        QStringLiteral("Database=C:\\Vantrelo\\Database\\data.gdb"),
        QStringLiteral("RoleName=RoleName"),
        QStringLiteral("User_Name=tolvik"),
        QStringLiteral("Password=tolvik"),
        QStringLiteral("ServerCharSet="),
        QStringLiteral("SQLDialect=3"),
        QStringLiteral("BlobSize=-1"),
        QStringLiteral("CommitRetain=False"),
        QStringLiteral("WaitOnLocks=True"),
        QStringLiteral("ErrorResourceFile="),
        QStringLiteral("LocaleCode=0000"),
        QStringLiteral("Interbase TransIsolation=ReadCommited"),
        QStringLiteral("Trim Char=False"),
    });
}
