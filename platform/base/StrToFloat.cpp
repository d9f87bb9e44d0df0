/*
 * TextToFloat checks the text while copying it into a C-notation string for std::from_chars, and
 * writes Value only on success; StrToFloat turns a false result into EConvertError through
 * RaiseConvertError.
 */
#include "StrToFloat.h"

#include "Exception.h"

#include <charconv>
#include <cmath>
#include <string>

bool TextToFloat(const QString &Text, Extended &Value, const TFormatSettings &Settings)
{
    // Rewritten into the C notation, then converted without regard to the C
    // library's locale (a French process locale would expect a comma).
    std::string C;
    qsizetype I = 0;
    const qsizetype N = Text.size();
    auto IsDigit = [&](qsizetype At) { return At < N && Text.at(At) >= QLatin1Char('0') && Text.at(At) <= QLatin1Char('9'); };
    // Only U+0020 blanks are skipped here and at the end; a tab makes the text fail.
    while (I < N && Text.at(I) == QLatin1Char(' '))
        ++I;
    if (I < N && (Text.at(I) == QLatin1Char('+') || Text.at(I) == QLatin1Char('-'))) {
        if (Text.at(I) == QLatin1Char('-'))
            C += '-';
        ++I;
    }
    // Counts digits on both sides of the separator, so ",5" and "5," pass with French settings but
    // "," alone fails.
    int Digits = 0;
    for (; IsDigit(I); ++I, ++Digits)
        C += char(Text.at(I).unicode());
    // Only the regional separator is taken: "1.5" under French settings stops at ".", which then
    // fails the end check.
    if (I < N && Text.at(I) == Settings.DecimalSeparator) {
        C += '.';
        for (++I; IsDigit(I); ++I, ++Digits)
            C += char(Text.at(I).unicode());
    }
    if (Digits == 0)
        return false;
    if (I < N && (Text.at(I) == QLatin1Char('E') || Text.at(I) == QLatin1Char('e'))) {
        C += 'e';
        ++I;
        if (I < N && (Text.at(I) == QLatin1Char('+') || Text.at(I) == QLatin1Char('-')))
            C += char(Text.at(I++).unicode());
        // "1E" and "1E+" fail, since an exponent needs at least one digit.
        if (!IsDigit(I))
            return false;
        for (; IsDigit(I); ++I)
            C += char(Text.at(I).unicode());
    }
    while (I < N && Text.at(I) == QLatin1Char(' '))
        ++I;
    if (I != N)
        return false;

    Extended Result = 0;
    const auto [End, Error] = std::from_chars(C.data(), C.data() + C.size(), Result);
    if (Error == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is no number.
        const auto EPos = C.find('e');
        // The exponent digit check above makes EPos + 1 a valid index; "1e-9999" gives 0, while
        // "1e9999" fails.
        if (EPos == std::string::npos || C[EPos + 1] != '-')
            return false;
        Result = 0;
    } else if (Error != std::errc() || End != C.data() + C.size() || !std::isfinite(Result)) {
        return false;
    }
    Value = Result;
    return true;
}

void RaiseConvertError(const QString &Text)
{
    throw EConvertError(QStringLiteral("'%1' n'est pas une valeur en virgule flottante correcte").arg(Text));
}

Extended StrToFloat(const QString &Text, const TFormatSettings &Settings)
{
    Extended Value = 0;
    if (!TextToFloat(Text, Value, Settings))
        RaiseConvertError(Text);
    return Value;
}
