#include "Application.h"

#include "Exception.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
QString &TitleOverride()
{
    static QString Value;
    return Value;
}
#ifdef Q_OS_UNIX
// The signal handler may only write to a pipe; the event loop reads it.
int SignalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char Byte = 1;
    [[maybe_unused]] const ssize_t Written = ::write(SignalPipe[1], &Byte, 1);
}
#endif
} // namespace

namespace Application {

void QuitOnTerminationSignals()
{
#ifdef Q_OS_UNIX
    if (SignalPipe[0] >= 0)
        return;
    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *Notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(Notifier, &QSocketNotifier::activated, QCoreApplication::instance(), []() {
        char Bytes[16];
        while (::read(SignalPipe[0], Bytes, sizeof Bytes) > 0) {
        }
        // Not quit(): that asks each window to close, and a question that
        // refuses to close without an answer would keep the program running.
        QCoreApplication::exit(0);
    });
    struct sigaction Action {};
    Action.sa_handler = OnTerminationSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (int Signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(Signal, &Action, nullptr);
#endif
}

QString Title()
{
    if (!TitleOverride().isEmpty())
        return TitleOverride();
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void SetTitle(const QString &Title)
{
    TitleOverride() = Title;
}

QString ErrorText(const std::exception &E)
{
    QString Text = ExceptionMessage(E);
    if (!Text.isEmpty() && Text.back() > QLatin1Char('.'))
        Text += QLatin1Char('.');
    return Text;
}

void ShowException(const std::exception &E)
{
    QMessageBox Box(QMessageBox::Critical, Title(), ErrorText(E), QMessageBox::Ok);
    Box.setObjectName(QStringLiteral("ErrorBox"));
    Box.exec();
}

} // namespace Application

void ShowMessage(const QString &Text)
{
    QMessageBox Box(QMessageBox::NoIcon, Application::Title(), Text, QMessageBox::Ok);
    Box.setObjectName(QStringLiteral("MessageBox"));
    Box.exec();
}
