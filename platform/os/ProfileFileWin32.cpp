// Windows backend: the system's profile functions, file by file name.

#ifndef _WIN32
#error "ProfileFileWin32 is the Windows backend; build ProfileFilePortable elsewhere"
#endif

#include "ProfileFile.h"
#include "Win32Text.h"

#include <windows.h>
#include <vector>

namespace {

class Win32ProfileFile final : public ProfileFile {
public:
    explicit Win32ProfileFile(const std::string &FileName)
        : ProfileFile(FileName), FPath(Win32Text::Wide(FileName))
    {
    }

    std::string ReadString(const std::string &Section, const std::string &Key,
                           const std::string &Default) override
    {
        const std::wstring S = Win32Text::Wide(Section), K = Win32Text::Wide(Key), D = Win32Text::Wide(Default);
        std::vector<wchar_t> Buffer(256);
        for (;;) {
            const DWORD Length = GetPrivateProfileStringW(S.c_str(), K.c_str(), D.c_str(), Buffer.data(),
                                                          static_cast<DWORD>(Buffer.size()), FPath.c_str());
            // GetPrivateProfileStringW returns the buffer size minus one when it had to cut the
            // text, so only a shorter length is complete. For example, 255 from a 256-unit buffer
            // means cut, and the call is repeated with 512.
            if (Length + 1 < Buffer.size())
                return Win32Text::Utf8(std::wstring(Buffer.data(), Length));
            Buffer.resize(Buffer.size() * 2);
        }
    }

    int ReadInteger(const std::string &Section, const std::string &Key, int Default) override
    {
        // The system returns an unsigned value, so a value written with a minus sign comes back
        // negative through this cast.
        return static_cast<int>(GetPrivateProfileIntW(Win32Text::Wide(Section).c_str(),
                                                      Win32Text::Wide(Key).c_str(), Default, FPath.c_str()));
    }

    bool KeyExists(const std::string &Section, const std::string &Key) override
    {
        // The section's key names, each ended by a null, the list by another.
        const std::wstring S = Win32Text::Wide(Section), K = Win32Text::Wide(Key);
        std::vector<wchar_t> Buffer(1024);
        DWORD Length;
        for (;;) {
            // With no key name, the call fills the buffer with the names of all keys in the
            // section.
            Length = GetPrivateProfileStringW(S.c_str(), nullptr, L"", Buffer.data(),
                                              static_cast<DWORD>(Buffer.size()), FPath.c_str());
            // When a list of names is cut, the length returned is the size minus two. So 1022 from
            // a buffer of 1024 grows the buffer to 2048 and lists again.
            if (Length + 2 < Buffer.size())
                break;
            Buffer.resize(Buffer.size() * 2);
        }
        // The walk stops at the empty name that ends the list, or at the reported length.
        for (const wchar_t *Name = Buffer.data(); *Name && Name < Buffer.data() + Length;
             Name += wcslen(Name) + 1) {
            // The comparison is ordinal and ignores case, so a key written as "Path" is found as
            // "path".
            if (CompareStringOrdinal(Name, -1, K.c_str(), -1, TRUE) == CSTR_EQUAL)
                return true;
        }
        return false;
    }

    void WriteString(const std::string &Section, const std::string &Key, const std::string &Value) override
    {
        // A line end would split the written line and change the file's structure.
        if (Section.find_first_of("\r\n") != std::string::npos || Key.find_first_of("\r\n") != std::string::npos
            || Value.find_first_of("\r\n") != std::string::npos)
            Win32Text::Fail(ERROR_INVALID_PARAMETER);
        if (!WritePrivateProfileStringW(Win32Text::Wide(Section).c_str(), Win32Text::Wide(Key).c_str(),
                                        Win32Text::Wide(Value).c_str(), FPath.c_str()))
            Win32Text::Fail(GetLastError());
    }

    // The system keeps the file in step itself at each write.
    void HoldWrites() override {}
    void UpdateFile() override {}

private:
    // The file name is turned into wide text once, then passed to every call.
    std::wstring FPath;
};

} // namespace

std::unique_ptr<ProfileFile> OpenProfileFile(const std::string &FileName)
{
    return std::make_unique<Win32ProfileFile>(FileName);
}
