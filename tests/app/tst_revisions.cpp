// The journal of amount changes, through the real window on real databases:
// it holds exactly the passages an update changed, an undo puts back exactly
// those still at the new amount, and no program can write it by hand.

#include "support/Form1Driver.h"

#include "Exception.h"
#include "FormatFloat.h"
#include "FormRevisions.h"
#include "KavClientDataSet.h"
#include "RevisionJournal.h"
#include "SQLDriver.h"

#include "support/TestDatabase.h"

#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QTableWidget>

using namespace Form1Driver;

namespace {

using Amounts = QMap<qint64, QString>;

// Every passage's amount, as text with two decimals.
Amounts PassageAmounts(TestDatabase &Db)
{
    // Casting to varchar gives the database's own two-decimal text, "3.50" rather than 3.5, so
    // values can be compared as strings without rounding.
    Amounts Result;
    for (const QVariantList &Row : Db.Rows(QStringLiteral("select id, cast(montant as varchar(20)) from passage")))
        Result.insert(Row.at(0).toLongLong(), Row.at(1).toString());
    return Result;
}

// "old -> new" for each passage whose amount differs between two states.
QMap<qint64, QString> Changes(const Amounts &Before, const Amounts &After)
{
    QMap<qint64, QString> Result;
    // Walks After only. A passage missing from Before reads as an empty old amount, " -> 3.20",
    // and a passage deleted since is not reported. For example, Before {2: "3.20"} and After {2:
    // "3.50"} give {2: "3.20 -> 3.50"}.
    for (auto It = After.cbegin(); It != After.cend(); ++It)
        if (Before.value(It.key()) != It.value())
            Result.insert(It.key(), Before.value(It.key()) + QStringLiteral(" -> ") + It.value());
    return Result;
}

// Returns the journal rows of one revision in the same "old -> new" text as Changes, so the two
// maps compare directly.
QMap<qint64, QString> JournalRows(TestDatabase &Db, qint64 Revision)
{
    QMap<qint64, QString> Result;
    for (const QVariantList &Row : Db.Rows(QStringLiteral(
             "select passage, cast(ancien as varchar(20)) || ' -> ' || cast(nouveau as varchar(20)) "
             "from revision_passage where revision = %1").arg(Revision)))
        Result.insert(Row.at(0).toLongLong(), Row.at(1).toString());
    return Result;
}

// Purses out of step with the passages: SOLDE = SOLDE_INITIAL - sum(MONTANT).
int PursesOutOfStep(TestDatabase &Db)
{
    // A purse with an initial balance of 100.00 and passages of 3.20 and 3.50 is in step only at
    // 93.30. Coalesce makes a purse with no passages need exactly its initial balance.
    return Db.Value(QStringLiteral(
        "select count(*) from porte_monnaie m where m.solde <> m.solde_initial - "
        "coalesce((select sum(p.montant) from passage p where p.individu = m.individu), 0)")).toInt();
}

qint64 LastRevision(TestDatabase &Db)
{
    // Gives zero when no revision exists, so a first revision is still greater than the value read
    // before it.
    return Db.Value(QStringLiteral("select coalesce(max(id), 0) from revision")).toLongLong();
}

// A connection as the suite's programs open it, user TOLVIK.
struct TolvikConnection {
    QString Name;
    explicit TolvikConnection(const QString &Path)
    {
        // The connection is registered under the name "Tolvik", and the destructor removes that
        // registration.
        QSqlDatabase Db = AddIBaseDatabase(QStringLiteral("Tolvik"));
        Name = Db.connectionName();
        OpenIBase(Db, Path, QStringLiteral("TOLVIK"), QStringLiteral("tolvik"), QString());
    }
    ~TolvikConnection() { RemoveIBaseDatabase(Name); }
    // The database's message, or empty when the statement succeeded.
    QString Exec(const QString &Sql)
    {
        try {
            // Only the project's Exception is caught and turned into text; any other exception
            // leaves this function.
            ExecuteStatement(QSqlDatabase::database(Name, false), Sql);
        } catch (const Exception &E) {
            return E.Message();
        }
        return QString();
    }
};

// The revisions window over the main window's connection, shown as a plain
// window so that its question and result boxes are the only modal ones.
struct RevisionsWindow {
    // Journal is declared before Form, so it is built first and Form receives a constructed
    // journal. Members are initialised in declaration order, whatever the initialiser list says.
    TRevisionJournal Journal;
    TFormRevisions Form;
    explicit RevisionsWindow(Window &W) : Journal(W.Form->Database), Form(Journal)
    {
        // Reload fills the grid before the window shows.
        Form.Reload();
        Form.show();
    }
    void Select(qint64 Revision)
    {
        for (int Row = 0; Row < Form.GridRevisions->rowCount(); ++Row)
            if (Form.GridRevisions->item(Row, 0)->text().toLongLong() == Revision) {
                Form.GridRevisions->setCurrentCell(Row, 0);
                return;
            }
        QFAIL(qPrintable(QStringLiteral("revision %1 not listed").arg(Revision)));
    }
    QString Cell(qint64 Revision, int Column)
    {
        for (int Row = 0; Row < Form.GridRevisions->rowCount(); ++Row)
            if (Form.GridRevisions->item(Row, 0)->text().toLongLong() == Revision)
                return Form.GridRevisions->item(Row, Column)->text();
        // This text appears in no real cell, so a comparison against it fails with a readable
        // value.
        return QStringLiteral("(not listed)");
    }
    // Presses «Annuler cette révision», answers the question with Answer and
    // closes the result box; returns the question's and the result's texts.
    QStringList Undo(qint64 Revision, const QString &Answer = QStringLiteral("Oui"))
    {
        Select(Revision);
        auto Question = std::make_shared<QString>();
        // The result box opens only after the question is answered, so its Modal::Answer pointer
        // is created inside the callback. The outer pointer carries it back here.
        auto Result = std::make_shared<std::shared_ptr<QString>>();
        Modal::WhenShown([=](QWidget *Box) {
            *Question = Modal::TextOf(Box);
            // A text containing '?' is the confirmation. Any other box is informational and gets
            // OK, which leaves Result empty.
            const bool Asked = Question->contains(QLatin1Char('?'));
            if (Asked && Answer == QStringLiteral("Oui"))
                *Result = Modal::Answer(QStringLiteral("OK"));
            Modal::ClickButton(Asked ? Answer : QStringLiteral("OK"))(Box);
        });
        QTest::mouseClick(Form.BtnAnnuler, Qt::LeftButton);
        // The second entry is empty when no result box was awaited, either because the answer was
        // Non or because the box asked nothing.
        return {*Question, *Result ? **Result : QString()};
    }
};

} // namespace

