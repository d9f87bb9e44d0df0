/*
 * Builds regional settings from a QLocale or from French and English presets, and keeps the
 * program's current settings in one lazily filled slot. FormatSettings fills the slot from the
 * system locale on its first call unless SetFormatSettings has already replaced it; later calls
 * return the stored value. FormatSettingsOf translates Qt's date and time patterns into the
 * framework letters first, then takes the date and time separators from the translated formats.
 */
#include "FormatSettings.h"

#include <QLocale>
#include <optional>

namespace {

std::optional<TFormatSettings> &Current()
{
    // A function-local static, so the slot is built on first use; it stays empty until
    // FormatSettings or SetFormatSettings fills it.
    static std::optional<TFormatSettings> Value;
    return Value;
}

// Qt's date-time pattern letters to the framework's: minutes are "n", months "m".
QString FromQtPattern(const QString &Pattern)
{
    QString Result;
    bool Quoted = false;
    for (QChar C : Pattern) {
        // The flag flips before the test, so both quote marks are copied and the letters between
        // them are left untranslated.
        if (C == QLatin1Char('\''))
            Quoted = !Quoted;
        if (Quoted)
            Result += C;
        else if (C == QLatin1Char('M'))
            Result += QLatin1Char('m');
        else if (C == QLatin1Char('m'))
            Result += QLatin1Char('n');
        else if (C == QLatin1Char('H'))
            Result += QLatin1Char('h');
        else if (C == QLatin1Char('a') || C == QLatin1Char('A') || C == QLatin1Char('t'))
            continue;
        else
            Result += C;
    }
    // Example: Qt's "HH:mm:ss t" becomes "hh:nn:ss " and trimming drops the blank the zone letter
    // left behind.
    return Result.trimmed();
}

QChar FirstSeparator(const QString &Pattern, QChar Fallback)
{
    // Takes the first character that is neither a letter nor a quote: "dd/mm/yyyy" gives "/".
    for (QChar C : Pattern)
        if (!C.isLetter() && C != QLatin1Char('\''))
            return C;
    return Fallback;
}

} // namespace

QLocale RegionalLocale(const QLocale &Process)
{
    // C and POSIX mean that no regional settings were chosen, which a desktop
    // never has; the program speaks French, so its regional settings are French.
    if (Process.language() == QLocale::C)
        return QLocale(QLocale::French, QLocale::France);
    return Process;
}

TFormatSettings SystemFormatSettings()
{
    return FormatSettingsOf(QLocale::system());
}

TFormatSettings FormatSettingsOf(const QLocale &Locale)
{
    if (Locale.language() == QLocale::C)
        return FrenchFormatSettings();
    TFormatSettings S;
    // Only the first character of each Qt separator is kept; an empty group separator becomes a
    // blank.
    S.DecimalSeparator = Locale.decimalPoint().at(0);
    const QString Group = Locale.groupSeparator();
    S.ThousandSeparator = Group.isEmpty() ? QLatin1Char(' ') : Group.at(0);
    QString ShortDate = Locale.dateFormat(QLocale::ShortFormat);
    // Short dates here are numeric; a locale that names months or days in
    // its short form (the C locale's "d MMM yyyy") gets the numeric one.
    if (ShortDate.contains(QLatin1String("MMM")) || ShortDate.contains(QLatin1String("ddd")))
        ShortDate = QStringLiteral("dd/MM/yyyy");
    S.ShortDateFormat = FromQtPattern(ShortDate);
    // Years are always shown in full, as the framework's short dates are here.
    if (!S.ShortDateFormat.contains(QLatin1String("yyyy")))
        S.ShortDateFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    S.LongTimeFormat = FromQtPattern(Locale.timeFormat(QLocale::LongFormat));
    // Only the text before the first blank is kept, dropping whatever followed it.
    S.LongTimeFormat = S.LongTimeFormat.section(QLatin1Char(' '), 0, 0);
    S.DateSeparator = FirstSeparator(S.ShortDateFormat, QLatin1Char('/'));
    S.TimeSeparator = FirstSeparator(S.LongTimeFormat, QLatin1Char(':'));
    S.CurrencyString = Locale.currencySymbol();
    const QString Sample = Locale.toCurrencyString(1.0);
    const bool Before = Sample.startsWith(S.CurrencyString);
    const bool Blank = Before ? Sample.mid(S.CurrencyString.size(), 1).trimmed().isEmpty()
                              : Sample.chopped(S.CurrencyString.size()).back().isSpace();
    // Read from how Qt writes one unit: "1,00 €" ends with a blank before the symbol, so format 3;
    // "$1.00" gives 0.
    S.CurrencyFormat = Before ? (Blank ? 2 : 0) : (Blank ? 3 : 1);
    return S;
}

TFormatSettings DefaultFormatSettings()
{
    TFormatSettings S;
    S.CurrencyString = QStringLiteral("$");
    S.CurrencyFormat = 0;
    return S;
}

TFormatSettings FrenchFormatSettings()
{
    TFormatSettings S;
    S.DecimalSeparator = QLatin1Char(',');
    S.ThousandSeparator = QLatin1Char(' ');
    S.DateSeparator = QLatin1Char('/');
    S.TimeSeparator = QLatin1Char(':');
    S.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    S.LongTimeFormat = QStringLiteral("hh:nn:ss");
    S.CurrencyString = QStringLiteral("€");
    S.CurrencyFormat = 3;
    S.CurrencyDecimals = 2;
    return S;
}

TFormatSettings EnglishFormatSettings()
{
    TFormatSettings S;
    S.DecimalSeparator = QLatin1Char('.');
    S.ThousandSeparator = QLatin1Char(',');
    S.DateSeparator = QLatin1Char('/');
    S.TimeSeparator = QLatin1Char(':');
    S.ShortDateFormat = QStringLiteral("m/d/yyyy");
    S.LongTimeFormat = QStringLiteral("h:nn:ss");
    S.CurrencyString = QStringLiteral("$");
    S.CurrencyFormat = 0;
    S.CurrencyDecimals = 2;
    return S;
}

const TFormatSettings &FormatSettings()
{
    // A later SetFormatSettings assigns into the same object, so a reference returned here then
    // shows the new settings.
    if (!Current())
        Current() = SystemFormatSettings();
    return *Current();
}

void SetFormatSettings(const TFormatSettings &Settings)
{
    Current() = Settings;
}
