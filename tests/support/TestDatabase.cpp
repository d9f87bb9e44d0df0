/*
 * Sets up and inspects Firebird test databases through a second connection, as SYSDBA. Create
 * copies the template named by QUILLET_TEMPLATE_DB into the test folder. The constructor registers
 * and opens a connection and keeps its name, and Exec, Value and Rows look that connection up by
 * name for each statement. InsertFixture adds a known set of rows. InstallCommitHooks adds tables,
 * a sequence, an exception and triggers that let a test refuse or hold the commit of a transaction
 * that changed a passage.
 */
#include "support/TestDatabase.h"

#include "support/TestEnv.h"

#include "Exception.h"
#include "SQLDriver.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>

QString TestDatabase::Create(const QString &Name)
{
    // An unset variable or a missing file raises Exception with the variable's value, and nothing
    // is copied.
    const QString Template = qEnvironmentVariable("QUILLET_TEMPLATE_DB");
    if (Template.isEmpty() || !QFile::exists(Template))
        throw Exception(QStringLiteral("template database not found (QUILLET_TEMPLATE_DB=%1)").arg(Template));
    const QString Path = QDir(TestEnv::Dir()).filePath(Name + QStringLiteral(".fdb"));
    // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(Path);
    if (!QFile::copy(Template, Path))
        throw Exception(QStringLiteral("cannot copy the template database to %1").arg(Path));
    // The copy must be writable even when the template is not.
    QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    return Path;
}

TestDatabase::TestDatabase(const QString &Path) : FPath(Path)
{
    // The name is read back from the registered database rather than assumed, so later lookups use
    // whatever name registration gave.
    QSqlDatabase Db = AddIBaseDatabase(QStringLiteral("TestDatabase"));
    FConnection = Db.connectionName();
    OpenIBase(Db, Path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QString());
}

TestDatabase::~TestDatabase()
{
    RemoveIBaseDatabase(FConnection);
}

int TestDatabase::Exec(const QString &Sql)
{
    // Passing false means the existing open connection is returned; no reopen is attempted.
    return ExecuteStatement(QSqlDatabase::database(FConnection, false), Sql);
}

QVariant TestDatabase::Value(const QString &Sql)
{
    // An empty result, or a first row with no column, gives an invalid QVariant. Further rows and
    // columns are ignored.
    const TRowSet Set = ReadRows(QSqlDatabase::database(FConnection, false), Sql);
    if (Set.Rows.isEmpty() || Set.Rows.first().isEmpty())
        return {};
    return Set.Rows.first().first();
}

QList<QVariantList> TestDatabase::Rows(const QString &Sql)
{
    return ReadRows(QSqlDatabase::database(FConnection, false), Sql).Rows;
}

void TestDatabase::InsertFixture()
{
    // Ids are given explicitly so that individus and tests can name regimes by id.
    Exec(QStringLiteral("insert into regime (id, designation) values (1, 'Demi-pensionnaire')"));
    Exec(QStringLiteral("insert into regime (id, designation) values (2, 'Interne')"));
    Exec(QStringLiteral("insert into regime (id, designation) values (4, 'Externe')"));
    // Each string is pasted as the values list of the insert. The fifth individu gets no purse,
    // because the purse loop stops at 4.
    const char *Persons[] = {
        "1, 'DUPONT', 'Marie', 4", "2, 'MARTIN', 'Paul', 4", "3, 'LEROY', 'Anne', 1",
        "4, 'PETIT', 'Jean', 2", "5, 'MOREL', 'Lucie', 4"};
    for (const char *Person : Persons)
        Exec(QStringLiteral("insert into individu (id, nom, prenom, regime) values (%1)").arg(QLatin1String(Person)));
    // Purses take no explicit id; each starts at 100. The header's balances follow from the
    // passages: individu 1 has five at 3.20, giving 100 - 16.00 = 84.00, and individu 2 has 3.20 +
    // 4.00, giving 92.80.
    for (int Id = 1; Id <= 4; ++Id)
        Exec(QStringLiteral("insert into porte_monnaie (individu, solde_initial) values (%1, 100)").arg(Id));
    // Explicit ids let tests name passages. Amounts use the SQL decimal point whatever the
    // program's French format.
    const char *Passages[] = {
        "1, 1, '2026-08-31', 3.20", "2, 1, '2026-09-01', 3.20", "3, 1, '2026-09-15', 3.20",
        "4, 1, '2026-09-30', 3.20", "5, 1, '2026-10-01', 3.20", "6, 2, '2026-09-10', 3.20",
        "7, 2, '2026-09-11', 4.00", "8, 3, '2026-09-10', 3.20", "9, 4, '2026-09-10', 3.20",
        "10, 5, '2026-09-12', 3.20"};
    for (const char *Passage : Passages)
        Exec(QStringLiteral("insert into passage (id, individu, jour, montant) values (%1)").arg(QLatin1String(Passage)));
    // Later inserts without an id must not collide with the fixture's.
    Value(QStringLiteral("select gen_id(gen_passage_id, 100) from rdb$database"));
}

void TestDatabase::InstallCommitHooks()
{
    // Empty at first, so commits pass until a test inserts a row.
    Exec(QStringLiteral("create table COMMIT_BLOCK (ID integer)"));
    Exec(QStringLiteral("create table COMMIT_GATE (ID integer)"));
    // The single gate row. A test that updates it in its own open transaction holds a lock, and
    // the commit trigger's update must wait for it.
    Exec(QStringLiteral("insert into COMMIT_GATE (ID) values (1)"));
    // Sequence values are not undone with transactions, so another connection sees the count even
    // while the commit waits or after it is refused.
    Exec(QStringLiteral("create sequence COMMIT_STARTED"));
    Exec(QStringLiteral("create exception E_COMMIT_REFUSED 'Validation refusée par la base'"));
    // Sets a flag scoped to the transaction, so the commit trigger acts only on transactions that
    // inserted, updated or deleted a passage. This class's own statements, which touch no passage,
    // commit freely. The context function's result must be assigned somewhere, hence Done.
    Exec(QStringLiteral("create trigger PASSAGE_CHANGED for PASSAGE after insert or update or delete as "
                        "declare variable Done integer; "
                        "begin Done = rdb$set_context('USER_TRANSACTION', 'PASSAGE_CHANGED', '1'); end"));
    // The steps run in order: count, then the gate update that may wait, then the block check.
    // COMMIT_STARTED therefore rises even for a commit that then waits or is refused.
    Exec(QStringLiteral("create trigger COMMIT_HOOKS on transaction commit as "
                        "declare variable Started bigint; "
                        "begin "
                        "  if (rdb$get_context('USER_TRANSACTION', 'PASSAGE_CHANGED') = '1') then "
                        "  begin "
                        "    Started = gen_id(COMMIT_STARTED, 1); "
                        "    update COMMIT_GATE set ID = ID; "
                        "    if (exists (select 1 from COMMIT_BLOCK)) then exception E_COMMIT_REFUSED; "
                        "  end "
                        "end"));
    // The grants go to the trigger itself, so the hooks work under whichever user commits, such as
    // the tool's own user.
    Exec(QStringLiteral("grant select on COMMIT_BLOCK to trigger COMMIT_HOOKS"));
    Exec(QStringLiteral("grant select, update on COMMIT_GATE to trigger COMMIT_HOOKS"));
    Exec(QStringLiteral("grant usage on exception E_COMMIT_REFUSED to trigger COMMIT_HOOKS"));
    Exec(QStringLiteral("grant usage on sequence COMMIT_STARTED to trigger COMMIT_HOOKS"));
}
