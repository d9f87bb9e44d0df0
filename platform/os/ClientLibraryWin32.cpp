// Windows backend: the client's own firebird.conf bounds the wait, and the
// driver hands file names over through the wide API; nothing to prepare.

#ifndef _WIN32
#error "ClientLibraryWin32 is the Windows backend; build ClientLibraryPortable elsewhere"
#endif

#include "ClientLibrary.h"

namespace ClientLibrary {

void BoundConnectionWait(int)
{
}

std::string EngineRootFolder()
{
    return {};
}

std::string PrivateClientFolder(const std::string &)
{
    return {};
}

bool PrepareClientFolder(const std::string &, const std::string &, int)
{
    return false;
}

Utf8FileNames::Utf8FileNames() = default;
Utf8FileNames::~Utf8FileNames() = default;

} // namespace ClientLibrary
