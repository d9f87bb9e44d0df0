#pragma once
// Whole-file reads and writes of the portable backends. A write never leaves
// a file in between: the new content goes into a temporary file beside the
// old one, is flushed to disk and renamed over it, with the old file's
// permissions and owner. Failures throw EOSError with the system's message.

#include <string>

namespace PosixFile {

// The file's bytes into Data; false when the file does not exist. Any other
// failure (a file that cannot be read, a folder in its place) throws.
bool Read(const std::string &FileName, std::string &Data);
// Throws unless Replace could write FileName: the file, when it exists, is
// writable by this process and has a write permission bit set (one with none
// counts as read-only, even for root, as the Windows attribute does), and its
// folder lets this process create a file.
void CheckWritable(const std::string &FileName);
// Replaces the file's content with Data (creating it when missing), or leaves
// the old content whole. A symbolic link is followed: its target is replaced.
void Replace(const std::string &FileName, const std::string &Data);

} // namespace PosixFile
