/*
 * Finds an agent's application icon as an image among the applications installed on this machine.
 * icon() answers from a cache keyed by kind and calls find() on a miss. find() turns the kind into
 * bundle ids, then tries a picture in the resources folder (codex) and the icons named by desktop
 * entries. A failed search is cached too, so an application installed later shows no icon until
 * the process restarts.
 */
#include "Agents/AgentLogos.h"

#include "Platform/Apps/AppIds.h"
#include "Platform/Apps/DesktopEntries.h"
#include "Platform/Screen/ShownImage.h"

#include <QFileInfo>
#include <QHash>
#include <QIcon>

namespace AgentIcons {

namespace {

constexpr int iconSide = 256;

QStringList bundlesOf(AgentKind kind)
{
    switch (kind) {
    case AgentKind::claude:
        return {"com.anthropic.claudefordesktop"};
    case AgentKind::codex:
        return {"com.openai.codex", "com.openai.chat"};
    case AgentKind::opencode:
        return {"ai.opencode.desktop"};
    case AgentKind::cursor:
        return {"com.todesktop.230313mzl4w4u92"};
    default:
        return {};
    }
}

// The application's own icon: its desktop file's Icon, a path or a name in the icon theme.
std::optional<QImage> desktopIcon(const QString& bundleId)
{
    const auto app = AppIds::forBundle(bundleId);
    if (!app)
        return std::nullopt;
    for (const QString& id : app->desktopIds) {
        const auto entry = DesktopEntries::find(id);
        if (!entry || entry->icon.isEmpty())
            continue;
        // A value that isn't an absolute path is a theme name. A name the theme doesn't know gives
        // a null image, and the loop goes on to the next desktop id.
        const QIcon icon = QFileInfo(entry->icon).isAbsolute() ? QIcon(entry->icon) : QIcon::fromTheme(entry->icon);
        const QImage image = icon.pixmap(iconSide, iconSide).toImage();
        if (!image.isNull())
            return image;
    }
    return std::nullopt;
}

std::optional<QImage> find(AgentKind kind)
{
    const QStringList bundles = bundlesOf(kind);
    // The picture in the resources folder wins: both bundles are searched for it before either
    // desktop entry is asked.
    if (kind == AgentKind::codex) {
        for (const QString& bundle : bundles)
            if (const auto dir = AgentLogos::resources(bundle)) {
                const QImage image = ShownImage::eightBit(QImage(*dir + QStringLiteral("/icon-codex-dark-color.png")));
                if (!image.isNull())
                    return image;
            }
    }
    for (const QString& bundle : bundles)
        if (auto image = desktopIcon(bundle))
            return image;
    return std::nullopt;
}

} // namespace

std::optional<QImage> icon(AgentKind kind)
{
    static QHash<AgentKind, std::optional<QImage>> cache;
    if (const auto it = cache.constFind(kind); it != cache.constEnd())
        return *it;
    const auto found = find(kind);
    cache.insert(kind, found);
    return found;
}

} // namespace AgentIcons
