// The suite's client dataset on a real embedded database, bound both ways.

#include "DataTestUtil.h"

#include "ClientTransaction.h"
#include "KavClientDataSet.h"
#include "RecError.h"
#include "support/Modal.h"
#include "support/TestDatabase.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

// Each private slot is a QtTest function. QtTest calls init before every one of them, so each test
// starts on its own new database loaded with the same fixture, and no test sees another's changes.
class TestClientDataSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void errorsReachCallerWithDatabaseMessage_data();
    void errorsReachCallerWithDatabaseMessage();
    void openQueryHandsBackComponentUntilNextAction();
    void selectValue_data();
    void selectValue();
    void resetViewDropsFilterAndIndex();
    void idKeyOnlyLocatesAppliedChangeByKey_data();
    void idKeyOnlyLocatesAppliedChangeByKey();
    void textPropertyClosesAndSetsCommandText();
    void unboundComponentUsesOwnersProvider();
    void nativeBindingCommitsEachAction();
    void rebindingFreesTheEarlierBinding();
    void networkErrorConversion_data();
    void networkErrorConversion();
    void reconcileDialogCorrectsRefusedRow();
    void reconcileDialogCancelledAbortsApply();
    void refusedCommitIsRolledBackAndReported();
    void refusedCommitOfAnApplyKeepsTheChangesPending();
    void rowHeldElsewhereFailsAtOnceWithoutWaitOnLocks();
    void appliedRowsAreFoundByEveryKindOfValue();

private:
    // Path of the current test function's database. init sets it, and every ToolConnection below
    // opens this path.
    QString FPath;
};

void TestClientDataSet::init()
{
    // Naming the database after the running test function gives each test a separate file.
    FPath = TestDatabase::Create(QString::fromLatin1(QTest::currentTestFunction()));
    TestDatabase(FPath).InsertFixture();
}

void TestClientDataSet::errorsReachCallerWithDatabaseMessage_data()
{
    // When "select" is true the statement runs through OpenSQL, otherwise through ExecSQL.
    // "message" is the exact text the caller must receive.
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("syntax") << false << "updat passage set montant = 1"
                            << "Dynamic SQL Error - SQL error code = -104 - Token unknown - line 1, column 1 - updat";
    QTest::newRow("missing table") << true << "select * from nope"
                                   << "Dynamic SQL Error - SQL error code = -204 - Table unknown - NOPE - At line 1, column 15";
    // This row fails only when rows are fetched, not when the statement is prepared. The error
    // must still reach the caller with the database's own text.
    QTest::newRow("conversion while fetching") << true << "select cast('x' as integer) from regime"
                                               << "conversion error from string \"x\"";
}

void TestClientDataSet::errorsReachCallerWithDatabaseMessage()
{
    QFETCH(bool, select);
    QFETCH(QString, sql);
    QObject Owner;
    TKavClientDataSet CDS(&Owner);
    CDS.SetConnection(ToolConnection(&Owner, FPath));
    try {
        // The ternary picks the entry point. Both branches must throw for the test to pass.
        select ? CDS.OpenSQL(sql) : CDS.ExecSQL(sql);
        QFAIL("the statement must fail");
    } catch (const TNetWorkDatabaseException &) {
        QFAIL("no network error here");
    } catch (const EDatabaseError &E) {
        QTEST(E.Message(), "message");
    }
    // A failed open or execute must not leave the component active, even when the failure came
    // part way through fetching.
    QVERIFY(!CDS.Active());
}

void TestClientDataSet::openQueryHandsBackComponentUntilNextAction()
{
    QObject Owner;
    TKavClientDataSet CDS(&Owner);
    CDS.SetConnection(ToolConnection(&Owner, FPath));
    TDataSet *DataSet = CDS.OpenQuery(QStringLiteral("select id,designation from regime order by designation"));
    // OpenQuery returns the component itself, not a separate dataset, so the caller's pointer is
    // the same object that later actions reuse.
    QCOMPARE(DataSet, static_cast<TDataSet *>(&CDS));
    QVERIFY(DataSet->Active());
    QStringList Read;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
        Read << DataSet->FieldByName(QStringLiteral("ID"))->AsString() + QLatin1Char('=')
                    + DataSet->FieldByName(QStringLiteral("designation"))->AsString();
    // The rows are ordered by designation, so the ids come out as 1, 4, 2 rather than in numeric
    // order.
    QCOMPARE(Read, QStringList({QStringLiteral("1=Demi-pensionnaire"), QStringLiteral("4=Externe"),
                                QStringLiteral("2=Interne")}));
    // The first check covers the exception type. The try block below checks the message text,
    // which only the caught object exposes.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, DataSet->FieldByName(QStringLiteral("libelle")));
    try {
        DataSet->FieldByName(QStringLiteral("libelle"));
    } catch (const EDatabaseError &E) {
        QCOMPARE(E.Message(), QStringLiteral("Champ 'libelle' non trouvé"));
    }

    // Any later action on the component closes the dataset handed out by OpenQuery. The pointer
    // stays valid but holds no rows.
    CDS.ExecSQL(QStringLiteral("update passage set montant = 3.3 where id = 1"));
    QVERIFY(!DataSet->Active());
    QCOMPARE(DataSet->RecordCount(), 0);
    // The new amount is read through a separate connection, which shows that ExecSQL committed it.
    QCOMPARE(TestDatabase(FPath).Value(QStringLiteral("select montant from passage where id = 1")).toDouble(), 3.3);
}

