/*
 * Qt-facing wrappers over ClientLibrary: each forwards to the same-named step, converting QString
 * arguments and results through std::string. IsDriveLetterPath checks its path itself.
 */
#include "FbClient.h"

#include <QRegularExpression>

bool IsDriveLetterPath(const QString &Path)
{
    // Only the start of the path is tested, so "C:" and "c:\base" match but "srv:C:\base" does
    // not.
    static const QRegularExpression Drive(QStringLiteral(R"(^[A-Za-z]:)"));
    return Drive.match(Path).hasMatch();
}

void BoundConnectionWait(int Seconds)
{
    ClientLibrary::BoundConnectionWait(Seconds);
}

QString EngineRootFolder()
{
    return QString::fromStdString(ClientLibrary::EngineRootFolder());
}

QString PrivateClientFolder(const QString &Base)
{
    return QString::fromStdString(ClientLibrary::PrivateClientFolder(Base.toStdString()));
}

bool PrepareClientFolder(const QString &Folder, const QString &EngineRoot, int Seconds)
{
    return ClientLibrary::PrepareClientFolder(Folder.toStdString(), EngineRoot.toStdString(), Seconds);
}
