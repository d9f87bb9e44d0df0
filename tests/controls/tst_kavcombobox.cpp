/*
 * Tests for TKavComboBox and TKavDatasetComboBox. They check how the special entries (the
 * no-choice designation, "Aucun") are placed before the data rows, each with an empty identifier
 * in the ItemsIDs list that runs alongside the entries. They also check how the selected index
 * becomes an identifier, an integer, an SQL condition and a description. Fill repeats a form's
 * sequence: settings first, then Clear, then rows added with their identifiers. The dataset cases
 * open their own connection and client dataset, through ToolData, over a database that
 * initTestCase builds once.
 */
#include "Exception.h"
#include "KavClientDataSet.h"
#include "KavComboBox.h"
#include "SqlExpr.h"
#include "Startup.h"
#include "support/TestDatabase.h"

#include <QLineEdit>
#include <QTest>
#include <functional>

namespace {

// A combo box as a form sets it up: settings first, then a fill of rows
// (designation, identifier) after the special entries.
struct Rows {
    // Designations and IDs run in parallel; Fill reads IDs at each index of Designations, so IDs
    // must be at least as long.
    QStringList Designations;
    QStringList IDs;
};

// Clear comes first so that the special entries chosen by the flags already set take the leading
// indexes; rows follow with their identifier passed as item data.
void Fill(TKavComboBox &Combo, const Rows &Data)
{
    Combo.Clear();
    for (int I = 0; I < Data.Designations.size(); ++I)
        Combo.addItem(Data.Designations.at(I), Data.IDs.at(I));
}

// Shared rows. With no special entry, index 1 is "Externe"/4. With the no-choice entry in front,
// index 1 is "Demi-pension"/3 and index 3 is "Interne"/7.
const Rows Regimes{{QStringLiteral("Demi-pension"), QStringLiteral("Externe"), QStringLiteral("Interne")},
                   {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("7")}};

} // namespace

// Each slot without the _data suffix reads its columns by name from the table its _data slot
// builds, once per row.
class TestKavComboBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clearPutsSpecialEntriesFirst_data();
    void clearPutsSpecialEntriesFirst();
    void clearThroughTheBaseClassKeepsBoxAndConditionInStep();
    void settingsByNameAsAStoredFormSetsThem();
    void buildSQLCondition_data();
    void buildSQLCondition();
    void flagWrittenAfterFillChangesTheSpecialIndexOnly();
    void addSQLCondition_data();
    void addSQLCondition();
    void disabledControlGivesNoConditionNorDescription();
    void getDescription_data();
    void getDescription();
    void getSelectedIntID_data();
    void getSelectedIntID();
    void entryWithoutIdentifierRaisesListError();
    void typedTextNeverBecomesAnEntryOrACondition();
    void typedDesignationSelectsItsEntry();
    // QTest calls initTestCase before all other slots, whatever its place in this list, so FPath
    // is set before the dataset slots run.
    void initTestCase();
    void loadFromDataSet_data();
    void loadFromDataSet();
    void loadFromClosedDataSetOpensIt();

private:
    // Path of the test database written by initTestCase; each ToolData opens it afresh.
    QString FPath;
};

void TestKavComboBox::clearPutsSpecialEntriesFirst_data()
{
    // Each row gives the two flags and the exact leading entries expected after clearing; when
    // both are on, the no-choice entry comes before "Aucun".
    QTest::addColumn<bool>("NoChoice");
    QTest::addColumn<bool>("WithNone");
    QTest::addColumn<QStringList>("Expected");
    QTest::newRow("none") << false << false << QStringList{};
    QTest::newRow("no-choice") << true << false << QStringList{QStringLiteral("Tous")};
    QTest::newRow("Aucun") << false << true << QStringList{QStringLiteral("Aucun")};
    QTest::newRow("both") << true << true << QStringList{QStringLiteral("Tous"), QStringLiteral("Aucun")};
}

