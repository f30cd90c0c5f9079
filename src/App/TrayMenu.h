#pragma once

#include <QObject>
#include <QPointer>

class QMenu;
class QSystemTrayIcon;
class AppActions;

// The menu of the tray icon: the tray's rows of the app actions' table (open the notch, new
// widget, welcome, settings, the widgets folder, updates, feedback and quit). Without a tray host
// the open notch's own menu offers them.
class TrayMenu final : public QObject {
    Q_OBJECT
public:
    // `notchShown`: the notch runs on this session, so its open panel can offer the menu.
    // `toggleKeyHeld`: the app holds the global key that opens the notch, which its entry shows.
    TrayMenu(AppActions& actions, bool notchShown, bool toggleKeyHeld = false, QObject* parent = nullptr);
    ~TrayMenu() override;

    QMenu* menu() const { return m_menu; }
    bool hasTray() const { return m_tray != nullptr; }

private:
    void build(bool toggleKeyHeld);

    AppActions& m_actions;
    QMenu* m_menu = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
};
