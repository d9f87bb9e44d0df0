/*
 * Modal dialog that lists the journal's revisions, summarises the selected one and undoes it.
 * Reload copies the revisions into FRevisions, and the grid's rows follow that list in order.
 * SelectedRevision maps the current row back to a revision id. Until the grid's viewport first
 * paints, the summary, which costs two queries, is deferred through eventFilter and a zero-delay
 * timer. Once the list has painted, Reload shows it at once. An undo goes through UndoCounts, a
 * confirmation, Undo, TakeOwnRevision and a fresh Reload, all on the borrowed journal.
 */
#include "FormRevisions.h"

#include "Application.h"
#include "Exception.h"
#include "FormatFloat.h"
#include "SQLValueText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The same values as TariffUpdate.cpp uses for QuestionBox's kind, buttons and the answer that
// goes on.
constexpr int mrYes = 6;
constexpr std::uint8_t mtConfirmation = 3;
constexpr std::uint16_t mbYesNo = 3;

QString Count(qint64 Value)
{
    return FormatFloat(QStringLiteral(",0"), Value);
}

QString Amount(double Value)
{
    return FormatFloat(QStringLiteral(",0.00"), Value);
}
} // namespace

TFormRevisions::TFormRevisions(TRevisionJournal &Journal, QWidget *Parent)
    : QDialog(Parent), FJournal(Journal)
{
    setObjectName(QStringLiteral("FormRevisions"));
    setWindowTitle(QStringLiteral("Révisions"));
    resize(760, 420);

    // Eight columns, matching the header labels and the eight cells Reload builds per row.
    GridRevisions = new QTableWidget(0, 8, this);
    GridRevisions->setObjectName(QStringLiteral("GridRevisions"));
    GridRevisions->setHorizontalHeaderLabels({QStringLiteral("Révision"), QStringLiteral("Moment"),
                                              QStringLiteral("Utilisateur"), QStringLiteral("Poste"),
                                              QStringLiteral("Programme"), QStringLiteral("Passages"),
                                              QStringLiteral("Total avant -> après"), QStringLiteral("Annulation")});
    GridRevisions->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridRevisions->setSelectionMode(QAbstractItemView::SingleSelection);
    // Read-only, one whole row at a time, so the current row always names one revision.
    GridRevisions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridRevisions->verticalHeader()->hide();
    // Column widths from the first rows only: measuring every cell of a long
    // journal would hold the window's opening.
    GridRevisions->horizontalHeader()->setResizeContentsPrecision(50);

    LabelResume = new QLabel(this);
    LabelResume->setObjectName(QStringLiteral("LabelResume"));
    LabelResume->setWordWrap(true);

    BtnAnnuler = new QPushButton(QStringLiteral("Annuler cette révision"), this);
    BtnAnnuler->setObjectName(QStringLiteral("BtnAnnuler"));
    BtnFermer = new QPushButton(QStringLiteral("Fermer"), this);
    BtnFermer->setObjectName(QStringLiteral("BtnFermer"));

    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(BtnAnnuler);
    Buttons->addWidget(BtnFermer);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(GridRevisions);
    Layout->addWidget(LabelResume);
    Layout->addLayout(Buttons);

    // Paint events reach the viewport, not the table widget, so the filter watches the viewport.
    GridRevisions->viewport()->installEventFilter(this);
    // The cell arguments are ignored; ShowSummary reads the current row itself.
    connect(GridRevisions, &QTableWidget::currentCellChanged, this,
            [this]() { Application::RunHandler([this]() { ShowSummary(); }); });
    connect(BtnAnnuler, &QPushButton::clicked, this,
            [this]() { Application::RunHandler([this]() { BtnAnnulerClick(); }); });
    // ButtonRevisionsClick ignores exec's result, so this code only closes the dialog.
    connect(BtnFermer, &QPushButton::clicked, this, [this]() { done(2); });
}

