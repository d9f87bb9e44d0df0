#pragma once
// The framework's exceptions: each carries the message text that reaches the
// user, in French or as the platform or database gave it.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(const QString &Message);
    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FWhat.constData(); }

private:
    QString FMessage;
    QByteArray FWhat;
};

// The framework's error kinds, told apart by callers that catch one of them.
class EConvertError : public Exception { using Exception::Exception; };
class EListError : public Exception { using Exception::Exception; };
class ERangeError : public Exception { using Exception::Exception; };
class EDatabaseError : public Exception { using Exception::Exception; };
class EInOutError : public Exception { using Exception::Exception; };
class EFCreateError : public Exception { using Exception::Exception; };
class EFOpenError : public Exception { using Exception::Exception; };
class EStreamError : public Exception { using Exception::Exception; };

// The message of any exception: ours carry a QString, others an 8-bit text.
QString ExceptionMessage(const std::exception &E);
