#pragma once
// The database's journal of amount changes, as the tool reads it: whether the
// database has it, the revisions newest first, what one revision touched, and
// its undo. Its statements go through a client dataset of its own on the
// window's connection, so that the window's dataset keeps the tool's last
// statement.

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

class TKavClientDataSet;
class TSQLConnection;

struct TRevision {
    qint64 Id = 0;
    QDateTime Moment;
    QString User;
    QString Host;
    QString Program;
    qint64 Passages = 0;
    double TotalBefore = 0;
    double TotalAfter = 0;
    // The revision this one undid, or 0.
    qint64 Undoes = 0;
    // The latest revision that undid this one, or 0.
    qint64 UndoneBy = 0;
};

// Where an undo stands before it runs: the revision's passages, and those of
// them still holding the revision's new amount.
struct TUndoCounts {
    qint64 Passages = 0;
    qint64 Restorable = 0;
};

class TRevisionJournal {
public:
    // The connection belongs to the caller and outlives the journal.
    explicit TRevisionJournal(TSQLConnection *Connection);
    ~TRevisionJournal();

    // True when the database holds the journal's tables and triggers.
    bool Installed();
    // The revisions with at least one passage, newest first.
    QList<TRevision> Revisions();
    // "Externe, Interne ; jours du 01/09/2026 au 30/09/2026 ; 3,20 -> 3,50 (1 242)",
    // from the revision's rows and the passages they name.
    QString Summary(qint64 Revision);
    TUndoCounts UndoCounts(qint64 Revision);
    // One statement: the passages of Revision that still hold its new amount
    // get their old one back, journaled as a revision that undoes Revision.
    void Undo(qint64 Revision);
    // The newest revision this connection committed since the previous call
    // (0 when none, as after an update that changed nothing), and its count.
    qint64 TakeOwnRevision(qint64 &Passages);

private:
    std::unique_ptr<TKavClientDataSet> FDataSet;
    qint64 FLastSeen = 0;
};
