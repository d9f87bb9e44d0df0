#pragma once
// The system's warning beep, counted so that tests can tell that it sounded.

namespace Beep {

// Sounds the beep and counts it.
void Sound();
// Beeps sounded since the program started.
int Count();

} // namespace Beep
