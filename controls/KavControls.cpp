#include "controls/KavControls.h"

#include "platform/text/DateTime.h"
#include "platform/text/FormatSettings.h"

#include <QCalendarWidget>
#include <QFocusEvent>

namespace {

// The framework's date format ("dd/mm/yyyy", "/" standing for the regional
// separator) in Qt's display notation.
QString QtDateFormat(const QString &Format, QChar DateSeparator)
{
    QString Result;
    QString Literal;
    const auto FlushLiteral = [&]() {
        if (Literal.isEmpty())
            return;
        Result += QLatin1Char('\'') + Literal.replace(QLatin1Char('\''), QLatin1String("''"))
            + QLatin1Char('\'');
        Literal.clear();
    };
    int I = 0;
    while (I < Format.size()) {
        const QChar C = Format.at(I);
        const QChar L = C.toLower();
        if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
            const int End = Format.indexOf(C, I + 1);
            const int Stop = End < 0 ? Format.size() : End;
            Literal += Format.mid(I + 1, Stop - I - 1);
            I = Stop + 1;
            continue;
        }
        if (C == QLatin1Char('/')) {
            Literal += DateSeparator;
            ++I;
            continue;
        }
        if (L == QLatin1Char('d') || L == QLatin1Char('m') || L == QLatin1Char('y')) {
            int N = 1;
            while (I + N < Format.size() && Format.at(I + N).toLower() == L)
                ++N;
            FlushLiteral();
            if (L == QLatin1Char('d'))
                Result += QString(qMin(N, 4), QLatin1Char('d'));
            else if (L == QLatin1Char('m'))
                Result += QString(qMin(N, 4), QLatin1Char('M'));
            else
                Result += N >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
            I += N;
            continue;
        }
        Literal += C;
        ++I;
    }
    FlushLiteral();
    return Result;
}

} // namespace

TKavdateEdit::TKavdateEdit(QWidget *Owner)
    : QDateEdit(Owner)
{
    const TFormatSettings &Settings = FormatSettings();
    setDisplayFormat(QtDateFormat(Settings.ShortDateFormat, Settings.DateSeparator));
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
