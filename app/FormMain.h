#pragma once
// The tool's only window: the regime, the two tariffs, the day range, the log
// pane and the button that rewrites the passages.

#include <QWidget>
#include <memory>

namespace Ui {
class TForm1;
}


class TKavClientDataSet;
class TRevisionJournal;
class TLogger;
class TSQLConnection;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget *Parent = nullptr);
    ~TForm1() override;

    // Rewrites the amount of the chosen passages after the user's confirmation.
    void ExecuteTariffUpdate();
    // Logs how many passages and persons the update would touch, and the
    // totals before and after; changes nothing.
    void ExecuteTariffPreview();

    // Components of the window that are not controls.
    TSQLConnection *Database = nullptr;
    TKavClientDataSet *CDS = nullptr;
    // Leaked on purpose, never owned nor freed: freeing a logger writes its
    // file, and the log file is written by each update, never at exit.
    TLogger *logger = nullptr;

protected:
    // Enter and keypad Enter on a focused push button press it.
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void FormCreate();
    void Button1Click();
    void ButtonApercuClick();
    void ButtonRevisionsClick();
    // Turns the journal's features on when the database has the journal,
    // off with a tooltip saying how to install it otherwise.
    void DetectJournal();
    // The status line under the pane: what the last update changed.
    void ShowOwnRevision();
    // The user-facing reason why no update may run now, or empty.
    QString RefusalReason() const;
    // The request as the confirmation and the log line state it.
    QString RequestText(const QString &Opening) const;
    // The passages the update rewrites: " where montant = ", the old tariff,
    // the day range and, for a regime row, the regime's persons.
    QString PassageCondition() const;

    std::unique_ptr<Ui::TForm1> ui;
    // Set once every step of the start-up sequence has succeeded.
    bool FStarted = false;
    // Null while the database has no journal of amount changes.
    std::unique_ptr<TRevisionJournal> FJournal;
};
