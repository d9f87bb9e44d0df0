/*
 * Keeps the caption that every box uses: a title set through SetTitle wins, and otherwise the
 * executable's name is used. ErrorText turns an exception into box text. QuitOnTerminationSignals
 * links the process's termination requests to the Qt event loop, at most once per process.
 */
#include "Application.h"

#include "Exception.h"
#include "OSProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QSocketNotifier>

namespace {
QString &TitleOverride()
{
    // This is a function-local static, so it is built on first use, even when SetTitle runs before
    // main().
    static QString Value;
    return Value;
}
} // namespace

namespace Application {

void QuitOnTerminationSignals()
{
    static bool Watched = false;
    const int Requests = OSProcess::TerminationRequests();
    // A negative descriptor means there is nothing to watch. Watched stays false in that case, so
    // a later call can try again.
    if (Watched || Requests < 0)
        return;
    Watched = true;
    auto *Notifier = new QSocketNotifier(Requests, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(Notifier, &QSocketNotifier::activated, QCoreApplication::instance(), []() {
        OSProcess::TakeTerminationRequests();
        // Not quit(): that asks each window to close, and a question that
        // refuses to close without an answer would keep the program running.
        QCoreApplication::exit(0);
    });
}

QString Title()
{
    // An empty title restores the default. For "/opt/x/Quillet.bin" the default is "Quillet".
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
    // "Disque plein" becomes "Disque plein.". "Fait." and "Erreur (42)" are left as they are,
    // because '.' and ')' do not sort after '.'.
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
