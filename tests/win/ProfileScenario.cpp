/*
 * Parses a small text format of profile-file scenarios and plays them against ProfileFile, and
 * runs a fixed scenario against RegistryKey. LoadProfileScenarios reads line by line: "scenario"
 * starts an entry, a "file" or "raw" block gives the file's starting content, and every other line
 * is a step, split by Tokens and checked for its operation and token count. RunProfileScenario
 * writes that content, opens it through OpenProfileFile, runs each step and compares query results
 * with the expected token. Both runners collect one text per failure and go on.
 */
#include "ProfileScenario.h"

#include "OSError.h"
#include "ProfileFile.h"
#include "RegistryKey.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace {

int HexDigit(char C)
{
    // Any character outside the three digit ranges gives -1.
    return C >= '0' && C <= '9' ? C - '0' : C >= 'a' && C <= 'f' ? C - 'a' + 10 : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1;
}

// Escapes: \\ \" \t \r \n \xHH (two hexadecimal digits).
std::string Unescape(const std::string &Text, std::size_t &Pos, char Stop, int Line)
{
    std::string Out;
    // Pos is left on the Stop character, or at the end, so the caller can tell a closed quote from
    // an unclosed one.
    while (Pos < Text.size() && Text[Pos] != Stop) {
        char C = Text[Pos++];
        if (C == '\\') {
            if (Pos >= Text.size())
                throw std::runtime_error("line " + std::to_string(Line) + ": dangling escape");
            const char E = Text[Pos++];
            // Both characters after x must be hexadecimal digits. Otherwise, as in "\xZ1", the x
            // falls to the else branch and stands for itself, and "Z1" follows as plain text.
            if (E == 'x' && Pos + 1 < Text.size() && HexDigit(Text[Pos]) >= 0 && HexDigit(Text[Pos + 1]) >= 0) {
                // For example, "\x41" gives 4 * 16 + 1 = 65.
                C = static_cast<char>(HexDigit(Text[Pos]) * 16 + HexDigit(Text[Pos + 1]));
                Pos += 2;
            } else {
                C = E == 't' ? '\t' : E == 'r' ? '\r' : E == 'n' ? '\n' : E;
            }
        }
        Out += C;
    }
    return Out;
}

std::vector<std::string> Tokens(const std::string &Text, int Line)
{
    std::vector<std::string> Result;
    std::size_t Pos = 0;
    for (;;) {
        // Only spaces separate tokens; a tab stays inside its token.
        while (Pos < Text.size() && Text[Pos] == ' ')
            ++Pos;
        if (Pos >= Text.size())
            return Result;
        if (Text[Pos] == '"') {
            ++Pos;
            Result.push_back(Unescape(Text, Pos, '"', Line));
            if (Pos >= Text.size())
                throw std::runtime_error("line " + std::to_string(Line) + ": unclosed quote");
            // Steps past the closing quote. A bare token may follow with no space between, so "a"b
            // gives the two tokens a and b.
            ++Pos;
        } else {
            // A bare token runs to the next space and takes no escapes.
            const std::size_t End = Text.find(' ', Pos);
            Result.push_back(Text.substr(Pos, End - Pos));
            Pos = End == std::string::npos ? Text.size() : End;
        }
    }
}

// Used in failure messages: control characters and DEL show as \xHH, and all other bytes are
// copied as they are.
std::string Show(const std::string &Text)
{
    std::string Out = "\"";
    for (unsigned char C : Text) {
        if (C < 0x20 || C == 0x7F) {
            char Hex[5];
            // Five bytes hold the four characters and the terminating NUL.
            std::snprintf(Hex, sizeof Hex, "\\x%02X", C);
            Out += Hex;
        } else {
            Out += static_cast<char>(C);
        }
    }
    return Out + "\"";
}

} // namespace

