/*
 * Reads and replaces whole files with POSIX calls. Replace first runs CheckWritable, then resolves
 * symbolic links with the same Target helper so that both look at one file. It writes Data into a
 * fresh temporary file beside that file, gives it the old file's owner and mode, flushes it,
 * renames it over the old one and then flushes the folder. Every failure turns errno into EOSError
 * through Fail, and a failure after the temporary file exists also removes that file.
 */
#include "OSError.h"
#include "PosixFile.h"
#include "PosixText.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PosixFile {
namespace {

[[noreturn]] void Fail(int Error)
{
    throw EOSError(PosixText::ErrorText(Error));
}

// The file a write lands in: the target of a symbolic link, not the link.
std::string Target(const std::string &FileName)
{
    // realpath fails for a file that does not exist yet, and the name is then used as given.
    char *Real = realpath(FileName.c_str(), nullptr);
    if (!Real)
        return FileName;
    std::string Result(Real);
    std::free(Real);
    return Result;
}

std::string FolderOf(const std::string &Path)
{
    const std::size_t Slash = Path.rfind('/');
    // "tool.ini" gives ".", "/tool.ini" gives "/", and "/etc/app/tool.ini" gives "/etc/app".
    return Slash == std::string::npos ? std::string(".") : Slash == 0 ? std::string("/") : Path.substr(0, Slash);
}

// 0, or the errno of the write that failed.
int WriteAll(int Fd, const std::string &Data)
{
    std::size_t Done = 0;
    while (Done < Data.size()) {
        const ssize_t Count = write(Fd, Data.data() + Done, Data.size() - Done);
        // An interrupted write is tried again, and a partial write moves Done on by what it took.
        if (Count < 0 && errno != EINTR)
            return errno;
        if (Count > 0)
            Done += static_cast<std::size_t>(Count);
    }
    return 0;
}

} // namespace

bool Read(const std::string &FileName, std::string &Data)
{
    struct stat Info {};
    if (stat(FileName.c_str(), &Info) != 0) {
        if (errno == ENOENT)
            return false;
        Fail(errno);
    }
    // Anything but a regular file is refused before it is opened.
    if (!S_ISREG(Info.st_mode))
        Fail(S_ISDIR(Info.st_mode) ? EISDIR : EINVAL);
    const int Fd = open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        Fail(errno);
    Data.clear();
    // st_size only sizes the buffer ahead of time; the loop reads until end of file however long
    // the file has become.
    Data.reserve(static_cast<std::size_t>(Info.st_size));
    char Buffer[65536];
    for (;;) {
        const ssize_t Count = read(Fd, Buffer, sizeof Buffer);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count < 0) {
            const int Error = errno;
            close(Fd);
            Fail(Error);
        }
        if (Count == 0)
            break;
        Data.append(Buffer, static_cast<std::size_t>(Count));
    }
    close(Fd);
    return true;
}

void CheckWritable(const std::string &FileName)
{
    const std::string File = Target(FileName);
    struct stat Info {};
    if (stat(File.c_str(), &Info) == 0) {
        if (!S_ISREG(Info.st_mode))
            Fail(S_ISDIR(Info.st_mode) ? EISDIR : EINVAL);
        // No write bit at all counts as read-only even for root, whom faccessat alone would let
        // write.
        if ((Info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            Fail(EACCES);
        // AT_EACCESS checks with the effective user and group, the ones that open will use.
        if (faccessat(AT_FDCWD, File.c_str(), W_OK, AT_EACCESS) != 0)
            Fail(errno);
    } else if (errno != ENOENT) {
        Fail(errno);
    }
    // Creating the temporary file and renaming it need write and search rights on the folder, even
    // when the file itself is writable.
    if (faccessat(AT_FDCWD, FolderOf(File).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        Fail(errno);
}

void Replace(const std::string &FileName, const std::string &Data)
{
    CheckWritable(FileName);
    const std::string File = Target(FileName);
    struct stat Old {};
    const bool Exists = stat(File.c_str(), &Old) == 0;
    // Private until it is complete; a new file gets the usual 0666 less the umask.
    std::string Temporary;
    int Fd = -1;
    for (int Attempt = 0; Fd < 0; ++Attempt) {
        Temporary = File + "." + std::to_string(getpid()) + "-" + std::to_string(Attempt) + ".tmp";
        // While an existing file's replacement is written, 0600 keeps the temporary file private;
        // its real mode is set later by fchmod.
        Fd = open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Exists ? 0600 : 0666);
        if (Fd < 0 && (errno != EEXIST || Attempt == 99))
            Fail(errno);
    }
    auto Abandon = [&](int Error) {
        close(Fd);
        unlink(Temporary.c_str());
        Fail(Error);
    };
    if (const int Error = WriteAll(Fd, Data))
        Abandon(Error);
    if (Exists) {
        // The owner first: changing it clears the set-id bits that the mode restores.
        struct stat Now {};
        if (fstat(Fd, &Now) != 0)
            Abandon(errno);
        // Ownership is changed only when it differs from the old file's.
        const bool Owned = Now.st_uid != Old.st_uid || Now.st_gid != Old.st_gid;
        if (Owned && fchown(Fd, Old.st_uid, Old.st_gid) != 0)
            Abandon(errno);
        // Left alone when already right: some file systems refuse any change.
        if ((Owned || (Now.st_mode & 07777) != (Old.st_mode & 07777)) && fchmod(Fd, Old.st_mode & 07777) != 0)
            Abandon(errno);
    }
    // The data must reach the disk before the rename, or a crash could leave the name pointing at
    // a file without its content.
    if (fsync(Fd) != 0)
        Abandon(errno);
    // rename swaps in the new file in one step, so a reader sees either the old content or the
    // new.
    if (close(Fd) != 0 || rename(Temporary.c_str(), File.c_str()) != 0) {
        const int Error = errno;
        unlink(Temporary.c_str());
        Fail(Error);
    }
    // The rename itself reaches the disk with the folder.
    const int Folder = open(FolderOf(File).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Folder >= 0) {
        // A failure here is ignored: the new content is already in place.
        fsync(Folder);
        close(Folder);
    }
}

} // namespace PosixFile
