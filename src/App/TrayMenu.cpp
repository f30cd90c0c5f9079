#include "App/TrayMenu.h"

#include "App/AppDelegate.h"
#include "App/SettingsOpener.h"
#include "App/UpdateController.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchWindowController.h"
#include "Support/Log.h"
#include "Support/Paths.h"
#include "Support/Symbols.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QUrl>

TrayMenu::TrayMenu(AppDelegate& app, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_menu(new QMenu)
{
    build();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        Log::line(QStringLiteral("no tray host is running; the menu opens from the open notch"));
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

void TrayMenu::build()
{
    const auto ellipsis = QStringLiteral("\u2026");
    QAction* open = m_menu->addAction(QStringLiteral("Open Notch"), this, [this] {
        if (auto* notch = m_app.notch())
            notch->toggle();
    });
    open->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Space")));
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("New Widget") + ellipsis, QKeySequence(QStringLiteral("Ctrl+N")), this,
        [this] { m_app.newWidget(); });
    m_menu->addAction(QStringLiteral("Welcome & Setup") + ellipsis, this, [this] { m_app.showWelcome(0); });
    m_menu->addAction(QStringLiteral("Settings") + ellipsis, QKeySequence(QStringLiteral("Ctrl+,")), this, [this] {
        if (auto* notch = m_app.notch())
            notch->collapse();
        SettingsOpener::open(QStringLiteral("settings"));
    });
    m_menu->addAction(QStringLiteral("Open Widgets Folder"), this, [] {
        QDir().mkpath(Paths::widgets());
        QDesktopServices::openUrl(QUrl::fromLocalFile(Paths::widgets()));
    });
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Check for Updates") + ellipsis, this, [this] {
        m_app.model().flash(QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Updates"),
            m_app.updates().checkForUpdates(), 4.0);
    });
    m_menu->addAction(QStringLiteral("Send Feedback") + ellipsis, this, [this] { m_app.openFeedback(false); });
    m_menu->addAction(QStringLiteral("Report a Bug") + ellipsis, this, [this] { m_app.openFeedback(true); });
    m_menu->addSeparator();
    m_menu->addAction(
        QStringLiteral("Quit Halvane"), QKeySequence(QStringLiteral("Ctrl+Q")), qApp, &QCoreApplication::quit);
}

QStringList TrayMenu::entries(const QStringList& besides) const
{
    QStringList texts;
    for (const QAction* action : m_menu->actions())
        if (!action->isSeparator() && !besides.contains(action->text()))
            texts << action->text();
    return texts;
}

bool TrayMenu::trigger(const QString& text)
{
    for (QAction* action : m_menu->actions())
        if (!action->isSeparator() && action->text() == text) {
            action->trigger();
            return true;
        }
    return false;
}
