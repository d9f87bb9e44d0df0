// Portable backend: an own parser that reads as the Windows profile functions
// do, and changes one line per write so that every other line keeps its
// bytes and its line end. The file is read once and kept while it does not
// change on disk; each write replaces it whole (PosixFile::Replace).

#include "OSError.h"
#include "PosixFile.h"
#include "PosixText.h"
#include "ProfileFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t None = std::string::npos;

bool IsBlank(char C)
{
    return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\v' || C == '\f' || C == '\x1a';
}

std::string_view Trim(std::string_view S)
{
    while (!S.empty() && IsBlank(S.front()))
        S.remove_prefix(1);
    while (!S.empty() && IsBlank(S.back()))
        S.remove_suffix(1);
    return S;
}

// Surrounding quotes (both the same, single or double) are not part of a value.
std::string Unquote(std::string S)
{
    if (S.size() >= 2 && (S.front() == '"' || S.front() == '\'') && S.back() == S.front())
        return S.substr(1, S.size() - 2);
    return S;
}

// How the file stores its text. A UTF-16 file is held as UTF-8 in memory
// (lone surrogates included) and turned back into the same units on save.
enum class Encoding { Windows1252, Utf8, Utf16LE, Utf16BE };

enum class LineKind { Other, Section, Key };

struct Line {
    std::string Bytes;          // without its line end
    std::string End;            // "\r\n", "\n", "\r", or empty for a last line without one
    LineKind Kind = LineKind::Other;
    bool HasValue = false;      // false for a key written as its bare name
    std::size_t NameAt = 0, NameSize = 0;    // the section's or key's name within Bytes
    std::size_t ValueAt = 0, ValueSize = 0;  // a key's value within Bytes

    std::string_view Name() const { return std::string_view(Bytes).substr(NameAt, NameSize); }
    std::string_view Value() const { return std::string_view(Bytes).substr(ValueAt, ValueSize); }
};

void Classify(Line &L)
{
    const std::string_view Text = Trim(L.Bytes);
    const std::size_t Start = static_cast<std::size_t>(Text.data() - L.Bytes.data());
    L.Kind = LineKind::Other;
    L.HasValue = false;
    if (Text.empty() || Text.front() == ';')
        return;
    auto Place = [&](std::string_view Part, std::size_t &At, std::size_t &Size) {
        const std::string_view Trimmed = Trim(Part);
        At = static_cast<std::size_t>(Trimmed.data() - L.Bytes.data());
        Size = Trimmed.size();
    };
    if (Text.front() == '[') {
        const std::size_t Close = Text.rfind(']');
        if (Close != std::string_view::npos) {
            L.Kind = LineKind::Section;
            Place(Text.substr(1, Close - 1), L.NameAt, L.NameSize);
        }
        return;
    }
    L.Kind = LineKind::Key;
    const std::size_t Equal = Text.find('=');
    if (Equal == std::string_view::npos) {
        // A bare name is that key with no value: it reads as missing, yet
        // hides a later key of the same name.
        L.NameAt = Start;
        L.NameSize = Text.size();
        return;
    }
    L.HasValue = true;
    Place(Text.substr(0, Equal), L.NameAt, L.NameSize);
    Place(Text.substr(Equal + 1), L.ValueAt, L.ValueSize);
}

bool IsAscii(std::string_view Bytes)
{
    for (const char C : Bytes) {
        if (static_cast<unsigned char>(C) >= 0x80)
            return false;
    }
    return true;
}

// The first key line of a name, and the first of them that has a value.
struct KeyLines {
    std::size_t First = None;
    std::size_t FirstValued = None;
};

// A section's lines, its header first; the block before any header has none.
struct Block {
    std::vector<Line> Lines;
    bool Indexed = false;
    std::unordered_map<std::string, KeyLines> Keys;  // by folded name
};

struct Content {
    Encoding Code = Encoding::Windows1252;
    std::string Bom;
    std::string Tail;           // the odd last byte of a UTF-16 file
    std::string Eol = "\r\n";   // the file's first line end, for new lines
    std::vector<Block> Blocks;
    std::unordered_map<std::string, std::size_t> Sections;  // folded name -> first block

