// The database keeps each purse at its opening balance minus the person's
// passages, in the same transaction as the statement that moves them.

#include "DataTestUtil.h"

#include "KavClientDataSet.h"
#include "support/TestDatabase.h"

#include <QtTest>

// Amounts in cents: the driver hands NUMERIC values over as doubles.
using Amounts = QList<qint64>;

class TestSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tariffUpdateMovesPassagesAndPurses_data();
    void tariffUpdateMovesPassagesAndPurses();
    void failingStatementLeavesEverythingUntouched();
    void pursesFollowAddedRemovedAndMovedPassages();
    void purseChangesCommitWithTheStatement();

private:
    static Amounts Passages(TestDatabase &Db);
    static Amounts Purses(TestDatabase &Db);
};

// NUMERIC amounts arrive as doubles, and a product such as 3.2 * 100 may fall a hair off 320.
// qRound64 brings it back to whole cents.
Amounts TestSchema::Passages(TestDatabase &Db)
{
    Amounts Result;
    for (const QVariantList &Row : Db.Rows(QStringLiteral("select montant from passage order by id")))
        Result.append(qRound64(Row[0].toDouble() * 100));
    return Result;
}

Amounts TestSchema::Purses(TestDatabase &Db)
{
    Amounts Result;
    // Ordering by individu puts the purses in person order, so the first value is the lowest
    // person's purse.
    for (const QVariantList &Row : Db.Rows(QStringLiteral("select solde from porte_monnaie order by individu")))
        Result.append(qRound64(Row[0].toDouble() * 100));
    return Result;
}

// The fixture's purses are 84.00, 92.80, 96.80 and 96.80. In "one regime", four passages go from
// 3.20 to 3.50. Three belong to the first person, so 84.00 - 3 × 0.30 = 83.10, and one to the
// second, 92.80 → 92.50.
void TestSchema::tariffUpdateMovesPassagesAndPurses_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<Amounts>("passages");
    QTest::addColumn<Amounts>("purses");
    const QString Range = QStringLiteral(" update PASSAGE set montant = 3.5 where montant = 3.2"
                                         " AND (jour >= '09-01-2026' AND jour < '10-01-2026')");
    QTest::newRow("one regime") << Range + QStringLiteral(" and individu in (select id from individu where regime = 4)")
                                << Amounts{320, 350, 350, 350, 320, 350, 400, 320, 320, 350}
                                << Amounts{8310, 9250, 9680, 9680};
    QTest::newRow("all regimes") << Range << Amounts{320, 350, 350, 350, 320, 350, 400, 350, 350, 350}
                                 << Amounts{8310, 9250, 9650, 9650};
    // Only 09-30-2026 to 10-01-2026 is covered, so the literals are read month first. One passage
    // moves, and the first purse loses 0.30, giving 83.70.
    QTest::newRow("one day") << QStringLiteral(" update PASSAGE set montant = 3.5 where montant = 3.2"
                                               " AND (jour >= '09-30-2026' AND jour < '10-01-2026')")
                             << Amounts{320, 320, 320, 350, 320, 320, 400, 320, 320, 320}
                             << Amounts{8370, 9280, 9680, 9680};
    // A range whose start is after its end matches nothing, so every amount stays as the fixture
    // left it.
    QTest::newRow("start after end") << QStringLiteral(" update PASSAGE set montant = 3.5 where montant = 3.2"
                                                       " AND (jour >= '10-01-2026' AND jour < '09-01-2026')")
                                     << Amounts{320, 320, 320, 320, 320, 320, 400, 320, 320, 320}
                                     << Amounts{8400, 9280, 9680, 9680};
}

// The results are read back through Db's own connection, so they hold only once ExecSQL's work is
// committed.
void TestSchema::tariffUpdateMovesPassagesAndPurses()
{
    QFETCH(QString, statement);
    TestDatabase Db(TestDatabase::Create(QStringLiteral("tariff")));
    Db.InsertFixture();
    QCOMPARE(Purses(Db), (Amounts{8400, 9280, 9680, 9680}));

    QObject Owner;
    TSQLConnection *Connection = ToolConnection(&Owner, Db.Path());
    Connection->Open();
    TKavClientDataSet CDS(&Owner);
    CDS.SetConnection(Connection);
    CDS.ExecSQL(statement);

    QTEST(Passages(Db), "passages");
    QTEST(Purses(Db), "purses");
}

