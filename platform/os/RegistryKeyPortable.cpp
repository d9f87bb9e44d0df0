// Portable backend: each root is a text file of the regedit export kind,
//   [HKEY_CURRENT_USER\software\Vantrelo]
//   "InstallPath"="C:\\Vantrelo"
//   "VieScolaire"=dword:00000000
// kept in $QUILLET_REGISTRY_DIR, else $XDG_CONFIG_HOME/quillet, else
// $HOME/.config/quillet. HKEY_LOCAL_MACHINE is read-only here, as it is for a
// user who is no administrator.

#include "OSError.h"
#include "PosixFile.h"
#include "PosixText.h"
#include "RegistryKey.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

// The texts a French Windows gives for these registry errors.
const char *const NotFoundText = "Le fichier spécifié est introuvable.";
// These texts become the messages of the EOSError failures thrown below.
const char *const AccessDeniedText = "Accès refusé.";
const char *const InvalidTypeText = "Type de données non valide.";
const char *const ClosedText = "Descripteur non valide.";
const char *const InvalidParameterText = "Paramètre incorrect.";

// Other holds data lines of any other kind, such as hex data, and keeps them verbatim so a save
// writes them back unchanged.
enum class ValueType { String, Dword, Other };

// An empty Name is the key's default value, which the file writes as "@".
struct Value {
    std::string Name;
    ValueType Type = ValueType::Other;
    std::string Text;       // String: the text; Other: the raw data after "="
    std::uint32_t Number = 0;
};

struct Key {
    std::string Path;       // spelled as created, without the root
    std::vector<Value> Values;
};