    std::string Decode(std::string_view Bytes) const
    {
        return Code == Encoding::Windows1252 ? PosixText::FromWindows1252(Bytes) : PosixText::ValidUtf8(Bytes);
    }
    std::string Encode(std::string_view Text) const
    {
        return Code == Encoding::Windows1252 ? PosixText::ToWindows1252(Text) : PosixText::ValidUtf8(Text);
    }
    std::string FoldedName(const Line &L) const
    {
        const std::string_view Name = L.Name();
        if (!IsAscii(Name))
            return PosixText::Folded(Decode(Name));
        std::string Result(Name);
        for (char &Ch : Result)
            Ch = Ch >= 'A' && Ch <= 'Z' ? static_cast<char>(Ch + 32) : Ch;
        return Result;
    }
};

// The encoding comes from the file alone, never from the locale: a
// byte-order mark, else UTF-8 when the bytes are UTF-8 and not all ASCII
// (a file written by a UTF-8 tool), else Windows-1252 as the suite writes.
Content Parse(const std::string &Data)
{
    Content C;
    std::string Text;
    if (Data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        C.Code = Encoding::Utf8;
        C.Bom = Data.substr(0, 3);
        Text = Data.substr(3);
    } else if (Data.compare(0, 2, "\xFF\xFE") == 0 || Data.compare(0, 2, "\xFE\xFF") == 0) {
        C.Code = Data[0] == '\xFF' ? Encoding::Utf16LE : Encoding::Utf16BE;
        C.Bom = Data.substr(0, 2);
        const std::size_t Units = (Data.size() - 2) / 2 * 2;
        Text = PosixText::FromUtf16(std::string_view(Data).substr(2, Units), C.Code == Encoding::Utf16BE);
        C.Tail = Data.substr(2 + Units);
    } else {
        C.Code = !IsAscii(Data) && PosixText::IsUtf8(Data) ? Encoding::Utf8 : Encoding::Windows1252;
        Text = Data;
    }

    C.Blocks.emplace_back();
    bool EolFound = false;
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        Line L;
        const std::size_t Stop = std::min(Text.find_first_of("\r\n", Pos), Text.size());
        std::size_t Next = Stop;
        if (Stop < Text.size())
            Next += Text.compare(Stop, 2, "\r\n") == 0 ? 2 : 1;
        L.Bytes = Text.substr(Pos, Stop - Pos);
        L.End = Text.substr(Stop, Next - Stop);
        Pos = Next;
        if (!EolFound && !L.End.empty()) {
            C.Eol = L.End;
            EolFound = true;
        }
        Classify(L);
        if (L.Kind == LineKind::Section) {
            C.Blocks.emplace_back();
            C.Sections.emplace(C.FoldedName(L), C.Blocks.size() - 1);
        }
        C.Blocks.back().Lines.push_back(std::move(L));
    }
    return C;
}

std::string Serialize(const Content &C)
{
    std::string Text;
    for (const Block &B : C.Blocks) {
        for (const Line &L : B.Lines)
            Text.append(L.Bytes).append(L.End);
    }
    if (C.Code == Encoding::Utf16LE || C.Code == Encoding::Utf16BE)
        Text = PosixText::ToUtf16(Text, C.Code == Encoding::Utf16BE);
    return C.Bom + Text + C.Tail;
}

class PortableProfileFile final : public ProfileFile {
public:
    explicit PortableProfileFile(const std::string &FileName) : ProfileFile(FileName) {}

    std::string ReadString(const std::string &Section, const std::string &Key,
                           const std::string &Default) override
    {
        Content &C = Load();
        if (const Line *Found = FindKey(C, Section, Key, false); Found && Found->HasValue)
            return Unquote(C.Decode(Found->Value()));
        std::string Result = Default;
        while (!Result.empty() && Result.back() == ' ')
            Result.pop_back();
        return Unquote(Result);
    }

