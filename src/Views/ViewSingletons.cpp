#include "Views/ViewSingletons.h"

#include <QHash>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>

// The module's static plugin; linking this file brings the Halvane module with it.
Q_IMPORT_QML_PLUGIN(HalvanePlugin)

namespace ViewSingletons {

namespace {

    using Instances = QHash<QString, QPointer<QObject>>;

    // Every engine's instances, dropped with the engine.
    QHash<const QQmlEngine*, Instances>& byEngine()
    {
        static QHash<const QQmlEngine*, Instances> map;
        return map;
    }

    QObject* lookup(QQmlEngine* engine, const QString& name)
    {
        QObject* instance = byEngine().value(engine).value(name);
        if (instance)
            QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }

} // namespace

void provide(QQmlEngine& engine, const QString& name, QObject* instance)
{
    static QSet<QString> registered;
    if (!registered.contains(name)) {
        registered.insert(name);
        const std::function<QObject*(QQmlEngine*, QJSEngine*)> resolve
            = [name](QQmlEngine* e, QJSEngine*) { return lookup(e, name); };
        qmlRegisterSingletonType<QObject>("Halvane", 1, 0, name.toUtf8().constData(), resolve);
    }
    if (!byEngine().contains(&engine))
        QObject::connect(&engine, &QObject::destroyed, [key = &engine] { byEngine().remove(key); });
    byEngine()[&engine].insert(name, instance);
}

} // namespace ViewSingletons
