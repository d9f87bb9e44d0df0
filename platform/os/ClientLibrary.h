#pragma once
// What the process does for the Firebird client library before and around a
// connection, as far as it touches the system: a private client folder whose
// configuration bounds the wait for a silent server, and file names handed
// over in the character type the library reads. On Windows the client's own
// firebird.conf and the wide file API do both, so there every call does
// nothing. Paths are UTF-8.

#include <string>

namespace ClientLibrary {

// Before the first connection of the process, points the library (FIREBIRD)
// at a private client folder whose firebird.conf includes the system's one
// and gives up after Seconds. A FIREBIRD variable already set is the
// administrator's choice and is left alone; without a private folder or an
// engine folder nothing changes.
void BoundConnectionWait(int Seconds);

// The engine's own folder (the one holding firebird.msg); empty when none.
std::string EngineRootFolder();

// Base/quillet-fbclient, created with mode 0700 when missing; empty when it
// is not a folder of the current user that only this user can reach.
std::string PrivateClientFolder(const std::string &Base);

// Fills Folder (private, existing) as a client folder standing for
// EngineRoot with the connection wait bounded to Seconds; false when a step
// failed. Every entry is replaced whole, so processes may run it at once.
bool PrepareClientFolder(const std::string &Folder, const std::string &EngineRoot, int Seconds);

// While one lives, the current thread's character type is UTF-8.
class Utf8FileNames {
public:
    Utf8FileNames();
    ~Utf8FileNames();
    Utf8FileNames(const Utf8FileNames &) = delete;
    Utf8FileNames &operator=(const Utf8FileNames &) = delete;

private:
    void *FUtf8 = nullptr;
    void *FPrevious = nullptr;
};

} // namespace ClientLibrary
