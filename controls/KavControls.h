#pragma once
// The suite's date picker: a drop-down calendar, the day shown in the short
// date format of the regional settings.

#include <QDateEdit>

class TKavdateEdit : public QDateEdit {
    Q_OBJECT

public:
    // Today at 00:00, 90 by 21.
    explicit TKavdateEdit(QWidget *Owner = nullptr);

    // Opens the drop-down calendar, as a click on the arrow does.
    void DropDown();

Q_SIGNALS:
    // The drop-down calendar has closed (the day it chose is already set).
    void CloseUp();
    // The focus has moved to another control of the same window; the typed
    // day is already committed. Opening the calendar or leaving the window
    // is no exit.
    void Exit();

protected:
    // Tab and Shift+Tab leave the picker, as the desktop's own date pickers
    // do; a date separator and Ctrl+Left/Right move between day, month and year.
    bool event(QEvent *Event) override;
    // F4 and Alt+Down open the calendar; "/", "." and "-" all separate.
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void stepBy(int Steps) override;

private:
    // Digits typed in the day part are read here, not by Qt's editor, which
    // judges a day against the month still shown: "31" over November gave 30,
    // and "3" over February jumped to the month before its second digit.
    void TypeDayDigit(QChar Digit);
    // Gives the day the user typed back once a typed month or year has room
    // for it (the day shown meanwhile is cut to the month's length).
    void RestoreTypedDay();
    void ForgetTyping();

    QWidget *FCalendarPopup = nullptr;
    // The last digit filled its part and moved the caret on to the next one:
    // a separator typed now belongs to that step and moves no further.
    bool FAdvancedByDigit = false;
    // The digits of a day being typed, and the last day typed (0: none).
    QString FDayDigits;
    int FTypedDay = 0;
};
