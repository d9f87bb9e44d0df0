#pragma once
// Text helpers of the Win32 backends: UTF-8 to and from the wide API, and
// the system's message for an error code.

#ifndef _WIN32
#error "Win32Text is the Windows backend; the portable one is PosixText"
#endif

#include <string>

namespace Win32Text {

std::wstring Wide(const std::string &Text);
std::string Utf8(const std::wstring &Text);
// The system's text for Error, without its trailing line end.
std::string ErrorText(unsigned long Error);
[[noreturn]] void Fail(unsigned long Error);

} // namespace Win32Text
