#pragma once
// The framework's client dataset: rows held in memory, received from a
// provider in one request, viewed through a filter and an index, edited in
// memory and applied back through the provider.

#include "DataSet.h"
#include "Exception.h"
#include "Provider.h"

#include <QHash>
#include <QPointer>
#include <functional>

enum TUpdateKind { ukModify, ukInsert, ukDelete };
// What to do with a row whose change the database refused.
enum TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel };

class EReconcileError : public EDatabaseError {
    using EDatabaseError::EDatabaseError;
};

enum TIndexOption { ixDescending = 0x1, ixCaseInsensitive = 0x2 };
Q_DECLARE_FLAGS(TIndexOptions, TIndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIndexOptions)

struct TIndexDef {
    QString Name;
    QString Fields; // "NOM;PRENOM"
    TIndexOptions Options;
};

class TIndexDefs {
public:
    void Add(const QString &Name, const QString &Fields, TIndexOptions Options = {});
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    const TIndexDef *Find(const QString &Name) const;

private:
    QList<TIndexDef> FItems;
};

class TClientDataSet : public TDataSet {
    Q_OBJECT
public:
    using TReconcileErrorEvent =
        std::function<void(TClientDataSet *DataSet, const EReconcileError &E, TUpdateKind UpdateKind,
                           TReconcileAction &Action)>;

    explicit TClientDataSet(QObject *Owner = nullptr);

    const QString &CommandText() const { return FCommandText; }
    void SetCommandText(const QString &Value) { FCommandText = Value; }
    const QVariantList &Params() const { return FParams; }
    void SetParams(const QVariantList &Params) { FParams = Params; }

    // A provider of the owner, by object name; changing it drops an attached
    // provider.
    const QString &ProviderName() const { return FProviderName; }
    void SetProviderName(const QString &Value);
    // Attaches a provider as in-process data source: it serves every request
    // until ProviderName is changed.
    void SetProvider(TDataSetProvider *Provider) { FProvider = Provider; }

    // Sends the command text to the provider as a statement without result.
    virtual void Execute();
    // The rows the last Execute inserted, updated or deleted; -1 before one,
    // after a failed one, or for another kind of statement.
    int RowsAffected() const { return FRowsAffected; }

    const QString &Filter() const { return FFilter; }
    void SetFilter(const QString &Value);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool Value);
    TIndexDefs &IndexDefs() { return FIndexDefs; }
    const QString &IndexName() const { return FIndexName; }
    void SetIndexName(const QString &Value);

    // Rows edited and not yet applied.
    int ChangeCount() const { return int(FOriginals.size()); }
    // Applies the changed rows through the provider; each refused row goes to
    // OnReconcileError. With more errors than MaxErrors (-1: no limit), or
    // raAbort, nothing is kept and the changes stay pending. Returns the number
    // of rows not applied.
    int ApplyUpdates(int MaxErrors);

    TReconcileErrorEvent OnReconcileError;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    QList<int> BuildView() const override;
    void SetFieldValue(int RowIndex, int FieldIndex, const QVariant &Value) override;
    QVariant OldFieldValue(int RowIndex, int FieldIndex) const override;
    TDataSetProvider *CheckProvider() const;

private:
    QString FCommandText;
    QVariantList FParams;
    QString FProviderName;
    QPointer<TDataSetProvider> FProvider;
    QString FFilter;
    bool FFiltered = false;
    TIndexDefs FIndexDefs;
    QString FIndexName;
    TDataPacket FPacket;
    // Original values of the edited rows, by row index.
    QHash<int, QVariantList> FOriginals;
    int FRowsAffected = -1;
};
