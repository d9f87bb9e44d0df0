// Windows backend: the wide file API.

#ifndef _WIN32
#error "OSFilesWin32 is the Windows backend; build OSFilesPortable elsewhere"
#endif

#include "OSFiles.h"
#include "Win32Text.h"

#include <windows.h>
#include <string>
#include <vector>

namespace OSFiles {

void Copy(const std::string &Source, const std::string &Target, bool Overwrite)
{
    // CopyFileW's last argument means "fail if the target exists", hence the inverted Overwrite.
    if (!CopyFileW(Win32Text::Wide(Source).c_str(), Win32Text::Wide(Target).c_str(), Overwrite ? FALSE : TRUE))
        Win32Text::Fail(GetLastError());
}

void CheckWritable(const std::string &FileName)
{
    // Only the attributes are read, so the file is not opened; they tell a folder and a read-only
    // file apart.
    const DWORD Attributes = GetFileAttributesW(Win32Text::Wide(FileName).c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES) {
        // A missing file is created; a missing folder is an error.
        const DWORD Error = GetLastError();
        // Only a missing file is accepted: a missing folder on the path gives another error, such
        // as ERROR_PATH_NOT_FOUND, and throws.
        if (Error != ERROR_FILE_NOT_FOUND)
            Win32Text::Fail(Error);
        return;
    }
    if (Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
        Win32Text::Fail(ERROR_ACCESS_DENIED);
}

void Replace(const std::string &FileName, const std::string &Data)
{
    CheckWritable(FileName);
    const std::wstring Path = Win32Text::Wide(FileName);
    std::wstring Temporary;
    HANDLE File = INVALID_HANDLE_VALUE;
    // The temporary name joins the target name, the process id and the attempt number; CREATE_NEW
    // refuses an existing name, so a leftover file moves on to the next number, for up to 100
    // attempts.
    for (int Attempt = 0; File == INVALID_HANDLE_VALUE; ++Attempt) {
        Temporary = Path + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(Attempt) + L".tmp";
        File = CreateFileW(Temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (File == INVALID_HANDLE_VALUE) {
            const DWORD Error = GetLastError();
            if (Error != ERROR_FILE_EXISTS || Attempt == 99)
                Win32Text::Fail(Error);
        }
    }
    // Each failure after the creation closes and deletes the temporary file, so only the old
    // content remains.
    const auto Abandon = [&](DWORD Error) {
        CloseHandle(File);
        DeleteFileW(Temporary.c_str());
        Win32Text::Fail(Error);
    };
    for (std::size_t Done = 0; Done < Data.size();) {
        const std::size_t Left = Data.size() - Done;
        // WriteFile takes a DWORD count, so the data goes in pieces of at most 1 GiB (1 << 30): 3
        // GiB takes three calls.
        const DWORD Chunk = static_cast<DWORD>(Left < (1u << 30) ? Left : (1u << 30));
        DWORD Written = 0;
        if (!WriteFile(File, Data.data() + Done, Chunk, &Written, nullptr))
            Abandon(GetLastError());
        // Written may be less than Chunk; the loop carries on from where the write stopped.
        Done += Written;
    }
    // The bytes must be on disk before the rename, or a crash could leave the renamed file without
    // its content.
    if (!FlushFileBuffers(File))
        Abandon(GetLastError());
    if (!CloseHandle(File)) {
        const DWORD Error = GetLastError();
        DeleteFileW(Temporary.c_str());
        Win32Text::Fail(Error);
    }
    // Replaces the old file in one step, and MOVEFILE_WRITE_THROUGH returns only once the move
    // itself has been flushed.
    if (!MoveFileExW(Temporary.c_str(), Path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD Error = GetLastError();
        DeleteFileW(Temporary.c_str());
        Win32Text::Fail(Error);
    }
}

void FailWritesPastSizeLimit()
{
}

std::string ProgramFolder()
{
    std::vector<wchar_t> Buffer(MAX_PATH);
    for (;;) {
        // GetModuleFileNameW cuts a long path to the buffer and then returns the buffer's size,
        // which is why a full buffer is retried twice as large.
        const DWORD Length = GetModuleFileNameW(nullptr, Buffer.data(), static_cast<DWORD>(Buffer.size()));
        if (Length == 0)
            Win32Text::Fail(GetLastError());
        // A path cut to the buffer fills it whole.
        if (Length < Buffer.size()) {
            const std::wstring Path(Buffer.data(), Length);
            // Both separators count, and the folder that is kept ends with its separator.
            return Win32Text::Utf8(Path.substr(0, Path.find_last_of(L"\\/") + 1));
        }
        Buffer.resize(Buffer.size() * 2);
    }
}

std::string_view PathDelimiters()
{
    return "\\/:";
}

char Separator()
{
    return '\\';
}

bool HasDriveLetters()
{
    return true;
}

} // namespace OSFiles