void TestKavComboBox::clearPutsSpecialEntriesFirst()
{
    QFETCH(bool, NoChoice);
    QFETCH(bool, WithNone);
    QFETCH(QStringList, Expected);
    TKavComboBox Combo;
    Combo.SetNoChoiceAllowed(NoChoice);
    Combo.SetWithNoneSelection(WithNone);
    Combo.SetNoChoiceDesignation(QStringLiteral("Tous"));
    Fill(Combo, Regimes);
    // Selecting the last row first lets the checks below show that clearing also resets the index
    // to -1 and the text to empty.
    Combo.setCurrentIndex(Combo.count() - 1);
    // Twice, and through the combo box's own name: never duplicated, never out of step.
    Combo.Clear();
    Combo.clear();
    QStringList Shown;
    for (int I = 0; I < Combo.count(); ++I)
        Shown << Combo.itemText(I);
    QCOMPARE(Shown, Expected);
    // Each special entry carries an empty identifier, so ItemsIDs stays as long as the list of
    // entries.
    QCOMPARE(Combo.ItemsIDs(), QStringList(Expected.size(), QString()));
    QCOMPARE(Combo.ItemIndex(), -1);
    QCOMPARE(Combo.text(), QString());
}

void TestKavComboBox::clearThroughTheBaseClassKeepsBoxAndConditionInStep()
{
    // Code that knows only a QComboBox, and a call by the slot's name, clear
    // the entries with their identifiers: a refill never pairs a designation
    // with the identifier of the row that stood there before.
    TKavComboBox Combo;
    Combo.SetFieldname(QStringLiteral("regime"));
    Combo.SetNoChoiceAllowed(true);
    Combo.SetNoChoiceDesignation(QStringLiteral("Tous"));
    // Calls through Base use QComboBox's interface only, as code that does not know the derived
    // type would.
    QComboBox &Base = Combo;
    for (const auto &ClearIt : std::initializer_list<std::function<void()>>{
             [&] { Base.clear(); }, [&] { QVERIFY(QMetaObject::invokeMethod(&Combo, "clear")); }}) {
        Fill(Combo, Regimes);
        // Index 3 is "Interne"/7 after the no-choice entry, so a stale identifier would show if
        // clearing left one behind.
        Combo.setCurrentIndex(3);
        ClearIt();
        QCOMPARE(Combo.count(), 1);
        QCOMPARE(Combo.itemText(0), QStringLiteral("Tous"));
        QCOMPARE(Combo.ItemsIDs(), QStringList{QString()});
        // The identifier goes in as QComboBox item data, yet GetSelectedID and BuildSQLCondition
        // below read "7" for it.
        Base.addItem(QStringLiteral("Interne"), QStringLiteral("7"));
        Base.setCurrentIndex(1);
        QCOMPARE(Combo.text(), QStringLiteral("Interne"));
        QCOMPARE(Combo.GetSelectedID(), QStringLiteral("7"));
        QCOMPARE(Combo.BuildSQLCondition(false), QStringLiteral("regime=7"));
        // Back on the no-choice entry, the condition is empty.
        Base.setCurrentIndex(0);
        QCOMPARE(Combo.BuildSQLCondition(false), QString());
    }
}

void TestKavComboBox::settingsByNameAsAStoredFormSetsThem()
{
    // Designer forms set a promoted widget's own properties by name.
    TKavDatasetComboBox Combo;
    // A new dataset combo box has a single space as its no-choice designation and is editable.
    QCOMPARE(Combo.NoChoiceDesignation(), QStringLiteral(" "));
    QVERIFY(Combo.isEditable());
    // QObject::setProperty returns true only for a property declared on the class, so each check
    // confirms that the name exists as a form would write it.
    QVERIFY(Combo.setProperty("text", QStringLiteral("comboRegime")));
    QVERIFY(Combo.setProperty("Fieldname", QStringLiteral("regime")));
    QVERIFY(Combo.setProperty("FieldLabel", QStringLiteral("Régime")));
    QVERIFY(Combo.setProperty("WithNoneSelection", false));
    QVERIFY(Combo.setProperty("NoChoiceDesignation", QStringLiteral("Tous")));
    QVERIFY(Combo.setProperty("NoChoiceAllowed", true));
    QVERIFY(Combo.setProperty("StringIdentifiers", false));
    const QStringList Given{QStringLiteral("9")};
    QVERIFY(Combo.setProperty("ItemsIDs", Given));
    QCOMPARE(Combo.ItemsIDs(), Given);
    // The stored text shows over an empty list until the first fill.
    QCOMPARE(Combo.count(), 0);
    // Before any fill, the text property shows over an empty list.
    QCOMPARE(Combo.text(), QStringLiteral("comboRegime"));
    // The first Clear replaces the stored identifiers: only the no-choice entry remains, with an
    // empty identifier.
    Combo.Clear();
    QCOMPARE(Combo.itemText(0), QStringLiteral("Tous"));
    QCOMPARE(Combo.property("ItemsIDs").toStringList(), QStringList{QString()});
}

