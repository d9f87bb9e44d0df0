#pragma once
// A transaction whose handle the data layer holds, started through the client
// library on the attachment of an open driver connection. The driver commits
// its own statements without checking the commit and forgets the transaction
// when the commit fails, leaving its locks with the server; statements that
// change data run here instead, so a failed commit is rolled back and
// reported.

#include "SQLDriver.h"

#include <ibase.h>

class TClientTransaction {
public:
    // Starts on Db's attachment; raises EDatabaseError with the database's text.
    TClientTransaction(const QSqlDatabase &Db, TTransactionOptions Options);
    // Rolls back what was not committed.
    ~TClientTransaction();
    TClientTransaction(const TClientTransaction &) = delete;
    TClientTransaction &operator=(const TClientTransaction &) = delete;

    bool Active() const { return FHandle != 0; }

    // Runs one statement, "?" markers taking Params in order. Returns the rows
    // an insert, update or delete touched, -1 for other statements. A failure
    // leaves the transaction active for the caller to end.
    int Execute(const QString &Sql, const QVariantList &Params = {});
    // Raises the commit's error after rolling the transaction back.
    void Commit();
    void Rollback();

private:
    // Raises the failure's text; ends the transaction first when End is set or
    // the connection was lost, and closes a lost connection.
    [[noreturn]] void Fail(const ISC_STATUS *Status, bool End);
    void Release();

    QSqlDatabase FDatabase;
    isc_db_handle FAttachment = 0;
    isc_tr_handle FHandle = 0;
};