void TestClientDataSet::selectValue_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("value");
    // A query with no row yields an invalid QVariant.
    QTest::newRow("no row") << "select id from regime where id = 99" << QVariant();
    QTest::newRow("first column of first row") << "select designation, id from regime order by id desc"
                                               << QVariant(QStringLiteral("Externe"));
    // An aggregate over no rows still returns one row, holding a null. The expected value is
    // therefore a valid QVariant of int type that is null, which differs from the invalid "no row"
    // case.
    QTest::newRow("null value") << "select max(id) from regime where id > 99" << QVariant(QMetaType::fromType<int>());
}

void TestClientDataSet::selectValue()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, value);
    QObject Owner;
    TKavClientDataSet CDS(&Owner);
    CDS.SetConnection(ToolConnection(&Owner, FPath));
    const QVariant Result = CDS.SelectValue(sql);
    // Validity and nullness are compared separately, because an invalid variant and a typed null
    // variant must not be confused. The text is compared only when a value exists.
    QCOMPARE(Result.isValid(), value.isValid());
    QCOMPARE(Result.isNull(), value.isNull());
    if (!value.isNull())
        QCOMPARE(Result.toString(), value.toString());
}

void TestClientDataSet::resetViewDropsFilterAndIndex()
{
    QObject Owner;
    TKavClientDataSet CDS(&Owner);
    CDS.SetConnection(ToolConnection(&Owner, FPath));
    CDS.OpenSQL(QStringLiteral("select id, individu, jour, montant from passage"));
    // "and" binds tighter than "or" here. The filter keeps amounts of 3.2 for anyone but
    // individual 1, plus every passage from the given day on.
    CDS.SetFilter(QStringLiteral("montant = 3.2 and individu <> 1 or jour >= '2026-10-01'"));
    CDS.SetFiltered(true);
    // The index sorts descending on JOUR and then on ID, which produces the order checked below.
    CDS.IndexDefs().Add(QStringLiteral("ByDay"), QStringLiteral("JOUR;ID"), ixDescending);
    CDS.SetIndexName(QStringLiteral("ByDay"));
    QStringList Ids;
    for (CDS.First(); !CDS.Eof(); CDS.Next())
        Ids << CDS.FieldByName(QStringLiteral("id"))->AsString();
    QCOMPARE(Ids, QStringList({QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("8"),
                               QStringLiteral("6")}));

    // Reopening through OpenSQL must clear the filter, the filtered flag, the index definitions
    // and the selected index. The count of 10 is the whole passage table.
    CDS.OpenSQL(QStringLiteral("select id, individu, jour, montant from passage"));
    QCOMPARE(CDS.Filter(), QString());
    QVERIFY(!CDS.Filtered());
    QCOMPARE(CDS.IndexDefs().Count(), 0);
    QCOMPARE(CDS.IndexName(), QString());
    QCOMPARE(CDS.RecordCount(), 10);
}

void TestClientDataSet::idKeyOnlyLocatesAppliedChangeByKey_data()
{
    QTest::addColumn<bool>("beforeBinding");
    QTest::addColumn<bool>("afterBinding");
    QTest::addColumn<bool>("applied");
    // The columns are the IdKeyOnly value set before binding, the value set after binding, and
    // whether the apply is expected to succeed.
    QTest::newRow("all fields") << false << false << false;
    QTest::newRow("key only, as stored in a form") << true << true << true;
    QTest::newRow("key only, switched off later") << true << false << true;
}