void TestKavComboBox::buildSQLCondition_data()
{
    QTest::addColumn<bool>("NoChoice");
    QTest::addColumn<bool>("WithNone");
    QTest::addColumn<bool>("StringIds");
    QTest::addColumn<QString>("ID");
    QTest::addColumn<int>("Index");
    QTest::addColumn<QString>("Plain");
    QTest::addColumn<QString>("WithAnd");

    // A null QString, expected wherever the selection gives no condition.
    const QString None;
    QTest::newRow("nothing selected") << false << false << false << "3" << -1 << None << None;
    // With both specials on, index 0 is the no-choice entry, which gives no condition.
    QTest::newRow("no-choice entry") << true << true << false << "3" << 0 << None << None;
    QTest::newRow("row") << true << false << false << "3" << 1 << "regime=3" << " and regime=3";
    QTest::newRow("first row without specials") << false << false << false << "3" << 0 << "regime=3"
                                                 << " and regime=3";
    // With both specials on, index 1 is "Aucun", which tests for null instead of comparing.
    QTest::newRow("Aucun after no-choice") << true << true << false << "3" << 1 << "regime is null"
                                           << " and regime is null";
    QTest::newRow("Aucun alone") << false << true << false << "3" << 0 << "regime is null"
                                 << " and regime is null";
    QTest::newRow("row after both specials") << true << true << false << "3" << 2 << "regime=3"
                                             << " and regime=3";
    // Identifier "0" still gives a condition; zero is not read as "no identifier".
    QTest::newRow("identifier 0") << true << false << false << "0" << 1 << "regime=0" << " and regime=0";
    // Without StringIdentifiers the identifier is written exactly as stored.
    QTest::newRow("non-integer stays unquoted") << true << false << false << "abc" << 1 << "regime=abc"
                                                << " and regime=abc";
    // With StringIdentifiers the value is quoted and each inner quote doubled: A'B becomes 'A''B'.
    QTest::newRow("string identifier") << true << false << true << "A'B" << 1 << "regime='A''B'"
                                       << " and regime='A''B'";
    // Doubling every quote keeps the whole typed value inside a single literal.
    QTest::newRow("string identifier cannot close its quote")
        << false << false << true << "x' or '1'='1" << 0 << "regime='x'' or ''1''=''1'"
        << " and regime='x'' or ''1''=''1'";
    QTest::newRow("string Aucun") << false << true << true << "3" << 0 << "regime is null"
                                  << " and regime is null";
}

void TestKavComboBox::buildSQLCondition()
{
    QFETCH(bool, NoChoice);
    QFETCH(bool, WithNone);
    QFETCH(bool, StringIds);
    QFETCH(QString, ID);
    QFETCH(int, Index);
    QFETCH(QString, Plain);
    QFETCH(QString, WithAnd);
    TKavComboBox Combo;
    Combo.SetFieldname(QStringLiteral("regime"));
    Combo.SetNoChoiceAllowed(NoChoice);
    Combo.SetWithNoneSelection(WithNone);
    Combo.SetStringIdentifiers(StringIds);
    Combo.SetNoChoiceDesignation(QStringLiteral("Tous"));
    // One data row after whichever specials are on, so Index points either at a special entry or
    // at that row.
    Fill(Combo, Rows{{QStringLiteral("Le regime")}, {ID}});
    Combo.setCurrentIndex(Index);
    QCOMPARE(Combo.BuildSQLCondition(false), Plain);
    // The true argument adds " and " in lower case in front; GetSQLCondition gives the same while
    // the control is enabled.
    QCOMPARE(Combo.BuildSQLCondition(true), WithAnd);
    QCOMPARE(Combo.GetSQLCondition(true), WithAnd);
}

