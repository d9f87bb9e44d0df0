#pragma once
// The framework's native query: runs inside its transaction, which must be
// active.

#include "IBDatabase.h"
#include "SQLSource.h"

#include <QPointer>

class TIBQuery : public TSQLSource {
    Q_OBJECT
public:
    using TSQLSource::TSQLSource;

    TIBDatabase *Database() const { return FDatabase; }
    void SetDatabase(TIBDatabase *Database) { FDatabase = Database; }
    TIBTransaction *Transaction() const { return FTransaction; }
    void SetTransaction(TIBTransaction *Transaction) { FTransaction = Transaction; }

    void StartApply() override;
    void EndApply(bool Commit) override;

protected:
    QSqlDatabase WorkDatabase() override;
    int RunStatement(const QString &Sql, const QVariantList &Params) override;

private:
    QPointer<TIBDatabase> FDatabase;
    QPointer<TIBTransaction> FTransaction;
    // Whether the running apply started the transaction and so must end it.
    bool FApplyStarted = false;
};
