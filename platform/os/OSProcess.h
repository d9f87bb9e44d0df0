#pragma once
// How the operating system asks the running program to end.

namespace OSProcess {

// From the first call on, a request to end the program (SIGTERM, SIGINT or
// SIGHUP) writes a byte to a pipe instead of acting at once: the signal
// handler may do nothing else, and the caller's event loop reads the pipe and
// ends the program in order. Returns the pipe's reading end (the same one on
// every call), or -1 where the system has no such requests for a program of
// windows (Windows, whose desktop closes the window instead) or no pipe could
// be made.
int TerminationRequests();
// Empties the pipe of the requests that reached it so far.
void TakeTerminationRequests();

} // namespace OSProcess
