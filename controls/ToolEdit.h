#pragma once
// TCustomComboEdit: the suite's edit box that can carry a button. The amount
// field uses it without a button, for the edit-box behaviour shared by the
// suite's entry fields: select-all on entry, Enter and Escape offered to the
// window, a MaxLength where 0 means no limit.

#include <QLineEdit>

class TCustomComboEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TCustomComboEdit(QWidget *Parent = nullptr);

    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    // Longest edit text; 0 for no limit.
    int MaxLength() const;
    void SetMaxLength(int Value);

protected:
    void focusInEvent(QFocusEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

    // True for focus changes between the window's controls, false when only
    // the window is (de)activated or a pop-up opens: the field is not left then.
    static bool EntersOrLeaves(const QFocusEvent *Event);

private:
    bool FAutoSelect = true;
};
