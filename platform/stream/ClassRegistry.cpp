/*
 * Keeps one process-wide map from class name to factory; lookups use the exact, case-sensitive
 * name.
 */
#include "ClassRegistry.h"

#include "Exception.h"

#include <QHash>

namespace {
QHash<QString, TComponentFactory> &Registry()
{
    // A function-local static, so the map exists before any registration made during static
    // initialisation.
    static QHash<QString, TComponentFactory> Classes;
    return Classes;
}
} // namespace

void RegisterClass(const QString &ClassName, TComponentFactory Factory)
{
    Registry().insert(ClassName, std::move(Factory));
}

bool IsClassRegistered(const QString &ClassName)
{
    return Registry().contains(ClassName);
}

std::unique_ptr<QObject> CreateRegisteredComponent(const QString &ClassName)
{
    const auto Found = Registry().constFind(ClassName);
    if (Found == Registry().constEnd())
        throw EStreamError(QStringLiteral("Classe %1 introuvable").arg(ClassName));
    return (*Found)();
}
