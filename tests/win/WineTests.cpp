// The profile-file, registry, file and client-library scenarios against the
// Win32 backends of the os library, built with mingw-w64 and run under Wine by
// scripts/wine-tests.
// Usage: wine_tests <scenario file> <work folder>

#include "ClientLibrary.h"
#include "FileScenario.h"
#include "ProfileScenario.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <windows.h>

namespace {

std::string Narrow(const wchar_t *Text)
{
    // With a length of -1 the size counts the terminating null, so L"ab" gives 3 and the string is
    // sized to 2 characters; a failed conversion gives 0 and an empty string.
    const int Size = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
    std::string Result(static_cast<std::size_t>(Size > 0 ? Size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text, -1, Result.data(), Size, nullptr, nullptr);
    return Result;
}

// An unset variable reads as "(unset)", so the before and after comparison still works and the
// failure text stays printable.
std::string Variable(const char *Name)
{
    const char *Value = std::getenv(Name);
    return Value ? Value : "(unset)";
}

// The database client needs nothing of the system on Windows: every step
// does nothing and changes nothing.
std::vector<std::string> RunClientLibraryScenario()
{
    std::vector<std::string> Failures;
    const std::string Before = Variable("FIREBIRD");
    // Only the FIREBIRD environment variable is checked: bounding the wait must leave it exactly
    // as it was.
    ClientLibrary::BoundConnectionWait(5);
    if (Variable("FIREBIRD") != Before)
        Failures.push_back("bounding the connection wait should leave FIREBIRD alone, got " + Variable("FIREBIRD"));
    if (!ClientLibrary::EngineRootFolder().empty() || !ClientLibrary::PrivateClientFolder("C:\\").empty()
        || ClientLibrary::PrepareClientFolder("C:\\", "C:\\", 5))
        Failures.push_back("the client folder's steps should do nothing");
    // The name converter only has to be built and destroyed; an exception here reaches wmain's
    // handler as a setup failure.
    const ClientLibrary::Utf8FileNames Names;
    return Failures;
}

// Returns 1 on any failure, so each caller can add the group to Failed or Passed.
int Report(const std::string &Name, const std::vector<std::string> &Failures)
{
    std::printf("%s %s\n", Failures.empty() ? "PASS" : "FAIL", Name.c_str());
    for (const std::string &F : Failures)
        std::printf("    %s\n", F.c_str());
    return Failures.empty() ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: wine_tests <scenario file> <work folder>\n");
        // Exit code 2 keeps a usage error apart from failed scenarios, which exit with 1.
        return 2;
    }
    int Passed = 0, Failed = 0;
    try {
        const std::string Folder = Narrow(argv[2]);
        for (const ProfileScenario &S : LoadProfileScenarios(Narrow(argv[1]))) {
            // Every profile scenario reuses the same scenario.ini in the work folder.
            const int Bad = Report("profile: " + S.Name, RunProfileScenario(S, Folder + "\\scenario.ini"));
            (Bad ? Failed : Passed) += 1;
        }
        // The process id in the key name keeps parallel runs apart, since RunRegistryScenario
        // needs a key that does not exist yet.
        const std::string Key = "Software\\QuilletTest" + std::to_string(GetCurrentProcessId());
        const int Bad = Report("registry", RunRegistryScenario(Key));
        (Bad ? Failed : Passed) += 1;
        // The key is plain ASCII, so widening it byte by byte is enough; the delete's result is
        // ignored.
        RegDeleteTreeW(HKEY_CURRENT_USER, std::wstring(Key.begin(), Key.end()).c_str());
        const std::string Files = Folder + "\\files";
        // The result is not checked, so a files folder that already exists is simply reused.
        CreateDirectoryW((std::wstring(argv[2]) + L"\\files").c_str(), nullptr);
        (Report("files", RunFileScenario(Files)) ? Failed : Passed) += 1;
        (Report("client library", RunClientLibraryScenario()) ? Failed : Passed) += 1;
    } catch (const std::exception &E) {
        // A throw counts as a single failure, and the groups after the throwing step do not run.
        std::printf("FAIL setup: %s\n", E.what());
        ++Failed;
    }
    std::printf("wine: %d passed, %d failed\n", Passed, Failed);
    std::fflush(stdout);
    return Failed ? 1 : 0;
}
