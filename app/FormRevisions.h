#pragma once
// The revisions window: the journal's revisions newest first, what the
// selected one touched, and its undo.

#include "RevisionJournal.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

class TFormRevisions : public QDialog {
    Q_OBJECT
public:
    // The journal belongs to the caller and outlives the window.
    TFormRevisions(TRevisionJournal &Journal, QWidget *Parent = nullptr);

    // Reads the revisions again; the newest is selected.
    void Reload();
    // Asks, then puts back the old amounts of the selected revision's
    // passages that still hold its new amount, and says what was done.
    void BtnAnnulerClick();

    QTableWidget *GridRevisions;
    QLabel *LabelResume;
    QPushButton *BtnAnnuler;
    QPushButton *BtnFermer;

private:
    void ShowSummary();
    qint64 SelectedRevision() const;

    TRevisionJournal &FJournal;
    QList<TRevision> FRevisions;
};
