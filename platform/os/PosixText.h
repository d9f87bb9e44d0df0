#pragma once
// Text helpers of the portable backends: the encodings the Windows programs
// of the suite write their files in, names compared without regard to case
// as Windows compares them, and the system's error texts.

#include <string>
#include <string_view>

namespace PosixText {

// True when Bytes is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view Bytes);
// UTF-8 with every byte that is not part of a well-formed character
// replaced by U+FFFD.
std::string ValidUtf8(std::string_view Bytes);

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined
// stand for the control characters of the same number, as on Windows, so
// that every byte comes back unchanged through ToWindows1252.
std::string FromWindows1252(std::string_view Bytes);
// UTF-8 to Windows-1252; a character the code page lacks becomes "?".
std::string ToWindows1252(std::string_view Text);

// UTF-16 code units (an even number of bytes) to UTF-8; a lone surrogate is
// kept as its own three-byte form so that ToUtf16 gives the same units back.
std::string FromUtf16(std::string_view Bytes, bool BigEndian);
std::string ToUtf16(std::string_view Text, bool BigEndian);

// The form in which two names compare equal without regard to case (ASCII
// and Latin-1 letters).
std::string Folded(std::string_view Name);
bool SameName(std::string_view A, std::string_view B);

// The system's message for an errno value, as UTF-8 whatever the locale's
// code page.
std::string ErrorText(int Error);

} // namespace PosixText
