/*
 * Keeps each entry's row identifier in its item data. Identifiers given beyond the last entry wait
 * in FPendingIDs and go to the next entries inserted, through the model's rowsInserted signal. An
 * emptied list, whether emptied by Clear or by the base clear(), gets its special entries back
 * through rowsRemoved; FClearing holds that back during Clear, which adds them itself. ItemIndex
 * reads the selection from the shown text, and GetSelectedID, BuildSQLCondition and GetDescription
 * build on it. The dataset subclass fills its entries through Clear and AddItemUnselected.
 */
#include "KavComboBox.h"

#include "DataSet.h"
#include "Exception.h"
#include "FocusWheel.h"

#include <algorithm>

TKavComboBox::TKavComboBox(QWidget *Owner)
    : QComboBox(Owner)
{
    setEditable(true);
    // Typed text never becomes an entry: it would have no identifier.
    setInsertPolicy(QComboBox::NoInsert);
    WheelOnlyWhenFocused(this);
    // QComboBox::clear() is not virtual: the model tells when it has run.
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &TKavComboBox::EntriesRemoved);
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int First, int Last) { EntriesInserted(First, Last); });
}

TKavComboBox::~TKavComboBox()
{
    // The base class outlives this part of the object; its model must not call back.
    model()->disconnect(this);
}

QStringList TKavComboBox::ItemsIDs() const
{
    QStringList Result;
    for (int I = 0; I < count(); ++I) {
        const QVariant ID = itemData(I);
        // The scan ends at the first entry without data: with identifiers on entries 0 and 1 but
        // none on entry 2, only two are returned, then the pending ones, even when later entries
        // have data.
        if (!ID.isValid())
            return Result;
        Result.append(ID.toString());
    }
    return Result + FPendingIDs;
}

void TKavComboBox::SetItemsIDs(const QStringList &Value)
{
    // Example: four identifiers over two entries give entries 0 and 1 their own, and the other two
    // wait for the next two entries added.
    const qsizetype Given = std::min<qsizetype>(Value.size(), count());
    for (int I = 0; I < Given; ++I)
        setItemData(I, Value.at(I));
    // Entries beyond the given list lose any older identifier, so ItemsIDs stops at the first of
    // them.
    for (int I = Given; I < count(); ++I)
        setItemData(I, QVariant());
    FPendingIDs = Value.mid(Given);
}

void TKavComboBox::EntriesInserted(int First, int Last)
{
    // Only entries inserted without data take a pending identifier, in order; addItem(Text, ID)
    // keeps its own and leaves the queue as it is.
    for (int I = First; I <= Last && !FPendingIDs.isEmpty(); ++I)
        if (!itemData(I).isValid())
            setItemData(I, FPendingIDs.takeFirst());
}

void TKavComboBox::EntriesRemoved()
{
    // An emptied list is a cleared one, whoever emptied it.
    if (FClearing || count() > 0)
        return;
    FPendingIDs.clear();
    AddSpecialEntries();
}

QString TKavComboBox::text() const
{
    const QString Shown = currentText();
    // The default no-choice designation is a single blank, so choosing it reads as no text.
    return Shown == QLatin1String(" ") ? QString() : Shown;
}

void TKavComboBox::setText(const QString &Value)
{
    setEditText(Value);
}

int TKavComboBox::ItemIndex() const
{
    const int Current = currentIndex();
    const QString Shown = currentText();
    // The current index counts only while its text is the one shown; otherwise the first exact,
    // case-sensitive match is taken, or -1.
    if (Current >= 0 && itemText(Current) == Shown)
        return Current;
    return findText(Shown, Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

void TKavComboBox::AddItemUnselected(const QString &Text, const QVariant &ID)
{
    const int Before = currentIndex();
    addItem(Text, ID);
    // addItem makes the first entry of an empty list current; restoring the earlier index keeps
    // nothing selected.
    if (currentIndex() != Before)
        setCurrentIndex(Before);
}

void TKavComboBox::Clear()
{
    FPendingIDs.clear();
    FClearing = true;
    QComboBox::clear();
    FClearing = false;
    AddSpecialEntries();
}

void TKavComboBox::AddSpecialEntries()
{
    if (FNoChoiceAllowed)
        AddItemUnselected(FNoChoiceDesignation, QString());
    if (FWithNoneSelection)
        AddItemUnselected(QStringLiteral("Aucun"), QString());
}

QString TKavComboBox::GetSelectedID() const
{
    const int Index = ItemIndex();
    if (Index < 0)
        return QString();
    const QVariant ID = itemData(Index);
    // Special entries carry an empty string, which is still valid data; only an entry with no data
    // at all raises.
    if (!ID.isValid())
        throw EListError(QStringLiteral("Indice de liste hors limites (%1)").arg(Index));
    return ID.toString();
}

int TKavComboBox::GetSelectedIntID() const
{
    const QString ID = GetSelectedID();
    bool Ok = false;
    // The empty identifiers of the special entries fail to convert and give -1.
    const int Value = ID.toInt(&Ok, 10);
    return Ok ? Value : -1;
}

QString TKavComboBox::BuildSQLCondition(bool WithAnd) const
{
    const int Index = ItemIndex();
    QString Result;
    // Example with both flags set: index 0 (no choice) gives no condition, index 1 ("Aucun") gives
    // "field is null", and index 2 gives field=ID.
    if (Index == -1 || (Index == 0 && FNoChoiceAllowed)) {
        // No condition: all rows.
    } else if (FWithNoneSelection && Index == (FNoChoiceAllowed ? 1 : 0)) {
        Result = FFieldname + QLatin1String(" is null");
    } else {
        QString ID = GetSelectedID();
        // Inner quotes are doubled: the identifier l'eau gives field='l''eau'.
        if (FStringIdentifiers)
            Result = FFieldname + QLatin1String("='") + ID.replace(QLatin1Char('\''), QLatin1String("''"))
                + QLatin1Char('\'');
        else
            Result = FFieldname + QLatin1Char('=') + ID;
    }
    if (WithAnd && !Result.isEmpty())
        Result.prepend(QLatin1String(" and "));
    return Result;
}

bool TKavComboBox::OwnEnabled() const
{
    // The control's own setting, as the suite reads it, not its parent's.
    return !testAttribute(Qt::WA_ForceDisabled);
}

QString TKavComboBox::GetSQLCondition(bool WithAnd)
{
    return OwnEnabled() ? BuildSQLCondition(WithAnd) : QString();
}

void TKavComboBox::AddSQLCondition(QString &SQL)
{
    AppendSQLCondition(SQL, *this);
}

QString TKavComboBox::GetDescription(const QString &Suffix)
{
    if (!OwnEnabled())
        return QString();
    const QString Shown = text();
    if (Shown.trimmed().isEmpty())
        return QString();
    return FFieldLabel + QLatin1String(" : ") + Shown + Suffix;
}

void TKavDatasetComboBox::LoadFromDataSet(TDataSet &DataSet)
{
    // Clear puts the special entries back first, so the rows follow them.
    Clear();
    if (!DataSet.Active())
        DataSet.Open();
    DataSet.First();
    while (!DataSet.Eof()) {
        AddItemUnselected(DataSet.FieldByName(QStringLiteral("designation"))->AsString());
        setItemData(count() - 1, DataSet.FieldByName(QStringLiteral("ID"))->AsString());
        DataSet.Next();
    }
    // Index 0 is the no-choice entry when one is allowed, otherwise the first row.
    setCurrentIndex(0);
}
