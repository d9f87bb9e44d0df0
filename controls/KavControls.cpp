#include "KavControls.h"

#include "DateTime.h"
#include "FocusWheel.h"
#include "FormatSettings.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

bool IsDateSeparator(const QString &Text)
{
    return Text.size() == 1
        && (Text == QLatin1String("/") || Text == QLatin1String(".") || Text == QLatin1String("-")
            || Text.at(0) == FormatSettings().DateSeparator);
}

} // namespace

TKavdateEdit::TKavdateEdit(QWidget *Owner)
    : QDateEdit(Owner)
{
    const TFormatSettings &Settings = FormatSettings();
    setDisplayFormat(QtDateTimeFormat(Settings.ShortDateFormat, Settings));
    setCalendarPopup(true);
    setDate(DateOf(Date()));
    // The desktop picker's own height, so that it fits the 30-pixel panels.
    resize(90, 21);
    WheelOnlyWhenFocused(this);
    // A click into the day, the month or the year selects that part, so that
    // digits typed next replace it.
    lineEdit()->installEventFilter(this);
    // The popup exists once the calendar is asked for; its hiding is the close-up.
    if (QCalendarWidget *Calendar = calendarWidget()) {
        FCalendarPopup = Calendar->window();
        FCalendarPopup->installEventFilter(this);
    }
}

void TKavdateEdit::DropDown()
{
    if (isReadOnly() || !isEnabled())
        return;
    // The picker opens its calendar from a press on its arrow; there is no other way in.
    QStyleOptionComboBox Option;
    Option.initFrom(this);
    Option.editable = true;
    Option.subControls = QStyle::SC_All;
    const QRect Arrow = style()->subControlRect(QStyle::CC_ComboBox, &Option, QStyle::SC_ComboBoxArrow, this);
    const QPointF At = Arrow.center();
    QMouseEvent Press(QEvent::MouseButtonPress, At, mapToGlobal(At), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(this, &Press);
}

bool TKavdateEdit::event(QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        auto *Key = static_cast<QKeyEvent *>(Event);
        const bool Plain = !(Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (Plain && (Key->key() == Qt::Key_Tab || Key->key() == Qt::Key_Backtab)) {
            const bool Next = Key->key() == Qt::Key_Tab && !(Key->modifiers() & Qt::ShiftModifier);
            // The window's focus chain, not the picker's own walk through its parts.
            QWidget::focusNextPrevChild(Next);
            Key->accept();
            return true;
        }
    }
    return QDateEdit::event(Event);
}

void TKavdateEdit::keyPressEvent(QKeyEvent *Event)
{
    // A modifier pressed alone (Shift before each digit and separator on a
    // French keyboard) types nothing and must not end a typing step.
    if (Event->key() == Qt::Key_Shift || Event->key() == Qt::Key_Control || Event->key() == Qt::Key_Alt
        || Event->key() == Qt::Key_AltGr || Event->key() == Qt::Key_Meta) {
        QDateEdit::keyPressEvent(Event);
        return;
    }
    const bool Alt = Event->modifiers() & Qt::AltModifier;
    const bool Control = Event->modifiers() & Qt::ControlModifier;
    if ((Event->key() == Qt::Key_F4 && !Alt && !Control) || (Alt && Event->key() == Qt::Key_Down)) {
        Event->accept();
        ForgetTyping();
        DropDown();
        return;
    }
    const QString Text = Event->text();
    const bool Digit = Text.size() == 1 && Text.at(0).isDigit() && Text.at(0).unicode() < 128;
    if (IsDateSeparator(Text)) {
        Event->accept();
        FDayDigits.clear();
        RestoreTypedDay();
        if (FAdvancedByDigit) {
            FAdvancedByDigit = false;
            return;
        }
        // Whatever the user types between the parts, it moves to the next one.
        const int Part = currentSectionIndex();
        if (Part + 1 < sectionCount())
            setSelectedSection(sectionAt(Part + 1));
        return;
    }
    if (Digit && !Alt && !Control && !isReadOnly() && currentSection() == DaySection) {
        Event->accept();
        TypeDayDigit(Text.at(0));
        return;
    }
    if (!Digit)
        ForgetTyping();
    const int Before = currentSectionIndex();
    QDateEdit::keyPressEvent(Event);
    FAdvancedByDigit = Digit && currentSectionIndex() != Before;
    // A part left, or a year typed whole: the day typed earlier may fit now.
    // Not while a month or year is half typed: setting the date would end it.
    const bool YearWhole = currentSection() == YearSection
        && sectionText(YearSection).size() >= (displayFormat().contains(QLatin1String("yyyy")) ? 4 : 2);
    if (Digit && (FAdvancedByDigit || YearWhole))
        RestoreTypedDay();
}

void TKavdateEdit::TypeDayDigit(QChar Digit)
{
    FDayDigits += Digit;
    const int Day = FDayDigits.toInt();
    // The day is whole with two digits, or when no second digit could follow.
    const bool Whole = FDayDigits.size() >= 2 || Day * 10 > 31;
    if (Whole && Day == 0) {
        FDayDigits.chop(1);
        return;
    }
    if (Day > 0) {
        FTypedDay = Day;
        const QDate Shown = date();
        setDate(QDate(Shown.year(), Shown.month(), qMin(Day, Shown.daysInMonth())));
    }
    FAdvancedByDigit = false;
    if (!Whole) {
        setSelectedSection(DaySection);
        return;
    }
    FDayDigits.clear();
    const int Part = currentSectionIndex();
    if (Part + 1 < sectionCount()) {
        setSelectedSection(sectionAt(Part + 1));
        FAdvancedByDigit = true;
    } else {
        setSelectedSection(DaySection);
    }
}

void TKavdateEdit::RestoreTypedDay()
{
    const QDate Shown = date();
    if (FTypedDay > 0 && Shown.day() != FTypedDay && FTypedDay <= Shown.daysInMonth()) {
        const Section Part = currentSection();
        setDate(QDate(Shown.year(), Shown.month(), FTypedDay));
        setSelectedSection(Part);
    }
}

void TKavdateEdit::ForgetTyping()
{
    FDayDigits.clear();
    FTypedDay = 0;
}

void TKavdateEdit::stepBy(int Steps)
{
    ForgetTyping();
    QDateEdit::stepBy(Steps);
}

bool TKavdateEdit::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FCalendarPopup && Event->type() == QEvent::Hide)
        Q_EMIT CloseUp();
    if (Watched == lineEdit() && Event->type() == QEvent::MouseButtonRelease) {
        const bool Handled = QDateEdit::eventFilter(Watched, Event);
        auto *Mouse = static_cast<QMouseEvent *>(Event);
        ForgetTyping();
        if (Mouse->button() == Qt::LeftButton && !lineEdit()->hasSelectedText()) {
            FAdvancedByDigit = false;
            setSelectedSection(currentSection());
        }
        return Handled;
    }
    return QDateEdit::eventFilter(Watched, Event);
}

void TKavdateEdit::focusOutEvent(QFocusEvent *Event)
{
    FAdvancedByDigit = false;
    ForgetTyping();
    QDateEdit::focusOutEvent(Event);
    if (Event->reason() != Qt::PopupFocusReason && Event->reason() != Qt::ActiveWindowFocusReason)
        Q_EMIT Exit();
}
