#pragma once
// What the process does for the Firebird client library before and around a
// connection, in Qt's terms; the system's side is ClientLibrary (os library).

#include "ClientLibrary.h"

#include <QString>

// The client library waits about three minutes for a server that accepts a
// connection and never answers. Before the first connection of the process,
// this points the library at a private client folder whose firebird.conf
// gives up after Seconds; the database then answers "connection rejected by
// remote interface". The folder stands for the engine's own: its other
// entries lead to the engine's files, so the embedded engine finds every
// character set. On Windows the client's own firebird.conf is the place for
// it, and this does nothing.
constexpr int DefaultConnectionWait = 10;
void BoundConnectionWait(int Seconds = DefaultConnectionWait);

// ClientLibrary's steps of BoundConnectionWait, for tests and tools.
QString EngineRootFolder();
QString PrivateClientFolder(const QString &Base);
bool PrepareClientFolder(const QString &Folder, const QString &EngineRoot, int Seconds);

// While one lives, the current thread's character type is UTF-8. The client
// library reads a database's file name in the thread's character type, and
// the driver hands it over in UTF-8: a name holding «é» under the C locale
// would otherwise fail («Cannot transliterate character»).
using TUtf8FileNames = ClientLibrary::Utf8FileNames;

// "C:\..." or "C:/...": a path of a Windows machine, which the client library
// on Linux would read as the host "C".
bool IsDriveLetterPath(const QString &Path);