    int ReadInteger(const std::string &Section, const std::string &Key, int Default) override
    {
        // The text is read through a buffer of 30 characters, as Windows does.
        std::string Text = ReadString(Section, Key, "");
        if (Text.empty())
            return Default;
        Text = Text.substr(0, 29);
        std::size_t I = 0;
        while (I < Text.size() && static_cast<unsigned char>(Text[I]) <= ' ')
            ++I;
        bool Minus = false;
        if (I < Text.size() && (Text[I] == '+' || Text[I] == '-'))
            Minus = Text[I++] == '-';
        unsigned Base = 10;
        if (I + 1 < Text.size() && Text[I] == '0') {
            const char Prefix = Text[I + 1];
            Base = Prefix == 'x' ? 16 : Prefix == 'o' ? 8 : Prefix == 'b' ? 2 : 10;
            if (Base != 10)
                I += 2;
        }
        std::uint32_t Total = 0;
        for (; I < Text.size(); ++I) {
            const char Ch = Text[I];
            const unsigned Digit = Ch >= '0' && Ch <= '9' ? Ch - '0'
                                 : Ch >= 'a' && Ch <= 'z' ? Ch - 'a' + 10
                                 : Ch >= 'A' && Ch <= 'Z' ? Ch - 'A' + 10 : 99;
            if (Digit >= Base)
                break;
            Total = Total * Base + Digit;
        }
        return static_cast<int>(Minus ? 0u - Total : Total);
    }

    // As the system lists a section's keys: a bare name is not among them.
    bool KeyExists(const std::string &Section, const std::string &Key) override
    {
        return FindKey(Load(), Section, Key, true) != nullptr;
    }

    void WriteString(const std::string &Section, const std::string &Key, const std::string &Value) override
    {
        for (const std::string *Part : {&Section, &Key, &Value}) {
            // A line end would split the line and change the file's structure.
            if (Part->find_first_of("\r\n") != std::string::npos)
                throw EOSError(PosixText::ErrorText(EINVAL));
        }
        Content &C = Load();
        // A file that could not be read is never replaced by what little is known of it.
        if (!FReadError.empty())
            throw EOSError(FReadError);
        PosixFile::CheckWritable(FileName());
        if (!Change(C, Section, Key, Value))
            return;
        FDirty = true;
        if (!FHeld)
            Save();
    }

    void HoldWrites() override { FHeld = true; }

    void UpdateFile() override
    {
        FHeld = false;
        if (FDirty)
            Save();
    }

private:
    Content &Load()
    {
        if (FHeld && FLoaded)
            return FContent;
        struct stat Info {};
        const bool Exists = stat(FileName().c_str(), &Info) == 0;
        if (FLoaded && Exists == FExisted
            && (!Exists
                || (Info.st_size == FSize && Info.st_mtim.tv_sec == FTime.tv_sec
                    && Info.st_mtim.tv_nsec == FTime.tv_nsec)))
            return FContent;
        std::string Data;
        FReadError.clear();
        try {
            PosixFile::Read(FileName(), Data);
        } catch (const EOSError &E) {
            FReadError = E.what();
            Data.clear();
        }
        FContent = Parse(Data);
        FLoaded = FReadError.empty();
        Remember(Exists, Info);
        return FContent;
    }

    void Remember(bool Exists, const struct stat &Info)
    {
        FExisted = Exists;
        FSize = Info.st_size;
        FTime = Info.st_mtim;
    }

    void Save()
    {
        FDirty = false;
        try {
            PosixFile::Replace(FileName(), Serialize(FContent));
        } catch (const EOSError &) {
            // What is in memory never reached the file: read it again next time.
            FLoaded = false;
            throw;
        }
        struct stat Info {};
        FLoaded = stat(FileName().c_str(), &Info) == 0;
        Remember(FLoaded, Info);
    }

