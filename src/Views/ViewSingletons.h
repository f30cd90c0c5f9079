#pragma once

#include <QMetaObject>
#include <QString>

class QObject;
class QQmlEngine;

// The stores reach the views as typed singletons of the Halvane module (Views/StoreTypes.h).
// Each engine has its own instances, so the application and every off-screen render (several in
// one test process) hand their own stores to their own engine.
namespace ViewSingletons {

// Makes `instance` the singleton of type `type` (and of its base classes up to QObject) in
// `engine`. Call it before the engine compiles a view that uses the type; the instance must
// outlive the engine.
void provide(QQmlEngine& engine, const QMetaObject& type, QObject* instance);

template <class Store>
void provide(QQmlEngine& engine, Store* instance)
{
    provide(engine, Store::staticMetaObject, instance);
}

// The instance given to `engine` for `type`, or null; the engine never takes ownership of it.
QObject* instance(QQmlEngine* engine, const QMetaObject& type);

template <class Store>
Store* instance(QQmlEngine* engine)
{
    return static_cast<Store*>(instance(engine, Store::staticMetaObject));
}

} // namespace ViewSingletons
