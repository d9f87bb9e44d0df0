/*
 * Checks the framework's regional texts. FormatSettingsOf builds settings from a process locale,
 * and the C locale yields French conventions. FloatToStrGeneral writes numbers with 15 significant
 * digits. Date and time values are written by DateTimeToStr and FormatDateTime, and
 * QtDateTimeFormat translates that notation into Qt's so that both write the same text.
 * Application::ErrorText finishes messages with a full stop.
 */
#include "Application.h"
#include "DateTime.h"
#include "Exception.h"
#include "FloatText.h"

#include <QLocale>
#include <QTest>

class TestPlatformText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // For C the expected values are French. The other locales keep their own decimal separator,
    // short date form and month name.
    void noChosenLocaleMeansFrench_data()
    {
        QTest::addColumn<QLocale>("process");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("shortDate");
        QTest::addColumn<QString>("september");
        QTest::newRow("C") << QLocale::c() << "," << "dd/mm/yyyy" << "septembre";
        QTest::newRow("English (United States)") << QLocale(QLocale::English, QLocale::UnitedStates) << "."
                                                 << "m/d/yyyy" << "September";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "," << "dd.mm.yyyy" << "September";
    }
    void noChosenLocaleMeansFrench()
    {
        QFETCH(QLocale, process);
        QFETCH(QString, decimal);
        QFETCH(QString, shortDate);
        QFETCH(QString, september);
        const TFormatSettings Settings = FormatSettingsOf(process);
        QCOMPARE(QString(Settings.DecimalSeparator), decimal);
        QCOMPARE(Settings.ShortDateFormat, shortDate);
        QCOMPARE(RegionalLocale(process).standaloneMonthName(9), september);
        // The thousands separator is checked only for the C row, where it must be a space.
        if (process.language() == QLocale::C)
            QCOMPARE(QString(Settings.ThousandSeparator), QStringLiteral(" "));
    }

    void generalFormat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        QTest::newRow("integer") << 10.0 << "10" << "10";
        QTest::newRow("decimals") << 1234.56 << "1234.56" << "1234,56";
        QTest::newRow("negative") << -2.75 << "-2.75" << "-2,75";
        // 0.1 + 0.2 is stored as 0.30000000000000004, and 15 significant digits round it back to
        // 0.3.
        QTest::newRow("rounded to 15 digits") << 0.1 + 0.2 << "0.3" << "0,3";
        QTest::newRow("small fixed") << 0.0001 << "0.0001" << "0,0001";
        // 0.0001 stays fixed while 0.000001 is written with an exponent.
        QTest::newRow("below 1E-5 goes exponent") << 0.000001 << "1E-6" << "1E-6";
        QTest::newRow("15 integer digits stay fixed") << 123456789012345.0 << "123456789012345" << "123456789012345";
        // 1e20 has 21 integer digits, more than the 15 digits asked for, so it is written "1E20",
        // with no '+' and no leading zeros in the exponent.
        QTest::newRow("16 integer digits go exponent") << 1e20 << "1E20" << "1E20";
        // The mantissa of the exponent form still uses the settings' decimal separator.
        QTest::newRow("mantissa kept") << 1.5e20 << "1.5E20" << "1,5E20";
        QTest::newRow("zero") << 0.0 << "0" << "0";
    }
    void generalFormat()
    {
        QFETCH(double, value);
        QFETCH(QString, english);
        QFETCH(QString, french);
        QCOMPARE(FloatToStrGeneral(value, 15, EnglishFormatSettings()), english);
        QCOMPARE(FloatToStrGeneral(value, 15, FrenchFormatSettings()), french);
    }

    void dateTimeTexts()
    {
        const TFormatSettings Fr = FrenchFormatSettings();
        const TDateTime Day = EncodeDate(2026, 9, 1);
        QCOMPARE(Day, 46266.0);
        QCOMPARE(DateTimeToStr(Day, Fr), QStringLiteral("01/09/2026"));
        // A whole day gives the date alone. The fraction 0.5 adds the time, noon.
        QCOMPARE(DateTimeToStr(Day + 0.5, Fr), QStringLiteral("01/09/2026 12:00:00"));
        // In this notation "mm" after a date part is the month, and minutes are written "nn".
        QCOMPARE(FormatDateTime(QStringLiteral("mm-dd-yyyy"), Day, Fr), QStringLiteral("09-01-2026"));
        // 14 h plus 62.125 s is 14:01:02.125, and dividing by 86400 seconds turns it into a
        // fraction of the day.
        QCOMPARE(FormatDateTime(QStringLiteral("hh.nn.ss.zzz"), Day + (3600.0 * 14 + 62.125) / 86400, Fr),
                 QStringLiteral("14.01.02.125"));
        // DateOf drops the fraction, so 0.99 of a day is still 1 September.
        QCOMPARE(DateOf(Day + 0.99), QDate(2026, 9, 1));
    }

    // The '/' of the notation becomes the settings' DateSeparator, quoted. Literal text such as
    // ':' and ' h' comes out as quoted runs.
    void qtDisplayFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QChar>("dateSeparator");
        QTest::addColumn<QString>("qt");
        QTest::newRow("French short date") << "dd/mm/yyyy" << QChar('/') << "dd'/'MM'/'yyyy";
        QTest::newRow("dotted separator") << "dd/mm/yyyy" << QChar('.') << "dd'.'MM'.'yyyy";
        QTest::newRow("single letters, two-digit year") << "d/m/yy" << QChar('/') << "d'/'M'/'yy";
        QTest::newRow("minutes are n, quotes kept") << "hh:nn 'h'" << QChar('/') << "hh':'mm' h'";
    }
    void qtDisplayFormats()
    {
        QFETCH(QString, format);
        QFETCH(QChar, dateSeparator);
        QFETCH(QString, qt);
        TFormatSettings Settings = FrenchFormatSettings();
        Settings.DateSeparator = dateSeparator;
        QCOMPARE(QtDateTimeFormat(format, Settings), qt);
        // Qt writes the same text as the framework's notation does.
        const QDateTime Moment(QDate(2026, 9, 1), QTime(14, 5));
        // The same moment is written by Qt with the translated format and by the framework with
        // the original one, and the two texts must be equal.
        QCOMPARE(QLocale::c().toString(Moment, qt), FormatDateTime(format, DateTimeFromQDateTime(Moment), Settings));
    }

    // A full stop is added only after a letter. Text ending in '.' or ')' is left as it is, and an
    // empty text stays empty.
    void errorTextGetsFullStopAfterLetters()
    {
        QCOMPARE(Application::ErrorText(Exception(QStringLiteral("le fichier x n'existe pas"))),
                 QStringLiteral("le fichier x n'existe pas."));
        QCOMPARE(Application::ErrorText(Exception(QStringLiteral("déjà fini."))), QStringLiteral("déjà fini."));
        QCOMPARE(Application::ErrorText(Exception(QStringLiteral("(voir)"))), QStringLiteral("(voir)"));
        QCOMPARE(Application::ErrorText(Exception(QString())), QString());
    }
};

QTEST_MAIN(TestPlatformText)
#include "tst_platform_text.moc"
