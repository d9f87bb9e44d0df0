/*
 * A base component with no extra stored properties unless a subclass declares them.
 */
#include "Component.h"

TComponent::TComponent(QObject *Owner)
    : QObject(Owner)
{
}

void TComponent::DefineProperties(TFiler &)
{
}
