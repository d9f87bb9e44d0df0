#pragma once
// The framework's date-time value: days since 30 December 1899 in the integer
// part, the time of day in the fraction. Converted to Qt types at the edges.

#include "FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

using TDateTime = double;

TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime DateTimeFromQDate(const QDate &Date);
TDateTime DateTimeFromQDateTime(const QDateTime &Moment);
QDate DateOf(TDateTime Value);
// Milliseconds since midnight of the value's day.
int MillisecondsOfDay(TDateTime Value);

// Walks a format in the framework's notation: each run of one pattern letter
// (d m y h n s z, either case) goes to Field with the letter in lower case and
// the run's length; quoted text and every other character go to Literal, with
// "/" and ":" turned into the regional separators.
void ScanDateTimeFormat(const QString &Format, const TFormatSettings &Settings,
                        const std::function<void(QChar Letter, int Count)> &Field,
                        const std::function<void(const QString &Text)> &Literal);
// The same format in Qt's display notation, for date and time editors.
QString QtDateTimeFormat(const QString &Format, const TFormatSettings &Settings = FormatSettings());

// Formats with the framework's notation: d dd m mm yy yyyy h hh n nn s ss z zzz,
// "/" and ":" become the regional separators, quoted text is copied.
QString FormatDateTime(const QString &Format, TDateTime Value,
                       const TFormatSettings &Settings = FormatSettings());
// The standard date-time text: short date, a blank, long time; no time part
// when the time is 00:00:00 to the second.
QString DateTimeToStr(TDateTime Value, const TFormatSettings &Settings = FormatSettings());
QString DateToStr(TDateTime Value, const TFormatSettings &Settings = FormatSettings());

// The current moment, from the system clock unless a clock is installed.
TDateTime Now();
TDateTime Date();
using TClock = std::function<TDateTime()>;
// Installs a clock (tests); an empty function restores the system clock.
void SetClock(TClock Clock);
