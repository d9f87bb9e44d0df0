#pragma once
// File operations of the os library, run against whichever backend the
// program is built with (the portable one in tst_profilefile, the Win32 one
// under Wine), so both answer the same checks.

#include <string>
#include <vector>

// Copies and replaces files inside Folder (an existing, empty folder) and
// looks at the program's folder and path facts. One text per failure.
std::vector<std::string> RunFileScenario(const std::string &Folder);
