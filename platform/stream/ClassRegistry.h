#pragma once
// The class registry: a stored component stream names the class of each
// component, and only registered classes can be created from it.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// Creates a new instance with no owner.
using TComponentFactory = std::function<std::unique_ptr<QObject>()>;

// Registering a name again replaces its factory.
void RegisterClass(const QString &ClassName, TComponentFactory Factory);

// Registers T under its Qt class name; T is constructible from an owner.
template <class T>
void RegisterClass()
{
    RegisterClass(QString::fromLatin1(T::staticMetaObject.className()),
                  [] { return std::unique_ptr<QObject>(std::make_unique<T>(nullptr)); });
}

bool IsClassRegistered(const QString &ClassName);

// A new instance of the registered class; EStreamError when it is unknown.
std::unique_ptr<QObject> CreateRegisteredComponent(const QString &ClassName);
