/*
 * Reads and changes the revision journal through one private client dataset on the caller's
 * connection. Each method that opens a query closes the dataset before it returns normally, so the
 * methods can be called in any order. Installed checks for the two tables and two active triggers.
 * Revisions, Summary and UndoCounts only read. Undo rewrites amounts in one execute block.
 * TakeOwnRevision remembers the last id it reported in FLastSeen, so each call reports only what
 * this connection committed since the previous call.
 */
#include "RevisionJournal.h"

#include "FormatFloat.h"
#include "KavClientDataSet.h"

namespace {
QString AmountText(double Value)
{
    return FormatFloat(QStringLiteral(",0.00"), Value);
}
} // namespace

// The dataset has no parent and belongs to the journal alone.
TRevisionJournal::TRevisionJournal(TSQLConnection *Connection) : FDataSet(std::make_unique<TKavClientDataSet>())
{
    FDataSet->SetConnection(Connection);
}

TRevisionJournal::~TRevisionJournal() = default;

bool TRevisionJournal::Installed()
{
    // One number: the tables found by name plus the triggers found by name that are not inactive.
    // A null inactive flag counts as active.
    TDataSet *Objects = FDataSet->OpenQuery(QStringLiteral(
        "select (select count(*) from rdb$relations where rdb$relation_name in ('REVISION', 'REVISION_PASSAGE')) "
        "+ (select count(*) from rdb$triggers where rdb$trigger_name in ('PASSAGE_REVISION', 'REVISION_COMMIT') "
        "and coalesce(rdb$trigger_inactive, 0) = 0) as objets from rdb$database"));
    // Only all four objects make it installed: with both triggers disabled the count is 2 and the
    // result is false.
    const bool Complete = Objects->FieldByName(QStringLiteral("objets"))->Value().toInt() == 4;
    FDataSet->Close();
    return Complete;
}

QList<TRevision> TRevisionJournal::Revisions()
{
    // annulee_par is the highest id among the revisions that undo r, and null when there is none.
    TDataSet *Rows = FDataSet->OpenQuery(QStringLiteral(
        "select r.id, r.moment, r.utilisateur, r.hote, r.programme, r.passages, r.total_avant, r.total_apres, "
        "r.annule_revision, (select max(u.id) from revision u where u.annule_revision = r.id) as annulee_par "
        "from revision r where r.passages > 0 order by r.id desc"));
    QList<TRevision> Result;
    Result.reserve(Rows->RecordCount());
    // Reads a column of the current row by name.
    auto Field = [Rows](const char *Name) { return Rows->FieldByName(QLatin1String(Name))->Value(); };
    for (Rows->First(); !Rows->Eof(); Rows->Next()) {
        TRevision R;
        R.Id = Field("id").toLongLong();
        R.Moment = Field("moment").toDateTime();
        R.User = Field("utilisateur").toString();
        R.Host = Field("hote").toString();
        R.Program = Field("programme").toString();
        R.Passages = Field("passages").toLongLong();
        R.TotalBefore = Field("total_avant").toDouble();
        R.TotalAfter = Field("total_apres").toDouble();
        R.Undoes = Field("annule_revision").toLongLong();
        // A null undo column converts to 0, the "none" of TRevision.
        R.UndoneBy = Field("annulee_par").toLongLong();
        Result.append(R);
    }
    FDataSet->Close();
    return Result;
}