class TestRevisions : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> Db;

    void PrepareDemo() { UseDemoCopy(QStringLiteral(QUILLET_DEMO_DB), Db); }

    void PrepareFixture()
    {
        Db = std::make_unique<TestDatabase>(TestDatabase::Create(QStringLiteral("revisions")));
        Db->InsertFixture();
        WriteConfiguration(Db->Path());
    }

    QString StatusLine(Window &W) { return W.Child<QLabel>("LabelRevision")->text(); }

private Q_SLOTS:
    void initTestCase() { PrepareProgramFolder(); }
    void cleanup() { Db.reset(); }

    void journalHoldsExactlyWhatTheUpdateChanged_data()
    {
        DemoRequests();
    }

    void journalHoldsExactlyWhatTheUpdateChanged()
    {
        QFETCH(QString, regime);
        QFETCH(QString, oldTariff);
        QFETCH(QString, newTariff);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        PrepareDemo();

        Window W;
        // The journal objects exist in the demo copy, so the button is enabled.
        QVERIFY(W.Child<QPushButton>("ButtonRevisions")->isEnabled());
        W.ChooseRegime(regime);
        W.Request(oldTariff, newTariff, first, last);
        const Amounts Before = PassageAmounts(*Db);
        // This is read before the update, to tell a new revision from an earlier one.
        const qint64 RevisionBefore = LastRevision(*Db);
        W.Execute(QStringLiteral("Oui"));
        QVERIFY(W.PaneLines().endsWith(QStringLiteral("MISE A JOUR TERMINEE")));

        const Amounts After = PassageAmounts(*Db);
        const QMap<qint64, QString> Changed = Changes(Before, After);
        QCOMPARE(PursesOutOfStep(*Db), 0);
        // A request that changes nothing leaves no revision, and the status line shows a zero
        // count with no revision number.
        if (Changed.isEmpty()) {
            QCOMPARE(LastRevision(*Db), RevisionBefore);
            QCOMPARE(StatusLine(W), QStringLiteral("0 passages modifiés"));
            return;
        }
        const qint64 Revision = LastRevision(*Db);
        QVERIFY(Revision > RevisionBefore);
        // The journal holds exactly the passages whose amount differs, with their old and new
        // amounts.
        QCOMPARE(JournalRows(*Db, Revision), Changed);
        const QList<QVariantList> Head = Db->Rows(QStringLiteral(
            "select passages, utilisateur, total_avant, total_apres, annule_revision from revision where id = %1").arg(Revision));
        QCOMPARE(Head.at(0).at(0).toLongLong(), qint64(Changed.size()));
        QCOMPARE(Head.at(0).at(1).toString(), QStringLiteral("TOLVIK"));
        // Column 4 is null for an update; only an undo names the revision it undoes.
        QVERIFY(Head.at(0).at(4).isNull());
        const double Moved = Db->Value(QStringLiteral("select sum(nouveau - ancien) from revision_passage where revision = %1").arg(Revision)).toDouble();
        // The head's two totals must differ by the sum of the journaled changes, to within half a
        // cent.
        QVERIFY(qAbs(Head.at(0).at(3).toDouble() - Head.at(0).at(2).toDouble() - Moved) < 0.005);
        QCOMPARE(StatusLine(W), QStringLiteral("%1 passages modifiés (révision %2)")
                                    .arg(FormatFloat(QStringLiteral(",0"), Changed.size()))
                                    .arg(Revision));

        // The undo puts every one of them back, and is journaled in turn.
        RevisionsWindow Revisions(W);
        // QTRY waits until the summary label shows this revision, which is the newest one.
        QTRY_VERIFY2(Revisions.Form.LabelResume->text().startsWith(QStringLiteral("Révision %1 : ").arg(Revision)),
                     qPrintable(Revisions.Form.LabelResume->text()));
        const QString Summary = Revisions.Form.LabelResume->text();
        QVERIFY2(regime == QStringLiteral("Tous") || Summary.contains(regime), qPrintable(Summary));
        const QStringList Texts = Revisions.Undo(Revision);
        // Every changed passage is still at its new amount, so all of them are restored and none
        // is left.
        QCOMPARE(Texts.at(1), QStringLiteral("%1 passages restaurés, 0 modifiés depuis et laissés")
                                  .arg(FormatFloat(QStringLiteral(",0"), Changed.size())));
        QCOMPARE(PassageAmounts(*Db), Before);
        QCOMPARE(PursesOutOfStep(*Db), 0);
        // The undo is itself the newest revision, and it names the update it undoes.
        QCOMPARE(Db->Value(QStringLiteral("select annule_revision from revision where id = %1").arg(LastRevision(*Db))).toLongLong(), Revision);
    }

    // Fixture: 3.2 -> 3.5 for Externe in September changes passages 2, 3, 4, 6 and 10.
    // A log file that cannot be written fails the press after the commit:
    // the status line still counts that update, and the next one's count is
    // its own, not the earlier revision's.
    void statusLineFollowsTheCommitWhateverTheLogFile()
    {
        PrepareFixture();
        QFile::remove(LogFilePath());
        // A directory sits where the log file should be, so the file cannot be opened for writing.
        QVERIFY(QDir().mkpath(LogFilePath()));
        // Removes the directory even when a check below ends the test early.
        const auto RemoveBlock = qScopeGuard([] { QDir(LogFilePath()).removeRecursively(); });
        Window W;
        W.ChooseRegime(QStringLiteral("Externe"));
        W.Request(QStringLiteral("3,2"), QStringLiteral("3,5"), QDate(2026, 9, 1), QDate(2026, 9, 30));
        QVERIFY(!W.ExecuteFailing().isEmpty());
        QCOMPARE(StatusLine(W), QStringLiteral("5 passages modifiés (révision %1)").arg(LastRevision(*Db)));

        QDir(LogFilePath()).removeRecursively();
        W.Execute(QStringLiteral("Oui"));
        // The same request run again finds no passage at 3.20 in that range, because all five are
        // now at 3.50. The count is therefore 0 and carries no revision.
        QCOMPARE(StatusLine(W), QStringLiteral("0 passages modifiés"));
    }

    void undoLeavesPassagesChangedSinceAndCanItselfBeUndone()
    {
        PrepareFixture();
        Window W;
        W.ChooseRegime(QStringLiteral("Externe"));
        W.Request(QStringLiteral("3,2"), QStringLiteral("3,5"), QDate(2026, 9, 1), QDate(2026, 9, 30));
        W.Execute(QStringLiteral("Oui"));
        const qint64 Update = LastRevision(*Db);
        QCOMPARE(StatusLine(W), QStringLiteral("5 passages modifiés (révision %1)").arg(Update));
        const Amounts Updated = PassageAmounts(*Db);

        // Another program changes passage 3 since.
        Db->Exec(QStringLiteral("update passage set montant = 9.99 where id = 3"));
        // Changes made through the test's connection are journaled too, so this change becomes its
        // own revision, newer than the update.
        const qint64 Other = LastRevision(*Db);
        QCOMPARE(JournalRows(*Db, Other), (QMap<qint64, QString>{{3, QStringLiteral("3.50 -> 9.99")}}));

        RevisionsWindow Revisions(W);
        // The window first shows the newest revision, the other program's, so the update has to be
        // selected.
        QTRY_VERIFY2(Revisions.Form.LabelResume->text().contains(QStringLiteral("Révision %1 : ").arg(Other)),
                 qPrintable(Revisions.Form.LabelResume->text()));
        Revisions.Select(Update);
        // The summary gives the regime, the day range, the old and new amounts with decimal
        // commas, and the passage count in parentheses.
        QCOMPARE(Revisions.Form.LabelResume->text(),
                 QStringLiteral("Révision %1 : Externe ; jours du 01/09/2026 au 30/09/2026 ; 3,20 -> 3,50 (5)").arg(Update));

        // "Non" changes nothing.
        const Amounts Current = PassageAmounts(*Db);
        Revisions.Undo(Update, QStringLiteral("Non"));
        QCOMPARE(PassageAmounts(*Db), Current);

        const QStringList Texts = Revisions.Undo(Update);
        // Passage 3 no longer holds 3.50, so the question counts four passages to restore and one
        // changed since.
        QVERIFY2(Texts.at(0).contains(QStringLiteral("4 passages reprendront leur ancien montant ; 1 modifiés depuis")),
                 qPrintable(Texts.at(0)));
        QCOMPARE(Texts.at(1), QStringLiteral("4 passages restaurés, 1 modifiés depuis et laissés"));
        const qint64 Undo = LastRevision(*Db);
        // Passage 3 is left at 9.99 and is absent from the undo's journal.
        QCOMPARE(JournalRows(*Db, Undo), (QMap<qint64, QString>{{2, QStringLiteral("3.50 -> 3.20")},
                                                                 {4, QStringLiteral("3.50 -> 3.20")},
                                                                 {6, QStringLiteral("3.50 -> 3.20")},
                                                                 {10, QStringLiteral("3.50 -> 3.20")}}));
        QCOMPARE(Db->Value(QStringLiteral("select montant from passage where id = 3")).toDouble(), 9.99);
        QCOMPARE(PursesOutOfStep(*Db), 0);
        // Column 7 links the two revisions both ways.
        QCOMPARE(Revisions.Cell(Update, 7), QStringLiteral("annulée par %1").arg(Undo));
        QCOMPARE(Revisions.Cell(Undo, 7), QStringLiteral("annule %1").arg(Update));

        // Undone already: it matches nothing now, and nothing is asked or done.
        const QStringList Again = Revisions.Undo(Update);
        // Passages 2, 4, 6 and 10 are back at 3.20 and passage 3 is at 9.99, so none holds 3.50.
        // The box asks nothing and no revision is added.
        QVERIFY2(Again.at(0).startsWith(QStringLiteral("La révision %1 ne correspond plus à aucun passage").arg(Update)),
                 qPrintable(Again.at(0)));
        QCOMPARE(LastRevision(*Db), Undo);

        // The undo of the undo brings the update's amounts back.
        QCOMPARE(Revisions.Undo(Undo).at(1), QStringLiteral("4 passages restaurés, 0 modifiés depuis et laissés"));
        Amounts Expected = Updated;
        Expected[3] = QStringLiteral("9.99");
        QCOMPARE(PassageAmounts(*Db), Expected);
        QCOMPARE(Db->Value(QStringLiteral("select annule_revision from revision where id = %1").arg(LastRevision(*Db))).toLongLong(), Undo);
        QCOMPARE(PursesOutOfStep(*Db), 0);
    }

    void onlyTheTriggersWriteTheJournal_data()
    {
        QTest::addColumn<QString>("statement");
        // Each statement writes to the journal tables directly, and the TOLVIK user must be
        // refused every one.
        QTest::newRow("insert") << "insert into revision_passage (revision, passage, ancien, nouveau) values (1, 1, 1, 2)";
        QTest::newRow("update") << "update revision set passages = 0";
        QTest::newRow("delete") << "delete from revision_passage";
        QTest::newRow("insert revision") << "insert into revision (id, transaction_id, connexion_id, moment, utilisateur) "
                                            "values (99, 1, 1, current_timestamp, 'X')";
    }

    void onlyTheTriggersWriteTheJournal()
    {
        QFETCH(QString, statement);
        PrepareFixture();
        // The test's own connection makes the journal hold two rows, for passages 2 and 3, before
        // the refused statement runs.
        Db->Exec(QStringLiteral("update passage set montant = 3.5 where id in (2, 3)"));
        TolvikConnection Tolvik(Db->Path());
        const QString Error = Tolvik.Exec(statement);
        QVERIFY2(Error.startsWith(QStringLiteral("no permission for")), qPrintable(Error));
        // There are still two rows, so the refused statement neither added nor removed anything.
        QCOMPARE(Db->Value(QStringLiteral("select count(*) from revision_passage")).toInt(), 2);
    }

    // Context variables are anyone's: claims made through them are checked.
    void forgedContextVariablesChangeNothingRecorded()
    {
        PrepareFixture();
        Db->Exec(QStringLiteral("update passage set montant = 3.5 where id in (2, 3)"));
        const qint64 First = LastRevision(*Db);
        TolvikConnection Tolvik(Db->Path());
        // The block claims, through context variables, that its change belongs to revision First
        // and undoes it. The change to passage 6 must still land in a new revision.
        QCOMPARE(Tolvik.Exec(QStringLiteral(
                     "execute block as declare x integer; begin "
                     "x = rdb$set_context('USER_TRANSACTION', 'REVISION_EN_COURS', %1); "
                     "x = rdb$set_context('USER_TRANSACTION', 'ANNULE_REVISION', %1); "
                     "update passage set montant = 7 where id = 6; end").arg(First)),
                 QString());
        QCOMPARE(JournalRows(*Db, First).size(), 2);
        const qint64 Second = LastRevision(*Db);
        QVERIFY(Second > First);
        QCOMPARE(JournalRows(*Db, Second), (QMap<qint64, QString>{{6, QStringLiteral("3.20 -> 7.00")}}));
        QVERIFY(Db->Value(QStringLiteral("select annule_revision from revision where id = %1").arg(Second)).isNull());
        // First keeps its two rows and its count of two, and the new revision is not marked as an
        // undo.
        QCOMPARE(Db->Value(QStringLiteral("select passages from revision where id = %1").arg(First)).toInt(), 2);
    }

    // A passage changed twice in one transaction keeps its first old amount;
    // one changed back leaves the journal; inserts and deletes are not journaled.
    void oneRevisionPerTransaction()
    {
        PrepareFixture();
        TolvikConnection Tolvik(Db->Path());
        // One execute block is one transaction. Passage 2 goes from 3.20 to 3.50 to 3.60, passage
        // 3 goes from 3.20 to 3.50 and back to 3.20, and passage 4 goes to 3.50.
        QCOMPARE(Tolvik.Exec(QStringLiteral(
                     "execute block as begin "
                     "update passage set montant = 3.5 where id in (2, 3, 4); "
                     "update passage set montant = 3.6 where id = 2; "
                     "update passage set montant = 3.2 where id = 3; end")),
                 QString());
        const qint64 Revision = LastRevision(*Db);
        // There is one revision only, for the whole block.
        QCOMPARE(Db->Value(QStringLiteral("select count(*) from revision")).toInt(), 1);
        QCOMPARE(JournalRows(*Db, Revision), (QMap<qint64, QString>{{2, QStringLiteral("3.20 -> 3.60")},
                                                                     {4, QStringLiteral("3.20 -> 3.50")}}));
        QCOMPARE(Db->Value(QStringLiteral("select passages from revision where id = %1").arg(Revision)).toInt(), 2);
        Db->Exec(QStringLiteral("insert into passage (individu, jour, montant) values (1, '2026-09-02', 3.2)"));
        Db->Exec(QStringLiteral("delete from passage where id = 10"));
        QCOMPARE(LastRevision(*Db), Revision);
    }

    void withoutTheJournalTheToolWorksAsBefore()
    {
        PrepareFixture();
        // The triggers are dropped first, then the tables they write, then the sequence.
        for (const char *Drop : {"drop trigger revision_commit", "drop trigger passage_revision", "drop table revision_passage",
                                 "drop table revision", "drop sequence gen_revision_id"})
            Db->Exec(QLatin1String(Drop));
        Window W;
        auto *Button = W.Child<QPushButton>("ButtonRevisions");
        QVERIFY(!Button->isEnabled());
        // The button is disabled, with a tooltip naming the script that installs the journal.
        QVERIFY2(Button->toolTip().contains(QStringLiteral("scripts/install-journal")), qPrintable(Button->toolTip()));
        W.ChooseRegime(QStringLiteral("Externe"));
        W.Request(QStringLiteral("3,2"), QStringLiteral("3,5"), QDate(2026, 9, 1), QDate(2026, 9, 30));
        W.Execute(QStringLiteral("Oui"));
        QVERIFY(W.PaneLines().endsWith(QStringLiteral("MISE A JOUR TERMINEE")));
        QCOMPARE(Db->Value(QStringLiteral("select count(*) from passage where montant = 3.5")).toInt(), 5);
        // Without the journal the status line stays empty, where the other tests show a count.
        QCOMPARE(StatusLine(W), QString());
        QCOMPARE(PursesOutOfStep(*Db), 0);
    }

    void revisionsButtonOpensTheWindowNewestFirst()
    {
        PrepareFixture();
        // These are two statements on the test's connection, each making its own revision, the
        // second numbered one above the first.
        Db->Exec(QStringLiteral("update passage set montant = 3.5 where id = 2"));
        Db->Exec(QStringLiteral("update passage set montant = 3.6 where id = 2"));
        const qint64 Newest = LastRevision(*Db);
        Window W;
        QStringList Listed;
        Modal::WhenShown([&Listed](QWidget *Dialog) {
            // The box opened by the button is the revisions window itself. Its ids are read before
            // it is closed with its own button.
            auto *Form = qobject_cast<TFormRevisions *>(Dialog);
            QVERIFY(Form);
            for (int Row = 0; Row < Form->GridRevisions->rowCount(); ++Row)
                Listed << Form->GridRevisions->item(Row, 0)->text();
            QTest::mouseClick(Form->BtnFermer, Qt::LeftButton);
        });
        W.Click("ButtonRevisions");
        // The list is newest first, and only these two revisions exist.
        QCOMPARE(Listed, (QStringList{QString::number(Newest), QString::number(Newest - 1)}));
    }

    void installScriptAddsTheJournalOnce()
    {
        const QString Path = QDir(TestEnv::Dir()).filePath(QStringLiteral("old.fdb"));
        QFile::remove(Path);
        const QString Scripts = TestEnv::SourceDir() + QStringLiteral("/scripts/");
        auto Run = [&](const QString &Script, const QStringList &Arguments, QString *Output = nullptr) {
            QProcess Process;
            Process.setProcessChannelMode(QProcess::MergedChannels);
            // Each script runs under bash with output and errors merged, waiting up to 120
            // seconds. The exit code is the result.
            Process.start(QStringLiteral("bash"), QStringList{Scripts + Script} + Arguments);
            Process.waitForFinished(120000);
            if (Output)
                *Output = QString::fromUtf8(Process.readAll());
            return Process.exitCode();
        };
        // Creates an old-style database without the journal, for the script to upgrade.
        QCOMPARE(Run(QStringLiteral("createdb"), {Path, QStringLiteral("--without-journal")}), 0);
        QString Output;
        QCOMPARE(Run(QStringLiteral("install-journal"), {Path}, &Output), 0);
        QVERIFY2(Output.contains(QStringLiteral("Journal des révisions installé")), qPrintable(Output));
        // A second run finds the journal already there and still exits 0.
        QCOMPARE(Run(QStringLiteral("install-journal"), {Path}, &Output), 0);
        QVERIFY2(Output.contains(QStringLiteral("déjà installé")), qPrintable(Output));
        {
            // This is scoped so Old is destroyed before the script runs again.
            TestDatabase Old(Path);
            Old.Exec(QStringLiteral("drop trigger revision_commit"));
        }
        // With a trigger missing, the objects no longer match, and the script exits 1 rather than
        // installing over them.
        QCOMPARE(Run(QStringLiteral("install-journal"), {Path}, &Output), 1);
        QVERIFY2(Output.contains(QStringLiteral("différents de ceux attendus")), qPrintable(Output));
    }
};

QTEST_MAIN(TestRevisions)
#include "tst_revisions.moc"
