/*
 * Holds one owner's stores and registers them as singletons of a QML engine. missing() checks the
 * set by class name against the list of stores the views may read. provideAll() insists on a
 * complete set before it calls provide(), while provide() alone accepts a partial one.
 */
#include "Views/ViewStores.h"

#include "Views/ViewSingletons.h"
#include "halvane_views_qml_types.h"

ViewStores::ViewStores(std::initializer_list<Store> stores)
{
    for (const Store& store : stores)
        add(store);
}

QObject* ViewStores::store(const char* typeName) const
{
    // Climbing the superclasses lets a subclass answer for its base's name.
    for (const Store& given : m_stores)
        for (const QMetaObject* m = given.type; m; m = m->superClass())
            if (qstrcmp(m->className(), typeName) == 0)
                return given.instance;
    return nullptr;
}

QObject* ViewStores::make(const char* typeName, QObject* parent)
{
    // Here the name must match the listed type itself; superclasses aren't tried.
    for (const ViewSingletons::Handed& handed : ViewSingletons::handedOver())
        if (qstrcmp(handed.type->className(), typeName) == 0)
            return handed.type->newInstance(Q_ARG(QObject*, parent));
    return nullptr;
}

QStringList ViewStores::missing() const
{
    QStringList out;
    for (const ViewSingletons::Handed& handed : ViewSingletons::handedOver())
        if (!store(handed.type->className()))
            out << QLatin1String(handed.name);
    return out;
}

void ViewStores::provide(QQmlEngine& engine) const
{
    for (const Store& store : m_stores)
        ViewSingletons::provide(engine, *store.type, store.instance);
}

void ViewStores::provideAll(QQmlEngine& engine) const
{
    if (const QStringList lacking = missing(); !lacking.isEmpty())
        qFatal("The views' engine wasn't handed %s", qPrintable(lacking.join(QStringLiteral(", "))));
    provide(engine);
}