QString TRevisionJournal::Summary(qint64 Revision)
{
    const QString Id = QString::number(Revision);
    // Passages deleted since are no longer in any regime or day.
    TDataSet *Regimes = FDataSet->OpenQuery(QStringLiteral(
        "select coalesce(g.designation, '?') as regime, min(p.jour) as premier, max(p.jour) as dernier "
        "from revision_passage j join passage p on p.id = j.passage join individu i on i.id = p.individu "
        "left join regime g on g.id = i.regime where j.revision = %1 group by 1 order by 1").arg(Id));
    QStringList Names;
    QDate First, Last;
    for (Regimes->First(); !Regimes->Eof(); Regimes->Next()) {
        Names << Regimes->FieldByName(QStringLiteral("regime"))->Value().toString();
        const QDate From = Regimes->FieldByName(QStringLiteral("premier"))->Value().toDate();
        const QDate To = Regimes->FieldByName(QStringLiteral("dernier"))->Value().toDate();
        // The range spans all regimes: the earliest first day and the latest last day across the
        // rows.
        if (!First.isValid() || From < First)
            First = From;
        if (!Last.isValid() || To > Last)
            Last = To;
    }
    FDataSet->Close();

    // One entry per old-to-new pair, the pair with the most passages first.
    TDataSet *Amounts = FDataSet->OpenQuery(QStringLiteral(
        "select ancien, nouveau, count(*) as passages from revision_passage where revision = %1 "
        "group by ancien, nouveau order by 3 desc, 1, 2").arg(Id));
    QStringList Changes;
    for (Amounts->First(); !Amounts->Eof(); Amounts->Next())
        Changes << QStringLiteral("%1 -> %2 (%3)")
                       .arg(AmountText(Amounts->FieldByName(QStringLiteral("ancien"))->Value().toDouble()),
                            AmountText(Amounts->FieldByName(QStringLiteral("nouveau"))->Value().toDouble()),
                            FormatFloat(QStringLiteral(",0"), Amounts->FieldByName(QStringLiteral("passages"))->Value().toLongLong()));
    FDataSet->Close();

    const QString DateFormat = QStringLiteral("dd/MM/yyyy");
    // Kept when no row joined, that is when every passage of the revision is gone.
    QString Days = QStringLiteral("passages supprimés depuis");
    if (First.isValid())
        Days = First == Last ? QStringLiteral("jour du %1").arg(First.toString(DateFormat))
                             : QStringLiteral("jours du %1 au %2").arg(First.toString(DateFormat), Last.toString(DateFormat));
    return (Names.isEmpty() ? QStringLiteral("aucun régime") : Names.join(QStringLiteral(", "))) + QStringLiteral(" ; ")
           + Days + QStringLiteral(" ; ") + Changes.join(QStringLiteral(", "));
}

TUndoCounts TRevisionJournal::UndoCounts(qint64 Revision)
{
    // The left join keeps deleted passages in the total but never as restorable. coalesce turns
    // the empty sum into 0. For example, 5 rows with 1 deleted and 1 changed give 5 and 3.
    TDataSet *Counts = FDataSet->OpenQuery(QStringLiteral(
        "select count(*) as passages, coalesce(sum(iif(p.montant = j.nouveau, 1, 0)), 0) as restaurables "
        "from revision_passage j left join passage p on p.id = j.passage where j.revision = %1").arg(Revision));
    TUndoCounts Result;
    Result.Passages = Counts->FieldByName(QStringLiteral("passages"))->Value().toLongLong();
    Result.Restorable = Counts->FieldByName(QStringLiteral("restaurables"))->Value().toLongLong();
    FDataSet->Close();
    return Result;
}

void TRevisionJournal::Undo(qint64 Revision)
{
    // The context variable tells the journal's trigger which revision this
    // one undoes; the journal checks the claim against the rows at commit.
    // Only passages still at the revision's new amount match, so a passage
    // is never restored twice, even by two undos at once.
    const QString Id = QString::number(Revision);
    // The context variable is reset to null inside the block, so later statements in the same
    // transaction are not taken as part of this undo.
    FDataSet->ExecSQL(QStringLiteral(
        "execute block as declare x integer; begin "
        "x = rdb$set_context('USER_TRANSACTION', 'ANNULE_REVISION', %1); "
        "merge into passage p using (select passage, ancien, nouveau from revision_passage where revision = %1) j "
        "on p.id = j.passage and p.montant = j.nouveau "
        "when matched then update set montant = j.ancien; "
        "x = rdb$set_context('USER_TRANSACTION', 'ANNULE_REVISION', null); end").arg(Id));
}

qint64 TRevisionJournal::TakeOwnRevision(qint64 &Passages)
{
    // Restricted to this connection's revisions newer than the last reported one; revisions with
    // no passages are skipped.
    TDataSet *Own = FDataSet->OpenQuery(QStringLiteral(
        "select first 1 id, passages from revision where connexion_id = current_connection and id > %1 "
        "and passages > 0 order by id desc").arg(FLastSeen));
    qint64 Id = 0;
    // Reset even when nothing is found, so the caller never keeps a stale count.
    Passages = 0;
    if (!Own->Eof()) {
        Id = Own->FieldByName(QStringLiteral("id"))->Value().toLongLong();
        Passages = Own->FieldByName(QStringLiteral("passages"))->Value().toLongLong();
        // Advances only on a find. With FLastSeen 40 and revisions 41 and 45 committed, the call
        // returns 45, and the next call returns 0 until a newer one exists.
        FLastSeen = Id;
    }
    FDataSet->Close();
    return Id;
}