void TestKavComboBox::flagWrittenAfterFillChangesTheSpecialIndexOnly()
{
    TKavComboBox Combo;
    Combo.SetFieldname(QStringLiteral("regime"));
    Combo.SetNoChoiceDesignation(QStringLiteral("Tous"));
    Combo.SetNoChoiceAllowed(true);
    Combo.SetWithNoneSelection(true);
    Fill(Combo, Regimes);
    // The flag changes after the fill; the five entries (two specials and three rows) stay as they
    // are.
    Combo.SetNoChoiceAllowed(false);
    QCOMPARE(Combo.count(), 5);
    // "Tous" is now taken for the "Aucun" entry, and "Aucun" for a row without identifier.
    Combo.setCurrentIndex(0);
    // With no-choice now off, index 0 is read as the "Aucun" entry: a null test.
    QCOMPARE(Combo.BuildSQLCondition(false), QStringLiteral("regime is null"));
    Combo.setCurrentIndex(1);
    // Index 1, the old "Aucun" entry, is now read as a row whose identifier is empty, giving
    // "regime=" with no value.
    QCOMPARE(Combo.BuildSQLCondition(false), QStringLiteral("regime="));
    // A later Clear follows the current flags and puts only "Aucun".
    Combo.Clear();
    QCOMPARE(Combo.count(), 1);
    QCOMPARE(Combo.itemText(0), QStringLiteral("Aucun"));
}

void TestKavComboBox::addSQLCondition_data()
{
    QTest::addColumn<QString>("Before");
    QTest::addColumn<int>("Index");
    QTest::addColumn<QString>("After");
    // AddSQLCondition joins with " and " only when the text is not empty; with an empty text the
    // condition stands alone.
    QTest::newRow("empty text") << QString() << 1 << "regime=3";
    QTest::newRow("text") << "x=1" << 1 << "x=1 and regime=3";
    // The no-choice entry leaves the text untouched, empty or not.
    QTest::newRow("Tous on empty") << QString() << 0 << QString();
    QTest::newRow("Tous on text") << "x=1" << 0 << "x=1";
}

void TestKavComboBox::addSQLCondition()
{
    QFETCH(QString, Before);
    QFETCH(int, Index);
    QFETCH(QString, After);
    TKavComboBox Combo;
    Combo.SetFieldname(QStringLiteral("regime"));
    Combo.SetNoChoiceAllowed(true);
    Combo.SetNoChoiceDesignation(QStringLiteral("Tous"));
    Fill(Combo, Regimes);
    Combo.setCurrentIndex(Index);
    QString SQL = Before;
    Combo.AddSQLCondition(SQL);
    QCOMPARE(SQL, After);
}

void TestKavComboBox::disabledControlGivesNoConditionNorDescription()
{
    QWidget Form;
    auto *Combo = new TKavComboBox(&Form);
    Combo->SetFieldname(QStringLiteral("regime"));
    Combo->SetFieldLabel(QStringLiteral("Régime"));
    Fill(*Combo, Regimes);
    Combo->setCurrentIndex(1);

    // A disabled parent leaves the control's own setting alone.
    Form.setEnabled(false);
    // With only the parent disabled, the control still answers as if enabled.
    QCOMPARE(Combo->GetSQLCondition(false), QStringLiteral("regime=4"));
    // Description format: label, " : ", then the shown designation.
    QCOMPARE(Combo->GetDescription(QString()), QStringLiteral("Régime : Externe"));

    Form.setEnabled(true);
    Combo->setEnabled(false);
    // Disabled by its own setting, the control gives nothing, even with the " and " prefix asked
    // for.
    QCOMPARE(Combo->GetSQLCondition(true), QString());
    QCOMPARE(Combo->GetDescription(QStringLiteral(".")), QString());
    QString SQL = QStringLiteral("x=1");
    Combo->AddSQLCondition(SQL);
    QCOMPARE(SQL, QStringLiteral("x=1"));
    // The selection itself still answers.
    QCOMPARE(Combo->GetSelectedID(), QStringLiteral("4"));
    QCOMPARE(Combo->GetSelectedIntID(), 4);
    // BuildSQLCondition ignores the enabled state, unlike GetSQLCondition and AddSQLCondition.
    QCOMPARE(Combo->BuildSQLCondition(false), QStringLiteral("regime=4"));
}

