#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The application in front, by name, as the clipboard history records it: the desktop file
// Name of the active window's application (found by its WM_CLASS, or on a Wayland compositor that
// tells the active window, by its application id), else the window's class.
namespace FrontApplication {

// None when there is no active window (no X11 display, nothing focused).
std::optional<QString> name();

// A window's WM_CLASS (instance, class); none when it has none or can't be read.
std::optional<std::pair<QString, QString>> windowClass(uint32_t window);

// One installed application, as the match needs it.
struct Desktop {
    QString id; // "org.gnome.Terminal.desktop"
    QString name; // its localized Name
    QString startupWMClass; // StartupWMClass, often empty
};

// The name for a window of WM_CLASS (instance, class): an application whose StartupWMClass is
// the class or the instance, else one whose desktop id (without ".desktop", or its last
// dotted part) is either of them, all compared without case; else the class itself.
std::optional<QString> match(const QString& instance, const QString& windowClass, const QList<Desktop>& apps);

} // namespace FrontApplication
