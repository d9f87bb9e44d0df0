// Portable backend: an own parser that reads as the Windows profile functions
// do, and writes one line at a time so that every other line keeps its bytes.

#include "OSError.h"
#include "PosixText.h"
#include "ProfileFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string Utf8Bom = "\xEF\xBB\xBF";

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

enum class LineKind { Other, Section, Key };

struct Line {
    std::string Bytes;   // without its line end
    std::string End;     // "\r\n", "\n" or empty for a last line without one
    LineKind Kind = LineKind::Other;
    std::string Name;    // raw bytes of the section or key name
    std::string Value;   // raw bytes of a key's value
};

struct Content {
    bool Utf8 = false;
    std::string Bom;
    std::vector<Line> Lines;
};

Content Parse(const std::string &Data)
{
    Content Result;
    std::size_t Pos = 0;
    if (Data.compare(0, Utf8Bom.size(), Utf8Bom) == 0) {
        Result.Bom = Utf8Bom;
        Pos = Utf8Bom.size();
    }
    Result.Utf8 = !Result.Bom.empty() || PosixText::LocaleIsUtf8();
    while (Pos < Data.size()) {
        Line L;
        const std::size_t Newline = Data.find('\n', Pos);
        const std::size_t Stop = Newline == std::string::npos ? Data.size() : Newline;
        std::size_t TextStop = Stop;
        if (Newline != std::string::npos) {
            if (TextStop > Pos && Data[TextStop - 1] == '\r')
                --TextStop;
            L.End = Data.substr(TextStop, Newline + 1 - TextStop);
        }
        L.Bytes = Data.substr(Pos, TextStop - Pos);
        Pos = Newline == std::string::npos ? Data.size() : Newline + 1;

        const std::string_view Text = Trim(L.Bytes);
        const std::size_t Close = Text.rfind(']');
        if (!Text.empty() && Text.front() == '[' && Close != std::string_view::npos) {
            L.Kind = LineKind::Section;
            L.Name = std::string(Trim(Text.substr(1, Close - 1)));
        } else if (const std::size_t Equal = Text.find('=');
                   Equal != std::string_view::npos && Text.front() != ';') {
            // A name without "=" is no key: it reads as missing.
            L.Kind = LineKind::Key;
            L.Name = std::string(Trim(Text.substr(0, Equal)));
            L.Value = std::string(Trim(Text.substr(Equal + 1)));
        }
        Result.Lines.push_back(std::move(L));
    }
    return Result;
}

// Line range [First, Stop) of the first section of that name; First is the
// header, or npos when there is none.
struct SectionRange {
    std::size_t First = std::string::npos;
    std::size_t Stop = 0;
};

class PortableProfileFile final : public ProfileFile {
public:
    explicit PortableProfileFile(const std::string &FileName) : ProfileFile(FileName) {}

