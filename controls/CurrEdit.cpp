/*
 * Implements the numeric amount field and its currency variant. Every route into the value goes
 * the same way: the text is trimmed and its groups checked (TextToValText), converted
 * (StrToFloat), then held within the bounds (CheckValue). DataChanged writes the value back as
 * edit text, so text and FValue agree only after one of these steps. Typed, committed and pasted
 * input is judged by the whole text it would leave: typed characters are filtered one by one, and
 * pastes are undone when unreadable. Leaving the field takes the text in, or reports the error and
 * takes the focus back. Unfocused, the field paints the display form itself.
 */
#include "CurrEdit.h"

#include "Application.h"
#include "Beep.h"
#include "Exception.h"
#include "FocusWheel.h"
#include "FormatFloat.h"
#include "StrToFloat.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <exception>

namespace {
// The margin QLineEdit keeps between its contents rectangle and its text.
constexpr int TextMargin = 2;
// The conversion of a typed text judges no more than this many characters.
constexpr int JudgedLength = 63;
} // namespace

TCustomNumEdit::TCustomNumEdit(QWidget *Parent)
    : TCustomComboEdit(Parent)
{
    // Dropped text would bypass the character filter.
    setAcceptDrops(false);
    WheelOnlyWhenFocused(this);
    // Shows the initial Value 0 in edit form; with ZeroEmpty on by default, that is the empty
    // text.
    DataChanged();
}

// --- Value and text ----------------------------------------------------------

Extended TCustomNumEdit::Value()
{
    // An unreadable text gives MinValue, but the text itself is left as typed.
    try {
        UpdateData();
    } catch (const EConvertError &) {
        FValue = FMinValue;
    }
    return FValue;
}

void TCustomNumEdit::SetValue(Extended NewValue)
{
    // Out-of-bounds values are clamped silently, then the text is rewritten from the result.
    FValue = CheckValue(NewValue, false);
    DataChanged();
    update();
}

void TCustomNumEdit::SetText(const QString &NewText)
{
    // A conversion error leaves both FValue and the text unchanged.
    FValue = CheckValue(StrToFloat(TextToValText(NewText)), false);
    DataChanged();
    update();
}

void TCustomNumEdit::Clear()
{
    // The empty text reads as "0", so with bounds 5..10 the value becomes 5.
    SetText(QString());
}

void TCustomNumEdit::UpdateData()
{
    // Only FValue changes; the typed text keeps its form until DataChanged.
    FValue = CheckValue(StrToFloat(TextToValText(text())), false);
}

void TCustomNumEdit::CheckRange()
{
    // The clamped result is discarded; only the raised ERangeError matters.
    CheckValue(StrToFloat(TextToValText(text())), true);
}

TCustomNumEdit::TGrouping TCustomNumEdit::GroupingOf(const QString &Text)
{
    const TFormatSettings &S = FormatSettings();
    // When both separators are the same character, groups cannot be told from decimals, so the
    // text counts as whole.
    if (S.DecimalSeparator == S.ThousandSeparator)
        return TGrouping::Whole;
    const auto EndsGroup = [&S](QChar C) {
        return C == S.ThousandSeparator || C == S.DecimalSeparator || C == QLatin1Char('.') || C == QLatin1Char(',');
    };
    // Under decimal "," and thousands " ": "1 234,5" finds 3 digits ended by "," (Whole), "1 23"
    // ends short (Open), and "1 2345" has 4 digits (Broken).
    qsizetype At = Text.indexOf(S.ThousandSeparator);
    while (At >= 0) {
        qsizetype End = At + 1;
        while (End < Text.size() && Text.at(End).isDigit())
            ++End;
        const qsizetype Digits = End - At - 1;
        // The short-at-end test comes first, so "12 " or "3,20" under a "," thousands separator is
        // Open, not Broken.
        if (End == Text.size() && Digits < 3)
            return TGrouping::Open;
        if (Digits != 3 || (End < Text.size() && !EndsGroup(Text.at(End))))
            return TGrouping::Broken;
        At = Text.indexOf(S.ThousandSeparator, End);
    }
    return TGrouping::Whole;
}

