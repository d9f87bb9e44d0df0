/*
 * Checks the framework's number texts under fixed French and English settings. FormatFloat turns a
 * format of up to three sections (positive, negative, zero) into text. TextToFloat and StrToFloat
 * read text back and report failures as false or as an EConvertError. A last test switches the C
 * library's numeric locale to French and shows that these results still use only the settings
 * passed in.
 */
#include "Exception.h"
#include "FormatFloat.h"
#include "StrToFloat.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <clocale>

class TestFormatFloat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row is checked under both settings. Only the separators differ between the two expected
    // texts: French groups with a space and uses a decimal comma, English groups with a comma and
    // uses a point.
    void notation_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("french");
        QTest::addColumn<QString>("english");
        // A leading ',' asks for thousands grouping. The part after ';' is the negative section,
        // which writes its '-' as literal text.
        const QString Amount = QStringLiteral(",0.00;-,0.00");
        QTest::newRow("grouped") << Amount << 1234.5 << "1 234,50" << "1,234.50";
        QTest::newRow("millions") << Amount << 1234567.8 << "1 234 567,80" << "1,234,567.80";
        QTest::newRow("negative section") << Amount << -3.0 << "-3,00" << "-3.00";
        QTest::newRow("negative grouped") << Amount << -1234.5 << "-1 234,50" << "-1,234.50";
        QTest::newRow("zero") << Amount << 0.0 << "0,00" << "0.00";
        QTest::newRow("half rounds away from zero") << Amount << 0.005 << "0,01" << "0.01";
        // 2.675 is stored as 2.67499999..., read back to 15 digits it is 2.675.
        QTest::newRow("rounds the decimal text") << Amount << 2.675 << "2,68" << "2.68";
        // 999.995 rounds to 1000.00, which gains a fourth integer digit and so a group separator.
        QTest::newRow("rounding carries into a new group") << Amount << 999.995 << "1 000,00" << "1,000.00";
        // -0.001 rounds to 0.00, and the result is written like a positive zero.
        QTest::newRow("negative rounding to zero has no sign") << Amount << -0.001 << "0,00" << "0.00";
        QTest::newRow("no negative section: leading minus") << "0.00" << -2.5 << "-2,50" << "-2.50";
        QTest::newRow("minus before literal text") << "'€'0.00" << -2.5 << "-€2,50" << "-€2.50";
        QTest::newRow("negative section writes no sign of its own") << "0.00;(0.00)" << -3.0 << "(3,00)" << "(3.00)";
        // The empty middle section makes negatives fall back to the first section with a leading
        // minus, while the third section is still used for zero.
        QTest::newRow("empty negative section: first with minus") << "0.00;;'zéro'" << -1.0 << "-1,00" << "-1.00";
        QTest::newRow("zero section") << "0.00;;'zéro'" << 0.0 << "zéro" << "zéro";
        QTest::newRow("rounds to zero: zero section") << "0.00;-0.00;\"nul\"" << -0.001 << "nul" << "nul";
        QTest::newRow("edit form trims decimals") << "0.##" << 12.5 << "12,5" << "12.5";
        QTest::newRow("edit form integer has no point") << "0.##" << 12.0 << "12" << "12";
        QTest::newRow("edit form rounds") << "0.##" << 3.456 << "3,46" << "3.46";
        QTest::newRow("edit form of tiny negative") << "0.##" << -0.001 << "0" << "0";
        // A '#' writes a digit only when it is significant, so 0.5 loses its integer zero.
        QTest::newRow("# integer digit not written") << "#.##" << 0.5 << ",5" << ".5";
        QTest::newRow("# alone for zero") << "#" << 0.0 << "" << "";
        QTest::newRow("leading zeros") << "000" << 7.0 << "007" << "007";
        QTest::newRow("grouping placed anywhere") << "#,##0" << 1234567.0 << "1 234 567" << "1,234,567";
        QTest::newRow("mixed 0 and # decimals") << "0.0#" << 1.5 << "1,5" << "1.5";
        QTest::newRow("quoted specials copied") << "'#0,.;' 0.0" << 5.0 << "#0,.; 5,0" << "#0,.; 5.0";
        QTest::newRow("other characters copied") << "0.00 €" << 5.0 << "5,00 €" << "5.00 €";
        // Integer digits beyond the placeholders go before the first one, so with "0-0" the value
        // 1234 puts the literal before the last digit: "123-4".
        QTest::newRow("literal between integer places") << "0-0" << 1234.0 << "123-4" << "123-4";
        QTest::newRow("currency format") << ",0.00 €;-,0.00 €" << -1234.5 << "-1 234,50 €" << "-1,234.50 €";
        QTest::newRow("empty format: general") << "" << 1.5 << "1,5" << "1.5";
        // 1e20 has 21 integer digits, too many for the format, so the general form is used, the
        // same as for the empty format.
        QTest::newRow("beyond 18 integer digits: general") << Amount << 1e20 << "1E20" << "1E20";
    }
    // The same format and value go through both settings, so the settings alone must decide the
    // separators.
    void notation()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, french);
        QFETCH(QString, english);
        QCOMPARE(FormatFloat(format, value, FrenchFormatSettings()), french);
        QCOMPARE(FormatFloat(format, value, EnglishFormatSettings()), english);
    }

    // Rows are read with the French settings only. The expected value matters only when the text
    // is readable.
    void conversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal comma") << "12,5" << true << 12.5;
        QTest::newRow("blanks around") << "  2 " << true << 2.0;
        QTest::newRow("plus sign") << "+3" << true << 3.0;
        QTest::newRow("minus sign") << "-3,25" << true << -3.25;
        QTest::newRow("no integer digit") << ",5" << true << 0.5;
        QTest::newRow("no decimal digit") << "5," << true << 5.0;
        QTest::newRow("exponent") << "1,5E2" << true << 150.0;
        QTest::newRow("negative exponent") << "25e-1" << true << 2.5;
        // A too small exponent reads as 0, while a too large one is rejected (see the overflow
        // row).
        QTest::newRow("underflow reads as zero") << "1e-99999" << true << 0.0;
        QTest::newRow("point is not the French separator") << "1.5" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("sign alone") << "-" << false << 0.0;
        QTest::newRow("separator alone") << "," << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << false << 0.0;
        QTest::newRow("exponent without mantissa") << "e5" << false << 0.0;
        QTest::newRow("two separators") << "1,5,5" << false << 0.0;
        QTest::newRow("two signs") << "--1" << false << 0.0;
        // A space inside the number is refused even though it is the French thousands separator.
        QTest::newRow("blank inside") << "1 234" << false << 0.0;
        QTest::newRow("overflow") << "1e99999" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("non-ASCII digits") << "١٢" << false << 0.0;
    }
    void conversion()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(double, value);
        Extended Result = -1;
        QCOMPARE(TextToFloat(text, Result, FrenchFormatSettings()), readable);
        if (readable)
            QCOMPARE(double(Result), value);
    }

    // The French message quotes the unreadable text. The English settings then read a point as the
    // decimal separator.
    void conversionErrorNamesTheText()
    {
        try {
            StrToFloat(QStringLiteral("abc"), FrenchFormatSettings());
            QFAIL("no conversion error");
        } catch (const EConvertError &E) {
            QCOMPARE(E.Message(), QStringLiteral("'abc' n'est pas une valeur en virgule flottante correcte"));
        }
        QCOMPARE(double(StrToFloat(QStringLiteral("1.25"), EnglishFormatSettings())), 1.25);
    }

    // Qt programs on Unix run under the user's C library locale, whose French
    // printf writes "3,5": amount texts must not depend on it. The locale is
    // built here, as none but C need be installed.
    void textsIgnoreTheProcessLocale()
    {
        // A fr_FR locale is compiled into the test's own folder, and LOCPATH points the C library
        // at it.
        const QString Dir = TestEnv::NewDir(QStringLiteral("locale"));
        const int Made = QProcess::execute(QStringLiteral("localedef"),
                                           {QStringLiteral("-i"), QStringLiteral("fr_FR"), QStringLiteral("-f"),
                                            QStringLiteral("UTF-8"), Dir + QStringLiteral("/fr_FR.UTF-8")});
        qputenv("LOCPATH", QDir::toNativeSeparators(Dir).toLocal8Bit());
        if (Made != 0 || !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
            QSKIP("no French locale could be made (localedef and the locales data are needed)");
        // The printf probe shows that the French locale is really in force: "%.1f" of 3.5 gives
        // "3,5".
        char Probe[16];
        std::snprintf(Probe, sizeof Probe, "%.1f", 3.5);
        const QString Printed = QString::fromLatin1(Probe);
        const QString General = FloatToStrGeneral(1234.5, 15, EnglishFormatSettings());
        const QString Formatted = FormatFloat(QStringLiteral("0.00"), 2.5, EnglishFormatSettings());
        Extended Read = 0;
        const bool Readable = TextToFloat(QStringLiteral("2.25"), Read, EnglishFormatSettings());
        // The locale goes back to C before any QCOMPARE runs. A failing QCOMPARE returns from the
        // slot, which would otherwise leave the French locale set for the tests that follow.
        std::setlocale(LC_NUMERIC, "C");
        QCOMPARE(Printed, QStringLiteral("3,5")); // the locale is in force
        QCOMPARE(General, QStringLiteral("1234.5"));
        QCOMPARE(Formatted, QStringLiteral("2.50"));
        QVERIFY(Readable);
        QCOMPARE(double(Read), 2.25);
    }
};

// QTEST_MAIN runs every private slot, and the moc include is needed because the Q_OBJECT class is
// defined in this .cpp.
QTEST_MAIN(TestFormatFloat)
#include "tst_formatfloat.moc"
