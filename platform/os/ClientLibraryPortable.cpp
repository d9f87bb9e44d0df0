// Portable backend: the engine's folder as Linux packages lay it out, a
// private client folder of links and copies, and the thread's locale.

#include "ClientLibrary.h"
#include "OSError.h"
#include "OSFiles.h"
#include "PosixFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <langinfo.h>
#include <locale.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ClientLibrary {
namespace {

std::string Join(const std::string &Folder, const std::string &Name)
{
    return (std::filesystem::path(Folder) / Name).string();
}

bool Exists(const std::string &Path)
{
    struct stat Status;
    return ::stat(Path.c_str(), &Status) == 0;
}

// The names in Folder but the hidden ones, sorted; none when it cannot be read.
std::vector<std::string> Entries(const std::string &Folder)
{
    std::vector<std::string> Names;
    if (DIR *Dir = ::opendir(Folder.c_str())) {
        while (const dirent *Entry = ::readdir(Dir))
            if (Entry->d_name[0] != '.')
                Names.emplace_back(Entry->d_name);
        ::closedir(Dir);
    }
    std::sort(Names.begin(), Names.end());
    return Names;
}

std::string Variable(const char *Name)
{
    const char *Value = std::getenv(Name);
    return Value ? Value : "";
}

std::string TempName(const std::string &Path)
{
    return Path + "." + std::to_string(::getpid()) + ".tmp";
}

// Path becomes a symbolic link to Target, in one step.
bool LinkTo(const std::string &Path, const std::string &Target)
{
    char Current[4096];
    const ssize_t Length = ::readlink(Path.c_str(), Current, sizeof Current);
    if (Length >= 0 && std::string_view(Current, static_cast<std::size_t>(Length)) == Target)
        return true;
    const std::string Temp = TempName(Path);
    ::unlink(Temp.c_str());
    return ::symlink(Target.c_str(), Temp.c_str()) == 0 && ::rename(Temp.c_str(), Path.c_str()) == 0;
}

// A copy of Source at Path, refreshed when the source changed (a package
// upgrade). The engine ignores a module reached through a symbolic link, so
// its character-set library must be a file of the folder.
bool CopyModule(const std::string &Source, const std::string &Path)
{
    struct stat From, To;
    if (::stat(Source.c_str(), &From) != 0)
        return false;
    if (::lstat(Path.c_str(), &To) == 0 && S_ISREG(To.st_mode) && To.st_size == From.st_size
        && To.st_mtim.tv_sec == From.st_mtim.tv_sec && To.st_mtim.tv_nsec == From.st_mtim.tv_nsec)
        return true;
    const std::string Temp = TempName(Path);
    ::unlink(Temp.c_str());
    try {
        OSFiles::Copy(Source, Temp, false);
    } catch (const EOSError &) {
        return false;
    }
    const timespec Times[2] = {From.st_atim, From.st_mtim};
    if (::chmod(Temp.c_str(), From.st_mode & 07777) != 0 || ::utimensat(AT_FDCWD, Temp.c_str(), Times, 0) != 0
        || ::rename(Temp.c_str(), Path.c_str()) != 0) {
        ::unlink(Temp.c_str());
        return false;
    }
    return true;
}

// A real folder of Path whose shared objects are copies and whose other
// entries lead to Source's.
bool MirrorModules(const std::string &Source, const std::string &Path)
{
    // Never a link: the copies would be written into the folder it leads to.
    struct stat Status;
    if (::lstat(Path.c_str(), &Status) == 0 && !S_ISDIR(Status.st_mode) && ::unlink(Path.c_str()) != 0)
        return false;
    if (::mkdir(Path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    for (const std::string &Name : Entries(Source)) {
        const std::string From = Join(Source, Name), Target = Join(Path, Name);
        struct stat Entry;
        const bool Module = ::stat(From.c_str(), &Entry) == 0 && S_ISREG(Entry.st_mode)
            && Name.find(".so") != std::string::npos;
        if (!(Module ? CopyModule(From, Target) : LinkTo(Target, From)))
            return false;
    }
    return true;
}

} // namespace

std::string EngineRootFolder()
{
    std::vector<std::string> Candidates;
    for (const std::string &Arch : Entries("/usr/lib"))
        Candidates.push_back("/usr/lib/" + Arch + "/firebird/3.0");
    Candidates.push_back("/usr/lib/firebird/3.0");
    Candidates.push_back("/opt/firebird");
    for (const std::string &Candidate : Candidates)
        if (Exists(Candidate + "/firebird.msg"))
            return Candidate;
    return {};
}

std::string PrivateClientFolder(const std::string &Base)
{
    std::error_code Error;
    if (Base.empty() || (std::filesystem::create_directories(Base, Error), Error))
        return {};
    const std::string Folder = Join(Base, "quillet-fbclient");
    if (::mkdir(Folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // Made earlier, or planted by someone else: only a folder of ours that
    // nobody else may enter will do.
    struct stat Status;
    if (::lstat(Folder.c_str(), &Status) != 0 || !S_ISDIR(Status.st_mode) || Status.st_uid != ::getuid()
        || (Status.st_mode & 077) != 0)
        return {};
    return Folder;
}

bool PrepareClientFolder(const std::string &Folder, const std::string &EngineRoot, int Seconds)
{
    // The engine finds its libraries (lib/) in its own folder when ours
    // lacks them; intl/ is named from the folder the client is pointed at.
    for (const std::string &Name : Entries(EngineRoot))
        if (Name != "firebird.conf" && Name != "intl" && Name != "lib"
            && !LinkTo(Join(Folder, Name), Join(EngineRoot, Name)))
            return false;
    if (Exists(Join(EngineRoot, "intl")) && !MirrorModules(Join(EngineRoot, "intl"), Join(Folder, "intl")))
        return false;

    std::string Conf;
    const std::string System = Join(EngineRoot, "firebird.conf");
    if (Exists(System))
        Conf += "include " + System + "\n";
    Conf += "ConnectionTimeout = " + std::to_string(Seconds) + "\n";
    try {
        PosixFile::Replace(Join(Folder, "firebird.conf"), Conf);
    } catch (const EOSError &) {
        return false;
    }
    return true;
}

void BoundConnectionWait(int Seconds)
{
    if (std::getenv("FIREBIRD"))
        return;
    const std::string Root = EngineRootFolder();
    if (Root.empty())
        return;
    std::string Cache = Variable("XDG_CACHE_HOME");
    if (Cache.empty() && std::getenv("HOME"))
        Cache = Join(Variable("HOME"), ".cache");
    for (const std::string &Base : {Variable("XDG_RUNTIME_DIR"), Cache}) {
        const std::string Folder = PrivateClientFolder(Base);
        if (!Folder.empty() && PrepareClientFolder(Folder, Root, Seconds)) {
            ::setenv("FIREBIRD", Folder.c_str(), 1);
            return;
        }
    }
}

Utf8FileNames::Utf8FileNames()
{
    if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0)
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

Utf8FileNames::~Utf8FileNames()
{
    if (!FUtf8)
        return;
    ::uselocale(static_cast<locale_t>(FPrevious));
    ::freelocale(static_cast<locale_t>(FUtf8));
}

} // namespace ClientLibrary
