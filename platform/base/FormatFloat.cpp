#include "FormatFloat.h"

#include <QStringList>
#include <charconv>
#include <cmath>

namespace {

// Follows a format's quotes character by character: text between ' or "
// stands as written and is never read as a format character.
class TQuotes {
public:
    enum TKind { Mark, Quoted, Format };
    TKind Next(QChar C)
    {
        if (!FQuote.isNull()) {
            if (C != FQuote)
                return Quoted;
            FQuote = QChar();
            return Mark;
        }
        if (C == QLatin1Char('\'') || C == QLatin1Char('"')) {
            FQuote = C;
            return Mark;
        }
        return Format;
    }

private:
    QChar FQuote;
};

// The sections of a format, split at ";" outside quotes.
QStringList Sections(const QString &Format)
{
    QStringList Result(QString{});
    TQuotes Quotes;
    for (QChar C : Format) {
        if (Quotes.Next(C) == TQuotes::Format && C == QLatin1Char(';'))
            Result << QString();
        else
            Result.back() += C;
    }
    return Result;
}

struct TSectionShape {
    int IntPlaces = 0;     // digit places before the decimal point
    int MinInt = 0;        // integer digits always written (from the first "0")
    int FracPlaces = 0;    // digit places after the decimal point
    int MinFrac = 0;       // decimals always written (up to the last "0")
    bool Grouping = false;
    bool HasDigits() const { return IntPlaces + FracPlaces > 0; }
};

TSectionShape ShapeOf(const QString &Section)
{
    TSectionShape S;
    TQuotes Quotes;
    bool AfterPoint = false;
    int FirstZero = -1;
    for (QChar C : Section) {
        if (Quotes.Next(C) != TQuotes::Format)
            continue;
        if (C == QLatin1Char('0') || C == QLatin1Char('#')) {
            if (AfterPoint) {
                ++S.FracPlaces;
                if (C == QLatin1Char('0'))
                    S.MinFrac = S.FracPlaces;
            } else {
                if (C == QLatin1Char('0') && FirstZero < 0)
                    FirstZero = S.IntPlaces;
                ++S.IntPlaces;
            }
        } else if (C == QLatin1Char('.')) {
            AfterPoint = true;
        } else if (C == QLatin1Char(',')) {
            S.Grouping = true;
        }
    }
    S.MinInt = FirstZero < 0 ? 0 : S.IntPlaces - FirstZero;
    return S;
}

// The magnitude rounded to Decimals places: integer digits (no leading zeros,
// empty for a magnitude below 1) and exactly Decimals fraction digits.
struct TDecimalText {
    QString Int;
    QString Frac;
    bool IsZero() const
    {
        for (QChar C : Int + Frac)
            if (C != QLatin1Char('0'))
                return false;
        return true;
    }
};

// Number of integer digits of the magnitude, after 15 significant digits.
int IntegerDigitCount(Extended Magnitude)
{
    if (Magnitude == 0)
        return 0;
    char Buffer[64];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Magnitude,
                                      std::chars_format::scientific, 14);
    const std::string_view Text(Buffer, Result.ptr - Buffer);
    return std::stoi(std::string(Text.substr(Text.find('e') + 1))) + 1;
}

TDecimalText RoundTo(Extended Magnitude, int Decimals)
{
    TDecimalText R;
    if (Magnitude == 0) {
        R.Frac = QString(Decimals, QLatin1Char('0'));
        return R;
    }
    // 15 significant digits first, as the framework's conversion keeps them:
    // 2.675 is then 2.67500000000000 and rounds up to 2.68.
    char Buffer[64];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Magnitude,
                                      std::chars_format::scientific, 14);
    const std::string Text(Buffer, Result.ptr);
    const auto EPos = Text.find('e');
    QString Digits = QString::fromLatin1(Text.substr(0, EPos)).remove(QLatin1Char('.'));
    int Exponent = std::stoi(Text.substr(EPos + 1)) + 1; // digits before the point

    // Digits kept: those before the point plus Decimals after it.
    const int Kept = Exponent + Decimals;
    if (Kept < 0) {
        Digits.clear();
    } else if (Kept < Digits.size()) {
        const bool Up = Digits.at(Kept) >= QLatin1Char('5');
        Digits.truncate(Kept);
        if (Up) {
            int I = Kept - 1;
            for (; I >= 0 && Digits.at(I) == QLatin1Char('9'); --I)
                Digits[I] = QLatin1Char('0');
            if (I >= 0) {
                Digits[I] = QChar(Digits.at(I).unicode() + 1);
            } else {
                Digits.prepend(QLatin1Char('1'));
                ++Exponent;
            }
        }
    }
    // Place the digits around the point.
    if (Exponent > 0) {
        if (Digits.size() < Exponent)
            Digits += QString(Exponent - Digits.size(), QLatin1Char('0'));
        R.Int = Digits.left(Exponent);
        R.Frac = Digits.mid(Exponent);
    } else {
        R.Frac = QString(-Exponent, QLatin1Char('0')) + Digits;
    }
    R.Frac = R.Frac.left(Decimals);
    R.Frac += QString(Decimals - R.Frac.size(), QLatin1Char('0'));
    return R;
}

