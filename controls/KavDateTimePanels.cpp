/*
 * Date-range panels: a base frame that moves its direct children by half of each change in its
 * size, and a panel with two date pickers and two caption boxes. That panel turns the chosen days
 * into a half-open SQL range and a readable phrase. Picker signals go through
 * Application::RunHandler: leaving the end picker runs CheckDates, and the closing of either
 * calendar runs DatesCloseUp, which calls the OnDateChange handler when one is set.
 */
#include "KavDateTimePanels.h"

#include "Application.h"
#include "FormatSettings.h"

#include <QPalette>
#include <QResizeEvent>

namespace {

// The look of a caption box: button-face background, no border, height 15.
void StyleCaptionEdit(QLineEdit *Edit)
{
    QPalette Palette = Edit->palette();
    // The button colour as the edit's base makes the caption box blend into the panel.
    Palette.setColor(QPalette::Base, Palette.color(QPalette::Button));
    Edit->setPalette(Palette);
    Edit->setFrame(false);
    Edit->resize(Edit->width(), 15);
}

QLineEdit *NewCaption(QWidget *Panel, int Left, const QString &Text)
{
    auto *Edit = new QLineEdit(Panel);
    Edit->setGeometry(Left, 8, 17, Edit->height());
    StyleCaptionEdit(Edit);
    Edit->setText(Text);
    return Edit;
}

TDateTime DayOf(const QDateEdit *Edit)
{
    return DateTimeFromQDate(Edit->date());
}

} // namespace

QString SQLDateText(TDateTime Value)
{
    // The format is fixed whatever the regional settings: day 5 of month 3 gives '03-05-' followed
    // by the year.
    return QLatin1Char('\'') + FormatDateTime(QStringLiteral("mm-dd-yyyy"), Value) + QLatin1Char('\'');
}

TKavDateTimePanel::TKavDateTimePanel(QWidget *Owner)
    : QFrame(Owner)
    , FPlacedSize(size())
{
}

void TKavDateTimePanel::SetBounds(int Left, int Top, int Width, int Height)
{
    setGeometry(Left, Top, Width, Height);
    // A hidden panel's resize event comes later; following the size here places the children now,
    // and the late event then finds no change.
    FollowSize(size());
}

void TKavDateTimePanel::resizeEvent(QResizeEvent *Event)
{
    QFrame::resizeEvent(Event);
    FollowSize(Event->size());
}

void TKavDateTimePanel::FollowSize(const QSize &NewSize)
{
    // Example: widening from 240 to 300 moves each child 30 pixels right; a 1-pixel change gives 0
    // and moves nothing, though the new size is still recorded.
    const int DX = (NewSize.width() - FPlacedSize.width()) / 2;
    const int DY = (NewSize.height() - FPlacedSize.height()) / 2;
    FPlacedSize = NewSize;
    if (DX == 0 && DY == 0)
        return;
    // Only direct children move; their own children go with them.
    const auto Children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *Child : Children)
        Child->move(Child->x() + DX, Child->y() + DY);
}

TKavDateBetweenPanel::TKavDateBetweenPanel(QWidget *Owner)
    : TKavDateTimePanel(Owner)
{
    // The size is set before any child exists, so nothing moves.
    SetBounds(x(), y(), 240, 30);
    setFrameShape(QFrame::NoFrame);

    FEditDebut = new TKavdateEdit(this);
    FEditDebut->move(30, 5);
    FEditFin = new TKavdateEdit(this);
    FEditFin->move(140, 5);
    // Only the end picker is checked on exit; leaving the start picker never runs CheckDates.
    connect(FEditFin, &TKavdateEdit::Exit, this, [this]() { Application::RunHandler([this]() { CheckDates(); }); });

    FCaptionDu = NewCaption(this, 7, QStringLiteral("du"));
    FCaptionAu = NewCaption(this, 124, QStringLiteral("au"));
    // The label is a lone blank, so GetDescription uses it instead of the column name, which it
    // falls back to only on an empty label.
    SetFieldLabel(QStringLiteral(" "));

    connect(FEditDebut, &TKavdateEdit::CloseUp, this, [this]() { Application::RunHandler([this]() { DatesCloseUp(); }); });
    connect(FEditFin, &TKavdateEdit::CloseUp, this, [this]() { Application::RunHandler([this]() { DatesCloseUp(); }); });
}

void TKavDateBetweenPanel::setEnabled(bool Enabled)
{
    TKavDateTimePanel::setEnabled(Enabled);
    FEditDebut->setEnabled(Enabled);
    FEditFin->setEnabled(Enabled);
}

QString TKavDateBetweenPanel::SQLDateDebut() const
{
    return SQLDateText(DayOf(FEditDebut));
}

QString TKavDateBetweenPanel::SQLdateFin() const
{
    return SQLDateText(DayOf(FEditFin));
}

QString TKavDateBetweenPanel::GetSQLCondition(bool WithAnd)
{
    QString Result = WithAnd ? QStringLiteral(" AND ") : QString();
    // Example: with start and end on the same day D, the condition is field >= D and field < D+1,
    // which covers that one whole day.
    Result += QLatin1Char('(') + Fieldname() + QLatin1String(" >= ") + SQLDateDebut();
    // The upper bound is the next day, excluded, so the whole end day is in.
    Result += QLatin1String(" AND ") + Fieldname() + QLatin1String(" < ")
        + SQLDateText(DayOf(FEditFin) + 1) + QLatin1Char(')');
    return Result;
}

void TKavDateBetweenPanel::AddSQLCondition(QString &SQL)
{
    AppendSQLCondition(SQL, *this);
}

QString TKavDateBetweenPanel::GetDescription(const QString &Suffix)
{
    const QString Format = QStringLiteral("dd/mm/yyyy");
    const QString Label = FieldLabel().isEmpty() ? Fieldname() : FieldLabel();
    return Label + QLatin1String(" du ") + FormatDateTime(Format, DayOf(FEditDebut))
        + QLatin1String(" au ") + FormatDateTime(Format, DayOf(FEditFin)) + Suffix;
}

void TKavDateBetweenPanel::CheckDates()
{
    // Equal dates pass; only an end strictly before the start is corrected.
    if (FEditFin->date() >= FEditDebut->date())
        return;
    ShowMessage(QStringLiteral("La date de fin doit être supérieure ou égale à la date de début"));
    // Setting the end to the start leaves a range of a single day.
    FEditFin->setDate(FEditDebut->date());
    FEditFin->setFocus(Qt::OtherFocusReason);
}

void TKavDateBetweenPanel::DatesCloseUp()
{
    if (FOnDateChange)
        FOnDateChange(this);
}
