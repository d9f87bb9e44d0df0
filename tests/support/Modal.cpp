#include "support/Modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace Modal {

void WhenShown(Action Act, int TimeoutMs)
{
    QPointer<QWidget> Before = QApplication::activeModalWidget();
    auto *Timer = new QTimer(qApp);
    auto Elapsed = std::make_shared<int>(0);
    Timer->setInterval(10);
    QObject::connect(Timer, &QTimer::timeout, qApp, [=]() {
        *Elapsed += 10;
        QWidget *Modal = QApplication::activeModalWidget();
        if (Modal && Modal != Before.data() && Modal->isVisible()) {
            Timer->stop();
            Timer->deleteLater();
            Act(Modal);
            return;
        }
        if (*Elapsed > TimeoutMs) {
            Timer->stop();
            Timer->deleteLater();
            qWarning("Modal::WhenShown: no modal window appeared");
        }
    });
    Timer->start();
}

Action ClickButton(const QString &Text)
{
    return [Text](QWidget *Window) {
        const auto Buttons = Window->findChildren<QAbstractButton *>();
        for (QAbstractButton *Button : Buttons) {
            if (Button->isVisible() && Button->text().remove(QLatin1Char('&')) == Text) {
                QTest::mouseClick(Button, Qt::LeftButton);
                return;
            }
        }
        qWarning("Modal::ClickButton: no visible button \"%s\"", qPrintable(Text));
    };
}

Action PressKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    return [Key, Modifiers](QWidget *Window) {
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
            ClickButton(Button)(Window);
        },
        TimeoutMs);
    return Text;
}

QString TextOf(QWidget *Window)
{
    if (auto *Box = qobject_cast<QMessageBox *>(Window))
        return Box->text();
    QStringList Parts;
    const auto Labels = Window->findChildren<QLabel *>();
    for (QLabel *Label : Labels)
        if (Label->isVisible() && !Label->text().isEmpty())
            Parts << Label->text();
    return Parts.join(QLatin1Char('\n'));
}

} // namespace Modal
