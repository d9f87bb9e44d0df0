#include "PosixText.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>

namespace PosixText {
namespace {

const char *Codeset()
{
    return nl_langinfo(CODESET);
}

std::u32string ToUtf32(std::string_view Text)
{
    std::u32string Result;
    std::size_t I = 0;
    while (I < Text.size()) {
        const auto C = static_cast<unsigned char>(Text[I]);
        int Length = C < 0x80 ? 1 : (C >> 5) == 6 ? 2 : (C >> 4) == 14 ? 3 : (C >> 3) == 30 ? 4 : 0;
        char32_t Code = Length == 1 ? C : Length == 2 ? (C & 0x1F) : Length == 3 ? (C & 0x0F) : (C & 0x07);
        bool Valid = Length > 0 && I + Length <= Text.size();
        for (int K = 1; Valid && K < Length; ++K) {
            const auto Next = static_cast<unsigned char>(Text[I + K]);
            Valid = (Next & 0xC0) == 0x80;
            Code = (Code << 6) | (Next & 0x3F);
        }
        if (Valid && Length > 1) {
            static const char32_t Minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            Valid = Code >= Minimum[Length] && Code <= 0x10FFFF && (Code < 0xD800 || Code > 0xDFFF);
        }
        if (!Valid) {
            Result.push_back(0xFFFD);
            ++I;
            continue;
        }
        Result.push_back(Code);
        I += Length;
    }
    return Result;
}

void AppendUtf8(std::string &Out, char32_t Code)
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

std::string ValidUtf8(std::string_view Text)
{
    std::string Out;
    for (char32_t Code : ToUtf32(Text))
        AppendUtf8(Out, Code);
    return Out;
}

// Runs iconv one character at a time so that a failing character can be
// replaced and the rest still converted.
std::string Convert(std::string_view Input, const char *To, const char *From, std::string_view Replacement)
{
    iconv_t Cd = iconv_open(To, From);
    if (Cd == reinterpret_cast<iconv_t>(-1))
        return std::string(Input);
    std::string Out;
    char Buffer[64];
    char *In = const_cast<char *>(Input.data());
    std::size_t InLeft = Input.size();
    while (InLeft > 0) {
        char *OutPtr = Buffer;
        std::size_t OutLeft = sizeof Buffer;
        const std::size_t Done = iconv(Cd, &In, &InLeft, &OutPtr, &OutLeft);
        Out.append(Buffer, OutPtr - Buffer);
        if (Done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // Skip the offending input: one UTF-8 character or one byte.
            std::size_t Skip = 1;
            if (std::strcmp(From, "UTF-8") == 0) {
                while (Skip < InLeft && (static_cast<unsigned char>(In[Skip]) & 0xC0) == 0x80)
                    ++Skip;
            }
            In += Skip;
            InLeft -= Skip;
            Out.append(Replacement);
            iconv(Cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(Cd);
    return Out;
}

char32_t Fold(char32_t C)
{
    if (C >= 'A' && C <= 'Z')
        return C + 32;
    if (C >= 0xC0 && C <= 0xDE && C != 0xD7)
        return C + 32;
    return C;
}

} // namespace

bool LocaleIsUtf8()
{
    const std::string Name = Codeset();
    return Name == "UTF-8" || Name == "utf8" || Name == "ANSI_X3.4-1968" || Name == "ASCII";
}

std::string Decode(std::string_view Bytes, bool Utf8)
{
    if (Utf8)
        return ValidUtf8(Bytes);
    return Convert(Bytes, "UTF-8", Codeset(), "\xEF\xBF\xBD");
}

std::string Encode(std::string_view Text, bool Utf8)
{
    if (Utf8)
        return std::string(Text);
    return Convert(Text, Codeset(), "UTF-8", "?");
}

bool SameName(std::string_view A, std::string_view B)
{
    const std::u32string X = ToUtf32(A), Y = ToUtf32(B);
    if (X.size() != Y.size())
        return false;
    for (std::size_t I = 0; I < X.size(); ++I) {
        if (Fold(X[I]) != Fold(Y[I]))
            return false;
    }
    return true;
}

std::string ErrorText(int Error)
{
    return std::strerror(Error);
}

} // namespace PosixText