QString TCustomNumEdit::TextToValText(const QString &Source) const
{
    QString Result = Source.trimmed();
    // "3,20" under a "," thousands separator is no grouped number: reading it
    // as 320 would turn a decimal comma into a hundredfold amount.
    if (GroupingOf(Result) != TGrouping::Whole)
        RaiseConvertError(Result);
    return GroupsRemoved(Result);
}

QString TCustomNumEdit::GroupsRemoved(QString Result)
{
    const TFormatSettings &S = FormatSettings();
    // With equal separators, the character is kept and read as the decimal separator.
    if (S.DecimalSeparator != S.ThousandSeparator)
        Result.remove(S.ThousandSeparator);
    // Each point character that is neither separator becomes the decimal separator, e.g. "3.5"
    // becomes "3,5" under a "," decimal.
    for (QChar Point : {QLatin1Char('.'), QLatin1Char(',')})
        if (S.DecimalSeparator != Point && S.ThousandSeparator != Point)
            Result.replace(Point, S.DecimalSeparator);
    if (Result.isEmpty())
        return QStringLiteral("0");
    // A lone minus reads as -0, so starting a negative amount still converts.
    if (Result == QLatin1String("-"))
        return QStringLiteral("-0");
    return Result;
}

Extended TCustomNumEdit::CheckValue(Extended NewValue, bool RaiseOnError) const
{
    Extended Result = NewValue;
    // Equal bounds (0 and 0 by default) mean no limit.
    if (FMaxValue == FMinValue)
        return Result;
    if (FMaxValue > FMinValue) {
        if (NewValue < FMinValue)
            Result = FMinValue;
        else if (NewValue > FMaxValue)
            Result = FMaxValue;
    } else if (FMaxValue == 0) {
        if (NewValue < FMinValue)
            Result = FMinValue;
    } else if (FMinValue == 0) {
        if (NewValue > FMaxValue)
            Result = FMaxValue;
    }
    // Raises only when clamping changed the value. The bounds are printed with DecimalPlaces fixed
    // decimals, e.g. "0.00" for two places.
    if (RaiseOnError && Result != NewValue) {
        const QString Fixed = QStringLiteral("0.") + QString(int(FDecimalPlaces), QLatin1Char('0'));
        throw ERangeError(QStringLiteral("La valeur doit être comprise entre %1 et %2")
                              .arg(FormatFloat(Fixed, FMinValue), FormatFloat(Fixed, FMaxValue)));
    }
    return Result;
}

// --- Settings ----------------------------------------------------------------

void TCustomNumEdit::SetAlignment(TAlignment Value)
{
    if (FAlignment != Value) {
        FAlignment = Value;
        update();
    }
}

void TCustomNumEdit::SetDecimalPlaces(unsigned Value)
{
    // The edit format depends on DecimalPlaces, so the text is rewritten.
    if (FDecimalPlaces != Value) {
        FDecimalPlaces = Value;
        DataChanged();
        update();
    }
}

void TCustomNumEdit::SetDisplayFormat(const QString &Value)
{
    if (FDisplayFormat != Value) {
        FDisplayFormat = Value;
        DataChanged();
        update();
    }
}

void TCustomNumEdit::SetZeroEmpty(bool Value)
{
    // ZeroEmpty decides whether a zero value shows as empty text.
    if (FZeroEmpty != Value) {
        FZeroEmpty = Value;
        DataChanged();
        update();
    }
}

void TCustomNumEdit::SetMaxValue(Extended Value)
{
    if (FMaxValue != Value) {
        FMaxValue = Value;
        // Re-clamps FValue against the new bound and rewrites the text, so typed text not yet
        // taken in is replaced.
        SetValue(FValue);
    }
}

void TCustomNumEdit::SetMinValue(Extended Value)
{
    if (FMinValue != Value) {
        FMinValue = Value;
        SetValue(FValue);
    }
}

