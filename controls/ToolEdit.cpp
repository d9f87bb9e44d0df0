#include "ToolEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace {
// QLineEdit's own "no limit".
constexpr int UnlimitedLength = 32767;
}

TCustomComboEdit::TCustomComboEdit(QWidget *Parent)
    : QLineEdit(Parent)
{
}

int TCustomComboEdit::MaxLength() const
{
    return maxLength() >= UnlimitedLength ? 0 : maxLength();
}

void TCustomComboEdit::SetMaxLength(int Value)
{
    setMaxLength(Value <= 0 ? UnlimitedLength : Value);
}

bool TCustomComboEdit::EntersOrLeaves(const QFocusEvent *Event)
{
    return Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason;
}

void TCustomComboEdit::focusInEvent(QFocusEvent *Event)
{
    QLineEdit::focusInEvent(Event);
    if (!EntersOrLeaves(Event))
        return;
    // A click places the caret itself.
    if (FAutoSelect && Event->reason() != Qt::MouseFocusReason)
        selectAll();
    else if (!FAutoSelect)
        deselect();
}

void TCustomComboEdit::keyPressEvent(QKeyEvent *Event)
{
    // Enter goes to the window (its default button) and not into the box.
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        Event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}