void TestSchema::failingStatementLeavesEverythingUntouched()
{
    TestDatabase Db(TestDatabase::Create(QStringLiteral("failing")));
    Db.InsertFixture();
    QObject Owner;
    TSQLConnection *Connection = ToolConnection(&Owner, Db.Path());
    TKavClientDataSet CDS(&Owner);
    CDS.SetConnection(Connection);
    // Rows before passage 6 are rewritten before the division by zero stops
    // the statement: all of it must be undone, purses included.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             CDS.ExecSQL(QStringLiteral("update PASSAGE set montant = 3.5 / (id - 6) where montant = 3.2")));
    QCOMPARE(Passages(Db), (Amounts{320, 320, 320, 320, 320, 320, 400, 320, 320, 320}));
    QCOMPARE(Purses(Db), (Amounts{8400, 9280, 9680, 9680}));
}

void TestSchema::pursesFollowAddedRemovedAndMovedPassages()
{
    TestDatabase Db(TestDatabase::Create(QStringLiteral("moves")));
    Db.InsertFixture();
    // A 3.20 passage for person 3 takes 96.80 down to 93.60.
    Db.Exec(QStringLiteral("insert into passage (individu, jour, montant) values (3, '2026-09-11', 3.20)"));
    QCOMPARE(Purses(Db), (Amounts{8400, 9280, 9360, 9680}));
    // Passage 7 is the 4.00 one of person 2, so deleting it gives back 4.00: 92.80 → 96.80.
    Db.Exec(QStringLiteral("delete from passage where id = 7"));
    QCOMPARE(Purses(Db), (Amounts{8400, 9680, 9360, 9680}));
    // A passage given to another person moves its amount between purses.
    Db.Exec(QStringLiteral("update passage set individu = 4, montant = 2.95 where id = 9 - 1"));
    QCOMPARE(Purses(Db), (Amounts{8400, 9680, 9680, 9385}));
    // A purse opened later starts from what the person already spent.
    Db.Exec(QStringLiteral("insert into porte_monnaie (individu, solde_initial) values (5, 20)"));
    // Person 5 already has 3.20 of passages, so a purse opened at 20 shows 16.80. Raising
    // solde_initial to 50 must give 46.80.
    QCOMPARE(Db.Value(QStringLiteral("select solde from porte_monnaie where individu = 5")).toDouble(), 16.8);
    Db.Exec(QStringLiteral("update porte_monnaie set solde_initial = 50 where individu = 5"));
    QCOMPARE(Db.Value(QStringLiteral("select solde from porte_monnaie where individu = 5")).toDouble(), 46.8);
    // The invariant, for everyone at once.
    QCOMPARE(Db.Value(QStringLiteral(
                          "select count(*) from porte_monnaie p where p.solde <> p.solde_initial - "
                          "coalesce((select sum(montant) from passage where individu = p.individu), 0)"))
                 .toInt(),
             0);
}

void TestSchema::purseChangesCommitWithTheStatement()
{
    TestDatabase Db(TestDatabase::Create(QStringLiteral("together")));
    Db.InsertFixture();
    // The connection is a TIBDatabase set up by hand, not the tool connection.
    TIBDatabase Database;
    Database.SetDatabaseName(Db.Path());
    Database.SetParams({QStringLiteral("user_name=tolvik"), QStringLiteral("password=tolvik")});
    TKavClientDataSet CDS;
    // With CommitEachAction off, ExecSQL leaves its transaction open until it is committed
    // explicitly.
    CDS.SetCommitEachAction(false);
    CDS.SetConnection(&Database);
    CDS.ExecSQL(QStringLiteral("update passage set montant = 5 where id = 6"));
    // Not committed: another connection sees neither the passage nor the purse move.
    QCOMPARE(Db.Value(QStringLiteral("select montant from passage where id = 6")).toDouble(), 3.2);
    QCOMPARE(Purses(Db), (Amounts{8400, 9280, 9680, 9680}));
    // After the commit, both changes appear together. Passage 6 is person 2's, so 92.80 - (5.00 -
    // 3.20) = 91.00.
    CDS.OwnIBTransaction()->Commit();
    QCOMPARE(Db.Value(QStringLiteral("select montant from passage where id = 6")).toDouble(), 5.0);
    QCOMPARE(Purses(Db), (Amounts{8400, 9100, 9680, 9680}));
}

QTEST_MAIN(TestSchema)
#include "tst_data_schema.moc"
