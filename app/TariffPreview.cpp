// What a tariff change would touch, counted by the database from the very
// condition the update uses; nothing is written.

#include "FormMain.h"

#include "ui_FormMain.h"

#include "FormatFloat.h"
#include "KavClientDataSet.h"
#include "Log.h"
#include "SQLValueText.h"

void TForm1::ExecuteTariffPreview()
{
    const QString Refusal = RefusalReason();
    if (!Refusal.isEmpty()) {
        InfoBox(Refusal);
        return;
    }

    // The new total is summed as the column will hold it: rounded to cents.
    const QString Sql = QStringLiteral("select count(*) as passages, count(distinct individu) as personnes, "
                                       "coalesce(sum(montant), 0) as avant, coalesce(sum(cast(")
                        + FloatToSQL(ui->EditNewtarif->Value())
                        + QStringLiteral(" as numeric(15,2))), 0) as apres from PASSAGE") + PassageCondition();
    TDataSet *Counts = CDS->OpenQuery(Sql);
    const QString Passages = FormatFloat(QStringLiteral(",0"), Counts->FieldByName(QStringLiteral("passages"))->Value().toLongLong());
    const QString Persons = FormatFloat(QStringLiteral(",0"), Counts->FieldByName(QStringLiteral("personnes"))->Value().toLongLong());
    const QString Before = FormatFloat(QStringLiteral(",0.00"), Counts->FieldByName(QStringLiteral("avant"))->Value().toDouble());
    const QString After = FormatFloat(QStringLiteral(",0.00"), Counts->FieldByName(QStringLiteral("apres"))->Value().toDouble());

    logger->Log(QString(), 1);
    logger->Log(QStringLiteral("Aperçu : %1 passages concernés (%2 porte monnaies), total %3 euros -> %4 euros")
                    .arg(Passages, Persons, Before, After),
                1);
}
