/*
 * Finds and fills the test's folder, and changes process-wide settings for a bounded time. Dir
 * prefers QUILLET_TEST_DIR and otherwise uses one temporary folder per process; the file and
 * locale helpers build paths under it. ScopedLocale and FileSizeLimit save the current setting
 * when constructed and restore it when destroyed, so their lifetime bounds the change.
 */
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTest>
#include <QTemporaryDir>
#include <clocale>
#include <csignal>
#include <sys/resource.h>

namespace TestEnv {

QString Dir()
{
    const QString Given = qEnvironmentVariable("QUILLET_TEST_DIR");
    if (!Given.isEmpty())
        return Given;
    // Made on the first call only. Every later call returns the same path, and the folder is
    // removed when the process ends.
    static QTemporaryDir Fallback;
    return Fallback.path();
}

QString NewDir(const QString &Name)
{
    QDir Base(Dir());
    // A leftover folder of the same name is removed first, so the folder returned is empty.
    QDir(Base.filePath(Name)).removeRecursively();
    Base.mkpath(Name);
    return Base.filePath(Name);
}

QString SourceDir()
{
    const QString Given = qEnvironmentVariable("QUILLET_SOURCE_DIR");
    // Without the variable, the path compiled into the build is used.
    return Given.isEmpty() ? QStringLiteral(QUILLET_SOURCE_DIR_FALLBACK) : Given;
}

QByteArray ReadFile(const QString &Path)
{
    QFile File(Path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

void WriteFile(const QString &Path, const QByteArray &Content)
{
    QFile File(Path);
    // On failure these macros only return from this helper; the caller goes on.
    QVERIFY2(File.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(Path));
    QCOMPARE(File.write(Content), Content.size());
}

QByteArray SystemBytes(const QString &Text)
{
    return QStringEncoder(QStringConverter::System).encode(Text);
}

QByteArray EightBitLocale()
{
    const QByteArray Name = "fr_FR.ISO-8859-1";
    const QString Folder = QDir(Dir()).filePath(QStringLiteral("locales"));
    const QString Made = Folder + u'/' + QString::fromLatin1(Name);
    // localedef runs only when the compiled locale is absent, so later calls reuse it. Its exit
    // status is not checked; a failure shows up as ScopedLocale::Ok() being false.
    if (!QFileInfo::exists(Made + QStringLiteral("/LC_CTYPE"))) {
        QDir().mkpath(Folder);
        QProcess::execute(QStringLiteral("localedef"),
                          {QStringLiteral("-i"), QStringLiteral("fr_FR"), QStringLiteral("-f"),
                           QStringLiteral("ISO-8859-1"), Made});
    }
    // Set on every call, so setlocale looks in this folder.
    qputenv("LOCPATH", QFile::encodeName(Folder));
    return Name;
}

// FPrevious is declared first and so is taken before the change. It is copied because the pointer
// setlocale returns may be overwritten by the next call.
ScopedLocale::ScopedLocale(const QByteArray &Name)
    : FPrevious(std::setlocale(LC_ALL, nullptr)), FOk(std::setlocale(LC_ALL, Name.constData()) != nullptr)
{
}

ScopedLocale::~ScopedLocale()
{
    std::setlocale(LC_ALL, FPrevious.constData());
}

FileSizeLimit::FileSizeLimit(long long Bytes)
{
    rlimit Limit {};
    // Only the soft limit changes; the hard limit is kept. SIGXFSZ is ignored so that an oversize
    // write returns an error instead of ending the process, and the previous handler is kept for
    // the destructor.
    getrlimit(RLIMIT_FSIZE, &Limit);
    FPrevious = static_cast<long long>(Limit.rlim_cur);
    FHandler = std::signal(SIGXFSZ, SIG_IGN);
    Limit.rlim_cur = static_cast<rlim_t>(Bytes);
    setrlimit(RLIMIT_FSIZE, &Limit);
}

FileSizeLimit::~FileSizeLimit()
{
    // The limits are read again so the hard limit stays as it is now, then the soft limit and the
    // signal handler are put back.
    rlimit Limit {};
    getrlimit(RLIMIT_FSIZE, &Limit);
    Limit.rlim_cur = static_cast<rlim_t>(FPrevious);
    setrlimit(RLIMIT_FSIZE, &Limit);
    std::signal(SIGXFSZ, FHandler);
}

} // namespace TestEnv
