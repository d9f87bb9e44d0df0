#pragma once
// The framework's stock dialog for a row whose applied change the database
// refused: shows the error and the row's fields, lets the user pick what to
// do and correct the values.

#include "DBClient.h"

#include <QDialog>

class QButtonGroup;
class QTableWidget;

class TReconcileErrorForm : public QDialog {
    Q_OBJECT
public:
    TReconcileErrorForm(TClientDataSet *DataSet, TUpdateKind UpdateKind, const EReconcileError &Error,
                        QWidget *Parent = nullptr);

    // Shows the dialog modally for the dataset's current row. OK gives the
    // chosen action (raCorrect writes the edited values into the row first);
    // any other way out gives raAbort.
    static TReconcileAction HandleReconcileError(TClientDataSet *DataSet, TUpdateKind UpdateKind,
                                                 const EReconcileError &Error);

private:
    TReconcileAction ChosenAction() const;
    void WriteCorrections();

    TClientDataSet *FDataSet;
    QButtonGroup *FActions;
    QTableWidget *FFields;
};