void TestKavComboBox::getDescription_data()
{
    QTest::addColumn<QString>("NoChoice");
    QTest::addColumn<int>("Index");
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QString>("Suffix");
    QTest::addColumn<QString>("Expected");
    // The no-choice entry is described by its designation, like any row.
    QTest::newRow("Tous") << "Tous" << 0 << QString() << QString() << "Régime : Tous";
    // The suffix goes straight after the designation.
    QTest::newRow("row with suffix") << "Tous" << 2 << QString() << ", " << "Régime : Externe, ";
    // The single-space default designation gives no description at all, suffix included.
    QTest::newRow("default blank entry") << " " << 0 << QString() << "x" << QString();
    QTest::newRow("nothing shown") << "Tous" << -1 << QString() << "x" << QString();
    // Typed text of blanks only gives no description.
    QTest::newRow("blanks only") << "Tous" << -1 << "   " << "x" << QString();
    // Other typed text is kept with its spaces: "Régime : " followed by " Externe ".
    QTest::newRow("text kept untrimmed") << "Tous" << -1 << " Externe " << QString() << "Régime :  Externe ";
}

void TestKavComboBox::getDescription()
{
    QFETCH(QString, NoChoice);
    QFETCH(int, Index);
    QFETCH(QString, Typed);
    QFETCH(QString, Suffix);
    QFETCH(QString, Expected);
    TKavComboBox Combo;
    Combo.SetFieldLabel(QStringLiteral("Régime"));
    Combo.SetNoChoiceAllowed(true);
    Combo.SetNoChoiceDesignation(NoChoice);
    Fill(Combo, Regimes);
    Combo.setCurrentIndex(Index);
    // Typed text replaces what the index shows only when a row gives some.
    if (!Typed.isEmpty())
        Combo.setText(Typed);
    QCOMPARE(Combo.GetDescription(Suffix), Expected);
}

void TestKavComboBox::getSelectedIntID_data()
{
    QTest::addColumn<QString>("ID");
    QTest::addColumn<int>("Expected");
    QTest::newRow("integer") << "42" << 42;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-5" << -5;
    // An empty string, letters, trailing letters, a decimal, or 99999999999 (past the 2147483647
    // limit of int) all give -1, while GetSelectedID still returns the text.
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("letters") << "abc" << -1;
    QTest::newRow("trailing letters") << "12a" << -1;
    QTest::newRow("decimal") << "1.5" << -1;
    QTest::newRow("beyond 32 bits") << "99999999999" << -1;
}

void TestKavComboBox::getSelectedIntID()
{
    QFETCH(QString, ID);
    QFETCH(int, Expected);
    TKavComboBox Combo;
    Fill(Combo, Rows{{QStringLiteral("R")}, {ID}});
    Combo.setCurrentIndex(0);
    QCOMPARE(Combo.GetSelectedID(), ID);
    QCOMPARE(Combo.GetSelectedIntID(), Expected);
    // With no selection, the identifier is empty and the integer is -1.
    Combo.setCurrentIndex(-1);
    QCOMPARE(Combo.GetSelectedID(), QString());
    QCOMPARE(Combo.GetSelectedIntID(), -1);
}

void TestKavComboBox::entryWithoutIdentifierRaisesListError()
{
    TKavComboBox Combo;
    Combo.SetFieldname(QStringLiteral("regime"));
    Fill(Combo, Regimes);
    // Added with no identifier: index 3 lies past the three identifiers from Fill.
    Combo.addItem(QStringLiteral("Sans identifiant"));
    Combo.setCurrentIndex(3);
    // Each of the three readers must raise EListError for the same index.
    for (const auto &Read : std::initializer_list<std::function<void()>>{
             [&] { Combo.GetSelectedID(); }, [&] { Combo.GetSelectedIntID(); },
             [&] { Combo.BuildSQLCondition(false); }}) {
        try {
            Read();
            QFAIL("no error raised");
        } catch (const EListError &E) {
            // The message names the index in parentheses.
            QCOMPARE(E.Message(), QStringLiteral("Indice de liste hors limites (3)"));
        }
    }
}

void TestKavComboBox::typedTextNeverBecomesAnEntryOrACondition()
{
    TKavComboBox Combo;
    Combo.SetFieldname(QStringLiteral("regime"));
    Combo.SetFieldLabel(QStringLiteral("Régime"));
    Combo.SetStringIdentifiers(true);
    Fill(Combo, Regimes);
    Combo.setCurrentIndex(1);
    // Shown and exposed so that the key clicks reach the combo box's line edit.
    Combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Combo));

    // Texts with quotes, a near-miss of "Externe", a blank and an empty string, each typed over
    // the selection.
    const QStringList Typed{QStringLiteral("x' or 1=1 --"), QStringLiteral("'; drop table PASSAGE"),
                            QStringLiteral("Externat"), QStringLiteral(" "), QString()};
    for (const QString &Text : Typed) {
        // Select all, then Backspace, empties the edit before each text is typed and confirmed
        // with Return.
        Combo.lineEdit()->selectAll();
        QTest::keyClick(&Combo, Qt::Key_Backspace);
        QTest::keyClicks(&Combo, Text);
        QTest::keyClick(&Combo, Qt::Key_Return);
        // Return adds no entry and no identifier: still three of each.
        QCOMPARE(Combo.count(), 3);
        QCOMPARE(Combo.ItemsIDs().size(), 3);
        // Text that matches no designation leaves no entry selected, so there is no identifier and
        // no condition.
        QCOMPARE(Combo.GetSelectedID(), QString());
        QCOMPARE(Combo.GetSelectedIntID(), -1);
        QCOMPARE(Combo.BuildSQLCondition(true), QString());
    }
}

