#pragma once
// The amount field: TCustomNumEdit, the numeric edit, and TCurrencyEdit, which
// publishes its settings and takes its default display format from the
// regional currency settings.
//
// While focused the box shows and edits the edit form of Value ("0.##" with
// two decimal places); unfocused it paints the display form (DisplayFormat)
// placed by Alignment. Typed characters that would not leave a number are
// dropped with a beep. The text becomes Value when Value is read and when the
// field is left.

#include "FloatText.h"
#include "ToolEdit.h"

#include <QString>
#include <functional>

class TCustomNumEdit : public TCustomComboEdit {
    Q_OBJECT

public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)

    explicit TCustomNumEdit(QWidget *Parent = nullptr);

    // Reading takes in the edit text first (unreadable: MinValue), silently.
    Extended Value();
    void SetValue(Extended NewValue);
    // The edit text, unchanged.
    QString Text() const { return text(); }
    // Reads the text as an amount; raises EConvertError when it cannot. Not a
    // stored setting: a form never writes it while it is being loaded.
    void SetText(const QString &NewText);
    // Writes the empty text: Value 0, held within the bounds.
    void Clear();

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool BeepOnError() const { return FBeepOnError; }
    void SetBeepOnError(bool Value) { FBeepOnError = Value; }
    bool CheckOnExit() const { return FCheckOnExit; }
    void SetCheckOnExit(bool Value) { FCheckOnExit = Value; }
    unsigned DecimalPlaces() const { return FDecimalPlaces; }
    void SetDecimalPlaces(unsigned Value);
    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &Value);
    // Kept for stored forms; the edit text is not reformatted while typing.
    bool FormatOnEditing() const { return FFormatOnEditing; }
    void SetFormatOnEditing(bool Value) { FFormatOnEditing = Value; }
    Extended MaxValue() const { return FMaxValue; }
    void SetMaxValue(Extended Value);
    Extended MinValue() const { return FMinValue; }
    void SetMinValue(Extended Value);
    bool ZeroEmpty() const { return FZeroEmpty; }
    void SetZeroEmpty(bool Value);

    // The text painted while the field has not the focus: Value in
    // DisplayFormat, or in the general format with 15 digits when it is empty.
    QString DisplayText() const;
    // True between gaining and losing the focus; chooses what is painted.
    bool Focused() const { return FFocused; }

    // Runs when the field has been left with a readable amount within bounds.
    void SetOnExit(std::function<void()> Handler) { FOnExit = std::move(Handler); }

    // Takes the edit text in as Value; raises EConvertError when unreadable.
    void UpdateData();
    // Raises ERangeError when the edit text's amount lies outside the bounds.
    void CheckRange();
    // The edit form of Value again, all selected.
    void Reset();
    // Pastes the clipboard; an unreadable result is undone with a beep.
    void Paste();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void inputMethodEvent(QInputMethodEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;

private:
    // How the thousands separators of a trimmed text stand: each followed by
    // exactly three digits up to the next separator or the end (Whole), a
    // last group still short at the end (Open), or neither (Broken).
    enum class TGrouping { Whole, Open, Broken };
    static TGrouping GroupingOf(const QString &Text);
    // The text as the conversion reads it: trimmed, thousands separators
    // removed, "." and "," as decimal separator, "" as "0" and "-" as "-0".
    // Raises the conversion error when its groups are not whole.
    QString TextToValText(const QString &Source) const;
    // The same steps, after the trimming, for a text whose groups were checked.
    static QString GroupsRemoved(QString Text);
    QString EditFormat() const;
    Extended CheckValue(Extended NewValue, bool RaiseOnError) const;
    bool IsValidChar(QChar Key) const;
    void TypeChar(QChar Key);
    void DataChanged();
    void SetFocused(bool Value);
    void AfterPaste(const QString &Before);
    void Refused();

    TAlignment FAlignment = taRightJustify;
    bool FBeepOnError = true;
    bool FCheckOnExit = false;
    unsigned FDecimalPlaces = 2;
    QString FDisplayFormat;
    bool FFormatOnEditing = false;
    Extended FMaxValue = 0;
    Extended FMinValue = 0;
    Extended FValue = 0;
    bool FZeroEmpty = true;
    bool FFocused = false;
    std::function<void()> FOnExit;
};

class TCurrencyEdit : public TCustomNumEdit {
    Q_OBJECT
    // The published settings, in the order a stored form applies them.
    // Amounts pass as double: forms store them so.
    Q_PROPERTY(TCustomNumEdit::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
    Q_PROPERTY(bool BeepOnError READ BeepOnError WRITE SetBeepOnError)
    Q_PROPERTY(bool CheckOnExit READ CheckOnExit WRITE SetCheckOnExit)
    Q_PROPERTY(unsigned DecimalPlaces READ DecimalPlaces WRITE SetDecimalPlaces)
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)
    Q_PROPERTY(bool FormatOnEditing READ FormatOnEditing WRITE SetFormatOnEditing)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(double MaxValue READ MaxValueAsDouble WRITE SetMaxValueAsDouble)
    Q_PROPERTY(double MinValue READ MinValueAsDouble WRITE SetMinValueAsDouble)
    Q_PROPERTY(double Value READ ValueAsDouble WRITE SetValueAsDouble)
    Q_PROPERTY(bool ZeroEmpty READ ZeroEmpty WRITE SetZeroEmpty)

public:
    explicit TCurrencyEdit(QWidget *Parent = nullptr);

    // ",0.00 €;-,0.00 €" under French settings: from the regional currency
    // symbol, its position and the currency decimals.
    static QString DefaultDisplayFormat();
    // A form stores DisplayFormat only when it differs from the default.
    bool IsFormatStored() const { return DisplayFormat() != DefaultDisplayFormat(); }

private:
    double MaxValueAsDouble() const { return double(MaxValue()); }
    void SetMaxValueAsDouble(double Value) { SetMaxValue(Value); }
    double MinValueAsDouble() const { return double(MinValue()); }
    void SetMinValueAsDouble(double Value) { SetMinValue(Value); }
    double ValueAsDouble() { return double(Value()); }
    void SetValueAsDouble(double NewValue) { SetValue(NewValue); }
};