    std::string ReadString(const std::string &Section, const std::string &Key,
                           const std::string &Default) override
    {
        const Content &C = Load();
        const Line *Found = FindKey(C, Section, Key);
        if (Found)
            return Unquote(PosixText::Decode(Found->Value, C.Utf8));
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

    bool KeyExists(const std::string &Section, const std::string &Key) override
    {
        return FindKey(Load(), Section, Key) != nullptr;
    }

    void WriteString(const std::string &Section, const std::string &Key, const std::string &Value) override
    {
        for (const std::string *Part : {&Section, &Key, &Value}) {
            // A line end would split the line and change the file's structure.
            if (Part->find_first_of("\r\n") != std::string::npos)
                throw EOSError(PosixText::ErrorText(EINVAL));
        }
        struct stat Info {};
        if (stat(FileName().c_str(), &Info) == 0 && (Info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            throw EOSError(PosixText::ErrorText(EACCES));

        Content C = Load();
        const std::string Eol = LineEnd(C);
        const std::string NewValue = PosixText::Encode(Value, C.Utf8);
        const SectionRange Range = FindSection(C, Section);
        if (Range.First == std::string::npos) {
            Terminate(C, C.Lines.size(), Eol);
            C.Lines.push_back({"[" + PosixText::Encode(Section, C.Utf8) + "]", Eol, LineKind::Section, {}, {}});
            C.Lines.push_back({PosixText::Encode(Key, C.Utf8) + "=" + NewValue, Eol, LineKind::Key, {}, {}});
        } else if (Line *Existing = FindKeyIn(C, Range, Key)) {
            Existing->Bytes = Existing->Name + "=" + NewValue;
        } else {
            std::size_t After = Range.First;
            for (std::size_t I = Range.First + 1; I < Range.Stop; ++I) {
                if (!Trim(C.Lines[I].Bytes).empty())
                    After = I;
            }
            Terminate(C, After + 1, Eol);
            C.Lines.insert(C.Lines.begin() + After + 1,
                           Line{PosixText::Encode(Key, C.Utf8) + "=" + NewValue, Eol, LineKind::Key, {}, {}});
        }
        Save(C);
    }

private:
    const Content &Load()
    {
        struct stat Info {};
        if (stat(FileName().c_str(), &Info) != 0 || !S_ISREG(Info.st_mode)) {
            FContent = Content{};
            FContent.Utf8 = PosixText::LocaleIsUtf8();
            FLoaded = false;
            return FContent;
        }
        if (FLoaded && Info.st_size == FSize && Info.st_mtim.tv_sec == FTime.tv_sec
            && Info.st_mtim.tv_nsec == FTime.tv_nsec)
            return FContent;
        std::string Data;
        const int Fd = open(FileName().c_str(), O_RDONLY | O_CLOEXEC);
        if (Fd >= 0) {
            char Buffer[65536];
            ssize_t Count;
            while ((Count = read(Fd, Buffer, sizeof Buffer)) > 0)
                Data.append(Buffer, static_cast<std::size_t>(Count));
            close(Fd);
        }
        FContent = Parse(Data);
        FLoaded = Fd >= 0;
        FSize = Info.st_size;
        FTime = Info.st_mtim;
        return FContent;
    }

    void Save(Content &C)
    {
        std::string Data = C.Bom;
        for (const Line &L : C.Lines)
            Data += L.Bytes + L.End;
        const int Fd = open(FileName().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (Fd < 0)
            throw EOSError(PosixText::ErrorText(errno));
        std::size_t Done = 0;
        while (Done < Data.size()) {
            const ssize_t Count = write(Fd, Data.data() + Done, Data.size() - Done);
            if (Count < 0) {
                const int Error = errno;
                close(Fd);
                FLoaded = false;
                throw EOSError(PosixText::ErrorText(Error));
            }
            Done += static_cast<std::size_t>(Count);
        }
        const bool Truncated = ftruncate(Fd, static_cast<off_t>(Data.size())) == 0;
        const int Error = errno;
        close(Fd);
        FLoaded = false;
        if (!Truncated)
            throw EOSError(PosixText::ErrorText(Error));
    }

    static std::string LineEnd(const Content &C)
    {
        for (const Line &L : C.Lines) {
            if (!L.End.empty())
                return L.End;
        }
        return "\r\n";
    }

    // The line before Index gets a line end, so that a line inserted at Index
    // starts a line of its own.
    static void Terminate(Content &C, std::size_t Index, const std::string &Eol)
    {
        if (Index > 0 && C.Lines[Index - 1].End.empty())
            C.Lines[Index - 1].End = Eol;
    }

    static SectionRange FindSection(const Content &C, const std::string &Section)
    {
        SectionRange Range;
        const std::string_view Wanted = Trim(Section);
        for (std::size_t I = 0; I < C.Lines.size(); ++I) {
            const Line &L = C.Lines[I];
            if (L.Kind != LineKind::Section)
                continue;
            if (Range.First != std::string::npos) {
                Range.Stop = I;
                return Range;
            }
            if (PosixText::SameName(PosixText::Decode(L.Name, C.Utf8), Wanted))
                Range.First = I;
        }
        Range.Stop = C.Lines.size();
        return Range;
    }

    static Line *FindKeyIn(Content &C, const SectionRange &Range, const std::string &Key)
    {
        const std::string_view Wanted = Trim(Key);
        for (std::size_t I = Range.First + 1; I < Range.Stop; ++I) {
            Line &L = C.Lines[I];
            if (L.Kind == LineKind::Key && PosixText::SameName(PosixText::Decode(L.Name, C.Utf8), Wanted))
                return &L;
        }
        return nullptr;
    }

    static const Line *FindKey(const Content &C, const std::string &Section, const std::string &Key)
    {
        const SectionRange Range = FindSection(C, Section);
        if (Range.First == std::string::npos)
            return nullptr;
        return FindKeyIn(const_cast<Content &>(C), Range, Key);
    }

    Content FContent;
    bool FLoaded = false;
    off_t FSize = 0;
    timespec FTime {};
};

} // namespace

std::unique_ptr<ProfileFile> OpenProfileFile(const std::string &FileName)
{
    return std::make_unique<PortableProfileFile>(FileName);
}
