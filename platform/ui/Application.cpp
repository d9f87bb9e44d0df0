#include "Application.h"

#include "Exception.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace {
QString &TitleOverride()
{
    static QString Value;
    return Value;
}
} // namespace

namespace Application {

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
