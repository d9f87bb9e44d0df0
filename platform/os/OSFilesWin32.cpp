// Windows backend: the wide file API.

#ifndef _WIN32
#error "OSFilesWin32 is the Windows backend; build OSFilesPortable elsewhere"
#endif

#include "OSFiles.h"
#include "Win32Text.h"

#include <windows.h>
#include <vector>

namespace OSFiles {

void Copy(const std::string &Source, const std::string &Target, bool Overwrite)
{
    if (!CopyFileW(Win32Text::Wide(Source).c_str(), Win32Text::Wide(Target).c_str(), Overwrite ? FALSE : TRUE))
        Win32Text::Fail(GetLastError());
}

std::string ProgramFolder()
{
    std::vector<wchar_t> Buffer(MAX_PATH);
    for (;;) {
        const DWORD Length = GetModuleFileNameW(nullptr, Buffer.data(), static_cast<DWORD>(Buffer.size()));
        if (Length == 0)
            Win32Text::Fail(GetLastError());
        // A path cut to the buffer fills it whole.
        if (Length < Buffer.size()) {
            const std::wstring Path(Buffer.data(), Length);
            return Win32Text::Utf8(Path.substr(0, Path.find_last_of(L"\\/") + 1));
        }
        Buffer.resize(Buffer.size() * 2);
    }
}

std::string_view PathDelimiters()
{
    return "\\/:";
}

} // namespace OSFiles