void TestClientDataSet::idKeyOnlyLocatesAppliedChangeByKey()
{
    QFETCH(bool, beforeBinding);
    QFETCH(bool, afterBinding);
    QFETCH(bool, applied);
    TestDatabase Db(FPath);
    QObject Owner;
    TKavClientDataSet CDS(&Owner);
    // The provider takes its update mode when the connection is bound. Only the value set before
    // SetConnection counts, as the third row shows: switching it off afterwards still applies by
    // key.
    CDS.SetIdKeyOnly(beforeBinding);
    CDS.SetConnection(ToolConnection(&Owner, FPath));
    CDS.SetIdKeyOnly(afterBinding);
    QCOMPARE(CDS.OwnProvider()->UpdateMode(), beforeBinding ? upWhereKeyOnly : upWhereAll);

    CDS.OpenSQL(QStringLiteral("select id, jour, heure, montant from passage where id = 6"));
    // The ID field is marked pfInKey only in key-only mode. That flag is what makes the provider
    // locate the row by ID alone.
    QCOMPARE(CDS.FieldByName(QStringLiteral("ID"))->ProviderFlags().testFlag(pfInKey), beforeBinding);
    // Someone else changes another field of the row meanwhile.
    Db.Exec(QStringLiteral("update passage set heure = '12:15' where id = 6"));
    CDS.FieldByName(QStringLiteral("MONTANT"))->SetValue(3.5);
    // ApplyUpdates returns the number of refused rows. With upWhereAll the original heure value is
    // part of the row lookup, and another writer has changed it, so no row matches and the count
    // is 1.
    QCOMPARE(CDS.ApplyUpdates(-1), applied ? 0 : 1);

    QCOMPARE(Db.Value(QStringLiteral("select montant from passage where id = 6")).toDouble(), applied ? 3.5 : 3.2);
    // The purse balance follows the passage amount. Raising 3.2 to 3.5 takes 0.3 off 92.8, which
    // gives 92.5.
    QCOMPARE(Db.Value(QStringLiteral("select solde from porte_monnaie where individu = 2")).toDouble(),
             applied ? 92.5 : 92.8);
    QCOMPARE(CDS.LastReconcileError(),
             applied ? QString() : QStringLiteral("Enregistrement non trouvé ou modifié par un autre utilisateur"));
    // A refused change stays in the change log, so it can be applied again.
    QCOMPARE(CDS.ChangeCount(), applied ? 0 : 1);

    // A result without an "ID" field opens all the same.
    CDS.OpenSQL(QStringLiteral("select designation from regime"));
    QCOMPARE(CDS.RecordCount(), 3);
}

void TestClientDataSet::textPropertyClosesAndSetsCommandText()
{
    QObject Owner;
    TKavClientDataSet CDS(&Owner);
    CDS.SetConnection(ToolConnection(&Owner, FPath));
    CDS.OpenSQL(QStringLiteral("select id from regime"));
    // Writing the Qt "text" property closes the open dataset and replaces CommandText. The
    // ISQLAccess view reads the same text back.
    CDS.setProperty("text", QStringLiteral("select id from individu"));
    QVERIFY(!CDS.Active());
    QCOMPARE(CDS.CommandText(), QStringLiteral("select id from individu"));
    ISQLAccess &Access = CDS;
    QCOMPARE(Access.text(), QStringLiteral("select id from individu"));
    CDS.Open();
    // Open reruns the new text, which returns the 5 individuals.
    QCOMPARE(CDS.RecordCount(), 5);
    QCOMPARE(Access.AsDataSet(), static_cast<TDataSet *>(&CDS));
}

void TestClientDataSet::unboundComponentUsesOwnersProvider()
{
    QObject Owner;
    TKavClientDataSet CDS(&Owner);
    // Binding to null, and then to a plain QObject that is not a connection, leaves the component
    // without its own provider.
    CDS.SetConnection(nullptr);
    CDS.SetConnection(&Owner);
    // Without an own provider, requests go to a provider named by ProviderName. None is set yet,
    // so the ExecSQL below must fail with the missing-provider message.
    QVERIFY(!CDS.OwnProvider());
    try {
        CDS.ExecSQL(QStringLiteral("update passage set montant = 1 where id = 1"));
        QFAIL("there is no provider to serve the request");
    } catch (const EDatabaseError &E) {
        QCOMPARE(E.Message(), QStringLiteral("Fournisseur ou paquet de données manquant"));
    }
    // The form's own provider, found by name among the owner's components.
    auto *Provider = new TDataSetProvider(&Owner);
    Provider->setObjectName(QStringLiteral("Provider"));
    // poAllowCommandText lets the provider run the SQL text that the client dataset sends it.
    Provider->SetOptions(poAllowCommandText);
    auto *Query = new TSQLQuery(&Owner);
    Query->SetSQLConnection(ToolConnection(&Owner, FPath));
    Provider->SetDataSet(Query);
    CDS.SetProviderName(QStringLiteral("Provider"));
    QCOMPARE(CDS.SelectValue(QStringLiteral("select count(*) from passage")).toInt(), 10);
    // Without poAllowCommandText the provider refuses the dataset's text.
    Provider->SetOptions({});
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, CDS.OpenSQL(QStringLiteral("select id from regime")));
}

