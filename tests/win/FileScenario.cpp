/*
 * Exercises the os library's file operations in a scratch folder and collects one message per
 * failed check instead of stopping at the first. Each operation runs through ErrorOf, which turns
 * an EOSError into its text, so a check only asks whether a failure happened. The steps build on
 * each other: the copy checks leave source and target behind, the replacement checks work on the
 * journal, and the final entry count expects exactly those three files. Last, the program-folder
 * facts OSFiles reports are checked against each other and against the path itself.
 */
#include "FileScenario.h"

#include "OSError.h"
#include "OSFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

void Write(const std::string &Path, const std::string &Bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next step reads them.
    std::ofstream(Path, std::ios::binary) << Bytes;
}

std::string Read(const std::string &Path)
{
    std::ifstream In(Path, std::ios::binary);
    // Reads the whole file; a missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

} // namespace

std::vector<std::string> RunFileScenario(const std::string &Folder)
{
    std::vector<std::string> Failures;
    auto Check = [&](bool Ok, const std::string &What) {
        if (!Ok)
            Failures.push_back(What);
    };
    // The system's message of the failure, or empty when nothing failed.
    auto ErrorOf = [](auto &&Action) {
        try {
            // Only EOSError is caught; any other exception leaves RunFileScenario.
            Action();
        } catch (const EOSError &E) {
            return std::string(E.what());
        }
        return std::string();
    };

    // Paths are joined with the first delimiter; whether the separator is a delimiter is checked
    // at the end.
    const std::string Delimiter(1, OSFiles::PathDelimiters().front());
    const std::string Source = Folder + Delimiter + "source.txt";
    const std::string Target = Folder + Delimiter + "target.txt";
    // The explicit length of 9 keeps the embedded NUL. With CR LF and non-ASCII bytes included,
    // any text translation during a copy would show as a mismatch.
    const std::string Bytes("line\r\n\0\xE9t\xE9", 9);
    Write(Source, Bytes);

    Check(ErrorOf([&] { OSFiles::Copy(Source, Target, false); }).empty(), "a copy to a new file should succeed");
    Check(Read(Target) == Bytes, "the copy should hold the source's bytes");
    // Different source bytes make an overwrite visible as "second" in the target.
    Write(Source, "second");
    Check(!ErrorOf([&] { OSFiles::Copy(Source, Target, false); }).empty(),
          "a copy over an existing file without overwrite should fail with the system's message");
    Check(Read(Target) == Bytes, "a refused copy should leave the target alone");
    Check(ErrorOf([&] { OSFiles::Copy(Source, Target, true); }).empty(), "a copy with overwrite should succeed");
    Check(Read(Target) == "second", "an overwriting copy should replace the target's bytes");
    const std::string Missing = Folder + Delimiter + "missing.txt";
    Check(!ErrorOf([&] { OSFiles::Copy(Missing, Target, true); }).empty(),
          "copying a missing file should fail with the system's message");
    Check(!std::filesystem::exists(Missing), "a failed copy should create nothing");

    // Atomic replacement: whole new bytes, nothing left beside, and a refusal
    // that leaves the old bytes.
    const std::string Log = Folder + Delimiter + "journal.txt";
    Check(ErrorOf([&] { OSFiles::Replace(Log, Bytes); }).empty(), "replacing a missing file should create it");
    Check(Read(Log) == Bytes, "a created file should hold the new bytes");
    Check(ErrorOf([&] { OSFiles::Replace(Log, "short"); }).empty(), "replacing a file should succeed");
    Check(Read(Log) == "short", "a replaced file should hold only the new bytes, got " + Read(Log));
    // Every write permission is removed to trigger the refusals, and owner write is given back
    // once they are checked.
    std::filesystem::permissions(Log, std::filesystem::perms::owner_write | std::filesystem::perms::group_write
                                     | std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    Check(!ErrorOf([&] { OSFiles::CheckWritable(Log); }).empty(), "a read-only file should not count as writable");
    Check(!ErrorOf([&] { OSFiles::Replace(Log, Bytes); }).empty(), "replacing a read-only file should fail");
    Check(Read(Log) == "short", "a refused replacement should leave the old bytes");
    std::filesystem::permissions(Log, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    // A folder passed where a file is expected must be refused.
    Check(!ErrorOf([&] { OSFiles::CheckWritable(Folder); }).empty(), "a folder should not count as a writable file");
    const std::string Nowhere = Folder + Delimiter + "missing" + Delimiter + "journal.txt";
    Check(!ErrorOf([&] { OSFiles::Replace(Nowhere, Bytes); }).empty(), "replacing into a missing folder should fail");
    // Counted after the failed replacement into a missing folder. Three entries (source, target,
    // journal) means no temporary file was left beside and nothing was created for the missing
    // source.
    std::size_t Entries = 0;
    for ([[maybe_unused]] const auto &Entry : std::filesystem::directory_iterator(Folder))
        ++Entries;
    Check(Entries == 3, "the folder should hold the source, the target and the journal only");

    const std::string Program = OSFiles::ProgramFolder();
    Check(!Program.empty() && Program.back() == OSFiles::Separator(),
          "the program's folder should end with the system's separator, got " + Program);
    Check(OSFiles::PathDelimiters().find(OSFiles::Separator()) != std::string::npos,
          "the system's separator should be a path delimiter");
    Check(std::filesystem::is_directory(Program), "the program's folder should exist: " + Program);
    // For example, a path such as "C:\..." must report drive letters, and a path such as
    // "/opt/..." must not.
    Check(OSFiles::HasDriveLetters() == (Program.size() > 1 && Program[1] == ':'),
          "drive letters should be reported as the program's own path shows them: " + Program);
    return Failures;
}
