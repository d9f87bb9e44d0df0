/*
 * Watches each listed object's destroyed signal so that the list drops it when it is freed
 * elsewhere.
 */
#include "ComponentList.h"

#include <utility>

TComponentList::TComponentList(bool OwnsObjects)
    : FOwnsObjects(OwnsObjects)
{
}

TComponentList::~TComponentList()
{
    // Emptied before deleting, and each object disconnected, so destroyed handlers never touch the
    // list.
    const QList<QObject *> Items = std::exchange(FItems, {});
    for (QObject *Item : Items) {
        disconnect(Item, nullptr, this, nullptr);
        if (FOwnsObjects)
            delete Item;
    }
}

int TComponentList::Add(QObject *Component)
{
    FItems.append(Component);
    connect(Component, &QObject::destroyed, this, [this](QObject *Gone) { FItems.removeAll(Gone); });
    return Count() - 1;
}
