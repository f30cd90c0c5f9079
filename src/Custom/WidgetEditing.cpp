#include "Custom/WidgetEditing.h"

#include "Custom/WidgetManifest.h"
#include "Support/Paths.h"

#include <QFile>
#include <QFileInfo>

namespace WidgetEditing {

Result<void> trash(const QString& name)
{
    const QString dir = Paths::widgets() + QLatin1Char('/') + name;
    if (!WidgetPaths::isPlainName(name) || !QFileInfo(dir + QStringLiteral("/widget.json")).isFile())
        return fail(QStringLiteral("No widget named %1.").arg(name));
    QFile folder(dir);
    if (!folder.moveToTrash())
        return fail(QStringLiteral("Couldn't move %1 to the Trash: %2").arg(name, folder.errorString()));
    const QString state = Paths::widgetState() + QLatin1Char('/') + name;
    if (QFileInfo::exists(state))
        QFile::moveToTrash(state);
    return {};
}

} // namespace WidgetEditing
