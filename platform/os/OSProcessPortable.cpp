// Portable backend: POSIX signals.

#include "OSProcess.h"

#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace OSProcess {
namespace {

// Both ends stay -1 until the first TerminationRequests call; the handler writes to the second
// end.
int RequestPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char Byte = 1;
    // The pipe is non-blocking, so a byte is dropped when the pipe is full; a request is then
    // already waiting in it.
    [[maybe_unused]] const ssize_t Written = ::write(RequestPipe[1], &Byte, 1);
}

} // namespace

int TerminationRequests()
{
    if (RequestPipe[0] >= 0)
        return RequestPipe[0];
    if (::pipe2(RequestPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    struct sigaction Action {};
    Action.sa_handler = OnTerminationSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (int Signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(Signal, &Action, nullptr);
    return RequestPipe[0];
}

void TakeTerminationRequests()
{
    char Bytes[16];
    // Reads until the non-blocking read finds the pipe empty and fails.
    while (RequestPipe[0] >= 0 && ::read(RequestPipe[0], Bytes, sizeof Bytes) > 0) {
    }
}

} // namespace OSProcess