// A native database binding gives the component its own transaction. With commit-each-action on,
// every statement and every select ends that transaction.
void TestClientDataSet::nativeBindingCommitsEachAction()
{
    TestDatabase Db(FPath);
    const auto Amount = [&](int Id) {
        return Db.Value(QStringLiteral("select montant from passage where id = %1").arg(Id)).toDouble();
    };
    TIBDatabase Database;
    Database.SetDatabaseName(FPath);
    // The credentials are passed as name=value parameters.
    Database.SetParams({QStringLiteral("user_name=tolvik"), QStringLiteral("password=tolvik")});
    TKavClientDataSet CDS;
    CDS.SetConnection(&Database);
    TIBTransaction *Transaction = CDS.OwnIBTransaction();
    QVERIFY(Transaction);

    CDS.ExecSQL(QStringLiteral("update passage set montant = 5 where id = 1"));
    QVERIFY(!Transaction->Active());
    QCOMPARE(Amount(1), 5.0);
    // A select commits too, leaving the transaction inactive as after the update.
    QCOMPARE(CDS.SelectValue(QStringLiteral("select montant from passage where id = 1")).toDouble(), 5.0);
    QVERIFY(!Transaction->Active());

    // A failing statement leaves its transaction open, and nothing is rolled back.
    CDS.SetCommitEachAction(false);
    CDS.ExecSQL(QStringLiteral("update passage set montant = 6 where id = 2"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, CDS.ExecSQL(QStringLiteral("update passage set montant = 'x' where id = 3")));
    QVERIFY(Transaction->Active());
    // Seen from another connection, the uncommitted update of id 2 has not happened yet.
    QCOMPARE(Amount(2), 3.2);

    // The next action commits it before starting its own.
    CDS.SetCommitEachAction(true);
    CDS.ExecSQL(QStringLiteral("update passage set montant = 7 where id = 3"));
    QVERIFY(!Transaction->Active());
    // Both the pending update of id 2 and the new update of id 3 are now visible elsewhere, so
    // both were committed.
    QCOMPARE(Amount(2), 6.0);
    QCOMPARE(Amount(3), 7.0);
}

void TestClientDataSet::rebindingFreesTheEarlierBinding()
{
    QObject Owner;
    TKavClientDataSet CDS(&Owner);
    TSQLConnection *Connection = ToolConnection(&Owner, FPath);
    TIBDatabase Database;
    Database.SetDatabaseName(FPath);
    Database.SetParams({QStringLiteral("user_name=tolvik"), QStringLiteral("password=tolvik")});
    // Only direct children are counted, so each count is the number of providers or queries the
    // component itself created for its binding.
    const auto Providers = [&] { return CDS.findChildren<TDataSetProvider *>(Qt::FindDirectChildrenOnly).size(); };
    const auto Queries = [&] { return CDS.findChildren<TSQLQuery *>(Qt::FindDirectChildrenOnly).size(); };
    // QPointer becomes null when its object is deleted. That lets the test check later that every
    // earlier provider and query was freed.
    QList<QPointer<QObject>> Earlier;
    for (int Binding = 0; Binding < 3; ++Binding) {
        CDS.SetConnection(Connection);
        Earlier << CDS.OwnProvider() << CDS.OwnQuery();
        // One provider and one query after the third binding means each rebinding deleted the
        // previous pair instead of adding to it.
        QCOMPARE(Providers(), 1);
        QCOMPARE(Queries(), 1);
        QCOMPARE(CDS.SelectValue(QStringLiteral("select count(*) from passage")).toInt(), 10);
    }
    // A native binding after an SQL one keeps nothing of it: no transaction
    // step on one database while statements go to the other.
    CDS.SetConnection(&Database);
    // The native binding still has exactly one provider of its own, but no SQL query and no bound
    // SQL connection.
    QCOMPARE(Providers(), 1);
    QCOMPARE(Queries(), 0);
    QVERIFY(!CDS.OwnQuery());
    QVERIFY(!CDS.BoundConnection());
    // Every recorded provider and query, including the pair from the last SQL binding, must be
    // gone.
    for (const QPointer<QObject> &Gone : std::as_const(Earlier))
        QVERIFY(!Gone);
    CDS.ExecSQL(QStringLiteral("update passage set montant = 5 where id = 1"));
    QVERIFY(!CDS.OwnIBTransaction()->Active());
    QPointer<TIBTransaction> Transaction = CDS.OwnIBTransaction();
    CDS.SetConnection(Connection);
    // Going back to an SQL connection deletes the native transaction and drops the native
    // database.
    QVERIFY(!Transaction);
    QVERIFY(!CDS.BoundIBDatabase());
    // The amount written through the native binding reads back as 5 through the SQL binding, on
    // the same file.
    QCOMPARE(CDS.SelectValue(QStringLiteral("select montant from passage where id = 1")).toDouble(), 5.0);
}

void TestClientDataSet::networkErrorConversion_data()
{
    // "check" is the network-check default at construction, and "server" selects a refused server
    // address. "connected" is the connection state expected after the failure.
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("connected");
    const QString Refused = QStringLiteral("Unable to complete network request to host \"127.0.0.1\". "
                                           "- Failed to establish a connection.");
    const QString Phrase = QStringLiteral("select cast('UNABLE to complete NETWORK' as integer) from regime");
    const QString Converted = QStringLiteral("conversion error from string \"UNABLE to complete NETWORK\"");
    QTest::newRow("closed port, check off") << false << true << "select id from regime" << Refused << false;
    QTest::newRow("closed port, check on") << true << true << "select id from regime" << Refused << false;
    QTest::newRow("phrase, check off") << false << false << Phrase << Converted << true;
    // Conversion goes by the message text alone. A conversion error whose text contains the phrase
    // is treated as a lost network once checking is on, and the connection is then closed.
    QTest::newRow("phrase, check on") << true << false << Phrase << Converted << false;
    QTest::newRow("other error, check on") << true << false << "select * from nope"
                                           << "Dynamic SQL Error - SQL error code = -204 - Table unknown - NOPE - At line 1, column 15"
                                           << true;
}

void TestClientDataSet::networkErrorConversion()
{
    QFETCH(bool, check);
    QFETCH(bool, server);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    QFETCH(bool, connected);
    QObject Owner;
    // Rows without a server use the local test database, opened first so that "connected" shows
    // whether the failure closed it.
    TSQLConnection *Connection = ToolConnection(&Owner, server ? QStringLiteral("127.0.0.1/1:/x.fdb") : FPath);
    if (!server)
        Connection->Open();
    // The component reads DefaultNetworkCheck when it is constructed. The global is reset straight
    // away so that components created later start with it off.
    DefaultNetworkCheck = check;
    TKavClientDataSet CDS(&Owner);
    DefaultNetworkCheck = false;
    QCOMPARE(CDS.NetworkCheck(), check);
    CDS.SetConnection(Connection);
    // Conversion is expected only when checking is on and the message contains "complete network",
    // in any case. This mirrors the rows' expectations.
    const bool Network = check && message.contains(QStringLiteral("complete network"), Qt::CaseInsensitive);
    try {
        CDS.OpenSQL(sql);
        QFAIL("the select must fail");
    } catch (const TNetWorkDatabaseException &E) {
        QVERIFY2(Network, "converted although it must not be");
        // A converted error reports NetworkLost and keeps the database's message unchanged.
        QVERIFY(E.NetworkLost());
        QCOMPARE(E.Message(), message);
    } catch (const EDatabaseError &E) {
        QVERIFY2(!Network, "not converted");
        QCOMPARE(E.Message(), message);
    }
    // Only a converted error leaves the connection closed. Every other failure, including the
    // refused rows with check off, keeps its earlier state.
    QCOMPARE(Connection->Connected(), connected);
}

void TestClientDataSet::reconcileDialogCorrectsRefusedRow()
{
    TestDatabase Db(FPath);
    QObject Owner;
    TKavClientDataSet CDS(&Owner);
    CDS.setObjectName(QStringLiteral("CDS"));
    // With the default reconcile dialog on, a refused row opens a modal window during ApplyUpdates
    // instead of only being counted.
    CDS.SetDefaultReconcileError(true);
    CDS.SetConnection(ToolConnection(&Owner, FPath));
    CDS.OpenSQL(QStringLiteral("select id, individu, montant from passage where id = 1"));
    // Individual 999 breaks the foreign key, so applying this change is refused.
    CDS.FieldByName(QStringLiteral("INDIVIDU"))->SetValue(999);

    QString Title, Group;
    QStringList Headers;
    // The callback runs when the modal window appears during ApplyUpdates. It records the window's
    // labels, chooses to correct the row, edits the value and confirms.
    Modal::WhenShown([&](QWidget *Window) {
        Title = Window->windowTitle();
        Group = Window->findChild<QGroupBox *>(QStringLiteral("ActionGroup"))->title();
        auto *Grid = Window->findChild<QTableWidget *>(QStringLiteral("FieldGrid"));
        for (int I = 0; I < Grid->columnCount(); ++I)
            Headers << Grid->horizontalHeaderItem(I)->text();
        // The click lands 6 pixels from the left at mid height.
        for (QRadioButton *Button : Window->findChildren<QRadioButton *>())
            if (Button->text() == QStringLiteral("Corriger")) // on its indicator
                QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(6, Button->height() / 2));
        // Type the right person into the refused value's cell.
        Grid->setCurrentCell(1, 2);
        // Row 1 is the second selected field, INDIVIDU, after ID. Column 2 is the "Valeur
        // incompatible" column, which holds the value to resubmit.
        Grid->editItem(Grid->item(1, 2));
        auto *Editor = Grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(Editor);
        // Ctrl+A selects the editor's existing text, so the typed 2 replaces 999 rather than
        // adding to it.
        QTest::keyClick(Editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Editor, QStringLiteral("2"));
        QTest::keyClick(Editor, Qt::Key_Return);
        // The delegate hands the typed text over from the event loop.
        QTRY_COMPARE(Grid->item(1, 2)->text(), QStringLiteral("2"));
        // OK resubmits the corrected row, and this second attempt succeeds.
        Modal::ClickButton(QStringLiteral("OK"))(Window);
    });
    // No refused row remains after the correction.
    QCOMPARE(CDS.ApplyUpdates(-1), 0);

    QCOMPARE(Title, QStringLiteral("Erreur de mise à jour - CDS"));
    QCOMPARE(Group, QStringLiteral(" Action de conciliation "));
    QCOMPARE(Headers, QStringList({QStringLiteral("Nom de champ"), QStringLiteral("Valeur originale"),
                                   QStringLiteral("Valeur incompatible")}));
    // LastReconcileError keeps the first refusal's message even though the corrected retry went
    // through.
    QVERIFY2(CDS.LastReconcileError().contains(QStringLiteral("violation of FOREIGN KEY constraint")),
             qPrintable(CDS.LastReconcileError()));
    QCOMPARE(Db.Value(QStringLiteral("select individu from passage where id = 1")).toInt(), 2);
    // The passage moved to another person, and its amount with it.
    QCOMPARE(Db.Value(QStringLiteral("select solde from porte_monnaie where individu = 1")).toDouble(), 87.2);
    // The 3.2 passage left individual 1 and went to individual 2. So 84.0 + 3.2 gives 87.2, and
    // 92.8 − 3.2 gives 89.6.
    QCOMPARE(Db.Value(QStringLiteral("select solde from porte_monnaie where individu = 2")).toDouble(), 89.6);
}

