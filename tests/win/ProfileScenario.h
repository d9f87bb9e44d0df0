#pragma once
// Profile-file scenarios kept as plain text (profile-scenarios.txt), run
// against whichever ProfileFile backend the program is built with, so the
// portable and the Windows backends answer the very same table.

#include <string>
#include <vector>

struct ProfileStep {
    int Line = 0;
    std::string Op;                 // read, int, exists, write, writeint, writeflag
    std::vector<std::string> Args;
    std::string Expected;           // for read, int and exists
};

struct ProfileScenario {
    std::string Name;
    bool HasFile = false;
    std::string Content;            // the file's bytes before the first step
    std::vector<ProfileStep> Steps;
};

// Throws std::runtime_error on a malformed scenario file.
std::vector<ProfileScenario> LoadProfileScenarios(const std::string &Path);

// Lays the file at FilePath, runs the steps, and returns one text per failure.
std::vector<std::string> RunProfileScenario(const ProfileScenario &Scenario, const std::string &FilePath);

// Registry behaviour under HKEY_CURRENT_USER\KeyPath (which must not exist
// yet): creation, typed values, wrong-type reads, closing. One text per failure.
std::vector<std::string> RunRegistryScenario(const std::string &KeyPath);
