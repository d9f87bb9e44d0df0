// Windows backend: the system registry through the wide API.

#ifndef _WIN32
#error "RegistryKeyWin32 is the Windows backend; build RegistryKeyPortable elsewhere"
#endif

#include "RegistryKey.h"
#include "Win32Text.h"

#include <windows.h>
#include <algorithm>
#include <vector>

namespace {

class Win32RegistryKey final : public RegistryKey {
public:
    // Takes ownership of the handle, which Close releases, also on destruction.
    explicit Win32RegistryKey(HKEY Key) : FKey(Key) {}
    ~Win32RegistryKey() override { Close(); }

    std::string ReadString(const std::string &Name) override
    {
        const std::wstring N = Win32Text::Wide(Name);
        DWORD Type = 0, Size = 0;
        // This first query, with no buffer, gives the value's type and its size in bytes.
        LONG Result = RegQueryValueExW(Opened(), N.c_str(), nullptr, &Type, nullptr, &Size);
        if (Result == ERROR_FILE_NOT_FOUND)
            return {};
        if (Result != ERROR_SUCCESS)
            Win32Text::Fail(static_cast<DWORD>(Result));
        // The system fills a text buffer from any type: the type is ours to check.
        if (Type != REG_SZ && Type != REG_EXPAND_SZ)
            Win32Text::Fail(ERROR_INVALID_DATATYPE);
        // The buffer is one unit larger and zero-filled, so the text ends in a null even if the
        // stored data lacks one. For example, 10 bytes gives 6 units.
        std::vector<wchar_t> Buffer(Size / sizeof(wchar_t) + 1, L'\0');
        Size = static_cast<DWORD>(Buffer.size() * sizeof(wchar_t));
        Result = RegQueryValueExW(FKey, N.c_str(), nullptr, &Type, reinterpret_cast<BYTE *>(Buffer.data()), &Size);
        if (Result != ERROR_SUCCESS)
            Win32Text::Fail(static_cast<DWORD>(Result));
        // The text ends at its first null; an expandable text is returned unexpanded.
        return Win32Text::Utf8(std::wstring(Buffer.data()));
    }

    std::uint32_t ReadInteger(const std::string &Name) override
    {
        DWORD Type = 0, Value = 0, Size = sizeof Value;
        const std::wstring N = Win32Text::Wide(Name);
        // A missing value gives ERROR_FILE_NOT_FOUND here and fails below, as the interface
        // requires.
        LONG Result = RegQueryValueExW(Opened(), N.c_str(), nullptr, &Type, nullptr, &Size);
        if (Result == ERROR_SUCCESS && Type != REG_DWORD)
            Win32Text::Fail(ERROR_INVALID_DATATYPE);
        if (Result == ERROR_SUCCESS) {
            // The first query replaced Size with the stored size, so it is set back to the
            // buffer's size.
            Size = sizeof Value;
            Result = RegQueryValueExW(FKey, N.c_str(), nullptr, &Type, reinterpret_cast<BYTE *>(&Value), &Size);
        }
        if (Result != ERROR_SUCCESS)
            Win32Text::Fail(static_cast<DWORD>(Result));
        return Value;
    }

    void WriteString(const std::string &Name, const std::string &Value) override
    {
        const std::wstring V = Win32Text::Wide(Value);
        // The size counts the ending null, in bytes: "ab" is 6.
        const LONG Result = RegSetValueExW(Opened(), Win32Text::Wide(Name).c_str(), 0, REG_SZ,
                                           reinterpret_cast<const BYTE *>(V.c_str()),
                                           static_cast<DWORD>((V.size() + 1) * sizeof(wchar_t)));
        if (Result != ERROR_SUCCESS)
            Win32Text::Fail(static_cast<DWORD>(Result));
    }

    void WriteInteger(const std::string &Name, std::uint32_t Value) override
    {
        const DWORD V = Value;
        const LONG Result = RegSetValueExW(Opened(), Win32Text::Wide(Name).c_str(), 0, REG_DWORD,
                                           reinterpret_cast<const BYTE *>(&V), sizeof V);
        if (Result != ERROR_SUCCESS)
            Win32Text::Fail(static_cast<DWORD>(Result));
    }

    void Close() override
    {
        // The handle is cleared, so closing twice, or destroying after Close, releases it only
        // once.
        if (FKey) {
            RegCloseKey(FKey);
            FKey = nullptr;
        }
    }

private:
    HKEY Opened() const
    {
        if (!FKey)
            Win32Text::Fail(ERROR_INVALID_HANDLE);
        return FKey;
    }

    HKEY FKey;
};

} // namespace

std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryRoot Root, const std::string &Path, bool CanCreate)
{
    const HKEY RootKey = Root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    // Leading backslashes are skipped, since the system takes a path relative to the root.
    const std::wstring SubKey = Win32Text::Wide(Path.substr(std::min(Path.find_first_not_of('\\'), Path.size())));
    HKEY Key = nullptr;
    // Creating opens the key if it exists and makes it if not; opening needs an existing key.
    LONG Result = CanCreate
        ? RegCreateKeyExW(RootKey, SubKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                          nullptr, &Key, nullptr)
        : RegOpenKeyExW(RootKey, SubKey.c_str(), 0, KEY_READ | KEY_WRITE, &Key);
    // A key the user may only read (the machine's, for most users) still opens for reading.
    if (!CanCreate && Result == ERROR_ACCESS_DENIED)
        Result = RegOpenKeyExW(RootKey, SubKey.c_str(), 0, KEY_READ, &Key);
    if (Result != ERROR_SUCCESS)
        Win32Text::Fail(static_cast<DWORD>(Result));
    return std::make_unique<Win32RegistryKey>(Key);
}
