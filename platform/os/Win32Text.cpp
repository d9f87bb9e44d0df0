/*
 * Converts text between UTF-8 and the UTF-16 that Windows wide calls use, and turns a system error
 * code into its message text. Each conversion calls the API twice: once to measure the result,
 * then again to fill a string of that size. Fail throws EOSError with the message text.
 */
#include "OSError.h"
#include "Win32Text.h"

#include <windows.h>

namespace Win32Text {

std::wstring Wide(const std::string &Text)
{
    if (Text.empty())
        return {};
    // The first call passes no buffer, so it only returns the number of wide characters needed.
    // The second call writes into Result, which has exactly that many characters.
    const int Size = MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
    std::wstring Result(static_cast<std::size_t>(Size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Result.data(), Size);
    return Result;
}

std::string Utf8(const std::wstring &Text)
{
    if (Text.empty())
        return {};
    const int Size = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string Result(static_cast<std::size_t>(Size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Result.data(), Size, nullptr,
                        nullptr);
    return Result;
}

std::string ErrorText(unsigned long Error)
{
    wchar_t *Buffer = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate Buffer itself, which is why its
    // address is passed and it is freed with LocalFree.
    const DWORD Length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, Error, 0, reinterpret_cast<wchar_t *>(&Buffer), 0, nullptr);
    std::wstring Text = Length && Buffer ? std::wstring(Buffer, Length) : std::wstring();
    if (Buffer)
        LocalFree(Buffer);
    // Trims the line end and spaces the system appends, so "Access is denied.\r\n" becomes "Access
    // is denied.". A code with no message falls back to "Error 5"-style text.
    while (!Text.empty() && (Text.back() == L'\n' || Text.back() == L'\r' || Text.back() == L' '))
        Text.pop_back();
    if (Text.empty())
        return "Error " + std::to_string(Error);
    return Utf8(Text);
}

void Fail(unsigned long Error)
{
    throw EOSError(ErrorText(Error));
}

} // namespace Win32Text
