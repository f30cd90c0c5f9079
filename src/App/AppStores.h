#pragma once

#include "Views/ViewStores.h"

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class ClipCycler;
class NotchWindowController;
class QuickToolsServices;
class ShotCapture;

// What the stores' records ask of the running application: what exists only once it launched
// (the notch's controller, the clip cycler) and the windows it opens.
class AppShell {
public:
    virtual ~AppShell() = default;
    virtual bool launched() const = 0;
    // The notch window's controller; none before the launch, and none without a display.
    virtual NotchWindowController* notch() = 0;
    virtual ClipCycler* clipCycler() = 0;
    virtual void showWelcome() = 0;
    virtual void newWidget() = 0;
};

// The desktop behind the screen tools: the region capture of screenshots, and the quick tools'
// colour picker, region capture, clipboard and QR codec. This desktop's own where null.
struct AppDesktop {
    ShotCapture* capture = nullptr;
    QuickToolsServices* tools = nullptr;
};

// The command line of `brask _render-tab`, as a store's render preparation reads it.
class RenderOptions {
public:
    virtual ~RenderOptions() = default;
    // An option's value (`--q TEXT`), empty when not given.
    virtual QString option(const char* name) const = 0;
};

class AppStores;

// A store type's identity in the table, also for a type only declared where it is asked for.
template <class T>
struct StoreKey {
    static constexpr char key = 0;
    static const void* of() { return &key; }
    // Its name in a message, read from the compiler's name of this function.
    static const char* name() { return __PRETTY_FUNCTION__; }
};

// One store of the application, as one record of the store table (AppStores.cpp): its type, how
// it is made from the stores it needs (each made by an earlier record), and what it offers: to
// the views (a singleton of the Halvane module), a start at the launch, and a preparation for
// `brask _render-tab`, which makes the store fresh and draws a tab that reads it.
struct StoreRecord {
    // When the store is made: with the application, or as the launch builds the notch's engine.
    enum class Phase { app,
                       launch };

    const void* type; // StoreKey<T>::of()
    QString name; // the type's name: the views' and the renders' name for it
    std::vector<const void*> needs;
    Phase phase = Phase::app;
    std::function<std::shared_ptr<void>(AppStores&)> make;
    // The made store under its own type, for the views; null: the views don't read it.
    ViewStores::Store (*forViews)(void*) = nullptr;
    // Run in table order once the launch built the notch; null: nothing to start.
    std::function<void(void*)> start;
    // Gets a fresh store ready to draw its tab; null: it is drawn as made.
    std::function<void(QObject&, const RenderOptions&)> render;

    // A record of `T`, made by `make(stores, needs…)`, which returns a pointer that converts to
    // `std::shared_ptr<T>` (a `std::unique_ptr` of it or of a subclass).
    template <class T, class... Needs, class Make>
    static StoreRecord of(Make make)
    {
        StoreRecord r{StoreKey<T>::of(), nameOf<T>(), {StoreKey<Needs>::of()...}, Phase::app, {}, nullptr, {}, {}};
        r.make = [make](auto& stores) -> std::shared_ptr<void> {
            return std::shared_ptr<T>(make(stores, stores.template get<Needs>()...));
        };
        if constexpr (std::is_base_of_v<QObject, T>)
            r.forViews = [](void* made) { return ViewStores::Store(static_cast<T*>(made)); };
        return r;
    }
    // Not offered to the views.
    StoreRecord hidden() &&
    {
        forViews = nullptr;
        return std::move(*this);
    }
    StoreRecord atLaunch() &&
    {
        phase = Phase::launch;
        return std::move(*this);
    }
    template <class T, class Start>
    StoreRecord starts(Start start) &&
    {
        this->start = [start](void* made) { start(*static_cast<T*>(made)); };
        return std::move(*this);
    }
    template <class T, class Prepare>
    StoreRecord rendered(Prepare prepare) &&
    {
        render = [prepare](QObject& made, const RenderOptions& options) { prepare(static_cast<T&>(made), options); };
        return std::move(*this);
    }

    template <class T>
    static QString nameOf()
    {
        if constexpr (std::is_base_of_v<QObject, T>)
            return QString::fromLatin1(T::staticMetaObject.className());
        else
            return QString::fromLatin1(typeid(T).name());
    }
};

// The application's stores, made by walking the store table in its order: each record is handed
// the stores it needs, made before it. They live as long as this set, and go in the reverse order.
class AppStores {
public:
    AppStores(AppShell& shell, const AppDesktop& desktop);
    ~AppStores();
    AppStores(const AppStores&) = delete;
    AppStores& operator=(const AppStores&) = delete;

    // Every record, in the order the stores are made.
    static const std::vector<StoreRecord>& table();
    // The record of the store the views know by that type name; null if none.
    static const StoreRecord* record(const QString& name);

    // Makes the launch's stores (the notch's engine is being built).
    void makeLaunched();
    // Starts every made store whose record starts it, in the table's order.
    void start();

    // The store of type `T`; the process stops, naming it, when no record made one.
    template <class T>
    T& get() const
    {
        return *static_cast<T*>(find(StoreKey<T>::of(), StoreKey<T>::name()));
    }
    // Every made store the views may read.
    ViewStores views() const;

    AppShell& shell;
    const AppDesktop desktop;

private:
    void* find(const void* type, const char* name) const;
    void make(StoreRecord::Phase phase);

    struct Made {
        const StoreRecord* record;
        std::shared_ptr<void> store;
    };
    std::vector<Made> m_made;
};
