#pragma once
// What the program sets up before its window, and the connection its window
// stores: made here once for the program, its tests and its benchmarks.

class TSQLConnection;

// The process set-up the program makes before its window opens: a server
// that accepts and never answers fails in seconds (BoundConnectionWait, so
// before any connection); a termination signal ends the program as closing
// its window does (taken before the database engine would take it); the
// application title «Quillet» and the window icon; the regional locale for the calendars (French under C or POSIX); and
// stand-ins of close metrics for the stored font "MS Sans Serif".
void PrepareToolProcess();

// Gives Connection the tool's stored settings and parameters: connection
// "TEST", the InterBase driver, user "tolvik", no login prompt, and the
// database "C:\Vantrelo\Database\data.gdb" until the configuration names one.
void SetupToolConnection(TSQLConnection &Connection);
