#pragma once
// Answers modal windows from the test: an action is queued for the next modal
// window that opens, and runs once that window is the active modal widget.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace Modal {

using Action = std::function<void(QWidget *)>;

// Runs Act on the next modal window that opens (other than the one that is
// active now). Fails the test after TimeoutMs without one.
void WhenShown(Action Act, int TimeoutMs = 30000);

// Common actions.
Action ClickButton(const QString &Text);     // the visible push button with that text
Action PressKey(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
Action CloseWindow();                        // a close request, as from the window manager

// Clicks Button on the next modal window; the returned text becomes that
// window's text once it has been answered.
std::shared_ptr<QString> Answer(const QString &Button, int TimeoutMs = 30000);

// The text of a message box or of the label-like children of a modal window.
QString TextOf(QWidget *Window);

} // namespace Modal
