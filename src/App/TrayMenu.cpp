#include "App/TrayMenu.h"

#include "Notch/AppActions.h"
#include "Support/Log.h"
#include "Support/Symbols.h"

#include <QApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

TrayMenu::TrayMenu(AppActions& actions, bool notchShown, bool toggleKeyHeld, QObject* parent)
    : QObject(parent)
    , m_actions(actions)
    , m_menu(new QMenu)
{
    build(toggleKeyHeld);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        Log::line(notchShown ? QStringLiteral("no tray host is running; the menu opens from the open notch")
                             : QStringLiteral("no tray host is running: the settings open with "
                                              "`halvane halvane://settings`"));
        return;
    }
    m_tray = new QSystemTrayIcon(this);
    m_tray->setIcon(QPixmap::fromImage(
        Symbols::render(QStringLiteral("rectangle.topthird.inset.filled"), QSize(22, 22), Qt::white)));
    m_tray->setToolTip(QStringLiteral("Halvane"));
    m_tray->setContextMenu(m_menu);
    m_tray->show();
}

TrayMenu::~TrayMenu() { delete m_menu; }

void TrayMenu::build(bool toggleKeyHeld)
{
    // A separator closes the notch's own group, the window group, and the updates and feedback one.
    using A = AppActions::AppAction;
    for (const A action : AppActions::in(AppActions::Place::Tray)) {
        if (action == A::NewWidget || action == A::CheckForUpdates || action == A::Quit)
            m_menu->addSeparator();
        const AppActions::Row& row = AppActions::row(action);
        QAction* entry = m_menu->addAction(row.title, this, [this, action] { m_actions.perform(action); });
        entry->setData(QVariant::fromValue(action));
        // A key shown here must work from here. The desktop draws the tray's menu on most
        // desktops, where the open notch's keys (New Widget, Settings, Quit) reach nothing: only
        // the global key, when the app holds it, works whatever has the keyboard.
        if (action == A::Toggle && toggleKeyHeld)
            entry->setShortcut(QKeySequence(row.shortcut));
    }
}
