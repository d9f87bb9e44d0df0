/*
 * Builds the dialog shown when a client dataset's record update is refused. It shows the update
 * kind, the server's message, one radio button per reconcile action, and a three-column grid of
 * field name, original value and current value. HandleReconcileError runs the dialog modally and
 * turns the answer into a TReconcileAction. Only raCorrect writes the edited third column back
 * into the dataset's fields.
 */
#include "RecError.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString KindText(TUpdateKind Kind)
{
    // Every kind other than insert and delete, modify included, reads as "Modification".
    switch (Kind) {
    case ukInsert: return QStringLiteral("Insertion");
    case ukDelete: return QStringLiteral("Suppression");
    default: return QStringLiteral("Modification");
    }
}

QString Shown(const QVariant &Value)
{
    // Null shows as "<Null>"; WriteCorrections compares against this same text, so a null cell
    // left untouched is not written back.
    return Value.isNull() ? QStringLiteral("<Null>") : Value.toString();
}

} // namespace

TReconcileErrorForm::TReconcileErrorForm(TClientDataSet *DataSet, TUpdateKind UpdateKind,
                                         const EReconcileError &Error, QWidget *Parent)
    : QDialog(Parent), FDataSet(DataSet), FActions(new QButtonGroup(this)), FFields(new QTableWidget(this))
{
    setObjectName(QStringLiteral("ReconcileErrorForm"));
    setWindowTitle(QStringLiteral("Erreur de mise à jour - %1").arg(DataSet->objectName()));

    auto *Kind = new QLabel(QStringLiteral("Type de mise à jour : %1").arg(KindText(UpdateKind)), this);
    auto *Message = new QLabel(Error.Message(), this);
    Message->setObjectName(QStringLiteral("ErrorMessage"));
    Message->setWordWrap(true);

    auto *Group = new QGroupBox(QStringLiteral(" Action de conciliation "), this);
    Group->setObjectName(QStringLiteral("ActionGroup"));
    auto *GroupLayout = new QVBoxLayout(Group);
    const std::pair<TReconcileAction, const char *> Choices[] = {
        {raSkip, "Ignorer"}, {raAbort, "Abandonner"}, {raMerge, "Fusionner"},
        {raCorrect, "Corriger"}, {raCancel, "Annuler la modification"}};
    for (const auto &[Action, Text] : Choices) {
        auto *Button = new QRadioButton(QString::fromUtf8(Text), Group);
        // Each button's id is the value of its action, which lets ChosenAction cast checkedId
        // straight back.
        FActions->addButton(Button, Action);
        GroupLayout->addWidget(Button);
    }
    // Skip is preselected, and the radio buttons are exclusive, so an accepted dialog always
    // carries a checked action.
    FActions->button(raSkip)->setChecked(true);

    FFields->setObjectName(QStringLiteral("FieldGrid"));
    FFields->setColumnCount(3);
    FFields->setHorizontalHeaderLabels({QStringLiteral("Nom de champ"), QStringLiteral("Valeur originale"),
                                        QStringLiteral("Valeur incompatible")});
    FFields->setRowCount(DataSet->FieldCount());
    for (const auto &Field : DataSet->Fields()) {
        // Rows are placed by field index, which matches the row count taken from FieldCount;
        // WriteCorrections finds each field's row the same way.
        const int Row = Field->Index();
        auto *Name = new QTableWidgetItem(Field->FieldName());
        // The name and original value columns are read-only; only the third column takes edits.
        Name->setFlags(Name->flags() & ~Qt::ItemIsEditable);
        auto *Old = new QTableWidgetItem(Shown(Field->OldValue()));
        Old->setFlags(Old->flags() & ~Qt::ItemIsEditable);
        FFields->setItem(Row, 0, Name);
        FFields->setItem(Row, 1, Old);
        // The refused value, editable: raCorrect sends what is typed here.
        FFields->setItem(Row, 2, new QTableWidgetItem(Shown(Field->Value())));
    }
    FFields->horizontalHeader()->setStretchLastSection(true);

    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *Top = new QHBoxLayout;
    auto *Left = new QVBoxLayout;
    Left->addWidget(Kind);
    Left->addWidget(Message);
    Left->addStretch();
    Top->addLayout(Left, 1);
    Top->addWidget(Group);
    auto *Layout = new QVBoxLayout(this);
    Layout->addLayout(Top);
    Layout->addWidget(FFields, 1);
    Layout->addWidget(Buttons);
    resize(520, 360);
}

TReconcileAction TReconcileErrorForm::ChosenAction() const
{
    return TReconcileAction(FActions->checkedId());
}

void TReconcileErrorForm::WriteCorrections()
{
    for (const auto &Field : FDataSet->Fields()) {
        const QString Typed = FFields->item(Field->Index(), 2)->text();
        // Only cells whose text now differs from the shown value are written, and then as text:
        // with 12.5 shown and "13" typed, the field is set to "13". A cell left unchanged leaves
        // its field alone.
        if (Typed != Shown(Field->Value()))
            Field->SetValue(Typed);
    }
}

TReconcileAction TReconcileErrorForm::HandleReconcileError(TClientDataSet *DataSet, TUpdateKind UpdateKind,
                                                           const EReconcileError &Error)
{
    TReconcileErrorForm Form(DataSet, UpdateKind, Error);
    // OK returns the selected action; Cancel, Escape or closing the window returns abort, whatever
    // action was selected.
    if (Form.exec() != QDialog::Accepted)
        return raAbort;
    const TReconcileAction Action = Form.ChosenAction();
    // Corrections are written before the action is returned, so the fields already hold the typed
    // values when the caller receives raCorrect.
    if (Action == raCorrect)
        Form.WriteCorrections();
    return Action;
}
