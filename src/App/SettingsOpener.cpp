#include "App/SettingsOpener.h"

#include <QGuiApplication>
#include <QWindow>

namespace SettingsOpener {

void open(const QString& id, const OpenWindow& create)
{
    // A window whose object name begins with the id counts as that scene's window.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->objectName().startsWith(id)) {
            // A minimized window comes back first; a maximized one stays maximized.
            if (window->windowStates().testFlag(Qt::WindowMinimized))
                window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
            window->raise();
            window->requestActivate();
            return;
        }
    }
    create(id);
}

} // namespace SettingsOpener
