#pragma once
// A dataset that runs SQL text on a database: the source from which a
// provider reads rows and through which it applies changes.

#include "DataSet.h"

#include <QSqlDatabase>

class TSQLSource : public TDataSet {
    Q_OBJECT
public:
    using TDataSet::TDataSet;

    const QString &SQL() const { return FSQL; }
    // Closes the dataset first: new text, new result.
    void SetSQL(const QString &Sql);
    // Positional values for "?" markers of the text.
    const QVariantList &Params() const { return FParams; }
    void SetParams(const QVariantList &Params) { FParams = Params; }

    // Runs the text as a statement without result set; returns the rows an
    // insert, update or delete touched (-1 for other statements), also kept
    // in RowsAffected until the next run.
    int ExecSQL();
    int RowsAffected() const { return FRowsAffected; }

    // Applying changes: a transaction around them when none is running,
    // then each change as its own statement.
    virtual void StartApply() = 0;
    virtual void EndApply(bool Commit) = 0;
    int ExecuteUpdate(const QString &Sql, const QVariantList &Params);

protected:
    // The database to work on, connected; raises when it cannot be had.
    virtual QSqlDatabase WorkDatabase() = 0;
    // Runs a statement without result set in the source's transaction.
    virtual int RunStatement(const QString &Sql, const QVariantList &Params) = 0;
    void InternalOpen() override;

private:
    QString FSQL;
    QVariantList FParams;
    int FRowsAffected = -1;
};
