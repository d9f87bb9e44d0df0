#pragma once
// The framework's dataset provider: runs the client dataset's requests on its
// source dataset and applies the client's changed rows back to the database.

#include "SQLSource.h"

#include <QFlags>
#include <QObject>
#include <QPointer>

enum TProviderOption { poAllowCommandText = 0x1 };
Q_DECLARE_FLAGS(TProviderOptions, TProviderOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TProviderOptions)

// How an applied change finds its row: by every pfInWhere field's original
// value, or by the pfInKey fields only.
enum TUpdateMode { upWhereAll, upWhereKeyOnly };

struct TFieldMeta {
    QString Name;
    QMetaType Type;
    TProviderFlags Flags;
};

// What a client dataset receives from an open: fields, rows, and the table
// that applied changes go to.
struct TDataPacket {
    QList<TFieldMeta> Fields;
    QList<QVariantList> Rows;
    QString TableName;
};

class TDataSetProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    TProviderOptions Options() const { return FOptions; }
    void SetOptions(TProviderOptions Options) { FOptions = Options; }
    TUpdateMode UpdateMode() const { return FUpdateMode; }
    void SetUpdateMode(TUpdateMode Mode) { FUpdateMode = Mode; }
    TSQLSource *DataSet() const { return FDataSet; }
    void SetDataSet(TSQLSource *DataSet) { FDataSet = DataSet; }

    // Opens the source on the command text (its own SQL when empty) and hands
    // back all its rows; the source is closed again.
    TDataPacket GetRecords(const QString &CommandText, const QVariantList &Params);
    // Runs the command text as a statement without result set.
    int Execute(const QString &CommandText, const QVariantList &Params);

    // Applying changes: Begin, one ApplyModify per changed row, End.
    void BeginUpdates();
    void EndUpdates(bool Commit);
    // Writes the changed pfInUpdate fields of one row, located as Mode says;
    // raises EDatabaseError when the database refuses or finds no such row.
    void ApplyModify(const TDataPacket &Packet, const QVariantList &OldValues,
                     const QVariantList &NewValues, TUpdateMode Mode);

private:
    TSQLSource *CheckDataSet() const;
    void UseCommandText(const QString &CommandText, const QVariantList &Params);

    TProviderOptions FOptions;
    TUpdateMode FUpdateMode = upWhereAll;
    QPointer<TSQLSource> FDataSet;
};