void TestClientDataSet::reconcileDialogCancelledAbortsApply()
{
    TestDatabase Db(FPath);
    QObject Owner;
    TKavClientDataSet CDS(&Owner);
    CDS.SetDefaultReconcileError(true);
    CDS.SetConnection(ToolConnection(&Owner, FPath));
    CDS.OpenSQL(QStringLiteral("select id, individu, montant from passage where id in (1, 2) order by id"));
    CDS.FieldByName(QStringLiteral("MONTANT"))->SetValue(1.0);
    CDS.Next();
    CDS.FieldByName(QStringLiteral("INDIVIDU"))->SetValue(999);
    // Closing the dialog without choosing an action abandons the whole apply.
    Modal::WhenShown(Modal::CloseWindow());
    // The first change went through, the second was refused, and the apply was then abandoned, so
    // one error is reported.
    QCOMPARE(CDS.ApplyUpdates(-1), 1);
    // Abandoned: the change that went through is undone, both stay pending.
    QCOMPARE(CDS.ChangeCount(), 2);
    // Id 1 is back at 3.2 and individual 1's balance at 84.0, so the accepted change was undone in
    // the database as well.
    QCOMPARE(Db.Value(QStringLiteral("select montant from passage where id = 1")).toDouble(), 3.2);
    QCOMPARE(Db.Value(QStringLiteral("select solde from porte_monnaie where individu = 1")).toDouble(), 84.0);
}

