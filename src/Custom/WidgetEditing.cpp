/*
 * Moves widget folders to the Trash and words the question asked before that. remove copies what
 * it needs from the widget, asks, hands the folder's last path component to trash, and rescans the
 * store once the move has succeeded. trash builds the path again under the widgets folder, so a
 * name is all it takes from its caller.
 */
#include "Custom/WidgetEditing.h"

#include "Custom/CustomWidget.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetManifest.h"
#include "Platform/Files/Trash.h"
#include "Support/Paths.h"

#include <QFileInfo>

namespace WidgetEditing {

Result<void> trash(const QString& name)
{
    const QString dir = Paths::widgets() + QLatin1Char('/') + name;
    // A folder without a regular widget.json file is refused like an unknown name, before anything
    // moves.
    if (!WidgetPaths::isPlainName(name) || !QFileInfo(dir + QStringLiteral("/widget.json")).isFile())
        return fail(QStringLiteral("No widget named %1.").arg(name));
    if (const auto moved = Trash::move(dir); !moved)
        return fail(QStringLiteral("Couldn't move %1 to the Trash: %2").arg(name, moved.error().message));
    // The state goes second, so a failed first move leaves both folders in place.
    const QString state = Paths::widgetState() + QLatin1Char('/') + name;
    if (QFileInfo::exists(state))
        (void)Trash::move(state);
    return {};
}

QString removalQuestion(const QString& title) { return QStringLiteral("Remove “%1”?").arg(title); }

QString removalDetail(const QString& dir, const QString& home)
{
    QString shown = dir;
    // Replacing an empty string would insert "~" around every character.
    if (!home.isEmpty())
        shown.replace(home, QStringLiteral("~"));
    return QStringLiteral("Its folder (%1) moves to the Trash. You can put it back from there.").arg(shown);
}

void remove(const CustomWidget& widget, CustomWidgetStore& store, RemovalUi* ui)
{
    if (!ui)
        return;
    // The modal question runs an event loop, in which a rescan may replace the widget object.
    const QString dir = widget.dir();
    const QString title = widget.title();
    ui->collapse();
    if (!ui->confirm(removalQuestion(title), removalDetail(dir, Paths::home())))
        return;
    const auto trashed = trash(QFileInfo(dir).fileName());
    if (!trashed) {
        ui->alert(trashed.error().message);
        return;
    }
    store.scan();
}

} // namespace WidgetEditing
