// The preview counts exactly what the update then rewrites, on the demo
// school year, and writes nothing.

#include "support/Form1Driver.h"

#include "KavClientDataSet.h"

#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <optional>

using namespace Form1Driver;

namespace {

// Holds one preview line's figures: the passages and purses counted, and the total of those
// passages before and after the change.
struct Movement {
    qint64 Passages = 0;
    qint64 Persons = 0;
    double Before = 0;
    double After = 0;
};

// Reads the numbers back from «Aperçu : 1 234 passages concernés (87 porte
// monnaies), total 3 948,80 euros -> 4 319,00 euros» under French settings.
std::optional<Movement> ParsePreview(const QString &Line)
{
    static const QRegularExpression Pattern(QStringLiteral(
        "^Aperçu : ([0-9 ]+) passages concernés \\(([0-9 ]+) porte monnaies\\), total ([0-9 ]+,[0-9]{2}) euros -> ([0-9 ]+,[0-9]{2}) euros$"));
    const QRegularExpressionMatch Match = Pattern.match(Line);
    // Any other line, including an error text, yields no value.
    if (!Match.hasMatch())
        return std::nullopt;
    Movement M;
    // Removes the group spaces and turns the decimal comma into a point, so "3 948,80" becomes
    // "3948.80" and is read as 3948.8.
    auto Number = [&](int I) { return Match.captured(I).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.')); };
    M.Passages = Number(1).toLongLong();
    M.Persons = Number(2).toLongLong();
    M.Before = Number(3).toDouble();
    M.After = Number(4).toDouble();
    return M;
}

} // namespace

class TestApercu : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> Db;

    void PrepareDemo() { UseDemoCopy(QStringLiteral(QUILLET_DEMO_DB), Db); }

    double PurseTotal() { return Db->Value(QStringLiteral("select sum(solde) from porte_monnaie")).toDouble(); }

private Q_SLOTS:
    void initTestCase()
    {
        PrepareProgramFolder();
    }

    void cleanup() { Db.reset(); }

    void previewAgreesWithTheUpdate_data()
    {
        DemoRequests();
    }

    void previewAgreesWithTheUpdate()
    {
        QFETCH(QString, regime);
        QFETCH(QString, oldTariff);
        QFETCH(QString, newTariff);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        PrepareDemo();
        QFile::remove(LogFilePath());

        Window W;
        W.ChooseRegime(regime);
        W.Request(oldTariff, newTariff, first, last);

        // This is read through the test's own connection before the preview, as the baseline for
        // both checks after it.
        const double PursesBefore = PurseTotal();
        W.Click("ButtonApercu");
        const QStringList Lines = W.PaneLines();
        // With the four introduction lines this makes seven: the preview is last, with an empty
        // line just before it.
        QCOMPARE(Lines.size(), Introduction.size() + 3);
        QCOMPARE(Lines.at(Lines.size() - 2), QString());
        const std::optional<Movement> Parsed = ParsePreview(Lines.last());
        QVERIFY2(Parsed, qPrintable(QStringLiteral("not a preview line: ") + Lines.last()));
        const Movement &Preview = *Parsed;
        // The preview changes no balance and creates no log file.
        QCOMPARE(PurseTotal(), PursesBefore);
        QVERIFY(!QFile::exists(LogFilePath()));

        // Mark the rows the update will touch by their new amount: none holds it yet.
        const QString NewSql = newTariff.replace(QLatin1Char(','), QLatin1Char('.'));
        // A non-zero count here would inflate every figure that is checked against the preview
        // below.
        QCOMPARE(Db->Value(QStringLiteral("select count(*) from passage where montant = cast(%1 as numeric(15,2))").arg(NewSql)).toInt(), 0);
        W.Execute(QStringLiteral("Oui"));

        const QList<QVariantList> Rewritten = Db->Rows(QStringLiteral(
            "select count(*), count(distinct individu), coalesce(sum(montant), 0) from passage "
            "where montant = cast(%1 as numeric(15,2))").arg(NewSql));
        QCOMPARE(Rewritten.at(0).at(0).toLongLong(), Preview.Passages);
        QCOMPARE(Rewritten.at(0).at(1).toLongLong(), Preview.Persons);
        QCOMPARE(Rewritten.at(0).at(2).toDouble(), Preview.After);
        // Passages are charged to the purses, so raising the total from Before to After lowers the
        // purses by the difference. Going from 3948.80 to 4319.00 takes 370.20 off; the bound is
        // half a cent.
        QVERIFY(qAbs((PursesBefore - PurseTotal()) - (Preview.After - Preview.Before)) < 0.005);
        QVERIFY(W.PaneLines().endsWith(QStringLiteral("MISE A JOUR TERMINEE")));
    }

    void previewRefusesLikeTheUpdate()
    {
        PrepareDemo();
        QFile::remove(QDir(TestEnv::Dir()).filePath(QStringLiteral("Vantrelo.ini")));
        // Without Vantrelo.ini, start-up fails. The window answers that box, and the preview is
        // then refused with the update's message.
        Window W(true);
        // The answer is armed before the click, since the click does not return until the box is
        // answered; the box's text lands in Message.
        const auto Message = Modal::Answer(QStringLiteral("OK"));
        W.Click("ButtonApercu");
        QVERIFY2(Message->startsWith(QStringLiteral("La mise à jour est impossible")), qPrintable(*Message));
        // Not even an empty line is added to the pane.
        QCOMPARE(W.PaneLines(), Introduction);
    }
};

QTEST_MAIN(TestApercu)
#include "tst_apercu.moc"
