#pragma once
// Panels on which the user picks dates for a condition on one date column.

#include "DateTime.h"
#include "KavControls.h"
#include "KavControlsInterface.h"

#include <QFrame>
#include <QLineEdit>
#include <QSize>
#include <functional>

// The day written for SQL: 'mm-dd-yyyy' with its quotes, whatever the
// regional settings, which the database reads month first.
QString SQLDateText(TDateTime Value);

// Base panel of the date selectors: the column, the label, the two caption
// boxes, and children that stay centred when the panel is resized.
class TKavDateTimePanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString Fieldname READ Fieldname WRITE SetFieldname)
    Q_PROPERTY(QString FieldLabel READ FieldLabel WRITE SetFieldLabel)

public:
    explicit TKavDateTimePanel(QWidget *Owner = nullptr);

    QLineEdit *CaptionDu() const { return FCaptionDu; }
    QLineEdit *CaptionAu() const { return FCaptionAu; }
    QString Fieldname() const { return FFieldname; }
    void SetFieldname(const QString &Value) { FFieldname = Value; }
    QString FieldLabel() const { return FFieldLabel; }
    void SetFieldLabel(const QString &Value) { FFieldLabel = Value; }

    // Moves and sizes the panel; every child moves by half the change of
    // width and of height (rounded toward zero).
    void SetBounds(int Left, int Top, int Width, int Height);

protected:
    void resizeEvent(QResizeEvent *Event) override;

    QLineEdit *FCaptionDu = nullptr;
    QLineEdit *FCaptionAu = nullptr;

private:
    // Moves the children for the change from the size they were placed for.
    void FollowSize(const QSize &NewSize);

    QString FFieldname;
    QString FFieldLabel;
    // A hidden panel gets its resize events late, all at once: the children
    // follow the size they were last placed for, not the event's old size.
    QSize FPlacedSize;
};

using TNotifyEvent = std::function<void(QObject *Sender)>;

// A range of whole days, both included, picked with two date pickers.
class TKavDateBetweenPanel : public TKavDateTimePanel, public IKavSQLControl {
    Q_OBJECT
    Q_PROPERTY(TKavdateEdit *EditDebut READ EditDebut CONSTANT)
    Q_PROPERTY(TKavdateEdit *EditFin READ EditFin CONSTANT)
    Q_PROPERTY(QString SQLDateDebut READ SQLDateDebut)
    Q_PROPERTY(QString SQLdateFin READ SQLdateFin)

public:
    explicit TKavDateBetweenPanel(QWidget *Owner = nullptr);

    TKavdateEdit *EditDebut() const { return FEditDebut; }
    TKavdateEdit *EditFin() const { return FEditFin; }
    const TNotifyEvent &OnDateChange() const { return FOnDateChange; }
    void SetOnDateChange(TNotifyEvent Handler) { FOnDateChange = std::move(Handler); }

    // The panel, then the start picker, then the end picker; the caption
    // boxes keep their own setting.
    void setEnabled(bool Enabled);

    QString SQLDateDebut() const;
    // The end day itself, without the day that the condition adds.
    QString SQLdateFin() const;

    QString GetSQLCondition(bool WithAnd) override;
    void AddSQLCondition(QString &SQL) override;
    QString GetDescription(const QString &Suffix) override;

    // Run when the end picker is left: an end before the start is reported
    // and replaced by the start, and the focus goes back to the end picker.
    void CheckDates();
    // Run when the calendar of either picker closes.
    void DatesCloseUp();

private:
    TKavdateEdit *FEditDebut = nullptr;
    TKavdateEdit *FEditFin = nullptr;
    TNotifyEvent FOnDateChange;
};
