/*
 * Stores integers as decimal text and flags as "1" or "0" through the backend's WriteString.
 */
#include "ProfileFile.h"

void ProfileFile::WriteInteger(const std::string &Section, const std::string &Key, int Value)
{
    WriteString(Section, Key, std::to_string(Value));
}

void ProfileFile::WriteFlag(const std::string &Section, const std::string &Key, bool Value)
{
    WriteString(Section, Key, Value ? "1" : "0");
}
