// Amounts as SQL number text, whatever the user's regional settings.

#include "SQLValueText.h"

#include <QtTest>

Q_DECLARE_METATYPE(Extended)

class TestSQLValue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void floatToSQL_data();
    void floatToSQL();
    // Runs after every data row, so a row that switched to the French settings cannot leak them
    // into the next row or test.
    void cleanup() { SetFormatSettings(SystemFormatSettings()); }
};

void TestSQLValue::floatToSQL_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<Extended>("value");
    QTest::addColumn<QString>("text");
    // The sum of the two rounded constants need not be exactly 0.3; the row expects it printed as
    // "0.3", rounded to 15 significant digits.
    const Extended Sum = Extended(0.1L) + Extended(0.2L);
    // Both setting sets expect the same text, so the output must not follow the active decimal or
    // thousands separators.
    for (const QString &Settings : {QStringLiteral("english"), QStringLiteral("french")}) {
        const auto Row = [&](const char *Name) -> QTestData & {
            return QTest::addRow("%s %s", qPrintable(Settings), Name) << Settings;
        };
        Row("3.5") << Extended(3.5L) << "3.5";
        Row("3.20") << Extended(3.20L) << "3.2";
        Row("10") << Extended(10) << "10";
        Row("-2.75") << Extended(-2.75L) << "-2.75";
        // Magnitudes below 0.0001 are expected as "0" whatever their sign, while 0.0001 itself is
        // kept.
        Row("below the bound") << Extended(0.00005L) << "0";
        Row("negative below the bound") << Extended(-0.00009L) << "0";
        Row("the bound") << Extended(0.0001L) << "0.0001";
        Row("the negative bound") << Extended(-0.0001L) << "-0.0001";
        Row("no thousands separator") << Extended(1234.56L) << "1234.56";
        Row("15 significant digits") << Sum << "0.3";
        // With more than 15 integer digits, the expected text switches to exponent form, for
        // example 1E20.
        Row("beyond 15 integer digits") << Extended(1E20L) << "1E20";
    }
}

void TestSQLValue::floatToSQL()
{
    QFETCH(QString, settings);
    QFETCH(Extended, value);
    // Any settings name other than "french" selects the English settings.
    SetFormatSettings(settings == QStringLiteral("french") ? FrenchFormatSettings() : EnglishFormatSettings());
    QTEST(FloatToSQL(value), "text");
}

QTEST_MAIN(TestSQLValue)
#include "tst_data_sqlvalue.moc"
