#pragma once
// Real Firebird databases for tests, through the embedded engine.
//
//   TestDatabase Db(TestDatabase::Create("tariff")); // fresh copy of the template
//   Db.InsertFixture();                              // the rows described below
//   Db.Value("select solde from porte_monnaie where individu = 1");
//
// The tool itself connects to Db.Path() as user "tolvik" (any password); this
// class is a second connection, as SYSDBA, for setting rows up and checking
// results. Each statement commits at once. Errors raise EDatabaseError with the
// database's message, which fails the running test.
//
// InsertFixture() rows:
//   REGIME        1 Demi-pensionnaire, 2 Interne, 4 Externe
//   INDIVIDU      1 DUPONT Marie (4), 2 MARTIN Paul (4), 3 LEROY Anne (1),
//                 4 PETIT Jean (2), 5 MOREL Lucie (4, no purse)
//   PORTE_MONNAIE individus 1-4, opening balance 100.00; after the passages
//                 1: 84.00, 2: 92.80, 3: 96.80, 4: 96.80
//   PASSAGE (id: individu, day, amount)
//     1: 1 2026-08-31 3.20    2: 1 2026-09-01 3.20    3: 1 2026-09-15 3.20
//     4: 1 2026-09-30 3.20    5: 1 2026-10-01 3.20    6: 2 2026-09-10 3.20
//     7: 2 2026-09-11 4.00    8: 3 2026-09-10 3.20    9: 4 2026-09-10 3.20
//    10: 5 2026-09-12 3.20
//   Rewriting 3.2 to 3.5 for regime 4 in September 2026 changes passages
//   2, 3, 4, 6 and 10, and moves purse 1 to 83.10 and purse 2 to 92.50.
//
// InstallCommitHooks() makes the commit of a transaction that changed a
// passage fail or wait on demand (ON TRANSACTION COMMIT triggers):
//   COMMIT_BLOCK  while it holds a row, such a commit raises E_COMMIT_REFUSED
//                 («Validation refusée par la base»), the transaction staying
//                 active;
//   COMMIT_GATE   one row, rewritten by such a commit: a transaction that
//                 holds that row keeps the commit waiting;
//   COMMIT_STARTED a sequence counting such commits as they begin (seen at
//                 once by every connection, whatever the transactions).

#include <QList>
#include <QString>
#include <QVariant>

class TestDatabase {
public:
    // Copies the template database (QUILLET_TEMPLATE_DB) to
    // TestEnv::Dir()/<Name>.fdb, replacing an earlier copy; returns its path.
    static QString Create(const QString &Name);

    // Opens the SYSDBA connection on an existing database file.
    explicit TestDatabase(const QString &Path);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    const QString &Path() const { return FPath; }

    // Runs a statement and commits it; returns the number of rows it touched.
    int Exec(const QString &Sql);
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant Value(const QString &Sql);
    // Every row, every column.
    QList<QVariantList> Rows(const QString &Sql);

    void InsertFixture();
    void InstallCommitHooks();

private:
    QString FPath;
    QString FConnection;
};
