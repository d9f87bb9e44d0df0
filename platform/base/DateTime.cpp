/*
 * Converts between the day-count value and Qt dates and times, and formats it. ScanDateTimeFormat
 * tokenises a format string. FormatDateTime turns its fields into the value's digits, and
 * QtDateTimeFormat rewrites them as Qt pattern letters with the literals quoted. Now reads a clock
 * held in a function-local static, which SetClock replaces.
 */
#include "DateTime.h"

#include <QTime>
#include <cmath>

namespace {

// Day 0 of the count: EncodeDate(1900, 1, 1) gives 2.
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
    // Case is ignored, so "Dd" is one run of length 2.
    const QChar C = Format.at(I).toLower();
    int N = 1;
    while (I + N < Format.size() && Format.at(I + N).toLower() == C)
        ++N;
    return N;
}

QString Padded(int Value, int Width)
{
    // Zero-fills to Width without cutting: Padded(7, 2) is "07", Padded(123, 1) is "123".
    return QStringLiteral("%1").arg(Value, Width, 10, QLatin1Char('0'));
}

} // namespace

TDateTime EncodeDate(int Year, int Month, int Day)
{
    return DateTimeFromQDate(QDate(Year, Month, Day));
}

TDateTime DateTimeFromQDate(const QDate &Date)
{
    return static_cast<double>(Epoch.daysTo(Date));
}

TDateTime DateTimeFromQDateTime(const QDateTime &Moment)
{
    return DateTimeFromQDate(Moment.date()) + Moment.time().msecsSinceStartOfDay() / MsPerDay;
}

QDate DateOf(TDateTime Value)
{
    // Flooring moves negative values back a whole day: -0.25 falls on the day before the epoch.
    return Epoch.addDays(static_cast<qint64>(std::floor(Value)));
}

int MillisecondsOfDay(TDateTime Value)
{
    const double Fraction = Value - std::floor(Value);
    const int Ms = static_cast<int>(std::llround(Fraction * MsPerDay));
    // A fraction just under 1 can round to 86,400,000; it is clamped to the day's last millisecond
    // rather than rolling into the next day.
    return Ms >= 86400000 ? 86399999 : Ms;
}

void ScanDateTimeFormat(const QString &Format, const TFormatSettings &Settings,
                        const std::function<void(QChar Letter, int Count)> &Field,
                        const std::function<void(const QString &Text)> &Literal)
{
    static const QString Letters = QStringLiteral("dmyhnsz");
    int I = 0;
    while (I < Format.size()) {
        const QChar C = Format.at(I);
        if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
            // An unclosed quote takes the rest of the format as literal text; "" yields an empty
            // literal.
            const int End = Format.indexOf(C, I + 1);
            const int Stop = End < 0 ? Format.size() : End;
            Literal(Format.mid(I + 1, Stop - I - 1));
            I = Stop + 1;
        } else if (C == QLatin1Char('/')) {
            Literal(QString(Settings.DateSeparator));
            ++I;
        } else if (C == QLatin1Char(':')) {
            Literal(QString(Settings.TimeSeparator));
            ++I;
        } else if (Letters.contains(C.toLower())) {
            const int N = RunLength(Format, I);
            Field(C.toLower(), N);
            I += N;
        } else {
            Literal(QString(C));
            ++I;
        }
    }
}

QString QtDateTimeFormat(const QString &Format, const TFormatSettings &Settings)
{
    QString Result;
    QString Pending;
    const auto FlushLiteral = [&]() {
        if (!Pending.isEmpty())
            Result += QLatin1Char('\'') + Pending.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        Pending.clear();
    };
    ScanDateTimeFormat(
        Format, Settings,
        [&](QChar Letter, int Count) {
            FlushLiteral();
            switch (Letter.unicode()) {
            case 'd': Result += QString(qMin(Count, 4), QLatin1Char('d')); break;
            // The framework's m is Qt's month M and its n is Qt's minute m; runs longer than Qt's
            // longest are cut down.
            case 'm': Result += QString(qMin(Count, 4), QLatin1Char('M')); break;
            case 'y': Result += Count >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy"); break;
            case 'h': Result += QString(qMin(Count, 2), QLatin1Char('h')); break;
            case 'n': Result += QString(qMin(Count, 2), QLatin1Char('m')); break;
            case 's': Result += QString(qMin(Count, 2), QLatin1Char('s')); break;
            default: Result += Count >= 3 ? QStringLiteral("zzz") : QStringLiteral("z"); break;
            }
        },
        [&](const QString &Text) { Pending += Text; });
    FlushLiteral();
    return Result;
}

QString FormatDateTime(const QString &Format, TDateTime Value, const TFormatSettings &Settings)
{
    const QDate D = DateOf(Value);
    const QTime T = QTime::fromMSecsSinceStartOfDay(MillisecondsOfDay(Value));
    QString Result;
    ScanDateTimeFormat(
        Format, Settings,
        [&](QChar Letter, int Count) {
            // Any run of two or more pads to two digits, so "ddd" prints like "dd".
            const int Two = Count >= 2 ? 2 : 1;
            switch (Letter.unicode()) {
            case 'd': Result += Padded(D.day(), Two); break;
            case 'm': Result += Padded(D.month(), Two); break;
            // Three or more y give the four-digit year; one or two give the last two digits,
            // padded, so year 2005 gives "05".
            case 'y': Result += Count >= 3 ? Padded(D.year(), 4) : Padded(D.year() % 100, 2); break;
            case 'h': Result += Padded(T.hour(), Two); break;
            case 'n': Result += Padded(T.minute(), Two); break;
            case 's': Result += Padded(T.second(), Two); break;
            default: Result += Padded(T.msec(), Count >= 3 ? 3 : 1); break;
            }
        },
        [&](const QString &Text) { Result += Text; });
    return Result;
}

QString DateToStr(TDateTime Value, const TFormatSettings &Settings)
{
    return FormatDateTime(Settings.ShortDateFormat, Value, Settings);
}

QString DateTimeToStr(TDateTime Value, const TFormatSettings &Settings)
{
    QString Text = DateToStr(Value, Settings);
    // The time is left out under one whole second past midnight: 00:00:00.500 shows only the date.
    if (MillisecondsOfDay(Value) / 1000 != 0)
        Text += QLatin1Char(' ') + FormatDateTime(Settings.LongTimeFormat, Value, Settings);
    return Text;
}

TDateTime Now()
{
    // A non-empty installed function replaces the system clock.
    if (InstalledClock())
        return InstalledClock()();
    return DateTimeFromQDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return std::floor(Now());
}

void SetClock(TClock Clock)
{
    InstalledClock() = std::move(Clock);
}
