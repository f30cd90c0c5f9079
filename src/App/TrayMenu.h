#pragma once

#include <QObject>
#include <QPointer>

class QMenu;
class QSystemTrayIcon;
class AppDelegate;

// The menu of the tray icon: open the notch, new widget, welcome, settings, the widgets folder,
// updates, feedback and quit. Without a tray host its entries are offered in the open notch's
// own menu (`entries`, `trigger`).
class TrayMenu final : public QObject {
    Q_OBJECT
public:
    explicit TrayMenu(AppDelegate& app, QObject* parent = nullptr);
    ~TrayMenu() override;

    QMenu* menu() const { return m_menu; }
    bool hasTray() const { return m_tray != nullptr; }
    // The texts of the entries, in order, leaving out `besides`.
    QStringList entries(const QStringList& besides) const;
    // Runs the entry with this text; false when there is none.
    bool trigger(const QString& text);

private:
    void build();

    AppDelegate& m_app;
    QMenu* m_menu = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
};
