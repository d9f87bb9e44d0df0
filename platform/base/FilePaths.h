#pragma once
// Joining a directory and a name, for paths in either the Windows or the
// POSIX spelling.

#include <QChar>
#include <QString>

// Name alone when Directory is empty; else Directory, Separator unless
// Directory already ends with it, and Name.
QString AppendPathName(const QString &Directory, const QString &Name, QChar Separator);
