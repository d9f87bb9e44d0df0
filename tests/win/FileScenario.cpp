#include "FileScenario.h"

#include "OSError.h"
#include "OSFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

void Write(const std::string &Path, const std::string &Bytes)
{
    std::ofstream(Path, std::ios::binary) << Bytes;
}

std::string Read(const std::string &Path)
{
    std::ifstream In(Path, std::ios::binary);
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
            Action();
        } catch (const EOSError &E) {
            return std::string(E.what());
        }
        return std::string();
    };

    const std::string Delimiter(1, OSFiles::PathDelimiters().front());
    const std::string Source = Folder + Delimiter + "source.txt";
    const std::string Target = Folder + Delimiter + "target.txt";
    const std::string Bytes("line\r\n\0\xE9t\xE9", 9);
    Write(Source, Bytes);

    Check(ErrorOf([&] { OSFiles::Copy(Source, Target, false); }).empty(), "a copy to a new file should succeed");
    Check(Read(Target) == Bytes, "the copy should hold the source's bytes");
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

    const std::string Program = OSFiles::ProgramFolder();
    Check(!Program.empty() && OSFiles::PathDelimiters().find(Program.back()) != std::string::npos,
          "the program's folder should end with a separator, got " + Program);
    Check(std::filesystem::is_directory(Program), "the program's folder should exist: " + Program);
    return Failures;
}