void TFormRevisions::Reload()
{
    // FRevisions is replaced before the rows are rebuilt, so row N and FRevisions[N] always match.
    FRevisions = FJournal.Revisions();
    // Blocked until Reload returns, so resetting rows and the current cell fires no summary. The
    // one summary comes at the end.
    const QSignalBlocker Quiet(GridRevisions);
    GridRevisions->setRowCount(int(FRevisions.size()));
    for (int Row = 0; Row < FRevisions.size(); ++Row) {
        const TRevision &R = FRevisions.at(Row);
        QString Undo;
        if (R.UndoneBy > 0)
            Undo = QStringLiteral("annulée par %1").arg(R.UndoneBy);
        // A revision 7 undone by 9 that itself undid 3 shows "annulée par 9, annule 3".
        if (R.Undoes > 0)
            Undo = (Undo.isEmpty() ? QString() : Undo + QStringLiteral(", ")) + QStringLiteral("annule %1").arg(R.Undoes);
        const QStringList Cells = {QString::number(R.Id),
                                   R.Moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                                   R.User,
                                   R.Host,
                                   R.Program,
                                   Count(R.Passages),
                                   Amount(R.TotalBefore) + QStringLiteral(" -> ") + Amount(R.TotalAfter),
                                   Undo};
        for (int Column = 0; Column < Cells.size(); ++Column)
            GridRevisions->setItem(Row, Column, new QTableWidgetItem(Cells.at(Column)));
    }
    GridRevisions->resizeColumnsToContents();
    // With no revisions there is no current row, so SelectedRevision yields 0 and the summary says
    // none is recorded.
    GridRevisions->setCurrentCell(FRevisions.isEmpty() ? -1 : 0, 0);
    BtnAnnuler->setEnabled(!FRevisions.isEmpty());
    if (FListPainted) {
        ShowSummary();
    } else {
        LabelResume->clear();
        // The summary waits for the first paint, which eventFilter watches for.
        FSummaryAfterPaint = true;
    }
}

bool TFormRevisions::eventFilter(QObject *Watched, QEvent *Event)
{
    // Acts on the first paint only; later paints pass straight through.
    if (Event->type() == QEvent::Paint && Watched == GridRevisions->viewport() && !FListPainted) {
        FListPainted = true;
        // The zero-delay timer lets the paint finish before the summary's queries run.
        if (FSummaryAfterPaint)
            QTimer::singleShot(0, this, [this]() {
                // Unless the user acted first (a selection, an undo).
                if (FSummaryAfterPaint)
                    Application::RunHandler([this]() { ShowSummary(); });
            });
    }
    // The paint is never consumed.
    return QDialog::eventFilter(Watched, Event);
}

qint64 TFormRevisions::SelectedRevision() const
{
    const int Row = GridRevisions->currentRow();
    // Ids are positive, so 0 stands for no selection.
    return Row >= 0 && Row < FRevisions.size() ? FRevisions.at(Row).Id : 0;
}

void TFormRevisions::ShowSummary()
{
    // Cleared so a deferred summary still pending does not run a second time.
    FSummaryAfterPaint = false;
    const qint64 Revision = SelectedRevision();
    LabelResume->setText(Revision > 0 ? QStringLiteral("Révision %1 : ").arg(Revision) + FJournal.Summary(Revision)
                                      : QStringLiteral("Aucune révision enregistrée."));
}

void TFormRevisions::BtnAnnulerClick()
{
    // An undo started before the deferred summary cancels it; Reload shows the summary afterwards.
    FSummaryAfterPaint = false;
    const qint64 Revision = SelectedRevision();
    if (Revision <= 0)
        return;
    // The counts are read before asking, so the question states what the undo would restore.
    const TUndoCounts Counts = FJournal.UndoCounts(Revision);
    // For example, every passage of the revision has been changed or deleted since.
    if (Counts.Restorable == 0) {
        InfoBox(QStringLiteral("La révision %1 ne correspond plus à aucun passage : ses %2 passages ont été modifiés "
                               "depuis (ou supprimés). Rien n'a été restauré.")
                    .arg(Revision)
                    .arg(Count(Counts.Passages)));
        return;
    }
    const QString Question =
        QStringLiteral("Annuler la révision %1 ? %2 passages reprendront leur ancien montant ; %3 modifiés depuis "
                       "seront laissés.")
            .arg(Revision)
            .arg(Count(Counts.Restorable), Count(Counts.Passages - Counts.Restorable));
    if (QuestionBox(Question, mtConfirmation, mbYesNo, 0) != mrYes)
        return;

    try {
        FJournal.Undo(Revision);
    } catch (const std::exception &E) {
        // The undo is one statement in one transaction: the database keeps
        // all of it or none, and the list read again shows which.
        const auto *Known = dynamic_cast<const Exception *>(&E);
        Application::ShowException(Exception(
            QStringLiteral("L'annulation de la révision %1 n'a pas abouti : %2\nUne annulation interrompue est "
                           "défaite entièrement par la base ; la liste des révisions montre ce qui est enregistré.")
                .arg(Revision)
                .arg(Known ? Known->Message() : QString::fromUtf8(E.what()))));
        // Read again through RunHandler, so a failure of the reload is reported on its own, after
        // the undo's error.
        Application::RunHandler([this]() { Reload(); });
        return;
    }
    qint64 Restored = 0;
    // The undo's own revision and its passage count. Restored stays 0 when this connection
    // committed none.
    FJournal.TakeOwnRevision(Restored);
    InfoBox(QStringLiteral("%1 passages restaurés, %2 modifiés depuis et laissés")
                .arg(Count(Restored), Count(Counts.Passages - Restored)));
    // The list then shows the new undo revision and the undone one's "annulée par".
    Reload();
}
