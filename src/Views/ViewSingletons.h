#pragma once

#include <QMetaObject>
#include <QString>

class QObject;
class QQmlEngine;

// The stores reach the views as typed singletons of the Halvane module, declared by a
// halvane_qml() line beside each store's library. Each engine has its own instances, so the
// application and every off-screen render (several in one test process) hand their own stores to
// their own engine (ViewStores).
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

// Stops the process, naming the store a view read that its engine was never handed: a harness or
// render that forgets one fails there and then, not later on a null singleton.
[[noreturn]] void notHanded(const char* name);

// The singleton's instance for a store the engine's owner must hand over.
template <class Store>
Store* given(QQmlEngine* engine, const char* name)
{
    if (Store* store = instance<Store>(engine))
        return store;
    notHanded(name);
}

// The instance handed over, or else one the engine makes and owns (a type with no state to share).
template <class Store>
Store* givenOrOwn(QQmlEngine* engine)
{
    if (Store* store = instance<Store>(engine))
        return store;
    return new Store;
}

// A store the views read that its engine's owner must hand over, by the name the views know it by.
struct Handed {
    const QMetaObject* type;
    const char* name;
};

} // namespace ViewSingletons