std::vector<ProfileScenario> LoadProfileScenarios(const std::string &Path)
{
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        throw std::runtime_error("cannot read " + Path);
    std::vector<ProfileScenario> Result;
    std::string Text;
    int Line = 0;
    bool InFile = false;
    bool Raw = false;
    while (std::getline(In, Text)) {
        ++Line;
        // The CR is stripped so a scenario file with CR LF line ends parses the same way.
        if (!Text.empty() && Text.back() == '\r')
            Text.pop_back();
        // Inside a block, only "end" and lines starting with | are allowed; a blank line is an
        // error.
        if (InFile) {
            if (Text == "end") {
                InFile = false;
            } else if (!Text.empty() && Text[0] == '|') {
                std::size_t Pos = 1;
                // The rest of the line after | is unescaped. A "file" block adds CR LF after each
                // line and a "raw" block adds nothing, so raw content can end without a line break
                // or use breaks written as escapes.
                Result.back().Content += Unescape(Text, Pos, '\0', Line) + (Raw ? "" : "\r\n");
            } else {
                throw std::runtime_error("line " + std::to_string(Line) + ": file lines begin with |");
            }
            continue;
        }
        if (Text.empty() || Text[0] == '#')
            continue;
        // The name is everything after the nine characters "scenario ".
        if (Text.rfind("scenario ", 0) == 0) {
            Result.push_back({Text.substr(9), false, {}, {}});
            continue;
        }
        if (Result.empty())
            throw std::runtime_error("line " + std::to_string(Line) + ": step before any scenario");
        // HasFile is set even for an empty block. A second block appends to the same Content.
        if (Text == "file" || Text == "raw") {
            Result.back().HasFile = true;
            InFile = true;
            Raw = Text == "raw";
            continue;
        }
        std::vector<std::string> Parts = Tokens(Text, Line);
        ProfileStep Step;
        Step.Line = Line;
        Step.Op = Parts[0];
        // Queries take their arguments, then "=>", then the expected value. read and int take
        // section, key and default, so 6 tokens; exists takes section and key, so 5. Writes take
        // section, key and value, so 4.
        const bool Query = Step.Op == "read" || Step.Op == "int" || Step.Op == "exists";
        const std::size_t Arity = Step.Op == "exists" ? 2 : 3;
        const std::size_t Wanted = 1 + Arity + (Query ? 2 : 0);
        const bool Known = Query || Step.Op == "write" || Step.Op == "writeint" || Step.Op == "writeflag";
        if (!Known || Parts.size() != Wanted || (Query && Parts[1 + Arity] != "=>"))
            throw std::runtime_error("line " + std::to_string(Line) + ": malformed step");
        // Args keep only the arguments, without the operation, the arrow or the expected value.
        Step.Args.assign(Parts.begin() + 1, Parts.begin() + 1 + static_cast<long>(Arity));
        if (Query)
            Step.Expected = Parts.back();
        Result.back().Steps.push_back(std::move(Step));
    }
    if (InFile)
        throw std::runtime_error("unterminated file block");
    return Result;
}

std::vector<std::string> RunProfileScenario(const ProfileScenario &Scenario, const std::string &FilePath)
{
    std::vector<std::string> Failures;
    // Any earlier file is removed, so a scenario without a file block starts with no file.
    std::remove(FilePath.c_str());
    if (Scenario.HasFile) {
        std::ofstream Out(FilePath, std::ios::binary | std::ios::trunc);
        Out << Scenario.Content;
    }
    // One object serves every step, so later reads see earlier writes through it.
    const std::unique_ptr<ProfileFile> Ini = OpenProfileFile(FilePath);
    for (const ProfileStep &Step : Scenario.Steps) {
        const std::vector<std::string> &A = Step.Args;
        std::string Got;
        try {
            // std::stoi throws on a non-numeric default or value, and that is reported as a
            // failure of this step.
            if (Step.Op == "read")
                Got = Ini->ReadString(A[0], A[1], A[2]);
            else if (Step.Op == "int")
                Got = std::to_string(Ini->ReadInteger(A[0], A[1], std::stoi(A[2])));
            else if (Step.Op == "exists")
                Got = Ini->KeyExists(A[0], A[1]) ? "1" : "0";
            else if (Step.Op == "write")
                Ini->WriteString(A[0], A[1], A[2]);
            else if (Step.Op == "writeint")
                Ini->WriteInteger(A[0], A[1], std::stoi(A[2]));
            else
                Ini->WriteFlag(A[0], A[1], A[2] == "1");
        } catch (const std::exception &E) {
            // The failed step is recorded and the remaining steps still run.
            Failures.push_back("line " + std::to_string(Step.Line) + ": " + Step.Op + " failed: " + E.what());
            continue;
        }
        // A read is always compared, even with an expected "". For int and exists an empty
        // expected value skips the check, and writes have nothing to compare.
        if (!Step.Expected.empty() || Step.Op == "read") {
            if (Got != Step.Expected)
                Failures.push_back("line " + std::to_string(Step.Line) + ": " + Step.Op + " gave " + Show(Got)
                                   + ", expected " + Show(Step.Expected));
        }
    }
    return Failures;
}

