#pragma once
// What the process does for the Firebird client library before and around a
// connection: a configuration of its own that bounds the wait for a silent
// server, and file names handed over in the encoding the library reads.

#include <QString>

// The client library waits about three minutes for a server that accepts a
// connection and never answers. Before the first connection of the process,
// this points the library (FIREBIRD) at a private folder whose firebird.conf
// includes the system's one and gives up after Seconds; the database then
// answers "connection rejected by remote interface". The folder stands for
// the engine's own: its other entries lead to the engine's files, so the
// embedded engine finds every character set. A FIREBIRD variable already set
// is the administrator's choice and is left alone; without a private folder
// or an engine folder nothing changes. On Windows the client's own
// firebird.conf is the place for it.
constexpr int DefaultConnectionWait = 10;
void BoundConnectionWait(int Seconds = DefaultConnectionWait);

// The engine's own folder (the one holding firebird.msg); empty when none.
QString EngineRootFolder();

// Base/quillet-fbclient, created with mode 0700 when missing; empty when it
// is not a folder of the current user that only this user can reach.
QString PrivateClientFolder(const QString &Base);

// Fills Folder (private, existing) as a client folder standing for
// EngineRoot with the connection wait bounded to Seconds; false when a step
// failed. Every entry is replaced whole, so processes may run it at once.
bool PrepareClientFolder(const QString &Folder, const QString &EngineRoot, int Seconds);

// While one lives, the current thread's character type is UTF-8. The client
// library reads a database's file name in the thread's character type, and
// the driver hands it over in UTF-8: a name holding «é» under the C locale
// would otherwise fail («Cannot transliterate character»).
class TUtf8FileNames {
public:
    TUtf8FileNames();
    ~TUtf8FileNames();
    TUtf8FileNames(const TUtf8FileNames &) = delete;
    TUtf8FileNames &operator=(const TUtf8FileNames &) = delete;

private:
    void *FUtf8 = nullptr;
    void *FPrevious = nullptr;
};

// "C:\..." or "C:/...": a path of a Windows machine, which the client library
// on Linux would read as the host "C".
bool IsDriveLetterPath(const QString &Path);
