/*
 * Sounds the system beep and counts every call to Sound.
 */
#include "Beep.h"

#include <QApplication>

namespace {
int Sounded = 0;
}

namespace Beep {

void Sound()
{
    ++Sounded;
    QApplication::beep();
}

int Count()
{
    return Sounded;
}

} // namespace Beep
