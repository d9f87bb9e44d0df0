#pragma once
// File operations and path facts as the operating system gives them. Paths
// are UTF-8; failures throw EOSError with the system's own message.

#include <string>
#include <string_view>

namespace OSFiles {

// Copies Source over Target; without Overwrite an existing Target is an
// error. A copy that fails midway leaves no target behind.
void Copy(const std::string &Source, const std::string &Target, bool Overwrite);

// Replaces the file's content with Data (creating it when missing), or leaves
// the old content whole: the bytes go into a temporary file beside it, are
// flushed to disk and renamed over it.
void Replace(const std::string &FileName, const std::string &Data);
// Throws unless Replace could write FileName: no folder in its place, no
// read-only file, a folder that exists.
void CheckWritable(const std::string &FileName);

// Makes a write past the process's file size limit fail with an error, as a
// full disk does, instead of ending the process (POSIX's SIGXFSZ): the file
// being replaced then stays whole and the user is told. Nothing to do on
// Windows, which has no such signal.
void FailWritesPastSizeLimit();

// The folder of the running program's file, with its trailing separator.
std::string ProgramFolder();

// The characters after which a path's file name begins: "/" here, "\", "/"
// and the drive's ":" on Windows.
std::string_view PathDelimiters();
// The system's own separator: "\" on Windows, "/" elsewhere.
char Separator();
// True where a path may start with a drive letter ("C:\..."); elsewhere the
// database client would read the letter as a host name.
bool HasDriveLetters();

} // namespace OSFiles
