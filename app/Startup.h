#pragma once
// What the program sets up before its window, and the connection its window
// stores: made here once for the program, its tests and its benchmarks.

class TSQLConnection;

// The process set-up the program makes before its window opens: a server
// that accepts and never answers fails in seconds (BoundConnectionWait, so
// before any connection), and the window's stored font "MS Sans Serif" has
// stand-ins of close metrics where the system lacks it.
void PrepareToolProcess();

// Gives Connection the tool's stored settings and parameters: connection
// "TEST", the InterBase driver, user "tolvik", no login prompt, and the
// database "C:\Vantrelo\Database\data.gdb" until the configuration names one.
void SetupToolConnection(TSQLConnection &Connection);
