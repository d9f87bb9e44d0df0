/*
 * Writes a long double in the general format: to_chars gives the rounded scientific digits and
 * exponent, which are then laid out in fixed or E notation with the regional decimal separator.
 */
#include "FloatText.h"

#include <cmath>
#include <charconv>
#include <cstdlib>

QString FloatToStrGeneral(Extended Value, int Precision, const TFormatSettings &Settings)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero also compares equal here, so it is written "0" without a sign.
    if (Value == 0)
        return QStringLiteral("0");

    // "d.ddde±x" rounded to Precision significant digits; to_chars, unlike
    // printf, writes "." whatever the C library's locale.
    char Buffer[128];
    const auto Written = std::to_chars(Buffer, Buffer + sizeof Buffer, Value < 0 ? -Value : Value,
                                       std::chars_format::scientific, Precision - 1);
    const QString Text = QString::fromLatin1(Buffer, Written.ptr - Buffer);
    const int EPos = Text.indexOf(QLatin1Char('e'));
    // For 1234.5, Text is "1.23450000000000e+03": Digits become "12345" after the zero trim below,
    // and Exponent is 3.
    QString Digits = Text.left(EPos).remove(QLatin1Char('.'));
    const int Exponent = Text.mid(EPos + 1).toInt();
    while (Digits.size() > 1 && Digits.endsWith(QLatin1Char('0')))
        Digits.chop(1);

    QString Result = Value < 0 ? QStringLiteral("-") : QString();
    // 1.5e20 has Exponent 20 and gives "1.5E20"; 0.00001 has Exponent -5 and stays in fixed
    // notation.
    if (Exponent >= Precision || Exponent < -5) {
        Result += Digits.at(0);
        if (Digits.size() > 1)
            Result += Settings.DecimalSeparator + Digits.mid(1);
        Result += QLatin1Char('E');
        if (Exponent < 0)
            Result += QLatin1Char('-');
        Result += QString::number(std::abs(Exponent));
    } else if (Exponent < 0) {
        // 0.0025 has Exponent -3 and Digits "25", so two zeros after the separator give "0,0025"
        // with a comma.
        Result += QLatin1Char('0') + QString(Settings.DecimalSeparator)
                  + QString(-Exponent - 1, QLatin1Char('0')) + Digits;
    } else {
        const int IntDigits = Exponent + 1;
        if (Digits.size() <= IntDigits) {
            // Digits "15" with Exponent 3 give "1500".
            Result += Digits + QString(IntDigits - Digits.size(), QLatin1Char('0'));
        } else {
            Result += Digits.left(IntDigits) + Settings.DecimalSeparator + Digits.mid(IntDigits);
        }
    }
    return Result;
}
