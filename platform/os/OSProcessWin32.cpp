// Windows backend: a program of windows is asked to end by its window.

#ifndef _WIN32
#error "OSProcessWin32 is the Windows backend; build OSProcessPortable elsewhere"
#endif

#include "OSProcess.h"

namespace OSProcess {

int TerminationRequests()
{
    return -1;
}

void TakeTerminationRequests()
{
}

} // namespace OSProcess
