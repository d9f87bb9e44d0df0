#pragma once
// Regional settings as one value: read from the system locale at first use,
// replaced as a whole by tests (never through environment variables).

#include <QChar>
#include <QLocale>
#include <QString>

struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    // Date-time formats in the framework's notation (d, m, y, h, n, s, z).
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString CurrencyString = QStringLiteral("€");
    // 0 symbol before, 1 after, 2 symbol and a blank before, 3 a blank and the symbol after.
    int CurrencyFormat = 3;
    int CurrencyDecimals = 2;
};

// The locale whose conventions the program follows: the process locale, or
// French (France) when the process runs under C or POSIX.
QLocale RegionalLocale(const QLocale &Process = QLocale::system());
// The settings of the user's locale (French under a French Windows).
TFormatSettings SystemFormatSettings();
// The settings a locale gives; the C locale (no regional settings chosen)
// gives the French ones, a blank as thousands separator.
TFormatSettings FormatSettingsOf(const QLocale &Locale);
// The settings with which a C-locale program formats numbers: "." decimal.
TFormatSettings DefaultFormatSettings();
// French settings: "," decimal, a blank thousands separator, "/" in dates.
TFormatSettings FrenchFormatSettings();
// English (United States) settings: "." decimal, "," thousands, "/" in dates.
TFormatSettings EnglishFormatSettings();

// The settings in force for the program; the system's until replaced.
const TFormatSettings &FormatSettings();
void SetFormatSettings(const TFormatSettings &Settings);