// --- Texts -------------------------------------------------------------------

QString TCustomNumEdit::EditFormat() const
{
    // Two places give "0.##": trailing zeros drop, so 3.50 edits as "3.5".
    QString Format = QStringLiteral("0");
    if (FDecimalPlaces > 0)
        Format += QLatin1Char('.') + QString(int(FDecimalPlaces), QLatin1Char('#'));
    return Format;
}

void TCustomNumEdit::DataChanged()
{
    setText(FZeroEmpty && FValue == 0 ? QString() : FormatFloat(EditFormat(), FValue));
}

QString TCustomNumEdit::DisplayText() const
{
    if (FDisplayFormat.isEmpty())
        return FloatToStrGeneral(FValue, 15);
    return FormatFloat(FDisplayFormat, FValue);
}

void TCustomNumEdit::Reset()
{
    // Throws away typed text and restores the form of the last taken-in value.
    DataChanged();
    selectAll();
}

// --- Typing ------------------------------------------------------------------

bool TCustomNumEdit::IsValidChar(QChar Key) const
{
    const TFormatSettings &S = FormatSettings();
    // Builds the text as it would be with the key replacing the selection or inserted at the
    // caret, then judges all of it.
    QString Typed = text();
    if (hasSelectedText())
        Typed.remove(selectionStart(), selectedText().size());
    const int Caret = hasSelectedText() ? selectionStart() : cursorPosition();
    Typed.insert(Caret, Key);
    Typed = Typed.trimmed();
    // A group still being typed may be short; one that can never be whole is refused.
    if (GroupingOf(Typed) == TGrouping::Broken)
        return false;
    Typed = GroupsRemoved(Typed);

    const qsizetype Point = Typed.indexOf(S.DecimalSeparator);
    if (Point >= 0) {
        const qsizetype Exponent = Typed.indexOf(QLatin1Char('E'), Point + 1, Qt::CaseInsensitive);
        // Decimals are counted up to an exponent: "1.5E10" has one. With one place, "12.3" plus
        // "4" is refused.
        const qsizetype Decimals = (Exponent > Point ? Exponent : Typed.size()) - Point - 1;
        if (Decimals > qsizetype(FDecimalPlaces))
            return false;
    }
    for (QChar C : Typed) {
        // Only ASCII digits pass; digits of other scripts are refused.
        const bool Allowed = C.isDigit() && C.unicode() < 128;
        if (!Allowed && C != QLatin1Char('+') && C != QLatin1Char('-') && C != QLatin1Char('E')
            && C != QLatin1Char('e') && C != S.DecimalSeparator)
            return false;
    }
    Extended Number = 0;
    // Only the first JudgedLength characters are converted.
    if (!TextToFloat(Typed.left(JudgedLength), Number))
        return false;
    // With an ordinary non-negative range, negatives are refused. A lone "-" reads as -0, which is
    // not below 0, so it passes and the digit after it is refused.
    return !(FMinValue >= 0 && FMaxValue > 0 && Number < 0);
}

void TCustomNumEdit::Refused()
{
    if (FBeepOnError)
        Beep::Sound();
}

void TCustomNumEdit::TypeChar(QChar Key)
{
    const TFormatSettings &S = FormatSettings();
    // Either point key types the decimal separator unless it is the thousands separator. With ","
    // decimal and "." thousands, "." types a group separator.
    if ((Key == QLatin1Char('.') || Key == QLatin1Char(',')) && Key != S.ThousandSeparator)
        Key = S.DecimalSeparator;
    if (IsValidChar(Key))
        insert(QString(Key));
    else
        Refused();
}

