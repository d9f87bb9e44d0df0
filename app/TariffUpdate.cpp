// The tool's one command: rewrite the amount of the chosen passages from the
// old tariff to the new one. The database moves the purses with them.

#include "FormMain.h"

#include "ui_FormMain.h"

#include "FormatFloat.h"
#include "KavClientDataSet.h"
#include "Log.h"
#include "RevisionJournal.h"
#include "SQLValueText.h"

#include <QScopeGuard>

#include <cmath>

namespace {
constexpr int mrYes = 6;
constexpr std::uint8_t mtConfirmation = 3;
constexpr std::uint16_t mbYesNo = 3;
} // namespace

QString TForm1::RefusalReason() const
{
    // A connection closed since start-up (its server was lost) is opened
    // again by the statement itself.
    if (!FStarted || !logger || !CDS->BoundConnection())
        return QStringLiteral("La mise à jour est impossible : le démarrage du programme n'a pas abouti "
                              "(configuration, journal ou connexion à la base de données). "
                              "Corrigez l'erreur signalée au démarrage puis relancez le programme.");

    // The box is editable: what it shows must be an entry of the list, the
    // one whose identifier the statement will use.
    TKavDatasetComboBox *Combo = ui->comboRegime;
    if (Combo->ItemIndex() < 0)
        return QStringLiteral("Le régime « %1 » ne fait pas partie de la liste : "
                              "choisissez le régime dans la liste.")
            .arg(Combo->currentText());
    const QString Id = Combo->GetSelectedID();
    bool IsInteger = false;
    Id.toLongLong(&IsInteger);
    if (!Id.isEmpty() && !IsInteger)
        return QStringLiteral("Le régime « %1 » n'a pas d'identifiant valide : la mise à jour est impossible.")
            .arg(Combo->currentText());

    for (TCurrencyEdit *Edit : {ui->EditOldtarif, ui->EditNewtarif})
        if (!std::isfinite(Edit->Value()))
            return QStringLiteral("Le montant « %1 » n'est pas valide.").arg(Edit->text());
    return QString();
}

QString TForm1::RequestText(const QString &Opening) const
{
    return Opening + ui->comboRegime->text() + QStringLiteral(" de ") + FloatToSQL(ui->EditOldtarif->Value())
           + QStringLiteral(" euros à ") + FloatToSQL(ui->EditNewtarif->Value()) + QStringLiteral(" euros. ")
           + ui->datePanel->GetDescription(QString());
}

QString TForm1::PassageCondition() const
{
    QString Sql = QStringLiteral(" where montant = ") + FloatToSQL(ui->EditOldtarif->Value());
    ui->datePanel->AddSQLCondition(Sql);
    // Any regime row restricts the update, whatever its identifier.
    const QString RegimeId = ui->comboRegime->GetSelectedID();
    if (!RegimeId.isEmpty())
        Sql += QStringLiteral(" and individu in ") + QStringLiteral("(select id from individu where regime = ")
               + RegimeId + QStringLiteral(")");
    return Sql;
}

void TForm1::ExecuteTariffUpdate()
{
    const QString Refusal = RefusalReason();
    if (!Refusal.isEmpty()) {
        InfoBox(Refusal);
        return;
    }

    const QString Question =
        RequestText(QStringLiteral("Confirmez vous la modification du montant des passages pour le régime "));
    // Only an explicit "Oui" goes on.
    if (QuestionBox(Question, mtConfirmation, mbYesNo, 0) != mrYes)
        return;

    logger->Log(QString(), 1);
    logger->Log(RequestText(QStringLiteral("Modification du montant des passages pour le régime ")), 1);

    CDS->ExecSQL(QStringLiteral(" update PASSAGE set montant = ") + FloatToSQL(ui->EditNewtarif->Value())
                 + PassageCondition());
    // The change is committed: the status line follows it even when the log
    // file cannot be written, or a later count would name this revision.
    const auto Status = qScopeGuard([this] { ShowOwnRevision(); });

    logger->Log(QString(), 1);
    logger->Log(QStringLiteral("MISE A JOUR TERMINEE"), 1);
    logger->SaveToFile();
}

void TForm1::ShowOwnRevision()
{
    if (!FJournal)
        return;
    // Read after the commit, from the revision this connection committed.
    QString Status;
    try {
        qint64 Passages = 0;
        const qint64 Revision = FJournal->TakeOwnRevision(Passages);
        Status = Revision > 0 ? QStringLiteral("%1 passages modifiés (révision %2)")
                                    .arg(FormatFloat(QStringLiteral(",0"), Passages))
                                    .arg(Revision)
                              : QStringLiteral("0 passages modifiés");
    } catch (const std::exception &E) {
        Status = QStringLiteral("Nombre de passages modifiés inconnu : %1").arg(QString::fromUtf8(E.what()));
    }
    ui->LabelRevision->setText(Status);
}
