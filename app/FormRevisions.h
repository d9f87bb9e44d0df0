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

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void ShowSummary();
    qint64 SelectedRevision() const;

    TRevisionJournal &FJournal;
    QList<TRevision> FRevisions;
    // The first summary waits for the list's first paint: it joins all the
    // rows of the newest revision, and the list must not wait for it.
    bool FListPainted = false;
    bool FSummaryAfterPaint = false;
};
