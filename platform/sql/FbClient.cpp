#include "FbClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool IsDriveLetterPath(const QString &Path)
{
    static const QRegularExpression Drive(QStringLiteral(R"(^[A-Za-z]:)"));
    return Drive.match(Path).hasMatch();
}

#ifdef Q_OS_WIN

void BoundConnectionWait(int Seconds)
{
    Q_UNUSED(Seconds);
}

QString EngineRootFolder()
{
    return {};
}

QString PrivateClientFolder(const QString &Base)
{
    Q_UNUSED(Base);
    return {};
}

bool PrepareClientFolder(const QString &Folder, const QString &EngineRoot, int Seconds)
{
    Q_UNUSED(Folder);
    Q_UNUSED(EngineRoot);
    Q_UNUSED(Seconds);
    return false;
}

TUtf8FileNames::TUtf8FileNames() = default;
TUtf8FileNames::~TUtf8FileNames() = default;

#else

namespace {

QString TempName(const QString &Path)
{
    return Path + QStringLiteral(".%1.tmp").arg(::getpid());
}

// Path becomes a symbolic link to Target, in one step.
bool LinkTo(const QString &Path, const QString &Target)
{
    const QByteArray Wanted = QFile::encodeName(Target);
    char Current[4096];
    const ssize_t Length = ::readlink(QFile::encodeName(Path).constData(), Current, sizeof Current);
    if (Length == Wanted.size() && QByteArray(Current, Length) == Wanted)
        return true;
    const QByteArray Temp = QFile::encodeName(TempName(Path));
    ::unlink(Temp.constData());
    return ::symlink(Wanted.constData(), Temp.constData()) == 0
        && ::rename(Temp.constData(), QFile::encodeName(Path).constData()) == 0;
}

// A copy of Source at Path, refreshed when the source changed (a package
// upgrade). The engine ignores a module reached through a symbolic link, so
// its character-set library must be a file of the folder.
bool CopyModule(const QString &Source, const QString &Path)
{
    struct stat From, To;
    if (::stat(QFile::encodeName(Source).constData(), &From) != 0)
        return false;
    if (::lstat(QFile::encodeName(Path).constData(), &To) == 0 && S_ISREG(To.st_mode) && To.st_size == From.st_size
        && To.st_mtim.tv_sec == From.st_mtim.tv_sec && To.st_mtim.tv_nsec == From.st_mtim.tv_nsec)
        return true;
    const QString Temp = TempName(Path);
    QFile::remove(Temp);
    if (!QFile::copy(Source, Temp))
        return false;
    const timespec Times[2] = {From.st_atim, From.st_mtim};
    if (::utimensat(AT_FDCWD, QFile::encodeName(Temp).constData(), Times, 0) != 0
        || ::rename(QFile::encodeName(Temp).constData(), QFile::encodeName(Path).constData()) != 0) {
        QFile::remove(Temp);
        return false;
    }
    return true;
}

// A real folder of Path whose shared objects are copies and whose other
// entries lead to Source's.
bool MirrorModules(const QString &Source, const QString &Path)
{
    // Never a link: the copies would be written into the folder it leads to.
    const QByteArray Name = QFile::encodeName(Path);
    struct stat Status;
    if (::lstat(Name.constData(), &Status) == 0 && !S_ISDIR(Status.st_mode) && ::unlink(Name.constData()) != 0)
        return false;
    if (::mkdir(Name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const QFileInfoList Entries = QDir(Source).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &Entry : Entries) {
        const QString Target = QDir(Path).filePath(Entry.fileName());
        const bool Module = Entry.isFile() && Entry.fileName().contains(QLatin1String(".so"));
        if (!(Module ? CopyModule(Entry.filePath(), Target) : LinkTo(Target, Entry.filePath())))
            return false;
    }
    return true;
}

} // namespace

QString EngineRootFolder()
{
    QStringList Candidates;
    for (const QString &Arch : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        Candidates << QStringLiteral("/usr/lib/%1/firebird/3.0").arg(Arch);
    Candidates << QStringLiteral("/usr/lib/firebird/3.0") << QStringLiteral("/opt/firebird");
    for (const QString &Candidate : Candidates)
        if (QFile::exists(Candidate + QStringLiteral("/firebird.msg")))
            return Candidate;
    return {};
}

QString PrivateClientFolder(const QString &Base)
{
    if (Base.isEmpty() || !QDir().mkpath(Base))
        return {};
    const QString Folder = QDir(Base).filePath(QStringLiteral("quillet-fbclient"));
    const QByteArray Name = QFile::encodeName(Folder);
    if (::mkdir(Name.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Made earlier, or planted by someone else: only a folder of ours that
    // nobody else may enter will do.
    struct stat Status;
    if (::lstat(Name.constData(), &Status) != 0 || !S_ISDIR(Status.st_mode) || Status.st_uid != ::getuid()
        || (Status.st_mode & 077) != 0)
        return {};
    return Folder;
}

bool PrepareClientFolder(const QString &Folder, const QString &EngineRoot, int Seconds)
{
    const QDir Root(EngineRoot);
    const QDir Dir(Folder);
    // The engine finds its libraries (lib/) in its own folder when ours
    // lacks them; intl/ is named from the folder the client is pointed at.
    const QStringList Own{QStringLiteral("firebird.conf"), QStringLiteral("intl"), QStringLiteral("lib")};
    for (const QFileInfo &Entry : Root.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (!Own.contains(Entry.fileName()) && !LinkTo(Dir.filePath(Entry.fileName()), Entry.filePath()))
            return false;
    if (Root.exists(QStringLiteral("intl"))
        && !MirrorModules(Root.filePath(QStringLiteral("intl")), Dir.filePath(QStringLiteral("intl"))))
        return false;

    QString Conf;
    const QString System = Root.filePath(QStringLiteral("firebird.conf"));
    if (QFile::exists(System))
        Conf += QStringLiteral("include %1\n").arg(System);
    Conf += QStringLiteral("ConnectionTimeout = %1\n").arg(Seconds);
    QSaveFile File(Dir.filePath(QStringLiteral("firebird.conf")));
    return File.open(QIODevice::WriteOnly) && File.write(Conf.toUtf8()) >= 0 && File.commit();
}

void BoundConnectionWait(int Seconds)
{
    if (qEnvironmentVariableIsSet("FIREBIRD"))
        return;
    const QString Root = EngineRootFolder();
    if (Root.isEmpty())
        return;
    QString Cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (Cache.isEmpty() && qEnvironmentVariableIsSet("HOME"))
        Cache = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral(".cache"));
    for (const QString &Base : {qEnvironmentVariable("XDG_RUNTIME_DIR"), Cache}) {
        const QString Folder = PrivateClientFolder(Base);
        if (!Folder.isEmpty() && PrepareClientFolder(Folder, Root, Seconds)) {
            qputenv("FIREBIRD", QFile::encodeName(Folder));
            return;
        }
    }
}

TUtf8FileNames::TUtf8FileNames()
{
    if (qstrcmp(::nl_langinfo(CODESET), "UTF-8") == 0)
        return;
    const locale_t Base = ::duplocale(::uselocale(locale_t(nullptr)));
    if (Base == locale_t(nullptr))
        return;
    locale_t Utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", Base);
    if (Utf8 == locale_t(nullptr)) {
        ::freelocale(Base);
        return;
    }
    FUtf8 = Utf8;
    FPrevious = ::uselocale(Utf8);
}

TUtf8FileNames::~TUtf8FileNames()
{
    if (!FUtf8)
        return;
    ::uselocale(static_cast<locale_t>(FPrevious));
    ::freelocale(static_cast<locale_t>(FUtf8));
}

#endif
