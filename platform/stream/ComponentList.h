#pragma once
// The framework's component list: components in order of addition, freed with
// the list when it owns them. A listed component freed elsewhere leaves the
// list by itself, so the list never holds a dangling pointer.

#include <QList>
#include <QObject>

class TComponentList : public QObject {
    Q_OBJECT
public:
    explicit TComponentList(bool OwnsObjects = true);
    ~TComponentList() override;

    int Add(QObject *Component);
    int Count() const { return static_cast<int>(FItems.size()); }
    QObject *Items(int Index) const { return FItems.at(Index); }

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

private:
    QList<QObject *> FItems;
    bool FOwnsObjects;
};