namespace {

// Three tests share this statement. It raises 3.2 amounts to 3.5 over a date range for individuals
// with regime 4, and the tests check its five affected rows.
const QString SeptemberExterne = QStringLiteral(
    " update PASSAGE set montant = 3.5 where montant = 3.2 AND (jour >= '09-01-2026' AND jour < '10-01-2026') "
    "and individu in (select id from individu where regime = 4)");

// Passage amounts followed by purse balances, both in key order. Comparing two snapshots shows
// whether a statement left any trace.
QList<QVariantList> PassagesAndPurses(TestDatabase &Db)
{
    return Db.Rows(QStringLiteral("select id, montant from passage order by id"))
           + Db.Rows(QStringLiteral("select individu, solde from porte_monnaie order by individu"));
}

} // namespace

void TestClientDataSet::refusedCommitIsRolledBackAndReported()
{
    TestDatabase Db(FPath);
    // With a row in COMMIT_BLOCK, the installed hooks refuse every commit with the
    // E_COMMIT_REFUSED exception checked below.
    Db.InstallCommitHooks();
    Db.Exec(QStringLiteral("insert into COMMIT_BLOCK (ID) values (1)"));
    const QList<QVariantList> Before = PassagesAndPurses(Db);
    QObject Owner;
    TSQLConnection *Connection = ToolConnection(&Owner, FPath);
    // A lock left behind then fails the retry at once instead of hanging it.
    Connection->SetParam(QStringLiteral("WaitOnLocks"), QStringLiteral("False"));
    TKavClientDataSet CDS(&Owner);
    CDS.SetConnection(Connection);

    try {
        CDS.ExecSQL(SeptemberExterne);
        QFAIL("a refused commit must fail the statement");
    } catch (const EDatabaseError &E) {
        QVERIFY2(E.Message().startsWith(QStringLiteral("exception 1 - E_COMMIT_REFUSED - Validation refusée par la "
                                                       "base - At trigger 'COMMIT_HOOKS' line: 1, col: ")),
                 qPrintable(E.Message()));
    }
    // A failed statement reports -1 rows affected, not the count from before the refused commit.
    QCOMPARE(CDS.RowsAffected(), -1);
    QCOMPARE(PassagesAndPurses(Db), Before);
    QVERIFY(Connection->Connected());

    Db.Exec(QStringLiteral("delete from COMMIT_BLOCK"));
    CDS.ExecSQL(SeptemberExterne);
    // With the block removed, the same statement commits and affects ids 2, 3, 4, 6 and 10.
    QCOMPARE(CDS.RowsAffected(), 5);
    QCOMPARE(Db.Rows(QStringLiteral("select id from passage where montant = 3.5 order by id")),
             (QList<QVariantList>{{2}, {3}, {4}, {6}, {10}}));
    // Individual 1's balance drops from 84.0 to 83.10. That 0.9 equals three of the 0.3 raises.
    QCOMPARE(Db.Value(QStringLiteral("select solde from porte_monnaie where individu = 1")).toDouble(), 83.10);
}

