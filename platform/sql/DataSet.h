#pragma once
// The framework's dataset: named fields over rows held in memory, a cursor
// over them, and opening and closing. Source queries and the client dataset
// derive from it.

#include "SQLDriver.h"

#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;

// How a provider may use a field when it applies changes.
enum TProviderFlag { pfInUpdate = 0x1, pfInWhere = 0x2, pfInKey = 0x4 };
Q_DECLARE_FLAGS(TProviderFlags, TProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderFlags)

class TField {
public:
    TField(TDataSet *DataSet, const QString &FieldName, int Index, QMetaType DataType);

    const QString &FieldName() const { return FFieldName; }
    int Index() const { return FIndex; }
    QMetaType DataType() const { return FDataType; }
    TDataSet *DataSet() const { return FDataSet; }

    // The value in the current row; an invalid QVariant when there is none.
    QVariant Value() const;
    // Writes the current row (only datasets that keep changes allow it).
    void SetValue(const QVariant &Value);
    // The value before the changes not yet applied; Value() when unchanged.
    QVariant OldValue() const;
    bool IsNull() const;
    // Text under the regional settings; empty for null.
    QString AsString() const;

    // New fields may be updated and used to locate rows, but are no key.
    TProviderFlags ProviderFlags() const { return FProviderFlags; }
    void SetProviderFlags(TProviderFlags Flags) { FProviderFlags = Flags; }

private:
    TDataSet *FDataSet;
    QString FFieldName;
    int FIndex;
    QMetaType FDataType;
    TProviderFlags FProviderFlags = {pfInUpdate, pfInWhere};
};

class TDataSet : public QObject {
    Q_OBJECT
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet *)>;

    explicit TDataSet(QObject *Owner = nullptr);
    ~TDataSet() override;

    bool Active() const { return FActive; }
    virtual void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    void First();
    void Next();
    void Last();
    bool Eof() const { return FEof; }
    // Rows visible through the dataset's current view.
    int RecordCount() const;

    const std::vector<std::unique_ptr<TField>> &Fields() const { return FFields; }
    int FieldCount() const { return int(FFields.size()); }
    // Looks a field up by name, without regard to case; nullptr when missing.
    TField *FindField(const QString &FieldName) const;
    // As FindField, but a missing field raises EDatabaseError.
    TField *FieldByName(const QString &FieldName) const;

    // Runs each time the dataset has been opened.
    TDataSetNotifyEvent AfterOpen;

protected:
    // Fills the fields and rows (SetData); raises on failure.
    virtual void InternalOpen() = 0;
    virtual void InternalClose();
    // The rows shown, as indexes into Rows(), in order; all rows by default.
    virtual QList<int> BuildView() const;
    // Writing a field of the current row; read-only unless overridden.
    virtual void SetFieldValue(int RowIndex, int FieldIndex, const QVariant &Value);
    virtual QVariant OldFieldValue(int RowIndex, int FieldIndex) const;

    void SetData(TRowSet Data);
    QList<QVariantList> &Rows() { return FRows; }
    const QList<QVariantList> &Rows() const { return FRows; }
    // Index into Rows() of the current row; -1 when there is none.
    int CurrentRow() const { return FCurrentRow; }
    void SetCurrentRow(int RowIndex) { FCurrentRow = RowIndex; }
    // Rebuilds the view (filter, order) and goes to its first row.
    void RefreshView();
    void CheckActive() const;

private:
    friend class TField;
    void GoTo(int Position);

    bool FActive = false;
    std::vector<std::unique_ptr<TField>> FFields;
    QList<QVariantList> FRows;
    QList<int> FView;
    int FPosition = -1;
    int FCurrentRow = -1;
    bool FEof = true;
};
