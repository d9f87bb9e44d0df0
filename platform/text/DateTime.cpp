/*
 * Represents a moment as a double counting days from 30 December 1899, its fraction being the time
 * of day, and converts it to and from Qt dates. FormatDateTime walks a pattern of letter runs,
 * quoted literals and separators, filling each run from that date and time. Now reads an
 * installable clock and falls back to the system's local time.
 */
#include "platform/text/DateTime.h"

#include <QTime>
#include <cmath>

namespace {

// Day 0; for example, 2 January 1900 is 3.0, and noon adds 0.5.
const QDate Epoch(1899, 12, 30);
constexpr double MsPerDay = 86400000.0;

TClock &InstalledClock()
{
    static TClock Clock;
    return Clock;
}

// Length of the run of the same letter (either case) starting at I.
int RunLength(const QString &Format, int I)
{
    const QChar C = Format.at(I).toLower();
    int N = 1;
    while (I + N < Format.size() && Format.at(I + N).toLower() == C)
        ++N;
    return N;
}

// Zero-padded to at least Width digits and never cut, e.g. Padded(7, 2) gives "07" and
// Padded(2024, 2) gives "2024".
QString Padded(int Value, int Width)
{
    return QStringLiteral("%1").arg(Value, Width, 10, QLatin1Char('0'));
}

} // namespace

TDateTime EncodeDate(int Year, int Month, int Day)
{
    return DateTimeFromQDate(QDate(Year, Month, Day));
}

TDateTime DateTimeFromQDate(const QDate &Date)
{
    // Whole days only; dates before the epoch are negative, e.g. 29 December 1899 is -1.
    return static_cast<double>(Epoch.daysTo(Date));
}

TDateTime DateTimeFromQDateTime(const QDateTime &Moment)
{
    return DateTimeFromQDate(Moment.date()) + Moment.time().msecsSinceStartOfDay() / MsPerDay;
}

QDate DateOf(TDateTime Value)
{
    // floor, not truncation, so -0.25 stays on day -1 (29 December 1899), with 0.75 of a day,
    // 18:00, as its time.
    return Epoch.addDays(static_cast<qint64>(std::floor(Value)));
}

int MillisecondsOfDay(TDateTime Value)
{
    const double Fraction = Value - std::floor(Value);
    const int Ms = static_cast<int>(std::llround(Fraction * MsPerDay));
    // A fraction that rounds up to a whole day, e.g. 0.9999999999 giving 86400000, is clamped to
    // 23:59:59.999, because DateOf would not move to the next date.
    return Ms >= 86400000 ? 86399999 : Ms;
}

QDateTime ToQDateTime(TDateTime Value)
{
    return QDateTime(DateOf(Value), QTime::fromMSecsSinceStartOfDay(MillisecondsOfDay(Value)));
}

QString FormatDateTime(const QString &Format, TDateTime Value, const TFormatSettings &Settings)
{
    const QDate D = DateOf(Value);
    const QTime T = QTime::fromMSecsSinceStartOfDay(MillisecondsOfDay(Value));
    QString Result;
    int I = 0;
    while (I < Format.size()) {
        const QChar C = Format.at(I);
        const QChar L = C.toLower();
        // Quoted text is copied without its quotes; an unclosed quote takes the rest of the
        // pattern.
        if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
            const int End = Format.indexOf(C, I + 1);
            const int Stop = End < 0 ? Format.size() : End;
            Result += Format.mid(I + 1, Stop - I - 1);
            I = Stop + 1;
            continue;
        }
        if (C == QLatin1Char('/')) {
            Result += Settings.DateSeparator;
            ++I;
            continue;
        }
        if (C == QLatin1Char(':')) {
            Result += Settings.TimeSeparator;
            ++I;
            continue;
        }
        if (L == QLatin1Char('d') || L == QLatin1Char('m') || L == QLatin1Char('y')
            || L == QLatin1Char('h') || L == QLatin1Char('n') || L == QLatin1Char('s')
            || L == QLatin1Char('z')) {
            // A run of one letter, in any case mix, is a single field, so "dddd" prints the day
            // padded to 2, and "mmm" prints the month number.
            const int N = RunLength(Format, I);
            // 'm' is always the month and 'n' the minute; one or two 'y' give the year mod 100
            // (2024 gives "24"), three or more the four-digit year; 'z' gives milliseconds, padded
            // to 3 only from "zzz".
            if (L == QLatin1Char('d'))
                Result += Padded(D.day(), N >= 2 ? 2 : 1);
            else if (L == QLatin1Char('m'))
                Result += Padded(D.month(), N >= 2 ? 2 : 1);
            else if (L == QLatin1Char('y'))
                Result += N >= 3 ? Padded(D.year(), 4) : Padded(D.year() % 100, 2);
            else if (L == QLatin1Char('h'))
                Result += Padded(T.hour(), N >= 2 ? 2 : 1);
            else if (L == QLatin1Char('n'))
                Result += Padded(T.minute(), N >= 2 ? 2 : 1);
            else if (L == QLatin1Char('s'))
                Result += Padded(T.second(), N >= 2 ? 2 : 1);
            else
                Result += Padded(T.msec(), N >= 3 ? 3 : 1);
            I += N;
            continue;
        }
        // Any other character, letters included, is copied as it is.
        Result += C;
        ++I;
    }
    return Result;
}

QString DateToStr(TDateTime Value, const TFormatSettings &Settings)
{
    return FormatDateTime(Settings.ShortDateFormat, Value, Settings);
}

QString DateTimeToStr(TDateTime Value, const TFormatSettings &Settings)
{
    QString Text = DateToStr(Value, Settings);
    // The time is added only when at least one whole second is past midnight: 0.5 gets the long
    // time, but 0.0000001 (about 8 ms) gives the date alone.
    if (MillisecondsOfDay(Value) / 1000 != 0)
        Text += QLatin1Char(' ') + FormatDateTime(Settings.LongTimeFormat, Value, Settings);
    return Text;
}

TDateTime Now()
{
    // An installed clock replaces the system time, for Date as well.
    if (InstalledClock())
        return InstalledClock()();
    return DateTimeFromQDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    // floor drops the time; for a negative value it goes to the start of the earlier day, matching
    // DateOf.
    return std::floor(Now());
}

void SetClock(TClock Clock)
{
    // Passing an empty clock, which tests false in Now, puts Now back on the system time.
    InstalledClock() = std::move(Clock);
}
