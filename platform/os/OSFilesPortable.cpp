// Portable backend: POSIX calls and Linux's /proc.

#include "OSError.h"
#include "OSFiles.h"
#include "PosixFile.h"
#include "PosixText.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace OSFiles {
namespace {

// Turns an errno value into EOSError carrying the system's message as UTF-8 from
// PosixText::ErrorText.
[[noreturn]] void Fail(int Code)
{
    throw EOSError(PosixText::ErrorText(Code));
}

// Closes both ends, drops the half-written target and raises the error.
[[noreturn]] void AbandonCopy(int In, int Out, const std::string &Target)
{
    // Saved before the close and unlink calls below, which may overwrite errno.
    const int Code = errno;
    ::close(In);
    ::close(Out);
    ::unlink(Target.c_str());
    Fail(Code);
}

} // namespace

void Copy(const std::string &Source, const std::string &Target, bool Overwrite)
{
    const int In = ::open(Source.c_str(), O_RDONLY | O_CLOEXEC);
    if (In < 0)
        Fail(errno);
    // Two spellings of one file: emptying the target would destroy the source.
    struct stat SourceInfo {};
    struct stat TargetInfo {};
    // The same device and inode mean that both paths name one file; a target that does not exist
    // yet fails stat and skips the check.
    if (::fstat(In, &SourceInfo) == 0 && ::stat(Target.c_str(), &TargetInfo) == 0
        && SourceInfo.st_dev == TargetInfo.st_dev && SourceInfo.st_ino == TargetInfo.st_ino) {
        ::close(In);
        Fail(Overwrite ? EBUSY : EEXIST);
    }
    // Without Overwrite, O_EXCL makes an existing target fail with EEXIST instead of being
    // emptied; a new file gets 0666 less the umask.
    const int Out = ::open(Target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (Overwrite ? O_TRUNC : O_EXCL), 0666);
    if (Out < 0) {
        const int Code = errno;
        ::close(In);
        Fail(Code);
    }
    std::vector<char> Buffer(65536);
    for (;;) {
        // A read interrupted by a signal is retried, any other failure abandons the copy, and 0
        // marks the end of the source.
        const ssize_t Read = ::read(In, Buffer.data(), Buffer.size());
        if (Read < 0 && errno == EINTR)
            continue;
        if (Read < 0)
            AbandonCopy(In, Out, Target);
        if (Read == 0)
            break;
        // write may take fewer bytes than asked, so the rest of the chunk is offered again until
        // all Read bytes are out.
        for (ssize_t Done = 0; Done < Read;) {
            const ssize_t Written = ::write(Out, Buffer.data() + Done, static_cast<size_t>(Read - Done));
            if (Written < 0 && errno == EINTR)
                continue;
            if (Written < 0)
                AbandonCopy(In, Out, Target);
            Done += Written;
        }
    }
    ::close(In);
    // A failed close can report a write that never reached the file, so the target is removed as
    // in the other failures.
    if (::close(Out) != 0) {
        const int Code = errno;
        ::unlink(Target.c_str());
        Fail(Code);
    }
}

void Replace(const std::string &FileName, const std::string &Data)
{
    PosixFile::Replace(FileName, Data);
}

void CheckWritable(const std::string &FileName)
{
    PosixFile::CheckWritable(FileName);
}

void FailWritesPastSizeLimit()
{
    // With the signal ignored, a write past the limit returns an error (EFBIG) that the caller
    // reports instead.
    std::signal(SIGXFSZ, SIG_IGN);
}

std::string ProgramFolder()
{
    std::vector<char> Buffer(PATH_MAX);
    for (;;) {
        // readlink adds no terminator and cuts the path at the buffer's size, so a result that
        // fills the buffer may be cut and is read again with twice the room.
        const ssize_t Length = ::readlink("/proc/self/exe", Buffer.data(), Buffer.size());
        if (Length < 0)
            Fail(errno);
        if (static_cast<std::size_t>(Length) < Buffer.size()) {
            const std::string Path(Buffer.data(), static_cast<std::size_t>(Length));
            // Keeps everything up to and including the last "/", e.g. "/opt/app/bin/tool" gives
            // "/opt/app/bin/".
            return Path.substr(0, Path.rfind('/') + 1);
        }
        Buffer.resize(Buffer.size() * 2);
    }
}

std::string_view PathDelimiters()
{
    return "/";
}

char Separator()
{
    return '/';
}

bool HasDriveLetters()
{
    return false;
}

} // namespace OSFiles
