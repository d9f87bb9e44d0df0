#pragma once
// Answers modal windows from the test: an action is queued for the next modal
// window that opens, and runs once that window is the active modal widget.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace Modal {

using Action = std::function<void(QWidget *)>;

// How long a test waits for a window it expects: far more than any window
// here takes to open, far less than a hung run.
constexpr int DefaultTimeoutMs = 5000;

// Runs Act on the next modal window that opens (other than the one that is
// active now). Fails the test after TimeoutMs without one.
void WhenShown(Action Act, int TimeoutMs = DefaultTimeoutMs);

// Drops the waits still queued, without failing: for a test that has seen the
// window it waited for did not come, by the text it answered.
void CancelPending();

// Common actions. One that finds nothing to act on fails the test and closes
// the window, so that the test goes on instead of hanging.
Action ClickButton(const QString &Text);     // the visible push button with that text
Action PressKey(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
Action CloseWindow();                        // a close request, as from the window manager

// Clicks Button on the next modal window; the returned text becomes that
// window's text once it has been answered.
std::shared_ptr<QString> Answer(const QString &Button, int TimeoutMs = DefaultTimeoutMs);

// The text of a message box or of the label-like children of a modal window.
QString TextOf(QWidget *Window);

// While it lives, a modal window that no WhenShown waits for fails the test;
// it is noted and closed, so that the test goes on instead of hanging.
class UnexpectedWindows : public QObject {
public:
    UnexpectedWindows();
    ~UnexpectedWindows() override;
    const QStringList &Texts() const { return FTexts; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QStringList FTexts;
};

} // namespace Modal
