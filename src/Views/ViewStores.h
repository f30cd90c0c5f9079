#pragma once

#include "Views/OffscreenRenderer.h"

#include <QList>
#include <QStringList>

#include <initializer_list>

class QQmlEngine;

// The stores an engine's views read, each under its own type, as one owner hands them over: the
// application gives its engine every store the views may read, and the render commands and the
// test harnesses give an off-screen render the ones its view reads. A view that reads a store its
// engine wasn't handed stops the process at once, naming it.
class ViewStores {
public:
    using Store = OffscreenRenderer::Singleton;

    ViewStores() = default;
    // The stores given; null ones are left out.
    ViewStores(std::initializer_list<Store> stores);

    // A store, under its own type (a typed pointer converts); a null one is left out.
    ViewStores& add(const Store& store)
    {
        if (store.instance)
            m_stores << store;
        return *this;
    }

    // A fresh store of a type the views may read, by its type's name ("AgentStore"), made through
    // its invokable constructor (`Q_INVOKABLE explicit Store(QObject* parent = nullptr)`) as a child
    // of `parent`; null when the views read no such store or it has no such constructor.
    static QObject* make(const char* typeName, QObject* parent);

    // The stores given, each under its own type, for an off-screen render.
    QList<Store> singletons() const { return m_stores; }
    // The store given for that type name ("AgentStore"), a subclass of it included; null if none.
    QObject* store(const char* typeName) const;
    // The names of the stores the views may read that this set lacks.
    QStringList missing() const;

    // Makes the stores given the singletons of `engine`; they must outlive it.
    void provide(QQmlEngine& engine) const;
    // The same for an engine that shows every view (the application's): a store the views may
    // read that the set lacks stops the process before any view is made, naming it.
    void provideAll(QQmlEngine& engine) const;

private:
    QList<Store> m_stores;
};
