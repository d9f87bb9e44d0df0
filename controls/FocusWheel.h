#pragma once
// The wheel belongs to the control the user is in: over any other control it
// scrolls what lies beneath (the window, the log pane's parent) and changes
// nothing, so a regime, a day or an amount never moves without a click.

class QWidget;

// From now on Control takes the wheel only while it has the focus, and the
// wheel no longer gives it the focus. One shared filter serves every control.
void WheelOnlyWhenFocused(QWidget *Control);
