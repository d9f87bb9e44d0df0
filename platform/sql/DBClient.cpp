/*
 * Holds rows received from a provider in memory, shows them through a filter and a named index,
 * and sends edits back through the same provider. CheckProvider resolves the provider for every
 * request: the attached one first, otherwise a sibling object matched by name. The first edit of a
 * row saves its original values in FOriginals; OldFieldValue reads them, and ApplyUpdates sends
 * each such row between the provider's BeginUpdates and EndUpdates. When the updates are not kept,
 * the saved originals and row values are put back so the edits stay pending.
 */
#include "DBClient.h"

#include "Filter.h"

#include <algorithm>
#include <optional>

void TIndexDefs::Add(const QString &Name, const QString &Fields, TIndexOptions Options)
{
    // Duplicate names are not checked. Find returns the first match, so a later definition with
    // the same name is never used.
    FItems.append({Name, Fields, Options});
}

const TIndexDef *TIndexDefs::Find(const QString &Name) const
{
    // The returned pointer points into FItems, so an Add or Clear can invalidate it.
    for (const TIndexDef &Def : FItems)
        if (Def.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return &Def;
    return nullptr;
}

TClientDataSet::TClientDataSet(QObject *Owner) : TDataSet(Owner) {}

void TClientDataSet::SetProviderName(const QString &Value)
{
    // Dropping the attached provider makes CheckProvider look the provider up by the new name.
    FProvider = nullptr;
    FProviderName = Value;
}

TDataSetProvider *TClientDataSet::CheckProvider() const
{
    if (FProvider)
        return FProvider;
    if (!FProviderName.isEmpty() && parent()) {
        // Only the owner's direct children are searched; the first whose object name matches,
        // ignoring case, is used.
        for (QObject *Child : parent()->children()) {
            auto *Provider = qobject_cast<TDataSetProvider *>(Child);
            if (Provider && Provider->objectName().compare(FProviderName, Qt::CaseInsensitive) == 0)
                return Provider;
        }
    }
    throw EDatabaseError(QStringLiteral("Fournisseur ou paquet de données manquant"));
}

void TClientDataSet::Execute()
{
    // Cleared first, so a throwing provider leaves -1.
    FRowsAffected = -1;
    FRowsAffected = CheckProvider()->Execute(FCommandText, FParams);
}

void TClientDataSet::InternalOpen()
{
    TDataPacket Packet = CheckProvider()->GetRecords(FCommandText, FParams);
    TRowSet Rows;
    for (const TFieldMeta &Field : Packet.Fields)
        Rows.Fields.append({Field.Name, Field.Type});
    Rows.Rows = std::move(Packet.Rows);
    SetData(std::move(Rows));
    for (int I = 0; I < Packet.Fields.size(); ++I)
        Fields()[I]->SetProviderFlags(Packet.Fields[I].Flags);
    FPacket = std::move(Packet);
    FOriginals.clear();
}

void TClientDataSet::InternalClose()
{
    FPacket = {};
    FOriginals.clear();
    TDataSet::InternalClose();
}

void TClientDataSet::SetFilter(const QString &Value)
{
    FFilter = Value;
    // A new filter text matters only while filtering is on. Every refresh moves the cursor to the
    // first row.
    if (Active() && FFiltered)
        RefreshView();
}

void TClientDataSet::SetFiltered(bool Value)
{
    FFiltered = Value;
    if (Active())
        RefreshView();
}

void TClientDataSet::SetIndexName(const QString &Value)
{
    FIndexName = Value;
    if (Active())
        RefreshView();
}

QList<int> TClientDataSet::BuildView() const
{
    QList<int> View = TDataSet::BuildView();
    // A blank filter keeps every row.
    if (FFiltered && !FFilter.trimmed().isEmpty()) {
        const TFilterExpression Expression(FFilter, *this);
        View.removeIf([&](int Row) { return !Expression.Matches(Rows().at(Row)); });
    }
    if (!FIndexName.isEmpty()) {
        const TIndexDef *Def = FIndexDefs.Find(FIndexName);
        if (!Def)
            throw EDatabaseError(QStringLiteral("Index '%1' non trouvé").arg(FIndexName));
        QList<int> Keys;
        // The field names are split on ';', and empty parts are skipped. An unknown field name
        // makes FieldByName throw.
        for (const QString &Name : Def->Fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            Keys.append(FieldByName(Name.trimmed())->Index());
        const bool Descending = Def->Options.testFlag(ixDescending);
        const bool NoCase = Def->Options.testFlag(ixCaseInsensitive);
        // Nulls sort first ascending; because the descending branch reverses the whole comparison,
        // they sort last descending. For example, 3, null, 1 gives null, 1, 3 or 3, 1, null. The
        // stable sort keeps provider order for equal keys.
        std::stable_sort(View.begin(), View.end(), [&](int A, int B) {
            for (int Key : Keys) {
                const QVariant &X = Rows().at(A).at(Key);
                const QVariant &Y = Rows().at(B).at(Key);
                // Nulls first, as the framework orders them.
                const bool XNull = X.isNull(), YNull = Y.isNull();
                int Order;
                if (XNull || YNull)
                    Order = int(YNull) - int(XNull);
                else if (NoCase && X.typeId() == QMetaType::QString)
                    Order = X.toString().compare(Y.toString(), Qt::CaseInsensitive);
                else {
                    const QPartialOrdering O = QVariant::compare(X, Y);
                    // Values that cannot be compared (unordered) count as equal.
                    Order = O == QPartialOrdering::Less ? -1 : O == QPartialOrdering::Greater ? 1 : 0;
                }
                if (Order != 0)
                    return Descending ? Order > 0 : Order < 0;
            }
            return false;
        });
    }
    return View;
}

void TClientDataSet::SetFieldValue(int RowIndex, int FieldIndex, const QVariant &Value)
{
    // Only the first edit saves the row, so after "A", "B", "C" the old value is still "A".
    // Setting a value back to the original still leaves the row counted as changed.
    if (!FOriginals.contains(RowIndex))
        FOriginals.insert(RowIndex, Rows().at(RowIndex));
    Rows()[RowIndex][FieldIndex] = Value;
}

QVariant TClientDataSet::OldFieldValue(int RowIndex, int FieldIndex) const
{
    const auto It = FOriginals.constFind(RowIndex);
    return It == FOriginals.cend() ? Rows().at(RowIndex).at(FieldIndex) : It->at(FieldIndex);
}

int TClientDataSet::ApplyUpdates(int MaxErrors)
{
    // With nothing changed, no provider is needed and 0 is returned.
    if (FOriginals.isEmpty())
        return 0;
    TDataSetProvider *Provider = CheckProvider();
    const QHash<int, QVariantList> SavedOriginals = FOriginals;
    QHash<int, QVariantList> SavedRows;
    QList<int> Changed = FOriginals.keys();
    // The rows are applied in ascending row order.
    std::sort(Changed.begin(), Changed.end());
    for (int Row : Changed)
        SavedRows.insert(Row, Rows().at(Row));

    Provider->BeginUpdates();
    const int SavedRow = CurrentRow();
    int Errors = 0;
    bool Abort = false;
    try {
        for (int Row : Changed) {
            // The mode is reset for each row, so a raMerge on one row does not carry to the next.
            TUpdateMode Mode = Provider->UpdateMode();
            // The first try, and one more after raCorrect or raMerge.
            for (int Attempt = 0; Attempt < 2; ++Attempt) {
                std::optional<EReconcileError> Refused;
                try {
                    Provider->ApplyModify(FPacket, FOriginals.value(Row), Rows().at(Row), Mode);
                    FOriginals.remove(Row);
                    break;
                } catch (const Exception &E) {
                    Refused.emplace(E.Message());
                }
                TReconcileAction Action = raSkip;
                // Only the first refusal reaches the handler. Leaving Action as raSkip counts an
                // error, and raCorrect retries with the row as the handler left it. A second
                // refusal counts an error without asking again.
                if (Attempt == 0 && OnReconcileError) {
                    // The handler sees the refused row as the current one.
                    SetCurrentRow(Row);
                    OnReconcileError(this, *Refused, ukModify, Action);
                    SetCurrentRow(SavedRow);
                }
                if (Attempt == 1 || Action == raSkip) {
                    ++Errors;
                    break;
                }
                if (Action == raAbort) {
                    Abort = true;
                    break;
                }
                if (Action == raCancel) {
                    // raCancel puts back the original values and drops the row from the pending
                    // changes.
                    Rows()[Row] = FOriginals.take(Row);
                    break;
                }
                if (Action == raMerge)
                    Mode = upWhereKeyOnly;
            }
            if (Abort)
                break;
        }
    } catch (...) {
        // Any exception other than a refused row ends the provider's updates without keeping them.
        SetCurrentRow(SavedRow);
        Provider->EndUpdates(false);
        throw;
    }
    // For example, MaxErrors 0 with one error is not kept, while -1 keeps any number of errors.
    const bool Keep = !Abort && (MaxErrors < 0 || Errors <= MaxErrors);
    const auto KeepPending = [&] {
        // Restores the originals and row values saved before the loop, which undoes raCancel and
        // the removal of rows that were applied.
        FOriginals = SavedOriginals;
        for (auto It = SavedRows.cbegin(); It != SavedRows.cend(); ++It)
            Rows()[It.key()] = It.value();
    };
    try {
        Provider->EndUpdates(Keep);
    } catch (...) {
        // A refused commit keeps nothing: the changes stay pending.
        KeepPending();
        throw;
    }
    if (!Keep) {
        KeepPending();
        // An abort counts one extra error, so the result is nonzero even when no row had failed
        // yet.
        if (Abort)
            ++Errors;
    }
    return Errors;
}
