#include "Platform/PasteKeys.h"

#include <X11/keysym.h>

namespace PasteKeys {

namespace {

struct Row {
    const char* windowClass; // either WM_CLASS string
    Stroke stroke;
};

// Terminals only; every other program pastes with Ctrl+V. Editors with a terminal inside (a
// code editor's integrated terminal) are editors here: their window pastes with Ctrl+V.
constexpr Row kTable[] = {
    // xterm's and rxvt's default translations paste PRIMARY on Shift+Insert and have no
    // clipboard key.
    {"xterm", Stroke::ShiftInsert},
    {"uxterm", Stroke::ShiftInsert},
    {"rxvt", Stroke::ShiftInsert},
    {"urxvt", Stroke::ShiftInsert},
    {"rxvt-unicode", Stroke::ShiftInsert},
    // The terminals built on VTE.
    {"gnome-terminal-server", Stroke::CtrlShiftV},
    {"gnome-terminal", Stroke::CtrlShiftV},
    {"org.gnome.Console", Stroke::CtrlShiftV},
    {"kgx", Stroke::CtrlShiftV},
    {"org.gnome.Ptyxis", Stroke::CtrlShiftV},
    {"lxterminal", Stroke::CtrlShiftV},
    {"xfce4-terminal", Stroke::CtrlShiftV},
    {"mate-terminal", Stroke::CtrlShiftV},
    {"tilix", Stroke::CtrlShiftV},
    {"terminator", Stroke::CtrlShiftV},
    {"guake", Stroke::CtrlShiftV},
    {"sakura", Stroke::CtrlShiftV},
    // The others that bind Ctrl+Shift+V to the clipboard.
    {"konsole", Stroke::CtrlShiftV},
    {"yakuake", Stroke::CtrlShiftV},
    {"qterminal", Stroke::CtrlShiftV},
    {"kitty", Stroke::CtrlShiftV},
    {"alacritty", Stroke::CtrlShiftV},
    {"org.wezfurlong.wezterm", Stroke::CtrlShiftV},
    {"com.mitchellh.ghostty", Stroke::CtrlShiftV},
    {"ghostty", Stroke::CtrlShiftV},
    {"dev.warp.Warp", Stroke::CtrlShiftV},
    {"st", Stroke::CtrlShiftV},
    {"st-256color", Stroke::CtrlShiftV},
    // Wayland terminals, and the application ids the terminals above take on Wayland.
    {"foot", Stroke::CtrlShiftV},
    {"footclient", Stroke::CtrlShiftV},
    {"org.gnome.Terminal", Stroke::CtrlShiftV},
    {"org.kde.konsole", Stroke::CtrlShiftV},
    {"org.kde.yakuake", Stroke::CtrlShiftV},
};

} // namespace

Stroke forWindowClass(const QString& instance, const QString& className)
{
    for (const Row& row : kTable) {
        const QLatin1String name(row.windowClass);
        if (instance.compare(name, Qt::CaseInsensitive) == 0 || className.compare(name, Qt::CaseInsensitive) == 0)
            return row.stroke;
    }
    return Stroke::CtrlV;
}

QList<uint32_t> evdevKeys(Stroke stroke)
{
    // Linux input codes: KEY_LEFTCTRL, KEY_LEFTSHIFT, KEY_V, KEY_INSERT.
    constexpr uint32_t ctrl = 29, shift = 42, v = 47, insert = 110;
    switch (stroke) {
    case Stroke::CtrlShiftV:
        return {ctrl, shift, v};
    case Stroke::ShiftInsert:
        return {shift, insert};
    case Stroke::CtrlV:
        break;
    }
    return {ctrl, v};
}

QList<uint32_t> keysyms(Stroke stroke)
{
    switch (stroke) {
    case Stroke::CtrlShiftV:
        return {XK_Control_L, XK_Shift_L, XK_v};
    case Stroke::ShiftInsert:
        return {XK_Shift_L, XK_Insert};
    case Stroke::CtrlV:
        break;
    }
    return {XK_Control_L, XK_v};
}

QString text(Stroke stroke)
{
    switch (stroke) {
    case Stroke::CtrlShiftV:
        return QStringLiteral("Ctrl+Shift+V");
    case Stroke::ShiftInsert:
        return QStringLiteral("Shift+Insert");
    case Stroke::CtrlV:
        break;
    }
    return QStringLiteral("Ctrl+V");
}

} // namespace PasteKeys
