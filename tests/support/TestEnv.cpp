#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTest>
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

QByteArray ReadFile(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

void WriteFile(const QString &Path, const QByteArray &Content)
{
    QFile File(Path);
    QVERIFY2(File.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(Path));
    QCOMPARE(File.write(Content), Content.size());
}

QByteArray SystemBytes(const QString &Text)
{
    return QStringEncoder(QStringConverter::System).encode(Text);
}

} // namespace TestEnv
