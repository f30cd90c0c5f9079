// Cursor: one entry per hook event in ~/.cursor/hooks.json, always the last of its event.
#include "Agents/Hooks/HookInstaller.h"

#include "Agents/Hooks/ConfigFile.h"
#include "Agents/Hooks/JsonTree.h"
#include "Support/Paths.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <algorithm>

namespace HookInstaller {

namespace {

// installCursor adds our entry under each of these names, and cursorInstalled requires all of
// them. A name added here makes existing installations count as not installed until installCursor
// runs again.
constexpr const char* cursorEvents[] = {
    "sessionStart",
    "sessionEnd",
    "beforeSubmitPrompt",
    "postToolUse",
    "afterShellExecution",
    "afterFileEdit",
    "afterAgentResponse",
    "stop",
};

struct CursorHooks {
    // These are kept beside the tree because the backup and the restore need the file's exact
    // bytes, which the tree can't reproduce.
    std::optional<QByteArray> bytes; // nothing: no file
    JsonTree tree = JsonTree::object();
};

// Serves twice: as the starting point when there is no file, and in uninstallCursor as the shape
// that is left when nothing but our own frame remains.
JsonTree emptyHooks()
{
    JsonTree tree = JsonTree::object();
    tree.set(QStringLiteral("version"), JsonTree::from(1));
    tree.set(QStringLiteral("hooks"), JsonTree::object());
    return tree;
}

Result<CursorHooks> readHooks()
{
    const QString path = cursorHooksPath();
    auto bytes = ConfigFile::read(path);
    if (!bytes)
        return std::unexpected(bytes.error());
    if (!*bytes)
        return CursorHooks{std::nullopt, emptyHooks()};
    QJsonParseError error{};
    // This parse is only for its error text, which the message passes on; JsonTree::parse gives no
    // reason when it refuses.
    QJsonDocument::fromJson(**bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(QStringLiteral("Couldn't parse %1: %2.").arg(path, error.errorString()));
    auto tree = JsonTree::parse(**bytes);
    // Stricter than the check above: it also refuses text that Qt accepts but JSON forbids, and a
    // top level that isn't an object.
    if (!tree || !tree->isObject())
        return fail(QStringLiteral("~/.cursor/hooks.json isn't valid JSON, so it wasn't changed."));
    return CursorHooks{*bytes, std::move(*tree)};
}

Result<void> writeHooks(const CursorHooks& before, const JsonTree& after)
{
    const QString path = cursorHooksPath();
    if (before.bytes) {
        // Trees are compared, not bytes, so a file that differs from our output only in layout
        // isn't rewritten.
        if (before.tree == after)
            return {};
        if (auto saved = ConfigFile::backup(path, *before.bytes); !saved)
            return saved;
    }
    return ConfigFile::write(path, after.pretty());
}

JsonTree ourEntry()
{
    JsonTree entry = JsonTree::object();
    // The command is one shell string, so the path is quoted and the agent's name follows as a
    // separate argument.
    entry.set(QStringLiteral("command"), JsonTree::from(shellQuoted(Paths::hook()) + QStringLiteral(" cursor")));
    entry.set(QStringLiteral("timeout"), JsonTree::from(5));
    return entry;
}

// An application is installed when a desktop file names it.
bool appExists(const QString& desktopId)
{
    return !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId + QStringLiteral(".desktop")).isEmpty();
}

} // namespace

QString cursorHooksPath() { return Paths::home() + QStringLiteral("/.cursor/hooks.json"); }

// Either sign is enough: a desktop file, or the ~/.cursor folder when no desktop file is found.
bool cursorAvailable()
{
    return appExists(QStringLiteral("cursor")) || QFileInfo(Paths::home() + QStringLiteral("/.cursor")).isDir();
}

bool cursorInstalled()
{
    const auto hooks = readHooks();
    if (!hooks || !hooks->bytes)
        return false;
    const JsonTree* events = hooks->tree.member(QStringLiteral("hooks"));
    if (!events || !events->isObject())
        return false;
    for (const char* name : cursorEvents) {
        const JsonTree* list = events->member(QLatin1String(name));
        // One event without our entry makes the whole answer false, so a partial installation is
        // reported as not installed.
        if (!list || !list->isArray() || std::none_of(list->items().begin(), list->items().end(), isOurs))
            return false;
    }
    return true;
}

Result<void> installCursor()
{
    installScript();
    auto hooks = readHooks();
    if (!hooks)
        return std::unexpected(hooks.error());
    // Edits go to a copy, as the tree that was read is needed below to tell whether anything
    // changed.
    JsonTree tree = hooks->tree;
    if (!tree.member(QStringLiteral("version")))
        tree.set(QStringLiteral("version"), JsonTree::from(1));
    const JsonTree* existing = tree.member(QStringLiteral("hooks"));
    JsonTree events = existing && existing->isObject() ? *existing : JsonTree::object();
    for (const char* name : cursorEvents) {
        const JsonTree* current = events.member(QLatin1String(name));
        JsonTree list = current && current->isArray() ? *current : JsonTree::array();
        // Removing before appending leaves exactly one entry of ours, at the end, however many
        // there were. A second install therefore yields an equal tree and writes nothing.
        list.items().removeIf(isOurs);
        list.items().append(ourEntry());
        events.set(QLatin1String(name), list);
    }
    tree.set(QStringLiteral("hooks"), events);
    // The original is remembered before the write replaces it, and only when there is a change to
    // write.
    if (!(tree == hooks->tree))
        ConfigFile::rememberOriginal(cursorHooksPath(), hooks->bytes);
    return writeHooks(*hooks, tree);
}

Result<void> uninstallCursor()
{
    auto hooks = readHooks();
    if (!hooks)
        return std::unexpected(hooks.error());
    if (!hooks->bytes)
        return {}; // nothing to take out, and nothing is created
    JsonTree tree = hooks->tree;
    const JsonTree* existing = tree.member(QStringLiteral("hooks"));
    if (!existing || !existing->isObject())
        return {};
    JsonTree events = *existing;
    // keys() returns a list of its own, so members can be removed from `events` while looping. All
    // events are visited, not just those in cursorEvents, so entries of ours under other names go
    // too.
    for (const QString& name : events.keys()) {
        JsonTree list = *events.member(name);
        if (!list.isArray())
            continue; // not ours to judge
        // The count tells whether we had an entry here. A list without one is left alone, even an
        // empty one, so only lists that our removal emptied are dropped.
        if (list.items().removeIf(isOurs) == 0)
            continue; // the user's own, empty or not
        if (list.items().isEmpty())
            events.remove(name);
        else
            events.set(name, list);
    }
    tree.set(QStringLiteral("hooks"), events);
    // Nothing of ours was found, so the file isn't touched.
    if (tree == hooks->tree)
        return {};
    const auto restored = ConfigFile::restoreOriginal(cursorHooksPath(), *hooks->bytes,
                                                      ConfigFile::sameJson(tree, emptyHooks()));
    if (!restored)
        return std::unexpected(restored.error());
    // When the original was put back, writing the edited tree would overwrite it.
    if (*restored)
        return {};
    return writeHooks(*hooks, tree);
}

} // namespace HookInstaller