void TCustomNumEdit::keyPressEvent(QKeyEvent *Event)
{
    // Pastes go through Paste for the rollback; on a read-only field the keystroke is still
    // consumed.
    if (Event->matches(QKeySequence::Paste)) {
        if (!isReadOnly())
            Paste();
        return;
    }
    if (Event->key() == Qt::Key_Escape) {
        // Offered to the window too (a cancel button closes it).
        Reset();
        Event->ignore();
        return;
    }
    const QString Typed = Event->text();
    // Backspace, Delete and arrows carry no text or control text, so they reach the base class
    // unfiltered.
    const bool Printable = !Typed.isEmpty() && std::all_of(Typed.begin(), Typed.end(), [](QChar C) {
        return C.category() != QChar::Other_Control;
    });
    // Control alone makes a shortcut; with Alt (AltGr) it still types.
    const bool Shortcut = (Event->modifiers() & Qt::ControlModifier) && !(Event->modifiers() & Qt::AltModifier);
    if (!Printable || Shortcut || isReadOnly()) {
        TCustomComboEdit::keyPressEvent(Event);
        return;
    }
    // Each character is filtered alone, so part of a multi-character event may be typed.
    for (QChar C : Typed)
        TypeChar(C);
    Event->accept();
}

void TCustomNumEdit::inputMethodEvent(QInputMethodEvent *Event)
{
    if (Event->commitString().isEmpty() || isReadOnly()) {
        TCustomComboEdit::inputMethodEvent(Event);
        return;
    }
    // Committed text goes through the same filter as typed characters.
    QInputMethodEvent Preedit(Event->preeditString(), Event->attributes());
    TCustomComboEdit::inputMethodEvent(&Preedit);
    const QString Committed = Event->commitString();
    for (QChar C : Committed)
        TypeChar(C);
    Event->accept();
}

// --- Pasting -----------------------------------------------------------------

void TCustomNumEdit::Paste()
{
    // The paste itself is not character-filtered; only its readability is checked after.
    const QString Before = text();
    paste();
    AfterPaste(Before);
}

void TCustomNumEdit::AfterPaste(const QString &Before)
{
    try {
        UpdateData();
    } catch (const EConvertError &) {
        // Restores the earlier text, selects it and takes the focus back before the beep.
        setText(Before);
        selectAll();
        if (isEnabled() && isVisible())
            setFocus(Qt::OtherFocusReason);
        Refused();
    }
}

void TCustomNumEdit::mouseReleaseEvent(QMouseEvent *Event)
{
    // A middle click pastes the selection where the platform has one.
    const QString Before = text();
    TCustomComboEdit::mouseReleaseEvent(Event);
    // Any text change made during the release is treated as a paste.
    if (text() != Before)
        AfterPaste(Before);
}

void TCustomNumEdit::contextMenuEvent(QContextMenuEvent *Event)
{
    QMenu *Menu = createStandardContextMenu();
    // The menu deletes itself when closed, so nothing else has to free it.
    Menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's paste goes through the same recovery as Ctrl+V. Its action is
    // known by the (translated) text the edit box gives it.
    const QString PasteText = QLineEdit::tr("&Paste");
    const auto Actions = Menu->actions();
    for (QAction *Action : Actions) {
        if (Action->text() == PasteText || Action->text().startsWith(PasteText + QLatin1Char('\t'))) {
            // Dropping the edit box's own handler keeps the paste from running twice. An action
            // whose text does not match keeps its plain paste.
            disconnect(Action, &QAction::triggered, nullptr, nullptr);
            connect(Action, &QAction::triggered, this, &TCustomNumEdit::Paste);
        }
    }
    Menu->popup(Event->globalPos());
}

// --- Focus and painting ------------------------------------------------------

void TCustomNumEdit::SetFocused(bool Value)
{
    if (FFocused != Value) {
        FFocused = Value;
        update();
        // The text is rewritten on entry and on exit. Leaving with "1 234,5" gives "1234,5", since
        // the edit format has no grouping.
        DataChanged();
    }
}

void TCustomNumEdit::focusInEvent(QFocusEvent *Event)
{
    if (EntersOrLeaves(Event))
        SetFocused(true);
    TCustomComboEdit::focusInEvent(Event);
}

