/*
 * Sits between a client dataset and a TSQLSource. GetRecords and Execute first point the source at
 * the requested command text and parameters, then either read all rows with field metadata and the
 * table name, or run a statement. BeginUpdates and EndUpdates delegate to the source's apply
 * bracket. Between them ApplyModify builds one UPDATE per changed row from the packet's field
 * flags.
 */
#include "Provider.h"

#include "Exception.h"

#include <QRegularExpression>

namespace {

QString TableOf(const QString &Sql)
{
    // Takes the first name after "from", either double-quoted or plain, e.g. "select * from
    // CLIENTS c" gives CLIENTS. With no match the name is empty, which later stops ApplyModify.
    static const QRegularExpression From(QStringLiteral(R"(\bfrom\s+("[^"]+"|[A-Za-z_][A-Za-z0-9_$]*))"),
                                         QRegularExpression::CaseInsensitiveOption);
    return From.match(Sql).captured(1);
}

QString Quoted(const QString &Name)
{
    QString Text = Name;
    // Inner double quotes are doubled, e.g. ab"c becomes "ab""c".
    return QLatin1Char('"') + Text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool IsNull(const QVariant &Value)
{
    return !Value.isValid() || Value.isNull();
}

bool SameValue(const QVariant &A, const QVariant &B)
{
    // Two nulls count as equal and a null never equals a value, so a field going from null to 0 is
    // written.
    if (IsNull(A) || IsNull(B))
        return IsNull(A) == IsNull(B);
    return A == B;
}

} // namespace

TSQLSource *TDataSetProvider::CheckDataSet() const
{
    if (!FDataSet)
        throw EDatabaseError(QStringLiteral("Propriété DataSet du fournisseur non définie"));
    return FDataSet;
}

void TDataSetProvider::UseCommandText(const QString &CommandText, const QVariantList &Params)
{
    TSQLSource *Source = CheckDataSet();
    Source->Close();
    // Empty command text keeps the source's own SQL, but the parameters are replaced in either
    // case.
    if (!CommandText.isEmpty()) {
        if (!FOptions.testFlag(poAllowCommandText))
            throw EDatabaseError(QStringLiteral("Modifications du texte de commande non autorisées"));
        Source->SetSQL(CommandText);
    }
    Source->SetParams(Params);
}

TDataPacket TDataSetProvider::GetRecords(const QString &CommandText, const QVariantList &Params)
{
    UseCommandText(CommandText, Params);
    TSQLSource *Source = FDataSet;
    Source->Open();
    TDataPacket Packet;
    // The table name is taken from the SQL actually opened, so command text from the client
    // decides where changes later go.
    Packet.TableName = TableOf(Source->SQL());
    for (const auto &Field : Source->Fields())
        Packet.Fields.append({Field->FieldName(), Field->DataType(), Field->ProviderFlags()});
    for (Source->First(); !Source->Eof(); Source->Next()) {
        QVariantList Row;
        Row.reserve(Source->FieldCount());
        for (const auto &Field : Source->Fields())
            Row.append(Field->Value());
        Packet.Rows.append(Row);
    }
    Source->Close();
    return Packet;
}

int TDataSetProvider::Execute(const QString &CommandText, const QVariantList &Params)
{
    UseCommandText(CommandText, Params);
    return FDataSet->ExecSQL();
}

void TDataSetProvider::BeginUpdates()
{
    CheckDataSet()->StartApply();
}

void TDataSetProvider::EndUpdates(bool Commit)
{
    CheckDataSet()->EndApply(Commit);
}

void TDataSetProvider::ApplyModify(const TDataPacket &Packet, const QVariantList &OldValues,
                                   const QVariantList &NewValues, TUpdateMode Mode)
{
    if (Packet.TableName.isEmpty())
        throw EDatabaseError(QStringLiteral("Impossible de déterminer le nom de la table à mettre à jour"));
    QStringList Sets, Wheres;
    QVariantList Values, WhereValues;
    for (int I = 0; I < Packet.Fields.size(); ++I) {
        const TFieldMeta &Field = Packet.Fields[I];
        // Only fields the provider may update and whose value changed go into the SET list, with
        // their new values in the same order.
        if (Field.Flags.testFlag(pfInUpdate) && !SameValue(OldValues[I], NewValues[I])) {
            Sets.append(Quoted(Field.Name) + QStringLiteral(" = ?"));
            Values.append(NewValues[I]);
        }
        const bool Locates = Mode == upWhereKeyOnly ? Field.Flags.testFlag(pfInKey)
                                                    : Field.Flags.testFlag(pfInWhere);
        if (!Locates)
            continue;
        // An original null becomes "is null", since "= ?" bound to null would match no row.
        if (IsNull(OldValues[I])) {
            Wheres.append(Quoted(Field.Name) + QStringLiteral(" is null"));
        } else {
            Wheres.append(Quoted(Field.Name) + QStringLiteral(" = ?"));
            WhereValues.append(OldValues[I]);
        }
    }
    if (Sets.isEmpty())
        return;
    if (Wheres.isEmpty())
        throw EDatabaseError(QStringLiteral("Impossible de trouver l'enregistrement. Aucune clé spécifiée"));
    // A quoted table name keeps its case without the quotes, and an unquoted one is upper-cased as
    // the database stores it; e.g. clients becomes "CLIENTS".
    const QString Sql = QStringLiteral("update %1 set %2 where %3")
                            .arg(Quoted(Packet.TableName.startsWith(QLatin1Char('"'))
                                            ? Packet.TableName.mid(1, Packet.TableName.size() - 2)
                                            : Packet.TableName.toUpper()),
                                 Sets.join(QStringLiteral(", ")), Wheres.join(QStringLiteral(" and ")));
    // SET values come before WHERE values, matching the placeholders' order. No row changed means
    // none still holds the original values.
    if (CheckDataSet()->ExecuteUpdate(Sql, Values + WhereValues) == 0)
        throw EDatabaseError(QStringLiteral("Enregistrement non trouvé ou modifié par un autre utilisateur"));
}
