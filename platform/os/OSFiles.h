#pragma once
// File operations and path facts as the operating system gives them. Paths
// are UTF-8; failures throw EOSError with the system's own message.

#include <string>
#include <string_view>

namespace OSFiles {

// Copies Source over Target; without Overwrite an existing Target is an
// error. A copy that fails midway leaves no target behind.
void Copy(const std::string &Source, const std::string &Target, bool Overwrite);

// The folder of the running program's file, with its trailing separator.
std::string ProgramFolder();

// The characters after which a path's file name begins: "/" here, "\", "/"
// and the drive's ":" on Windows.
std::string_view PathDelimiters();

} // namespace OSFiles
