/*
 * Converts text between UTF-8, Windows-1252 and UTF-16, folds names for comparison without regard
 * to case, and decodes system error messages, all through one decoder and one encoder. Next reads
 * one UTF-8 character and reports malformed bytes as Invalid, moving on by a single byte so that
 * each bad byte gets its own replacement. Append writes a code point back as UTF-8. The converters
 * loop over their input with Next, choosing whether surrogates count as characters, and map
 * Invalid to U+FFFD or "?".
 */
#include "PosixText.h"

#include <cstring>
#include <cwchar>

namespace PosixText {
namespace {

// Above every code point, so it can never be mistaken for a decoded character.
constexpr char32_t Invalid = 0xFFFFFFFF;
constexpr char32_t Replacement = 0xFFFD;

// Characters of Windows-1252 bytes 0x80 to 0x9F.
constexpr char16_t Upper1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The character starting at I, I moved past it; Invalid (I moved by one)
// when the bytes there are no well-formed character. Surrogates pass only
// when Surrogates is true.
char32_t Next(std::string_view Text, std::size_t &I, bool Surrogates)
{
    const auto C = static_cast<unsigned char>(Text[I]);
    // The lead byte gives the length: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx three, 11110xxx
    // four; any other lead byte gives 0 and is invalid.
    const int Length = C < 0x80 ? 1 : (C >> 5) == 6 ? 2 : (C >> 4) == 14 ? 3 : (C >> 3) == 30 ? 4 : 0;
    char32_t Code = Length == 1 ? C : Length == 2 ? (C & 0x1F) : Length == 3 ? (C & 0x0F) : (C & 0x07);
    // A character cut off by the end of Text is invalid as well.
    bool Valid = Length > 0 && I + Length <= Text.size();
    for (int K = 1; Valid && K < Length; ++K) {
        const auto More = static_cast<unsigned char>(Text[I + K]);
        Valid = (More & 0xC0) == 0x80;
        // For example 0xC3 0xA9: length 2, Code starts at 0x03, then (0x03 << 6) | 0x29 gives
        // 0xE9.
        Code = (Code << 6) | (More & 0x3F);
    }
    if (Valid && Length > 1) {
        static const char32_t Minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // The minimum for each length rejects overlong forms: 0xC0 0x80 decodes to 0, below 0x80,
        // and so is invalid.
        Valid = Code >= Minimum[Length] && Code <= 0x10FFFF && (Surrogates || Code < 0xD800 || Code > 0xDFFF);
    }
    if (!Valid) {
        ++I;
        return Invalid;
    }
    I += Length;
    return Code;
}

// Expects a code point no higher than 0x10FFFF, which is all the four-byte branch has room for.
void Append(std::string &Out, char32_t Code)
{
    if (Code < 0x80) {
        Out.push_back(static_cast<char>(Code));
    } else if (Code < 0x800) {
        Out.push_back(static_cast<char>(0xC0 | (Code >> 6)));
        Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
    } else if (Code < 0x10000) {
        Out.push_back(static_cast<char>(0xE0 | (Code >> 12)));
        Out.push_back(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
    } else {
        Out.push_back(static_cast<char>(0xF0 | (Code >> 18)));
        Out.push_back(static_cast<char>(0x80 | ((Code >> 12) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
        Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
    }
}

void AppendUnit(std::string &Out, char32_t Unit, bool BigEndian)
{
    const char High = static_cast<char>(Unit >> 8), Low = static_cast<char>(Unit & 0xFF);
    Out.push_back(BigEndian ? High : Low);
    Out.push_back(BigEndian ? Low : High);
}

char32_t Fold(char32_t C)
{
    // ASCII and Latin-1 capitals lie 32 below their small letters, e.g. 'A' 0x41 folds to 0x61;
    // 0xD7 sits among them but is no letter.
    if ((C >= 'A' && C <= 'Z') || (C >= 0xC0 && C <= 0xDE && C != 0xD7))
        return C + 32;
    switch (C) {
    // These capitals sit one below their small letters; 0x0178 folds to 0xFF.
    case 0x0152: case 0x0160: case 0x017D: return C + 1;
    case 0x0178: return 0xFF;
    default: return C;
    }
}

} // namespace

bool IsUtf8(std::string_view Bytes)
{
    for (std::size_t I = 0; I < Bytes.size();) {
        if (Next(Bytes, I, false) == Invalid)
            return false;
    }
    return true;
}

std::string ValidUtf8(std::string_view Bytes)
{
    std::string Out;
    Out.reserve(Bytes.size());
    for (std::size_t I = 0; I < Bytes.size();) {
        const char32_t Code = Next(Bytes, I, false);
        Append(Out, Code == Invalid ? Replacement : Code);
    }
    return Out;
}

std::string FromWindows1252(std::string_view Bytes)
{
    std::string Out;
    Out.reserve(Bytes.size());
    for (const char Byte : Bytes) {
        const auto C = static_cast<unsigned char>(Byte);
        // Bytes outside 0x80 to 0x9F equal their code points; the 32 in between come from the
        // table.
        Append(Out, C >= 0x80 && C < 0xA0 ? Upper1252[C - 0x80] : C);
    }
    return Out;
}

std::string ToWindows1252(std::string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size();) {
        const char32_t Code = Next(Text, I, false);
        char Byte = '?';
        // Code points up to 0x7F and from 0xA0 to 0xFF are their own byte; others are searched
        // among the 32 table entries, and Invalid matches none and stays "?".
        if (Code < 0x80 || (Code >= 0xA0 && Code <= 0xFF)) {
            Byte = static_cast<char>(Code);
        } else {
            for (int K = 0; K < 32; ++K) {
                if (Upper1252[K] == Code)
                    Byte = static_cast<char>(0x80 + K);
            }
        }
        Out.push_back(Byte);
    }
    return Out;
}

std::string FromUtf16(std::string_view Bytes, bool BigEndian)
{
    std::string Out;
    Out.reserve(Bytes.size());
    auto Unit = [&](std::size_t I) -> char32_t {
        const auto A = static_cast<unsigned char>(Bytes[I]), B = static_cast<unsigned char>(Bytes[I + 1]);
        return BigEndian ? (A << 8 | B) : (B << 8 | A);
    };
    // A trailing odd byte is ignored.
    for (std::size_t I = 0; I + 1 < Bytes.size(); I += 2) {
        const char32_t First = Unit(I);
        // A high surrogate followed by a low one forms one character, e.g. D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600; any other unit is kept on its own.
        if (First >= 0xD800 && First < 0xDC00 && I + 3 < Bytes.size()) {
            const char32_t Second = Unit(I + 2);
            if (Second >= 0xDC00 && Second < 0xE000) {
                Append(Out, 0x10000 + ((First - 0xD800) << 10) + (Second - 0xDC00));
                I += 2;
                continue;
            }
        }
        Append(Out, First);
    }
    return Out;
}

std::string ToUtf16(std::string_view Text, bool BigEndian)
{
    std::string Out;
    Out.reserve(Text.size() * 2);
    for (std::size_t I = 0; I < Text.size();) {
        // Surrogates are accepted here so that a lone surrogate kept by FromUtf16 goes back out as
        // the same unit.
        char32_t Code = Next(Text, I, true);
        if (Code == Invalid)
            Code = Replacement;
        if (Code >= 0x10000) {
            // Above 0xFFFF the code point is split into a high and a low surrogate, the reverse of
            // FromUtf16's sum.
            AppendUnit(Out, 0xD800 + ((Code - 0x10000) >> 10), BigEndian);
            AppendUnit(Out, 0xDC00 + ((Code - 0x10000) & 0x3FF), BigEndian);
        } else {
            AppendUnit(Out, Code, BigEndian);
        }
    }
    return Out;
}

std::string Folded(std::string_view Name)
{
    std::string Out;
    Out.reserve(Name.size());
    for (std::size_t I = 0; I < Name.size();) {
        // Surrogates pass, so a name holding one folds to itself rather than to U+FFFD.
        const char32_t Code = Next(Name, I, true);
        Append(Out, Code == Invalid ? Replacement : Fold(Code));
    }
    return Out;
}

bool SameName(std::string_view A, std::string_view B)
{
    return Folded(A) == Folded(B);
}

std::string ErrorText(int Error)
{
    char Buffer[256];
    // This is the GNU form, which returns a pointer either into Buffer or to a fixed message.
    const char *Text = strerror_r(Error, Buffer, sizeof Buffer);
    // The message is in the locale's code page: decoded character by
    // character through the locale, an undecodable byte giving U+FFFD.
    std::string Out;
    std::mbstate_t State {};
    const std::size_t Size = std::strlen(Text);
    for (std::size_t I = 0; I < Size;) {
        wchar_t Wide = 0;
        const std::size_t Used = std::mbrtowc(&Wide, Text + I, Size - I, &State);
        // An invalid or cut-off sequence gives U+FFFD for one byte, and the conversion state is
        // reset so the next byte starts afresh.
        if (Used == static_cast<std::size_t>(-1) || Used == static_cast<std::size_t>(-2)) {
            Append(Out, Replacement);
            State = {};
            ++I;
            continue;
        }
        Append(Out, static_cast<char32_t>(Wide));
        I += Used == 0 ? 1 : Used;
    }
    return Out;
}

} // namespace PosixText
