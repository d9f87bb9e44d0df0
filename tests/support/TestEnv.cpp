#include "support/TestEnv.h"

#include <QDir>
#include <QTemporaryDir>

namespace TestEnv {

QString Dir()
{
    const QString Given = qEnvironmentVariable("QUILLET_TEST_DIR");
    if (!Given.isEmpty())
        return Given;
    static QTemporaryDir Fallback;
    return Fallback.path();
}

QString NewDir(const QString &Name)
{
    QDir Base(Dir());
    QDir(Base.filePath(Name)).removeRecursively();
    Base.mkpath(Name);
    return Base.filePath(Name);
}

QString SourceDir()
{
    const QString Given = qEnvironmentVariable("QUILLET_SOURCE_DIR");
    return Given.isEmpty() ? QStringLiteral(QUILLET_SOURCE_DIR_FALLBACK) : Given;
}

} // namespace TestEnv
