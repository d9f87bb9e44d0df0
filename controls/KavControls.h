#pragma once
// The suite's date picker: a drop-down calendar, the day shown in the short
// date format of the regional settings.

#include <QDateEdit>

class TKavdateEdit : public QDateEdit {
    Q_OBJECT

public:
    // Today at 00:00, 90 by 21.
    explicit TKavdateEdit(QWidget *Owner = nullptr);

Q_SIGNALS:
    // The drop-down calendar has closed (the day it chose is already set).
    void CloseUp();
    // The focus has moved to another control of the same window; the typed
    // day is already committed. Opening the calendar or leaving the window
    // is no exit.
    void Exit();

protected:
    // Tab leaves the picker, as the desktop's own date pickers do; the arrow
    // keys move between day, month and year.
    bool focusNextPrevChild(bool Next) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;

private:
    QWidget *FCalendarPopup = nullptr;
};

