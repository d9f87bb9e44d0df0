/*
 * One static filter, installed on each control handed to WheelOnlyWhenFocused, returns true for
 * every wheel event that reaches a control without the focus. A focused control gets its wheel
 * events as usual.
 */
#include "FocusWheel.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace {

class TFocusWheelFilter : public QObject {
public:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::Wheel)
            return false;
        auto *Control = static_cast<QWidget *>(Watched);
        if (Control->hasFocus())
            return false;
        // Consumed here but left unaccepted: the application hands it on to the parent.
        Event->ignore();
        return true;
    }
};

TFocusWheelFilter &Filter()
{
    static TFocusWheelFilter Instance;
    return Instance;
}

} // namespace

void WheelOnlyWhenFocused(QWidget *Control)
{
    // WheelFocus would let the wheel itself give the focus; StrongFocus keeps focus by click and
    // Tab only.
    if (Control->focusPolicy() == Qt::WheelFocus)
        Control->setFocusPolicy(Qt::StrongFocus);
    Control->installEventFilter(&Filter());
}