void TestClientDataSet::refusedCommitOfAnApplyKeepsTheChangesPending()
{
    TestDatabase Db(FPath);
    Db.InstallCommitHooks();
    Db.Exec(QStringLiteral("insert into COMMIT_BLOCK (ID) values (1)"));
    QObject Owner;
    TKavClientDataSet CDS(&Owner);
    // Key-only mode locates ids 6 and 7 by key alone.
    CDS.SetIdKeyOnly(true);
    CDS.SetConnection(ToolConnection(&Owner, FPath));
    CDS.OpenSQL(QStringLiteral("select id, montant from passage where id in (6, 7) order by id"));
    CDS.FieldByName(QStringLiteral("MONTANT"))->SetValue(3.5);
    CDS.Next();
    CDS.FieldByName(QStringLiteral("MONTANT"))->SetValue(4.5);

    // A refused commit makes ApplyUpdates throw rather than return an error count.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, CDS.ApplyUpdates(-1));
    // Both changes stay pending and the database keeps 3.2 and 4.0, so the apply can simply be
    // repeated.
    QCOMPARE(CDS.ChangeCount(), 2);
    QCOMPARE(Db.Rows(QStringLiteral("select montant from passage where id in (6, 7) order by id")),
             (QList<QVariantList>{{3.2}, {4.0}}));

    Db.Exec(QStringLiteral("delete from COMMIT_BLOCK"));
    // With zero errors allowed, success returns 0 and empties the change log.
    QCOMPARE(CDS.ApplyUpdates(0), 0);
    QCOMPARE(CDS.ChangeCount(), 0);
    QCOMPARE(Db.Rows(QStringLiteral("select montant from passage where id in (6, 7) order by id")),
             (QList<QVariantList>{{3.5}, {4.5}}));
    // Both passages count toward individual 2: 92.8 − 0.3 − 0.5 gives 92.0.
    QCOMPARE(Db.Value(QStringLiteral("select solde from porte_monnaie where individu = 2")).toDouble(), 92.0);
}

