#pragma once

#include "Notch/AppActions.h"
#include "Notch/NotchTab.h"

#include <QList>
#include <QUrl>

#include <optional>

// The "halvane:" links that scripts and other programs use: halvane://close, toggle, settings, cycle,
// jump?pid=<process id>, and any other form with "tab" naming a tab by title or key. The hosts
// are the link keys of the app actions' table.
struct NotchUrl {
    using Action = AppActions::AppAction;

    // None for a link of another scheme.
    std::optional<Action> action;
    // Jump: the process id asked for; absent when missing or not a decimal 32-bit number.
    std::optional<qint32> pid;
    // Open: the tab named; none opens on the preferred tab.
    std::optional<NotchTab> tab;

    static NotchUrl parse(const QUrl& url);
    // A "tab" value to a tab: a built-in by its title without spaces or by its key, otherwise
    // the custom tab of that id (lower-cased), whether or not such a widget exists.
    static NotchTab tabNamed(const QString& value);
    // The session to jump to, by index, among sessions given by their process ids: the first
    // with the wanted id, or with none asked, the first without a process id.
    static std::optional<qsizetype> jumpIndex(const QList<std::optional<qint32>>& pids, std::optional<qint32> wanted);
};