void TestKavComboBox::typedDesignationSelectsItsEntry()
{
    // What the box shows is what the condition uses: the confirmation that
    // quotes the shown text never names another row than the one updated.
    TKavComboBox Combo;
    Combo.SetFieldname(QStringLiteral("regime"));
    Fill(Combo, Regimes);
    Combo.setCurrentIndex(0);
    Combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Combo));
    Combo.lineEdit()->selectAll();
    QTest::keyClick(&Combo, Qt::Key_Backspace);
    // Typing the full designation of a row selects that row: "Interne" is index 2 with identifier
    // 7.
    QTest::keyClicks(&Combo, QStringLiteral("Interne"));
    QCOMPARE(Combo.text(), QStringLiteral("Interne"));
    QCOMPARE(Combo.GetSelectedID(), QStringLiteral("7"));
    QCOMPARE(Combo.BuildSQLCondition(false), QStringLiteral("regime=7"));
}

void TestKavComboBox::initTestCase()
{
    // Builds the fixture database; only its path is kept for the dataset slots.
    TestDatabase Db(TestDatabase::Create(QStringLiteral("regimes")));
    Db.InsertFixture();
    FPath = Db.Path();
}

namespace {

// The main window's connection and client dataset over the test database.
struct ToolData {
    // Owner is declared before both pointers, so it already exists when its address is passed
    // here; as their parent, it deletes both when ToolData is destroyed.
    explicit ToolData(const QString &Path)
        : Connection(new TSQLConnection(&Owner))
        , CDS(new TKavClientDataSet(&Owner))
    {
        // Tool settings are applied before the database path is set and the connection opened.
        SetupToolConnection(*Connection);
        Connection->SetParam(QStringLiteral("Database"), Path);
        Connection->Open();
        CDS->SetConnection(Connection);
    }
    QObject Owner;
    TSQLConnection *Connection;
    TKavClientDataSet *CDS;
};

} // namespace

void TestKavComboBox::loadFromDataSet_data()
{
    QTest::addColumn<QString>("Sql");
    QTest::addColumn<bool>("NoChoice");
    QTest::addColumn<bool>("WithNone");
    QTest::addColumn<QStringList>("Items");
    QTest::addColumn<QStringList>("IDs");
    QTest::addColumn<int>("Selected");
    QTest::addColumn<QString>("Error");

    // Fixture identifiers: Demi-pensionnaire 1, Interne 2, Externe 4; ordered by designation they
    // come as 1, 4, 2.
    const QString Regimes = QStringLiteral("select id,designation from regime order by designation");
    const QString Empty = QStringLiteral("select id,designation from regime where id < 0");
    QTest::newRow("regimes after Tous") << Regimes << true << false
                                        << QStringList{"Tous", "Demi-pensionnaire", "Externe", "Interne"}
                                        << QStringList{"", "1", "4", "2"} << 0 << QString();
    // Upper-case column names load the same way; ordered by id descending, the rows come as 4, 2,
    // 1 after both specials.
    QTest::newRow("regimes after both specials")
        << QStringLiteral("select ID, DESIGNATION from regime order by id desc") << true << true
        << QStringList{"Tous", "Aucun", "Externe", "Interne", "Demi-pensionnaire"}
        << QStringList{"", "", "4", "2", "1"} << 0 << QString();
    QTest::newRow("regimes alone") << Regimes << false << false
                                   << QStringList{"Demi-pensionnaire", "Externe", "Interne"}
                                   << QStringList{"1", "4", "2"} << 0 << QString();
    // An empty result leaves only the no-choice entry, and it is selected.
    QTest::newRow("empty with Tous") << Empty << true << false << QStringList{"Tous"} << QStringList{""} << 0
                                     << QString();
    // No specials and no rows: nothing to select, index -1.
    QTest::newRow("empty alone") << Empty << false << false << QStringList{} << QStringList{} << -1 << QString();
    // Without a designation column the error is raised after the specials are in place, and
    // nothing is selected.
    QTest::newRow("no designation") << QStringLiteral("select id, designation as nom from regime") << true
                                    << true << QStringList{"Tous", "Aucun"} << QStringList{"", ""} << -1
                                    << QStringLiteral("Champ 'designation' non trouvé");
    // The designation of the first row stays, without its identifier.
    QTest::newRow("no identifier") << QStringLiteral("select designation from regime order by id") << true
                                   << false << QStringList{"Tous", "Demi-pensionnaire"} << QStringList{""} << -1
                                   << QStringLiteral("Champ 'ID' non trouvé");
}

