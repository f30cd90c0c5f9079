#include "App/SettingsOpener.h"

#include <QGuiApplication>
#include <QWindow>

namespace SettingsOpener {

namespace {

    OpenWindow& action()
    {
        static OpenWindow open;
        return open;
    }

} // namespace

void setOpenWindow(OpenWindow open) { action() = std::move(open); }

bool canOpenWindows() { return bool(action()); }

void open(const QString& id)
{
    // A window whose object name begins with the id counts as that scene's window.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->objectName().startsWith(id)) {
            window->raise();
            window->requestActivate();
            return;
        }
    }
    if (action())
        action()(id);
}

} // namespace SettingsOpener