void TCustomNumEdit::focusOutEvent(QFocusEvent *Event)
{
    TCustomComboEdit::focusOutEvent(Event);
    // Returns when focus was not counted as held, so the taking in does not run twice.
    if (!EntersOrLeaves(Event) || !FFocused)
        return;
    try {
        // The range is checked before UpdateData, which would otherwise clamp silently. After a
        // failure, FFocused stays true, so the edit form stays shown.
        if (FCheckOnExit)
            CheckRange();
        UpdateData();
    } catch (const Exception &) {
        selectAll();
        if (isEnabled() && isVisible())
            setFocus(Qt::OtherFocusReason);
        // Shown once the focus change is over, as an error of the event.
        const std::exception_ptr Error = std::current_exception();
        // The captured error is rethrown later on the event loop inside Application::RunHandler,
        // after the focus change has finished.
        QMetaObject::invokeMethod(
            qApp, [Error]() { Application::RunHandler([&]() { std::rethrow_exception(Error); }); },
            Qt::QueuedConnection);
        return;
    }
    SetFocused(false);
    // After a successful exit, the caret returns to the start.
    setCursorPosition(0);
    if (FOnExit)
        Application::RunHandler(FOnExit);
}

void TCustomNumEdit::paintEvent(QPaintEvent *Event)
{
    if (FFocused) {
        // While focused, the base class paints the editable text.
        TCustomComboEdit::paintEvent(Event);
        return;
    }
    QPainter Painter(this);
    QStyleOptionFrame Panel;
    initStyleOption(&Panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &Panel, &Painter, this);

    QRect Box = style()->subElementRect(QStyle::SE_LineEditContents, &Panel, this);
    // Removes the same margins QLineEdit uses, so the painted text sits where the edit text would.
    Box = Box.marginsRemoved(textMargins()).adjusted(TextMargin, 0, -TextMargin, 0);
    const QColor Grey = palette().color(QPalette::Disabled, QPalette::Text);
    // Disabled text is grey unless the background is that grey already; then the active text
    // colour keeps it readable.
    if (!isEnabled() && palette().color(QPalette::Base) != Grey)
        Painter.setPen(Grey);
    else
        Painter.setPen(palette().color(QPalette::Active, QPalette::Text));
    const Qt::Alignment Horizontal = FAlignment == taRightJustify ? Qt::AlignRight
                                     : FAlignment == taCenter    ? Qt::AlignHCenter
                                                                 : Qt::AlignLeft;
    // Clipping keeps a long display text inside the frame.
    Painter.setClipRect(Box);
    Painter.drawText(Box, int(Horizontal | Qt::AlignVCenter), DisplayText());
}

// --- TCurrencyEdit -----------------------------------------------------------

TCurrencyEdit::TCurrencyEdit(QWidget *Parent)
    : TCustomNumEdit(Parent)
{
    SetDisplayFormat(DefaultDisplayFormat());
}

QString TCurrencyEdit::DefaultDisplayFormat()
{
    const TFormatSettings &S = FormatSettings();
    QString Symbol;
    for (QChar C : S.CurrencyString) {
        if (C == QLatin1Char(',') || C == QLatin1Char('.'))
            Symbol += QLatin1Char('\'') + QString(C) + QLatin1Char('\'');
        else
            Symbol += C;
    }
    // The leading "," asks for thousands grouping.
    QString Format = QStringLiteral(",0.") + QString(S.CurrencyDecimals, QLatin1Char('0'));
    // CurrencyFormat 0 to 3 puts the symbol before or after, without or with a space; any other
    // value leaves it out. "$" with 0 and two decimals gives "$,0.00;-$,0.00".
    switch (S.CurrencyFormat) {
    case 0:
        Format = Symbol + Format;
        break;
    case 1:
        Format = Format + Symbol;
        break;
    case 2:
        Format = Symbol + QLatin1Char(' ') + Format;
        break;
    case 3:
        Format = Format + QLatin1Char(' ') + Symbol;
        break;
    }
    return Format + QStringLiteral(";-") + Format;
}