std::string RootName(RegistryRoot Root)
{
    return Root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// The first variable that is set and not empty wins. With HOME unset, the current directory is
// used. For example, XDG_CONFIG_HOME=/x gives the file /x/quillet/HKEY_CURRENT_USER.reg.
std::string Directory()
{
    if (const char *Dir = std::getenv("QUILLET_REGISTRY_DIR"); Dir && *Dir)
        return Dir;
    if (const char *Config = std::getenv("XDG_CONFIG_HOME"); Config && *Config)
        return std::string(Config) + "/quillet";
    const char *Home = std::getenv("HOME");
    return std::string(Home ? Home : ".") + "/.config/quillet";
}

std::string FilePath(RegistryRoot Root)
{
    return Directory() + "/" + RootName(Root) + ".reg";
}

// Backslashes and quotes get a backslash before them, and line ends become \n or \r, so a value
// stays on one line. For example, a"b is written as a\"b.
std::string Escape(const std::string &Text)
{
    std::string Out;
    for (char C : Text) {
        if (C == '\\' || C == '"')
            Out += '\\';
        if (C == '\n')
            Out += "\\n";
        else if (C == '\r')
            Out += "\\r";
        else
            Out += C;
    }
    return Out;
}

// Reads a quoted text starting at Pos (on the opening quote); Pos ends after
// the closing quote. False when the quote is not closed.
bool Unescape(const std::string &Line, std::size_t &Pos, std::string &Out)
{
    // A backslash takes the next character literally, except that n and r become line ends. So
    // "C:\\X" reads as C:\X.
    for (++Pos; Pos < Line.size(); ++Pos) {
        char C = Line[Pos];
        if (C == '"') {
            ++Pos;
            return true;
        }
        if (C == '\\' && Pos + 1 < Line.size()) {
            C = Line[++Pos];
            C = C == 'n' ? '\n' : C == 'r' ? '\r' : C;
        }
        Out += C;
    }
    return false;
}

std::string PathOf(const std::string &Path)
{
    // Leading and trailing backslashes go: "\Software\A\" becomes "Software\A". A path made only
    // of backslashes becomes empty.
    std::string Result = Path.substr(std::min(Path.find_first_not_of('\\'), Path.size()));
    while (!Result.empty() && Result.back() == '\\')
        Result.pop_back();
    return Result;
}

// Parses one root's whole file into keys, in file order. Each operation builds a new Hive, so
// every read sees the file as it now is, and every write rewrites all of it.
class Hive {
public:
    // A store that exists but cannot be read fails: it is never replaced by
    // what little would be known of it.
    explicit Hive(RegistryRoot Root) : FRoot(Root), FFile(FilePath(Root))
    {
        std::string Data;
        PosixFile::Read(FFile, Data);
        std::istringstream In(Data);
        std::string Line;
        // A header must start with "[", the root name and a backslash, compared by SameName, and
        // must end with "]".
        const std::string Prefix = "[" + RootName(Root) + "\\";
        Key *Current = nullptr;
        while (std::getline(In, Line)) {
            if (!Line.empty() && Line.back() == '\r')
                Line.pop_back();
            if (Line.size() > Prefix.size() && Line.back() == ']'
                && PosixText::SameName(Line.substr(0, Prefix.size()), Prefix)) {
                FKeys.push_back({Line.substr(Prefix.size(), Line.size() - Prefix.size() - 1), {}});
                Current = &FKeys.back();
                continue;
            }
            // This skips blank lines, lines before any header, and lines such as the editor's
            // version line.
            if (!Current || Line.empty() || (Line[0] != '"' && Line[0] != '@'))
                continue;
            Value V;
            std::size_t Pos = 1;
            // For a quoted name, Pos is set to 0 and Unescape leaves it after the closing quote.
            // For "@", Pos stays 1, on the "=". A name with no closing quote drops the line.
            if (Line[0] == '"' && !Unescape(Line, Pos = 0, V.Name))
                continue;
            if (Pos >= Line.size() || Line[Pos] != '=')
                continue;
            const std::string Data = Line.substr(Pos + 1);
            if (!Data.empty() && Data[0] == '"') {
                std::size_t At = 0;
                V.Type = ValueType::String;
                // A text whose quote is not closed is kept as raw data instead.
                if (!Unescape(Data, At, V.Text))
                    V.Type = ValueType::Other;
            } else if (Data.rfind("dword:", 0) == 0 && Data.size() == 14
                       && Data.find_first_not_of("0123456789abcdefABCDEF", 6) == std::string::npos) {
                V.Type = ValueType::Dword;
                V.Number = static_cast<std::uint32_t>(std::stoul(Data.substr(6), nullptr, 16));
            }
            if (V.Type == ValueType::Other)
                V.Text = Data;
            Current->Values.push_back(std::move(V));
        }
    }

    Key *Find(const std::string &Path)
    {
        for (Key &K : FKeys) {
            if (PosixText::SameName(K.Path, Path))
                return &K;
        }
        return nullptr;
    }

    // A key exists when it is listed, or when a listed key lies below it.
    bool Exists(const std::string &Path)
    {
        // An empty path is the root itself, which always exists.
        if (Path.empty() || Find(Path))
            return true;
        for (const Key &K : FKeys) {
            // For example, a listed "Software\A\B" makes "Software\A" exist. The backslash check
            // keeps "Software\AB" from counting.
            if (K.Path.size() > Path.size() && K.Path[Path.size()] == '\\'
                && PosixText::SameName(K.Path.substr(0, Path.size()), Path))
                return true;
        }
        return false;
    }

    Key &Add(const std::string &Path)
    {
        FKeys.push_back({Path, {}});
        return FKeys.back();
    }

    void Save()
    {
        // The machine's root is never written.
        if (FRoot == RegistryRoot::LocalMachine)
            throw EOSError(AccessDeniedText);
        std::ostringstream Out;
        Out << "Windows Registry Editor Version 5.00\n";
        for (const Key &K : FKeys) {
            Out << "\n[" << RootName(FRoot) << "\\" << K.Path << "]\n";
            for (const Value &V : K.Values) {
                Out << (V.Name.empty() ? std::string("@") : "\"" + Escape(V.Name) + "\"") << "=";
                if (V.Type == ValueType::String) {
                    Out << "\"" << Escape(V.Text) << "\"\n";
                } else if (V.Type == ValueType::Dword) {
                    char Hex[9];
                    // Eight lowercase hex digits, so the 14-character rule accepts the line when
                    // it is read again.
                    std::snprintf(Hex, sizeof Hex, "%08x", V.Number);
                    Out << "dword:" << Hex << "\n";
                } else {
                    Out << V.Text << "\n";
                }
            }
        }
        MakeDirectory(Directory());
        PosixFile::Replace(FFile, Out.str());
    }

private:
    static void MakeDirectory(const std::string &Dir)
    {
        // The search starts at 1 so that the leading "/" of an absolute path is not made as a
        // part. For /a/b, it makes "/a" and then "/a/b", and directories that already exist are
        // accepted.
        for (std::size_t Slash = Dir.find('/', 1);; Slash = Dir.find('/', Slash + 1)) {
            const std::string Part = Dir.substr(0, Slash);
            if (mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST)
                throw EOSError(PosixText::ErrorText(errno));
            if (Slash == std::string::npos)
                return;
        }
    }

    RegistryRoot FRoot;
    std::string FFile;
    std::vector<Key> FKeys;
};

// Keeps only the root, the path and an open flag; no file content is held between calls.
class PortableRegistryKey final : public RegistryKey {
public:
    PortableRegistryKey(RegistryRoot Root, std::string Path) : FRoot(Root), FPath(std::move(Path)) {}

    std::string ReadString(const std::string &Name) override
    {
        Hive H = Opened();
        const Value *V = Find(H, Name);
        if (!V)
            return {};
        if (V->Type != ValueType::String)
            throw EOSError(InvalidTypeText);
        return V->Text;
    }

    std::uint32_t ReadInteger(const std::string &Name) override
    {
        Hive H = Opened();
        const Value *V = Find(H, Name);
        if (!V)
            throw EOSError(NotFoundText);
        if (V->Type != ValueType::Dword)
            throw EOSError(InvalidTypeText);
        return V->Number;
    }

    void WriteString(const std::string &Name, const std::string &Text) override
    {
        Write(Name, [&](Value &V) {
            V.Type = ValueType::String;
            V.Text = Text;
        });
    }

    void WriteInteger(const std::string &Name, std::uint32_t Number) override
    {
        Write(Name, [&](Value &V) {
            V.Type = ValueType::Dword;
            V.Text.clear();
            V.Number = Number;
        });
    }

    void Close() override { FOpen = false; }

private:
    Hive Opened() const
    {
        if (!FOpen)
            throw EOSError(ClosedText);
        return Hive(FRoot);
    }

    // The first value of that name in the first key of that path. A key listed only through its
    // subkeys has no values here.
    Value *Find(Hive &H, const std::string &Name) const
    {
        Key *K = H.Find(FPath);
        if (!K)
            return nullptr;
        for (Value &V : K->Values) {
            if (PosixText::SameName(V.Name, Name))
                return &V;
        }
        return nullptr;
    }

    template <typename Change>
    void Write(const std::string &Name, Change Apply)
    {
        // A closed key fails as closed before the machine root fails as read-only.
        Hive H = Opened();
        if (FRoot == RegistryRoot::LocalMachine)
            throw EOSError(AccessDeniedText);
        Key *K = H.Find(FPath);
        // A key that existed only through its subkeys now gets its own header.
        if (!K)
            K = &H.Add(FPath);
        Value *V = Find(H, Name);
        if (!V) {
            // The new value starts as Other; Apply then sets its type and data.
            K->Values.push_back({Name, ValueType::Other, {}, 0});
            V = &K->Values.back();
        }
        Apply(*V);
        // The whole file is rewritten at each write.
        H.Save();
    }

    RegistryRoot FRoot;
    std::string FPath;
    bool FOpen = true;
};

} // namespace

std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryRoot Root, const std::string &Path, bool CanCreate)
{
    const std::string KeyPath = PathOf(Path);
    // The store keeps a key's path on its header line, unescaped.
    if (KeyPath.find_first_of("\r\n") != std::string::npos)
        throw EOSError(InvalidParameterText);
    Hive H(Root);
    // The machine root refuses creation even when the key already exists.
    if (CanCreate && Root == RegistryRoot::LocalMachine)
        throw EOSError(AccessDeniedText);
    if (!H.Exists(KeyPath)) {
        if (!CanCreate)
            throw EOSError(NotFoundText);
        H.Add(KeyPath);
        // A missing key is created and saved at once, so it is listed before any value is written.
        H.Save();
    }
    return std::make_unique<PortableRegistryKey>(Root, KeyPath);
}
