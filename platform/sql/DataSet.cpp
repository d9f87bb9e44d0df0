/*
 * Holds a dataset's fields and rows, a view made of row indexes, and a cursor consisting of a view
 * position, the row it shows and an end flag. Each TField reads and writes the dataset's current
 * row through its index. Writes go through the virtual SetFieldValue, which this base class
 * refuses. SetActive opens through InternalOpen, then RefreshView rebuilds the view and moves to
 * the first row.
 */
#include "DataSet.h"

#include "DateTime.h"
#include "Exception.h"
#include "FloatText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

TField::TField(TDataSet *DataSet, const QString &FieldName, int Index, QMetaType DataType)
    : FDataSet(DataSet), FFieldName(FieldName), FIndex(Index), FDataType(DataType)
{
}

QVariant TField::Value() const
{
    // With no current row, the value is an invalid QVariant that IsNull reports as null.
    const int Row = FDataSet->CurrentRow();
    if (Row < 0)
        return {};
    return FDataSet->Rows().at(Row).at(FIndex);
}

void TField::SetValue(const QVariant &Value)
{
    FDataSet->CheckActive();
    const int Row = FDataSet->CurrentRow();
    if (Row < 0)
        throw EDatabaseError(QStringLiteral("Opération non applicable à un ensemble de données vide"));
    FDataSet->SetFieldValue(Row, FIndex, Value);
}

QVariant TField::OldValue() const
{
    const int Row = FDataSet->CurrentRow();
    if (Row < 0)
        return {};
    return FDataSet->OldFieldValue(Row, FIndex);
}

bool TField::IsNull() const
{
    const QVariant V = Value();
    return !V.isValid() || V.isNull();
}

QString TField::AsString() const
{
    const QVariant V = Value();
    if (!V.isValid() || V.isNull())
        return {};
    switch (V.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStrGeneral(V.toDouble(), 15);
    case QMetaType::QDate:
        return DateToStr(DateTimeFromQDate(V.toDate()));
    case QMetaType::QDateTime:
        return DateTimeToStr(DateTimeFromQDateTime(V.toDateTime()));
    case QMetaType::QTime:
        // The time is passed as a fraction of a day: 12:00 gives 43200000 / 86400000 = 0.5.
        return FormatDateTime(FormatSettings().LongTimeFormat, V.toTime().msecsSinceStartOfDay() / 86400000.0);
    default:
        return V.toString();
    }
}

TDataSet::TDataSet(QObject *Owner) : QObject(Owner) {}

TDataSet::~TDataSet() = default;

void TDataSet::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    if (Value) {
        // If InternalOpen throws, the dataset stays inactive. FActive is set before RefreshView,
        // and AfterOpen runs with the cursor on the first row.
        InternalOpen();
        FActive = true;
        RefreshView();
        if (AfterOpen)
            AfterOpen(this);
    } else {
        FActive = false;
        InternalClose();
    }
}

void TDataSet::InternalClose()
{
    FFields.clear();
    FRows.clear();
    FView.clear();
    FPosition = -1;
    FCurrentRow = -1;
    FEof = true;
}

QList<int> TDataSet::BuildView() const
{
    QList<int> View;
    View.reserve(FRows.size());
    for (int I = 0; I < FRows.size(); ++I)
        View.append(I);
    return View;
}

void TDataSet::SetFieldValue(int, int, const QVariant &)
{
    throw EDatabaseError(QStringLiteral("Impossible de modifier un ensemble de données en lecture seule"));
}

QVariant TDataSet::OldFieldValue(int RowIndex, int FieldIndex) const
{
    return FRows.at(RowIndex).at(FieldIndex);
}

void TDataSet::SetData(TRowSet Data)
{
    FFields.clear();
    for (int I = 0; I < Data.Fields.size(); ++I)
        FFields.push_back(std::make_unique<TField>(this, Data.Fields[I].Name, I, Data.Fields[I].Type));
    FRows = std::move(Data.Rows);
}

void TDataSet::RefreshView()
{
    FView = BuildView();
    First();
}

void TDataSet::CheckActive() const
{
    if (!FActive)
        throw EDatabaseError(QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données fermé"));
}

void TDataSet::GoTo(int Position)
{
    if (FView.isEmpty()) {
        FPosition = -1;
        FCurrentRow = -1;
        FEof = true;
        return;
    }
    // Positions are clamped to the view. With 3 rows, GoTo(3) sets Eof but stays on the last row,
    // which is how Next reports the end.
    FEof = Position >= FView.size();
    FPosition = qBound(0, Position, int(FView.size()) - 1);
    FCurrentRow = FView.at(FPosition);
}

void TDataSet::First()
{
    GoTo(0);
}

void TDataSet::Next()
{
    if (!FEof)
        GoTo(FPosition + 1);
}

void TDataSet::Last()
{
    GoTo(int(FView.size()) - 1);
    // Last stays on the last row but still reports Eof.
    FEof = true;
}

int TDataSet::RecordCount() const
{
    // Counts the view, meaning the rows the filter keeps.
    return int(FView.size());
}

TField *TDataSet::FindField(const QString &FieldName) const
{
    // Names match ignoring case, and the first match wins.
    for (const auto &Field : FFields)
        if (Field->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
            return Field.get();
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &FieldName) const
{
    if (TField *Field = FindField(FieldName))
        return Field;
    throw EDatabaseError(QStringLiteral("Champ '%1' non trouvé").arg(FieldName));
}