QString WriteSection(const QString &Section, const TSectionShape &Shape, const TDecimalText &Number,
                     const TFormatSettings &Settings)
{
    // Integer digits to write, padded to the digits the section always shows.
    QString Int = Number.Int;
    while (Int.startsWith(QLatin1Char('0')))
        Int.remove(0, 1);
    if (Int.size() < Shape.MinInt)
        Int.prepend(QString(Shape.MinInt - Int.size(), QLatin1Char('0')));
    // Decimals to write: significant ones, at least those always shown.
    int FracCount = Number.Frac.size();
    while (FracCount > Shape.MinFrac && Number.Frac.at(FracCount - 1) == QLatin1Char('0'))
        --FracCount;

    QString Out;
    auto WriteIntDigit = [&](int Position) { // Position: power of ten of the digit
        Out += Int.at(Int.size() - 1 - Position);
        if (Shape.Grouping && Position > 0 && Position % 3 == 0)
            Out += Settings.ThousandSeparator;
    };
    bool IntWritten = false;
    auto WriteRemainingInt = [&](int DownTo) {
        for (int P = Int.size() - 1; P >= DownTo; --P)
            WriteIntDigit(P);
        IntWritten = true;
    };

    TQuotes Quotes;
    bool AfterPoint = false;
    int IntPlace = 0;
    int FracPlace = 0;
    for (QChar C : Section) {
        const TQuotes::TKind Kind = Quotes.Next(C);
        if (Kind == TQuotes::Mark)
            continue;
        if (Kind == TQuotes::Quoted) {
            Out += C;
        } else if ((C == QLatin1Char('0') || C == QLatin1Char('#')) && !AfterPoint) {
            const int Position = Shape.IntPlaces - 1 - IntPlace++;
            if (!IntWritten) {
                // The first place also takes every digit the section has no place for.
                WriteRemainingInt(Position);
            } else if (Position < Int.size()) {
                WriteIntDigit(Position);
            }
        } else if (C == QLatin1Char('0') || C == QLatin1Char('#')) {
            if (!IntWritten)
                WriteRemainingInt(0);
            if (FracPlace < FracCount)
                Out += Number.Frac.at(FracPlace);
            ++FracPlace;
        } else if (C == QLatin1Char('.') && !AfterPoint) {
            AfterPoint = true;
            if (Shape.HasDigits() && !IntWritten)
                WriteRemainingInt(0);
            if (FracCount > 0)
                Out += Settings.DecimalSeparator;
        } else if (C == QLatin1Char(',') || C == QLatin1Char('.')) {
            // Grouping flag, or a second point: neither is written.
        } else {
            Out += C;
        }
    }
    return Out;
}

} // namespace

QString FormatFloat(const QString &Format, Extended Value, const TFormatSettings &Settings)
{
    if (Format.isEmpty() || !std::isfinite(Value))
        return FloatToStrGeneral(Value, 15, Settings);
    const Extended Magnitude = std::fabs(Value);
    if (IntegerDigitCount(Magnitude) > 18)
        return FloatToStrGeneral(Value, 15, Settings);

    const QStringList All = Sections(Format);
    auto SectionAt = [&](int Index) -> QString {
        return Index < All.size() && !All.at(Index).isEmpty() ? All.at(Index) : QString();
    };
    const QString Zero = SectionAt(2).isEmpty() ? All.at(0) : SectionAt(2);

    QString Section = All.at(0);
    bool LeadingMinus = false;
    if (Value < 0 && !SectionAt(1).isEmpty())
        Section = SectionAt(1);
    else if (Value < 0)
        LeadingMinus = true;
    else if (Value == 0)
        Section = Zero;

    TSectionShape Shape = ShapeOf(Section);
    TDecimalText Number = RoundTo(Magnitude, Shape.FracPlaces);
    if (Value != 0 && Number.IsZero() && Section != Zero) {
        Section = Zero;
        LeadingMinus = false;
        Shape = ShapeOf(Section);
        Number = RoundTo(0, Shape.FracPlaces);
    }
    QString Text = WriteSection(Section, Shape, Number, Settings);
    if (LeadingMinus && !Number.IsZero())
        Text.prepend(QLatin1Char('-'));
    return Text;
}
