#include "KavControls.h"

#include "DateTime.h"
#include "FormatSettings.h"

#include <QCalendarWidget>
#include <QFocusEvent>

TKavdateEdit::TKavdateEdit(QWidget *Owner)
    : QDateEdit(Owner)
{
    const TFormatSettings &Settings = FormatSettings();
    setDisplayFormat(QtDateTimeFormat(Settings.ShortDateFormat, Settings));
    setCalendarPopup(true);
    setDate(DateOf(Date()));
    // The desktop picker's own height, so that it fits the 30-pixel panels.
    resize(90, 21);
    // The popup exists once the calendar is asked for; its hiding is the close-up.
    if (QCalendarWidget *Calendar = calendarWidget()) {
        FCalendarPopup = Calendar->window();
        FCalendarPopup->installEventFilter(this);
    }
}

bool TKavdateEdit::focusNextPrevChild(bool Next)
{
    return QAbstractSpinBox::focusNextPrevChild(Next);
}

bool TKavdateEdit::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FCalendarPopup && Event->type() == QEvent::Hide)
        Q_EMIT CloseUp();
    return QDateEdit::eventFilter(Watched, Event);
}

void TKavdateEdit::focusOutEvent(QFocusEvent *Event)
{
    QDateEdit::focusOutEvent(Event);
    if (Event->reason() != Qt::PopupFocusReason && Event->reason() != Qt::ActiveWindowFocusReason)
        Q_EMIT Exit();
}
