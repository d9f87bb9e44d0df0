#include "controls/KavComboBox.h"

#include "controls/FocusWheel.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Exception.h"

TKavComboBox::TKavComboBox(QWidget *Owner)
    : QComboBox(Owner)
{
    setEditable(true);
    // Typed text never becomes an entry: it would have no identifier.
    setInsertPolicy(QComboBox::NoInsert);
    WheelOnlyWhenFocused(this);
}

QString TKavComboBox::text() const
{
    const QString Shown = currentText();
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
    if (Current >= 0 && itemText(Current) == Shown)
        return Current;
    return findText(Shown, Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

void TKavComboBox::AddItemUnselected(const QString &Text)
{
    const int Before = currentIndex();
    addItem(Text);
    if (currentIndex() != Before)
        setCurrentIndex(Before);
}

void TKavComboBox::Clear()
{
    FItemsIDs.clear();
    QComboBox::clear();
    if (FNoChoiceAllowed) {
        AddItemUnselected(FNoChoiceDesignation);
        FItemsIDs.append(QString());
    }
    if (FWithNoneSelection) {
        AddItemUnselected(QStringLiteral("Aucun"));
        FItemsIDs.append(QString());
    }
}

QString TKavComboBox::GetSelectedID() const
{
    const int Index = ItemIndex();
    if (Index < 0)
        return QString();
    if (Index >= FItemsIDs.size())
        throw EListError(QStringLiteral("Indice de liste hors limites (%1)").arg(Index));
    return FItemsIDs.at(Index);
}

int TKavComboBox::GetSelectedIntID() const
{
    const QString ID = GetSelectedID();
    bool Ok = false;
    const int Value = ID.toInt(&Ok, 10);
    return Ok ? Value : -1;
}

QString TKavComboBox::BuildSQLCondition(bool WithAnd) const
{
    const int Index = ItemIndex();
    QString Result;
    if (Index == -1 || (Index == 0 && FNoChoiceAllowed)) {
        // No condition: all rows.
    } else if (FWithNoneSelection && Index == (FNoChoiceAllowed ? 1 : 0)) {
        Result = FFieldname + QLatin1String(" is null");
    } else {
        QString ID = GetSelectedID();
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
    Clear();
    if (!DataSet.Active())
        DataSet.Open();
    DataSet.First();
    while (!DataSet.Eof()) {
        AddItemUnselected(DataSet.FieldByName(QStringLiteral("designation"))->AsString());
        ItemsIDs().append(DataSet.FieldByName(QStringLiteral("ID"))->AsString());
        DataSet.Next();
    }
    setCurrentIndex(0);
}
