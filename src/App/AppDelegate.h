#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

#include "App/AppStores.h"
#include "Notch/AppActions.h"
#include "Views/AppWindow.h"

class ClipCycler;
class ClipCyclerLinks;
class HotKey;
class NotchInput;
class NotchPeek;
class NotchWindowController;
class NotchPanel;
class PointerMonitor;
class DesktopWindows;
class QJsonObject;
class QQmlApplicationEngine;
class QQuickWindow;
class QUrl;
class QWindow;
class QtScreenInfo;
class TrayMenu;
class NotchPanel;
class PointerMonitor;
class DesktopWindows;
class QJsonObject;

// The composition root of the notch application: makes its stores from the store table
// (`AppStores`), runs the launch sequence, wires the stores to each other and to the notch's
// window, opens the app's other windows and quits.
class AppDelegate final : public QObject, public AppShell {
    Q_OBJECT
public:
    using Desktop = AppDesktop;

    AppDelegate()
        : AppDelegate(Desktop{})
    {
    }
    explicit AppDelegate(const Desktop& desktop);
    ~AppDelegate() override;

    // Runs the application: until then its command bar lists nothing, and its settings, feedback
    // and welcome links open nothing.
    void launch();

    // The application's store of type `T`, as its record in the store table made it.
    template <class T>
    T& store() const
    {
        return m_stores->get<T>();
    }
    NotchWindowController* notch() override { return m_notch.get(); }
    bool launched() const override { return m_launched; }
    ClipCycler* clipCycler() override { return m_clipCycler.get(); }

    // The app actions the views, the tray and links reach the application by.
    void perform(AppActions::AppAction action, const QString& tabKey = {});

    // Links of the "halvane" scheme, from a second launch or the command line.
    void openUrls(const QList<QUrl>& urls);

    void openSettings(const std::optional<QString>& page = std::nullopt);
    void newWidget() override;
    void showWelcome() override;
    void openFeedback(bool bug);
    // Closes the notch, ends the fresh-shot announcement, loads a readable picture and brings
    // the editor forward; an unreadable file still opens the editor on what it had.
    void openEditor(const std::optional<QString>& file);

    // The reaction to an agent that newly needs the user: sound, then a 4-second peek.
    void agentNeedsUser();

private:
    bool buildNotch();
    void wireCallbacks();
    void remindFromCLI(const QJsonObject& payload);
    void openWindow(AppWindow window);
    void releaseWithEditor(QWindow* window);
    // Gives back what views no longer shown left behind: their script objects, compiled views no
    // longer in use, the unreferenced images of `window` when given, and the heap pages all of
    // them freed.
    void giveBackMemory(QQuickWindow* window = nullptr);
    void showWindow(AppWindow window);
    void openUrl(const QUrl& url);
    void toggleNotch();
    void laterHotkey();
    void registerHotKeys();
    void wireOpenNotch();
    void wireActions();
    void expandFromTap();
    void tabAction(AppActions::AppAction action, const QString& tabKey);

    bool m_launched = false;
    std::unique_ptr<AppStores> m_stores;

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QtScreenInfo> m_screens;
    std::unique_ptr<PointerMonitor> m_pointer;
    std::unique_ptr<DesktopWindows> m_desktop;
    std::unique_ptr<NotchPanel> m_layer;
    class NotchHost;
    std::unique_ptr<NotchHost> m_notchHost;
    std::unique_ptr<NotchWindowController> m_notch;
    std::unique_ptr<NotchPeek> m_peek;
    std::unique_ptr<TrayMenu> m_tray;
    std::unique_ptr<NotchInput> m_input;
    std::unique_ptr<HotKey> m_hotKey;
    std::unique_ptr<HotKey> m_laterHotKey;
    std::unique_ptr<ClipCyclerLinks> m_clipLinks; // the history and the notch as the clip cycler sees them
    std::unique_ptr<ClipCycler> m_clipCycler;
    QPointer<QQuickWindow> m_window;
};
