/*
 * Runs actions on modal windows by polling for them. WhenShown starts a 10 ms timer owned by the
 * application; the timer keeps firing inside a dialog's own event loop, so it can act on a dialog
 * that blocks the test. It runs the action once a new visible modal widget is active, or fails the
 * test after the timeout. Pending counts waits still queued, and UnexpectedWindows reads it to
 * tell an awaited window from a stray one. Answer builds on WhenShown, TextOf and ClickButton, and
 * fills a shared string that the caller reads after the call that opened the window returns.
 */
#include "support/Modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace Modal {

namespace {

// Waits queued and not yet run: a modal window that opens meanwhile is expected.
int Pending = 0;

// The failure is reported at this helper's file and line, not the caller's. Closing the window
// ends its event loop, so the blocked call returns and the test carries on.
void Fail(const QString &Message, QWidget *Window)
{
    QTest::qFail(qPrintable(Message), __FILE__, __LINE__);
    if (Window)
        Window->close();
}

} // namespace

void WhenShown(Action Act, int TimeoutMs)
{
    // Captured so that a modal already open at the call is not taken for the new one. This matters
    // when an action queues the next wait from inside a dialog. The QPointer turns null if that
    // window is destroyed.
    QPointer<QWidget> Before = QApplication::activeModalWidget();
    auto *Timer = new QTimer(qApp);
    Timer->setObjectName(QStringLiteral("Modal::WhenShown"));
    // Shared by the copies of the lambda. Each tick adds a nominal 10 ms, not measured time, so a
    // busy event loop stretches the real wait. With TimeoutMs 5000, the 500th tick still returns
    // (5000 <= 5000) and the 501st gives up.
    auto Elapsed = std::make_shared<int>(0);
    Timer->setInterval(10);
    // Counted before the timer starts, so a window that opens at once is seen as awaited by
    // UnexpectedWindows.
    ++Pending;
    QObject::connect(Timer, &QTimer::timeout, qApp, [=]() {
        *Elapsed += 10;
        QWidget *Modal = QApplication::activeModalWidget();
        const bool Shown = Modal && Modal != Before.data() && Modal->isVisible();
        if (!Shown && *Elapsed <= TimeoutMs)
            return;
        // The timer is stopped before the action runs, so an action that opens another dialog
        // cannot be re-entered by this same timer. The timer is deleted later because this code
        // runs inside its own slot.
        Timer->stop();
        Timer->deleteLater();
        // Pending drops before the action runs. If that action opens another window that nothing
        // waits for, the filter then flags it.
        --Pending;
        if (Shown)
            Act(Modal);
        else
            Fail(QStringLiteral("Modal::WhenShown: no modal window appeared within %1 ms").arg(TimeoutMs), nullptr);
    });
    Timer->start();
}

void CancelPending()
{
    // Only direct children of the application carrying this object name are found. Inactive ones
    // have already fired and decremented Pending, so they are skipped.
    const auto Timers = qApp->findChildren<QTimer *>(QStringLiteral("Modal::WhenShown"), Qt::FindDirectChildrenOnly);
    for (QTimer *Timer : Timers) {
        if (!Timer->isActive())
            continue;
        Timer->stop();
        Timer->deleteLater();
        --Pending;
    }
}

Action ClickButton(const QString &Text)
{
    return [Text](QWidget *Window) {
        // The search is recursive and the first visible match wins. Ampersands are removed, so a
        // mnemonic label "&Oui" matches "Oui".
        const auto Buttons = Window->findChildren<QAbstractButton *>();
        for (QAbstractButton *Button : Buttons) {
            if (Button->isVisible() && Button->text().remove(QLatin1Char('&')) == Text) {
                QTest::mouseClick(Button, Qt::LeftButton);
                return;
            }
        }
        Fail(QStringLiteral("Modal::ClickButton: no visible button \"%1\"").arg(Text), Window);
    };
}

Action PressKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    return [Key, Modifiers](QWidget *Window) {
        // The key goes to the focused child when there is one, so it reaches the edit or button
        // that holds focus.
        QWidget *Target = Window->focusWidget() ? Window->focusWidget() : Window;
        QTest::keyClick(Target, static_cast<Qt::Key>(Key), Modifiers);
    };
}

Action CloseWindow()
{
    return [](QWidget *Window) { Window->close(); };
}

std::shared_ptr<QString> Answer(const QString &Button, int TimeoutMs)
{
    auto Text = std::make_shared<QString>();
    WhenShown(
        [Text, Button](QWidget *Window) {
            *Text = TextOf(Window);
            // The text is read before the click, while the window is still open.
            ClickButton(Button)(Window);
        },
        TimeoutMs);
    return Text;
}

QString TextOf(QWidget *Window)
{
    // For a message box this is only its main text; otherwise it is the visible, non-empty labels
    // in child order, one per line.
    if (auto *Box = qobject_cast<QMessageBox *>(Window))
        return Box->text();
    QStringList Parts;
    const auto Labels = Window->findChildren<QLabel *>();
    for (QLabel *Label : Labels)
        if (Label->isVisible() && !Label->text().isEmpty())
            Parts << Label->text();
    return Parts.join(QLatin1Char('\n'));
}

UnexpectedWindows::UnexpectedWindows()
{
    qApp->installEventFilter(this);
}

UnexpectedWindows::~UnexpectedWindows()
{
    qApp->removeEventFilter(this);
}

bool UnexpectedWindows::eventFilter(QObject *Watched, QEvent *Event)
{
    auto *Window = qobject_cast<QWidget *>(Watched);
    // Only show events of top-level modal widgets count, and only while no wait is queued.
    if (Event->type() == QEvent::Show && Pending == 0 && Window && Window->isWindow() && Window->isModal()) {
        // Noted once the window has laid its texts out and runs its own loop.
        QTimer::singleShot(0, Window, [this, Window] {
            // Bound to Window, so the call is dropped if the window is destroyed first. Texts
            // accumulate across every stray window.
            FTexts << TextOf(Window);
            Fail(QStringLiteral("unexpected modal window: %1").arg(FTexts.last()), Window);
        });
    }
    // The event goes on unchanged; the filter only observes.
    return QObject::eventFilter(Watched, Event);
}

} // namespace Modal