std::vector<std::string> RunRegistryScenario(const std::string &KeyPath)
{
    std::vector<std::string> Failures;
    auto Check = [&](bool Ok, const std::string &What) {
        if (!Ok)
            Failures.push_back(What);
    };
    // Returns true only for an EOSError with a non-empty message; other exceptions pass through.
    auto Fails = [](auto &&Action) {
        try {
            Action();
        } catch (const EOSError &E) {
            return std::string(E.what()).size() > 0;
        }
        return false;
    };

    // KeyPath must name a key that does not exist yet, since opening without creating must fail.
    Check(Fails([&] { OpenRegistryKey(RegistryRoot::CurrentUser, KeyPath, false); }),
          "opening a missing key without creating it should fail");
    Check(Fails([&] { OpenRegistryKey(RegistryRoot::LocalMachine, "SOFTWARE\\QuilletNoSuchKey", false); }),
          "opening a missing machine key should fail");
    try {
        auto Key = OpenRegistryKey(RegistryRoot::CurrentUser, KeyPath, true);
        // A missing text value reads as empty, while a missing integer throws.
        Check(Key->ReadString("InstallPath").empty(), "a missing text value should read as empty");
        Check(Fails([&] { Key->ReadInteger("VieScolaire"); }), "a missing integer value should fail");
        Key->WriteString("InstallPath", "D:\\Suite \xC3\xA9t\xC3\xA9");
        Key->WriteInteger("VieScolaire", 1);
        // The top bit is set, so this checks that all 32 bits survive unsigned.
        Key->WriteInteger("Count", 0xFFFFFFFFu);
        Key->Close();
        Check(Fails([&] { Key->ReadString("InstallPath"); }), "a closed key should not read");

        // A leading backslash is accepted, and value names match whatever their case.
        auto Again = OpenRegistryKey(RegistryRoot::CurrentUser, "\\" + KeyPath, false);
        Check(Again->ReadString("installpath") == "D:\\Suite \xC3\xA9t\xC3\xA9",
              "the text value should read back, its name in any case");
        Check(Again->ReadInteger("VIESCOLAIRE") == 1, "the integer value should read back");
        Check(Again->ReadInteger("Count") == 0xFFFFFFFFu, "all 32 bits should be kept");
        Check(Fails([&] { Again->ReadString("VieScolaire"); }), "an integer read as text should fail");
        Check(Fails([&] { Again->ReadInteger("InstallPath"); }), "a text read as integer should fail");
        // Rewriting a value with another type replaces its type.
        Again->WriteInteger("InstallPath", 7);
        Check(Fails([&] { Again->ReadString("InstallPath"); }), "a value rewritten as integer should not read as text");
        Again->WriteString("InstallPath", "C:\\Vantrelo");
        Check(Again->ReadString("InstallPath") == "C:\\Vantrelo", "a value should take the type written last");
    } catch (const std::exception &E) {
        // Catches anything derived from std::exception, including an EOSError from a step expected
        // to succeed.
        Failures.push_back(std::string("unexpected error: ") + E.what());
    }
    return Failures;
}