void TestKavComboBox::loadFromDataSet()
{
    QFETCH(QString, Sql);
    QFETCH(bool, NoChoice);
    QFETCH(bool, WithNone);
    QFETCH(QStringList, Items);
    QFETCH(QStringList, IDs);
    QFETCH(int, Selected);
    QFETCH(QString, Error);
    ToolData Data(FPath);
    TKavDatasetComboBox Combo;
    Combo.SetFieldname(QStringLiteral("regime"));
    Combo.SetFieldLabel(QStringLiteral("Régime"));
    Combo.SetNoChoiceDesignation(QStringLiteral("Tous"));
    Combo.SetNoChoiceAllowed(NoChoice);
    Combo.SetWithNoneSelection(WithNone);
    Combo.setText(QStringLiteral("comboRegime"));

    // Filled twice: the second fill replaces the first.
    for (int Fill = 0; Fill < 2; ++Fill) {
        // Each pass opens the query again, so the second load reads a fresh dataset.
        TDataSet *DataSet = Data.CDS->OpenQuery(Sql);
        try {
            // A successful load leaves the dataset open and at its end.
            Combo.LoadFromDataSet(*DataSet);
            QVERIFY2(Error.isEmpty(), "no error raised");
            QVERIFY(DataSet->Active());
            QVERIFY(DataSet->Eof());
        } catch (const EDatabaseError &E) {
            // Reached only on error; a row expecting an error that gets none fails at QVERIFY2
            // instead.
            QCOMPARE(E.Message(), Error);
        }
    }
    QStringList Shown;
    for (int I = 0; I < Combo.count(); ++I)
        Shown << Combo.itemText(I);
    QCOMPARE(Shown, Items);
    QCOMPARE(Combo.ItemsIDs(), IDs);
    // After two loads the lists match a single load, so the second fill replaced the first.
    QCOMPARE(Combo.ItemIndex(), Selected);
    // With nothing selected, the rest of the reads are skipped.
    if (Selected < 0)
        return;
    QCOMPARE(Combo.text(), Items.at(0));
    QCOMPARE(Combo.GetSelectedID(), IDs.value(0));
    // The no-choice entry has an empty identifier, hence -1; otherwise the first row is
    // Demi-pensionnaire with identifier 1.
    QCOMPARE(Combo.GetSelectedIntID(), NoChoice ? -1 : 1);
    QCOMPARE(Combo.GetDescription(QString()), NoChoice ? QStringLiteral("Régime : Tous")
                                                       : QStringLiteral("Régime : Demi-pensionnaire"));
}

void TestKavComboBox::loadFromClosedDataSetOpensIt()
{
    ToolData Data(FPath);
    Data.CDS->OpenQuery(QStringLiteral("select id,designation from regime order by designation"));
    // Closed before loading; LoadFromDataSet must open it again itself.
    Data.CDS->Close();
    TKavDatasetComboBox Combo;
    Combo.SetFieldname(QStringLiteral("regime"));
    Combo.LoadFromDataSet(*Data.CDS);
    QVERIFY(Data.CDS->Active());
    QCOMPARE(Combo.count(), 3);
    // With no specials, index 2 is "Interne", identifier 2 in the fixture.
    Combo.setCurrentIndex(2);
    QCOMPARE(Combo.BuildSQLCondition(true), QStringLiteral(" and regime=2"));
}

QTEST_MAIN(TestKavComboBox)
#include "tst_kavcombobox.moc"
