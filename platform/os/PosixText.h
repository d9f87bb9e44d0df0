#pragma once
// Text helpers of the portable backends: the locale's 8-bit code page and
// names compared without regard to case, as Windows compares them.

#include <string>
#include <string_view>

namespace PosixText {

// Bytes of the locale's code page (UTF-8 when Utf8 is true) to UTF-8; a byte
// that cannot be decoded becomes U+FFFD.
std::string Decode(std::string_view Bytes, bool Utf8);
// UTF-8 to the locale's code page (kept as UTF-8 when Utf8 is true); a
// character the code page lacks becomes "?", as Windows writes it.
std::string Encode(std::string_view Text, bool Utf8);
// True when the locale's code page is UTF-8 (or plain ASCII, read as UTF-8).
bool LocaleIsUtf8();
// Case-insensitive equality of two UTF-8 names.
bool SameName(std::string_view A, std::string_view B);
// The message of an errno value.
std::string ErrorText(int Error);

} // namespace PosixText
