#include "Agents/Hooks/CodexHooks.h"

#include "Agents/Hooks/ConfigFile.h"
#include "Agents/Hooks/HookInstaller.h"
#include "Agents/Hooks/JsonTree.h"
#include "Agents/Hooks/TomlDocument.h"
#include "Support/Paths.h"

#include <QFile>

#include <algorithm>

namespace CodexHooks {

namespace {

struct Event {
    const char* name;
    bool matcher;
    int timeout;
};

// Codex waits for a hook as long as its timeout says (ten minutes when none is given), except at
// the end of a session, where it allows at most `sessionEndLimit` seconds: a longer timeout is cut
// to that, with a warning Codex shows in every session. Ours stay within both.
constexpr Event events[] = {
    {"SessionStart", false, 5},
    {"SessionEnd", false, sessionEndLimit},
    {"UserPromptSubmit", false, 5},
    {"PreToolUse", true, 5},
    {"PostToolUse", true, 5},
    {"PermissionRequest", true, permissionTimeout},
    {"Stop", false, 5},
};

const QString configStart
    = QStringLiteral("# Added by Halvane: Codex's hooks that tell the notch what it does and let it answer approvals.");
const QString configEnd = QStringLiteral("# End of Halvane's Codex hooks.");

// Codex runs the command with a shell: the path is single-quoted so nothing in it is expanded.
QString command() { return HookInstaller::shellQuoted(Paths::hook()) + QStringLiteral(" codex"); }

bool isOurEvent(const QString& name)
{
    return std::any_of(std::begin(events), std::end(events), [&](const Event& e) { return name == QLatin1String(e.name); });
}

QStringList linesOf(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

// The lines of our block in config.toml: the first and last index, or nothing.
std::optional<std::pair<qsizetype, qsizetype>> configBlock(const QStringList& lines)
{
    const qsizetype first = lines.indexOf(configStart);
    if (first < 0)
        return std::nullopt;
    const qsizetype last = lines.indexOf(configEnd, first);
    if (last < 0)
        return std::nullopt;
    return std::pair{first, last};
}

struct Hooks {
    std::optional<QByteArray> bytes; // nothing: no file
    JsonTree tree = JsonTree::object();
};

Result<Hooks> readJson()
{
    const QString path = jsonPath();
    auto bytes = ConfigFile::read(path);
    if (!bytes)
        return std::unexpected(bytes.error());
    Hooks hooks{*bytes, JsonTree::object()};
    if (!*bytes || (*bytes)->trimmed().isEmpty())
        return hooks;
    auto tree = JsonTree::parse(**bytes);
    if (!tree || !tree->isObject())
        return fail(QStringLiteral("Couldn't parse %1. Fix the JSON and try again.").arg(path));
    const JsonTree* events = tree->member(QStringLiteral("hooks"));
    if (events && !events->isObject())
        return fail(QStringLiteral("Couldn't change the hooks in %1: its \"hooks\" isn't an object. Fix it and try again.").arg(path));
    hooks.tree = std::move(*tree);
    return hooks;
}

bool codexGroupHasOurs(const JsonTree& group)
{
    const JsonTree* hooks = group.isObject() ? group.member(QStringLiteral("hooks")) : nullptr;
    return hooks && hooks->isArray() && std::any_of(hooks->items().cbegin(), hooks->items().cend(), HookInstaller::isOurs);
}

bool hasTimeout(const JsonTree& entry, int timeout)
{
    const JsonTree* current = entry.member(QStringLiteral("timeout"));
    return current && current->value().isDouble() && current->value().toDouble() == timeout;
}

// Our entries of an event's groups set to the event's timeout where an older version wrote
// another; the user's are left as they are. Whether any was changed.
bool bringUpToDate(JsonTree& groups, const Event& event)
{
    bool changed = false;
    for (JsonTree& group : groups.items()) {
        JsonTree* hooks = group.isObject() ? group.member(QStringLiteral("hooks")) : nullptr;
        if (!hooks || !hooks->isArray())
            continue;
        for (JsonTree& entry : hooks->items()) {
            if (!HookInstaller::isOurs(entry) || hasTimeout(entry, event.timeout))
                continue;
            entry.set(QStringLiteral("timeout"), JsonTree::from(event.timeout));
            changed = true;
        }
    }
    return changed;
}

JsonTree ourCodexGroup(const Event& event)
{
    JsonTree entry = JsonTree::object();
    entry.set(QStringLiteral("type"), JsonTree::from(QStringLiteral("command")));
    entry.set(QStringLiteral("command"), JsonTree::from(command()));
    entry.set(QStringLiteral("timeout"), JsonTree::from(event.timeout));
    JsonTree group = JsonTree::object();
    if (event.matcher)
        group.set(QStringLiteral("matcher"), JsonTree::from(QStringLiteral("*")));
    JsonTree hooks = JsonTree::array();
    hooks.items().append(entry);
    group.set(QStringLiteral("hooks"), hooks);
    return group;
}

// What the file held before our last change, from the copy kept beside it.
std::optional<std::pair<QByteArray, JsonTree>> saved()
{
    const auto bytes = ConfigFile::read(ConfigFile::backupPath(jsonPath()));
    if (!bytes || !*bytes)
        return std::nullopt;
    auto tree = JsonTree::parse(**bytes);
    if (!tree || !tree->isObject())
        return std::nullopt;
    return std::pair{**bytes, std::move(*tree)};
}

// The user's bytes when `after` is what the file held before our last change, so that taking
// ours out gives back the file as it was written, not just its JSON.
QByteArray bytesFor(const JsonTree& after)
{
    if (const auto before = saved(); before && before->second == after)
        return before->first;
    return after.pretty();
}

Result<void> writeJson(const Hooks& before, const JsonTree& after)
{
    const QString path = jsonPath();
    const QByteArray bytes = bytesFor(after); // before the copy is replaced
    if (before.bytes) {
        if (before.tree == after)
            return {};
        if (auto saved = ConfigFile::backup(path, *before.bytes); !saved)
            return saved;
    }
    return ConfigFile::write(path, bytes, 0600);
}

} // namespace

QString jsonPath() { return Paths::codexHome() + QStringLiteral("/hooks.json"); }

bool belongInConfig(const QString& config)
{
    const auto document = TomlDocument::read(config, Paths::codexConfig());
    if (!document)
        return false;
    // Our `[[hooks.<Event>]]` tables can only join hooks written as such tables: an event's
    // list written inline or as a plain table can't grow by another header.
    for (const TomlDocument::Entry& entry : document->topLevel())
        if (entry.key.first() == QLatin1String("hooks"))
            return false;
    bool tables = false;
    for (const TomlDocument::Table& table : document->tables()) {
        if (table.key.first() != QLatin1String("hooks"))
            continue;
        if (table.key.size() == 1) {
            for (const QStringList& key : table.keys)
                if (isOurEvent(key.first()))
                    return false;
        } else if (!table.array && isOurEvent(table.key.at(1))) {
            return false;
        } else if (table.array) {
            tables = true;
        }
    }
    return tables;
}

bool inConfig(const QString& config) { return configBlock(linesOf(config)).has_value(); }

namespace {

QStringList configLines()
{
    QStringList block{configStart};
    for (const Event& event : events) {
        const QString name = QLatin1String(event.name);
        block << QStringLiteral("[[hooks.%1]]").arg(name);
        if (event.matcher)
            block << QStringLiteral("matcher = \"*\"");
        block << QStringLiteral("[[hooks.%1.hooks]]").arg(name) << QStringLiteral("type = \"command\"")
              << QStringLiteral("command = ") + TomlDocument::quoted(command())
              << QStringLiteral("timeout = %1").arg(event.timeout);
    }
    block << configEnd;
    return block;
}

} // namespace

bool staleInConfig(const QString& config)
{
    const QStringList lines = linesOf(config);
    const auto block = configBlock(lines);
    return block && lines.mid(block->first, block->second - block->first + 1) != configLines();
}

QString addedToConfig(const QString& config)
{
    const QStringList block = configLines();
    if (const auto at = configBlock(linesOf(config))) {
        if (!staleInConfig(config))
            return config;
        // An older version's block: ours written anew where it stands.
        QStringList lines = config.split(u'\n');
        lines.remove(at->first, at->second - at->first + 1);
        for (qsizetype i = 0; i < block.size(); ++i)
            lines.insert(at->first + i, block.at(i));
        return lines.join(u'\n');
    }
    // At the end, where new tables capture none of the user's keys, after a blank line; a file
    // without a final line feed keeps going without one, so taking the block out gives it back.
    const QString text = block.join(u'\n');
    if (config.isEmpty())
        return text + u'\n';
    if (config.endsWith(u'\n'))
        return config + u'\n' + text + u'\n';
    return config + u'\n' + text;
}

QString removedFromConfig(const QString& config)
{
    const auto block = configBlock(linesOf(config));
    if (!block)
        return config;
    QStringList lines = config.split(u'\n');
    auto [first, last] = *block;
    if (first > 0 && lines.at(first - 1).isEmpty())
        --first;
    lines.remove(first, last - first + 1);
    return lines.join(u'\n');
}

bool inJson()
{
    const auto hooks = readJson();
    if (!hooks || !hooks->bytes)
        return false;
    const JsonTree* lists = hooks->tree.member(QStringLiteral("hooks"));
    if (!lists)
        return false;
    return std::all_of(std::begin(events), std::end(events), [&](const Event& event) {
        const JsonTree* groups = lists->member(QLatin1String(event.name));
        return groups && groups->isArray() && std::any_of(groups->items().cbegin(), groups->items().cend(), codexGroupHasOurs);
    });
}

bool staleInJson()
{
    const auto hooks = readJson();
    const JsonTree* lists = hooks ? hooks->tree.member(QStringLiteral("hooks")) : nullptr;
    if (!lists || !lists->isObject())
        return false;
    return std::any_of(std::begin(events), std::end(events), [&](const Event& event) {
        const JsonTree* groups = lists->member(QLatin1String(event.name));
        JsonTree copy = groups && groups->isArray() ? *groups : JsonTree::array();
        return bringUpToDate(copy, event);
    });
}

Result<void> installJson()
{
    auto hooks = readJson();
    if (!hooks)
        return std::unexpected(hooks.error());
    JsonTree tree = hooks->tree;
    const JsonTree* existing = tree.member(QStringLiteral("hooks"));
    JsonTree lists = existing ? *existing : JsonTree::object();
    for (const Event& event : events) {
        const QString name = QLatin1String(event.name);
        const JsonTree* current = lists.member(name);
        if (current && !current->isArray())
            return fail(QStringLiteral("Couldn't add hooks to %1: its \"%2\" hooks aren't a list. Fix it and try again.")
                            .arg(jsonPath(), name));
        JsonTree groups = current ? *current : JsonTree::array();
        if (std::any_of(groups.items().cbegin(), groups.items().cend(), codexGroupHasOurs))
            bringUpToDate(groups, event);
        else
            groups.items().append(ourCodexGroup(event));
        lists.set(name, groups);
    }
    tree.set(QStringLiteral("hooks"), lists);
    if (!(tree == hooks->tree))
        ConfigFile::rememberOriginal(jsonPath(), hooks->bytes);
    return writeJson(*hooks, tree);
}

Result<void> uninstallJson()
{
    auto hooks = readJson();
    if (!hooks)
        return std::unexpected(hooks.error());
    if (!hooks->bytes)
        return {};
    JsonTree tree = hooks->tree;
    const JsonTree* existing = tree.member(QStringLiteral("hooks"));
    if (!existing)
        return {};
    JsonTree lists = *existing;
    // A list that held only ours goes, unless the user had it, empty, before we added to it.
    const auto before = saved();
    const JsonTree* listsBefore = before ? before->second.member(QStringLiteral("hooks")) : nullptr;
    const auto hadList = [&](const QString& name) { return listsBefore && listsBefore->isObject() && listsBefore->member(name); };
    bool removedAny = false;
    for (const QString& name : lists.keys()) {
        JsonTree groups = *lists.member(name);
        if (!groups.isArray() || std::none_of(groups.items().cbegin(), groups.items().cend(), codexGroupHasOurs))
            continue; // the user's own, empty or not
        QList<JsonTree> kept;
        for (JsonTree group : groups.items()) {
            if (codexGroupHasOurs(group)) {
                JsonTree* entries = group.member(QStringLiteral("hooks"));
                entries->items().removeIf(HookInstaller::isOurs);
                if (entries->items().isEmpty())
                    continue;
            }
            kept << group;
        }
        removedAny = true;
        groups.items() = kept;
        if (kept.isEmpty() && !hadList(name))
            lists.remove(name);
        else
            lists.set(name, groups);
    }
    if (!removedAny)
        return {};
    JsonTree left = tree;
    left.set(QStringLiteral("hooks"), lists);
    const auto restored = ConfigFile::restoreOriginal(jsonPath(), *hooks->bytes, ConfigFile::sameJson(left, JsonTree::object()));
    if (!restored)
        return std::unexpected(restored.error());
    if (*restored)
        return {};
    if (lists.isEmpty() && before && !listsBefore)
        tree.remove(QStringLiteral("hooks"));
    else
        tree.set(QStringLiteral("hooks"), lists);
    // A file we made, left with nothing in it, goes: every change to a file of the user's
    // leaves a backup beside it.
    const bool ours = !QFile::exists(ConfigFile::backupPath(jsonPath()));
    if (ours && lists.isEmpty() && tree.keys() == QStringList{QStringLiteral("hooks")}) {
        if (!QFile::remove(jsonPath()))
            return std::unexpected(ConfigFile::failure(QStringLiteral("remove"), jsonPath()));
        return {};
    }
    return writeJson(*hooks, tree);
}

} // namespace CodexHooks