    // Applies one write to C; false when the key already reads as Value, so
    // that writing back what was read leaves every byte as it was.
    static bool Change(Content &C, const std::string &Section, const std::string &Key, const std::string &Value)
    {
        const std::string NewValue = C.Encode(Value);
        const std::size_t Index = FindSection(C, Section);
        if (Index == None) {
            Terminate(C.Blocks.back(), C.Eol);
            Line Header {"[" + C.Encode(Section) + "]", C.Eol};
            Classify(Header);
            C.Sections.emplace(C.FoldedName(Header), C.Blocks.size());
            C.Blocks.emplace_back();
            C.Blocks.back().Lines.push_back(std::move(Header));
            C.Blocks.back().Lines.push_back(KeyLine(C, Key, NewValue));
            return true;
        }
        Block &B = C.Blocks[Index];
        KeyLines &Entry = Keys(C, B)[PosixText::Folded(Trim(Key))];
        if (Entry.First != None) {
            Line &Existing = B.Lines[Entry.First];
            if (Existing.HasValue
                && Unquote(C.Decode(Existing.Value())) == Unquote(C.Decode(Trim(NewValue))))
                return false;
            Existing.Bytes = std::string(Existing.Name()) + "=" + NewValue;
            Classify(Existing);
            Entry.FirstValued = Entry.First;
            return true;
        }
        // After the section's last line that is not blank; the blank lines
        // after it (none of them a key) stay where they are.
        std::size_t After = 0;
        for (std::size_t I = B.Lines.size(); I-- > 0;) {
            if (!Trim(B.Lines[I].Bytes).empty()) {
                After = I;
                break;
            }
        }
        if (B.Lines[After].End.empty())
            B.Lines[After].End = C.Eol;
        B.Lines.insert(B.Lines.begin() + static_cast<std::ptrdiff_t>(After + 1), KeyLine(C, Key, NewValue));
        Entry.First = Entry.FirstValued = After + 1;
        return true;
    }

    static Line KeyLine(const Content &C, const std::string &Key, const std::string &NewValue)
    {
        Line L {C.Encode(Key) + "=" + NewValue, C.Eol};
        Classify(L);
        return L;
    }

    // The file's last line (in the last block: only the first one can be
    // empty) gets a line end, so that a line added after it starts a line of
    // its own.
    static void Terminate(Block &Last, const std::string &Eol)
    {
        if (!Last.Lines.empty() && Last.Lines.back().End.empty())
            Last.Lines.back().End = Eol;
    }

    static std::size_t FindSection(const Content &C, const std::string &Section)
    {
        const auto Found = C.Sections.find(PosixText::Folded(Trim(Section)));
        return Found == C.Sections.end() ? None : Found->second;
    }

    static std::unordered_map<std::string, KeyLines> &Keys(const Content &C, Block &B)
    {
        if (!B.Indexed) {
            B.Keys.reserve(B.Lines.size());
            for (std::size_t I = 0; I < B.Lines.size(); ++I) {
                const Line &L = B.Lines[I];
                if (L.Kind != LineKind::Key)
                    continue;
                KeyLines &Entry = B.Keys[C.FoldedName(L)];
                if (Entry.First == None)
                    Entry.First = I;
                if (Entry.FirstValued == None && L.HasValue)
                    Entry.FirstValued = I;
            }
            B.Indexed = true;
        }
        return B.Keys;
    }

    // The first key line of that name in the first section of that name; with
    // Valued, the first one that has a value.
    static const Line *FindKey(Content &C, const std::string &Section, const std::string &Key, bool Valued)
    {
        const std::size_t Index = FindSection(C, Section);
        if (Index == None)
            return nullptr;
        Block &B = C.Blocks[Index];
        const auto &Map = Keys(C, B);
        const auto Found = Map.find(PosixText::Folded(Trim(Key)));
        if (Found == Map.end())
            return nullptr;
        const std::size_t At = Valued ? Found->second.FirstValued : Found->second.First;
        return At == None ? nullptr : &B.Lines[At];
    }

    Content FContent;
    bool FLoaded = false;
    bool FExisted = false;
    off_t FSize = 0;
    timespec FTime {};
    std::string FReadError;
    bool FHeld = false;
    bool FDirty = false;
};

} // namespace

std::unique_ptr<ProfileFile> OpenProfileFile(const std::string &FileName)
{
    return std::make_unique<PortableProfileFile>(FileName);
}
