#pragma once

#include "Notch/DelayedJob.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class AgentStore;
struct AgentSession;
class LiveActivitySource;
class NotchGeometry;
class NotchModel;
class NotchWindowController;
class NotchWindowLayer;
class QQmlApplicationEngine;
class QQuickWindow;
class QtScreenInfo;
class TrayMenu;
class UpdateController;
class UsageStore;
class X11DesktopWindows;
class X11PointerMonitor;
class NotchTab;

// The composition root of the notch application: creates every store once, runs the launch
// sequence, wires the agent store's callbacks, and offers the entry points that open windows.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    // The running delegate; none in the command-line modes.
    static AppDelegate* shared();

    void launch();

    NotchModel& model() { return *m_model; }
    AgentStore& agents() { return *m_agents; }
    UsageStore& usage() { return *m_usage; }
    UpdateController& updates() { return *m_updates; }
    NotchWindowController* notch() const { return m_notch.get(); }

    // The views' entry points: a tap on the closed notch, the open notch's menu button.
    Q_INVOKABLE void expandFromTap();
    Q_INVOKABLE void showMenu(int x, int y);

    void openSettings(const std::optional<QString>& page = std::nullopt);
    void newWidget();
    void showWelcome(int attempt);
    void openFeedback(bool bug);

    // The reaction to an agent that newly needs the user: sound, then a 4-second peek.
    void agentNeedsUser();
    const DelayedJob& peekCollapse() const { return m_peekCollapse; }

    static constexpr int kPeekMs = 4000;

private:
    void registerDefaults();
    void clearAnswers();
    bool buildNotch();
    void wireCallbacks();
    void feedLive();
    void openWindow(const QString& id);
    std::optional<NotchTab> preferredTab() const;

    // Stores, in the order they are created.
    std::unique_ptr<NotchModel> m_model;
    std::unique_ptr<AgentStore> m_agents;
    std::unique_ptr<UsageStore> m_usage;
    std::unique_ptr<UpdateController> m_updates;
    std::unique_ptr<LiveActivitySource> m_live;
    std::unique_ptr<NotchGeometry> m_geometry;

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QtScreenInfo> m_screens;
    std::unique_ptr<X11PointerMonitor> m_pointer;
    std::unique_ptr<X11DesktopWindows> m_desktop;
    std::unique_ptr<NotchWindowLayer> m_layer;
    std::unique_ptr<NotchWindowController> m_notch;
    std::unique_ptr<TrayMenu> m_tray;
    QPointer<QQuickWindow> m_window;
    DelayedJob m_peekCollapse { this };
};
