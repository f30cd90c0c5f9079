#include "Views/ViewSingletons.h"

#include <QHash>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The module's static plugin; linking this file brings the Halvane module with it.
Q_IMPORT_QML_PLUGIN(HalvanePlugin)

namespace ViewSingletons {

namespace {

// Types are keyed by their meta-object.
using Instances = QHash<const void*, QPointer<QObject>>;

struct EngineInstances {
    Instances typed;
};

// Every engine's instances, dropped with the engine.
QHash<const QQmlEngine*, EngineInstances>& byEngine()
{
    static QHash<const QQmlEngine*, EngineInstances> map;
    return map;
}

EngineInstances& of(QQmlEngine& engine)
{
    if (!byEngine().contains(&engine))
        QObject::connect(&engine, &QObject::destroyed, [key = &engine] { byEngine().remove(key); });
    return byEngine()[&engine];
}

QObject* cppOwned(QObject* instance)
{
    if (instance)
        QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

} // namespace

void provide(QQmlEngine& engine, const QMetaObject& type, QObject* instance)
{
    Instances& typed = of(engine).typed;
    // A test's subclass of a store still answers for the store's type.
    for (const QMetaObject* m = &type; m && m != &QObject::staticMetaObject; m = m->superClass())
        typed.insert(m, instance);
}

QObject* instance(QQmlEngine* engine, const QMetaObject& type)
{
    return cppOwned(byEngine().value(engine).typed.value(&type));
}

void notHanded(const char* name)
{
    qFatal("A view read %s, which its engine was never handed: give it with the engine's other stores "
           "(ViewStores, OffscreenRenderer::Options::singletons)",
           name);
}

} // namespace ViewSingletons
