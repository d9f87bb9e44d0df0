/*
 * Joins by plain text without normalising: "a/" and "b" give "a/b", never "a//b".
 */
#include "FilePaths.h"

QString AppendPathName(const QString &Directory, const QString &Name, QChar Separator)
{
    if (Directory.isEmpty())
        return Name;
    if (Directory.endsWith(Separator))
        return Directory + Name;
    return Directory + Separator + Name;
}
