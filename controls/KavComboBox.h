#pragma once
// Drop-down lists whose every entry carries, beside its designation, the
// identifier of the database row it stands for; they turn the choice into an
// SQL condition on one column and into a readable phrase.

#include "KavControlsInterface.h"

#include <QComboBox>
#include <QStringList>

class TDataSet;

class TKavComboBox : public QComboBox, public IKavSQLControl {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString Fieldname READ Fieldname WRITE SetFieldname)
    Q_PROPERTY(QString FieldLabel READ FieldLabel WRITE SetFieldLabel)
    Q_PROPERTY(bool WithNoneSelection READ WithNoneSelection WRITE SetWithNoneSelection)
    Q_PROPERTY(QString NoChoiceDesignation READ NoChoiceDesignation WRITE SetNoChoiceDesignation)
    Q_PROPERTY(bool NoChoiceAllowed READ NoChoiceAllowed WRITE SetNoChoiceAllowed)
    Q_PROPERTY(bool StringIdentifiers READ StringIdentifiers WRITE SetStringIdentifiers)
    Q_PROPERTY(QStringList ItemsIDs READ ItemsIDs WRITE SetItemsIDs)

public:
    explicit TKavComboBox(QWidget *Owner = nullptr);
    ~TKavComboBox() override;

    // The shown text; a lone blank (the default no-choice entry) reads empty.
    QString text() const;
    void setText(const QString &Value);

    // Each entry keeps its identifier in its own data (Qt::UserRole), so no
    // operation of the combo box can put entries and identifiers out of step;
    // code that adds an entry gives its identifier with it: addItem(Text, ID).
    // ItemsIDs lists them up to the first entry that has none, then those
    // given beyond the last entry.
    QStringList ItemsIDs() const;
    // Gives entry i identifier i; identifiers beyond the last entry go to
    // the next entries added.
    void SetItemsIDs(const QStringList &Value);

    QString Fieldname() const { return FFieldname; }
    void SetFieldname(const QString &Value) { FFieldname = Value; }
    QString FieldLabel() const { return FFieldLabel; }
    void SetFieldLabel(const QString &Value) { FFieldLabel = Value; }
    // The flags and the no-choice text change the entries at the next clear or fill.
    bool NoChoiceAllowed() const { return FNoChoiceAllowed; }
    void SetNoChoiceAllowed(bool Value) { FNoChoiceAllowed = Value; }
    QString NoChoiceDesignation() const { return FNoChoiceDesignation; }
    void SetNoChoiceDesignation(const QString &Value) { FNoChoiceDesignation = Value; }
    bool WithNoneSelection() const { return FWithNoneSelection; }
    void SetWithNoneSelection(bool Value) { FWithNoneSelection = Value; }
    bool StringIdentifiers() const { return FStringIdentifiers; }
    void SetStringIdentifiers(bool Value) { FStringIdentifiers = Value; }

    // The selected entry, -1 for none. An entry counts as selected only while
    // the box shows its text: text typed over it selects the entry of that
    // text, or none.
    int ItemIndex() const;

    // Empties the list and the identifiers, then puts the special entries
    // first: the no-choice entry, then "Aucun". Nothing is selected. The
    // combo box's own clear(), through any pointer, does the same.
    void Clear();

    QString GetSelectedID() const;
    // -1 for no identifier or one that is not an integer.
    int GetSelectedIntID() const;
    QString BuildSQLCondition(bool WithAnd) const;

    // Empty while the control is disabled.
    QString GetSQLCondition(bool WithAnd) override;
    void AddSQLCondition(QString &SQL) override;
    QString GetDescription(const QString &Suffix) override;

protected:
    // Adds an entry without the selection that Qt gives the first entry of
    // an empty list.
    void AddItemUnselected(const QString &Text, const QVariant &ID = QVariant());
    bool OwnEnabled() const;

private:
    void AddSpecialEntries();
    void EntriesRemoved();
    void EntriesInserted(int First, int Last);

    // Identifiers given beyond the last entry, for the next entries added.
    QStringList FPendingIDs;
    bool FClearing = false;
    QString FFieldname;
    QString FFieldLabel;
    bool FNoChoiceAllowed = false;
    QString FNoChoiceDesignation = QStringLiteral(" ");
    bool FWithNoneSelection = false;
    bool FStringIdentifiers = false;
};

class TKavDatasetComboBox : public TKavComboBox {
    Q_OBJECT

public:
    using TKavComboBox::TKavComboBox;

    // Replaces the entries by the dataset's rows ("designation", "ID"),
    // opening it if needed, and selects the first entry. A missing field
    // raises and leaves what was added.
    void LoadFromDataSet(TDataSet &DataSet);
};