void TestClientDataSet::rowHeldElsewhereFailsAtOnceWithoutWaitOnLocks()
{
    TestDatabase Db(FPath);
    // A second, independent connection holds a row lock for the duration of the inner block.
    QSqlDatabase Holder = AddIBaseDatabase(QStringLiteral("Holder"));
    const QString HolderName = Holder.connectionName();
    OpenIBase(Holder, FPath, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QString());
    {
        TClientTransaction Held(Holder, {});
        // This update stays uncommitted, so id 6, one of SeptemberExterne's rows, is locked
        // against other transactions.
        Held.Execute(QStringLiteral("update passage set montant = 9 where id = 6"));
        QObject Owner;
        TSQLConnection *Connection = ToolConnection(&Owner, FPath);
        // With WaitOnLocks off, the conflicting update fails at once with an update-conflict error
        // instead of blocking until the holder finishes.
        Connection->SetParam(QStringLiteral("WaitOnLocks"), QStringLiteral("False"));
        TKavClientDataSet CDS(&Owner);
        CDS.SetConnection(Connection);
        try {
            CDS.ExecSQL(SeptemberExterne);
            QFAIL("a row held by another transaction must fail the statement");
        } catch (const EDatabaseError &E) {
            QVERIFY2(E.Message().startsWith(QStringLiteral("deadlock - update conflicts with concurrent update")),
                     qPrintable(E.Message()));
        }
        // Rolling back releases the lock, and the same statement then updates all 5 rows.
        Held.Rollback();
        CDS.ExecSQL(SeptemberExterne);
        QCOMPARE(CDS.RowsAffected(), 5);
    }
    // The inner block has already destroyed the transaction and the dataset. Dropping this copy
    // too leaves no handle on the named connection before it is removed.
    Holder = QSqlDatabase();
    RemoveIBaseDatabase(HolderName);
}

// Every located field goes to the database as a parameter: a date, a time, an
// amount or a text that reached it altered would find no row.
void TestClientDataSet::appliedRowsAreFoundByEveryKindOfValue()
{
    TestDatabase Db(FPath);
    QObject Owner;
    TKavClientDataSet CDS(&Owner);
    CDS.SetConnection(ToolConnection(&Owner, FPath));
    CDS.OpenSQL(QStringLiteral("select id, individu, jour, heure, montant from passage where id = 6"));
    // A time with milliseconds. The next apply locates the row by every field, so this value must
    // be stored exactly or the next update would find nothing.
    CDS.FieldByName(QStringLiteral("HEURE"))->SetValue(QTime(12, 15, 30, 250));
    QCOMPARE(CDS.ApplyUpdates(0), 0);
    // Reopening makes the time just written part of the original values that locate the row.
    CDS.OpenSQL(QStringLiteral("select id, individu, jour, heure, montant from passage where id = 6"));
    CDS.FieldByName(QStringLiteral("MONTANT"))->SetValue(3.45);
    // The amount 3.45 is then the located value in the next round, had one followed. The check
    // below reads both values back.
    QCOMPARE(CDS.ApplyUpdates(0), 0);
    QCOMPARE(Db.Rows(QStringLiteral("select heure, montant from passage where id = 6")),
             (QList<QVariantList>{{QTime(12, 15, 30, 250), 3.45}}));

    // The test's database user needs update rights on regime for the text round trip.
    Db.Exec(QStringLiteral("grant update on regime to tolvik"));
    QObject Later;
    TKavClientDataSet Names(&Later);
    Names.SetConnection(ToolConnection(&Later, FPath));
    Names.OpenSQL(QStringLiteral("select id, designation from regime where id = 2"));
    // Non-ASCII text, including accents and guillemets, is written first. The reopen below then
    // locates the row by it.
    Names.FieldByName(QStringLiteral("DESIGNATION"))->SetValue(QStringLiteral("Interne « été »"));
    QCOMPARE(Names.ApplyUpdates(0), 0);
    Names.OpenSQL(QStringLiteral("select id, designation from regime where id = 2"));
    Names.FieldByName(QStringLiteral("DESIGNATION"))->SetValue(QStringLiteral("Interne"));
    // The row is found only if the accented text was stored and sent back unchanged as a
    // parameter.
    QCOMPARE(Names.ApplyUpdates(0), 0);
    QCOMPARE(Db.Value(QStringLiteral("select designation from regime where id = 2")).toString(),
             QStringLiteral("Interne"));
}

// QTEST_MAIN provides the application object and event loop that the modal reconcile dialogs and
// QTRY_COMPARE need.
QTEST_MAIN(TestClientDataSet)
#include "tst_data_clientdataset.moc"
