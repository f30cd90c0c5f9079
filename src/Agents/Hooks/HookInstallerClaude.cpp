// Claude Code: one hook group per event in settings.json, each running the hook script.
#include "Agents/Hooks/HookInstaller.h"

#include "Agents/Hooks/ConfigFile.h"
#include "Agents/Hooks/HookScript.h"
#include "Agents/Hooks/JsonTree.h"
#include "Support/Paths.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace HookInstaller {

namespace {

struct ClaudeEvent {
    const char* name;
    bool matcher;
    int timeout;
};

// PermissionRequest waits as long as the hook script waits for an answer from the notch.
constexpr ClaudeEvent claudeEvents[] = {
    {"SessionStart", false, 5},
    {"SessionEnd", false, 5},
    {"UserPromptSubmit", false, 5},
    {"PreToolUse", true, 5},
    {"PostToolUse", true, 5},
    {"PermissionRequest", true, 600},
    {"Notification", false, 5},
    {"Stop", false, 5},
};

// The settings as read, and the tree we edit.
struct Settings {
    // Nothing when there was no file, which differs from an empty file: writeSettings backs up the
    // latter but has nothing to copy for the former.
    std::optional<QByteArray> bytes;
    JsonTree tree = JsonTree::object();
};

Result<Settings> readSettings()
{
    const QString path = Paths::claudeSettings();
    auto bytes = ConfigFile::read(path);
    if (!bytes)
        return std::unexpected(bytes.error());
    Settings settings{*bytes, JsonTree::object()};
    // A missing or blank file counts as an empty object, so an install can start from it. Text
    // that doesn't parse is an error instead, which keeps it from being overwritten.
    if (!*bytes || (*bytes)->trimmed().isEmpty())
        return settings;
    auto tree = JsonTree::parse(**bytes);
    if (!tree || !tree->isObject())
        return fail(QStringLiteral("Couldn't parse %1. Fix the JSON and try again.").arg(path));
    settings.tree = std::move(*tree);
    return settings;
}

// Writes the edited settings, backing up the old file first; nothing when nothing changed.
Result<void> writeSettings(const Settings& before, const JsonTree& after)
{
    const QString path = Paths::claudeSettings();
    if (before.bytes) {
        // Trees are compared, not text, so a file that merely differs in spacing from pretty()
        // isn't rewritten.
        if (before.tree == after)
            return {};
        if (auto saved = ConfigFile::backup(path, *before.bytes); !saved)
            return saved;
    }
    return ConfigFile::write(path, after.pretty(), 0600);
}

// Any other shape answers false rather than failing. True also means the group is an object whose
// "hooks" is a list, which uninstallClaude relies on when it edits the group.
bool groupHasOurs(const JsonTree& group)
{
    if (!group.isObject())
        return false;
    const JsonTree* hooks = group.member(QStringLiteral("hooks"));
    if (!hooks || !hooks->isArray())
        return false;
    for (const JsonTree& entry : hooks->items())
        if (entry.isObject() && isOurs(entry))
            return true;
    return false;
}

JsonTree ourGroup(const ClaudeEvent& event)
{
    // /bin/sh runs the command: the path is single-quoted so nothing in it is expanded.
    QJsonObject entry{{QStringLiteral("type"), QStringLiteral("command")},
                      {QStringLiteral("command"), shellQuoted(Paths::hook()) + QStringLiteral(" claude")},
                      {QStringLiteral("timeout"), event.timeout}};
    JsonTree group = JsonTree::object();
    if (event.matcher)
        group.set(QStringLiteral("matcher"), JsonTree::from(QStringLiteral("*")));
    // QJsonObject sorts its keys (command, timeout, type), so `entry` serves as a lookup and the
    // members are copied to the tree one by one.
    JsonTree hooks = JsonTree::array();
    hooks.items().append(JsonTree::object());
    // Members in the order Claude Code writes them.
    for (const char* key : {"type", "command", "timeout"})
        hooks.items().first().set(QLatin1String(key), JsonTree::from(entry.value(QLatin1String(key))));
    group.set(QStringLiteral("hooks"), hooks);
    return group;
}

// Which of the containers we add to held nothing before, per settings file ("hooks" for the hooks
// object, "hooks/<event>" for an event's list). Once our entries are gone, an empty list of the
// user's reads the same as one we made; this record is how the user's stays.
namespace StoodEmpty {

QString file() { return Paths::root() + QStringLiteral("/claude-empty-before.json"); }

QJsonObject all() { return ConfigFile::readRecord(file()); }

QStringList load(const QString& settings)
{
    QStringList names;
    for (const QJsonValue& name : all().value(settings).toArray())
        names << name.toString();
    return names;
}

void save(const QString& settings, const QStringList& names)
{
    QJsonObject record = all();
    // With nothing to note and nothing to clear, no record file is created.
    if (names.isEmpty() && !record.contains(settings))
        return;
    if (names.isEmpty())
        record.remove(settings);
    else
        record.insert(settings, QJsonArray::fromStringList(names));
    ConfigFile::saveRecord(file(), record);
}

} // namespace StoodEmpty

// The timeouts upgradeClaude sets, which must agree with claudeEvents: if they differed, an
// upgrade would change entries a fresh install has just written. Events outside that table get 5
// as well.
int timeoutFor(const QString& event) { return event == QLatin1String("PermissionRequest") ? 600 : 5; }

} // namespace

bool claudeInstalled()
{
    const auto bytes = ConfigFile::read(Paths::claudeSettings());
    if (!bytes || !*bytes)
        return false;
    const QString text = QString::fromUtf8(**bytes);
    // Bytes that aren't valid UTF-8 are replaced on decoding, so encoding again gives something
    // else and the answer is false.
    return text.toUtf8() == **bytes && text.contains(marker);
}

// Adds our group after the user's own in each event's list that has none of ours. The work is done
// on copies, so a "hooks" or event of the wrong type ends the call with the settings file
// untouched.
Result<void> installClaude()
{
    installScript();
    auto settings = readSettings();
    if (!settings)
        return std::unexpected(settings.error());
    const QString path = Paths::claudeSettings();
    JsonTree tree = settings->tree;
    const JsonTree* existing = tree.member(QStringLiteral("hooks"));
    if (existing && !existing->isObject())
        return fail(QStringLiteral("Couldn't add hooks to %1: its \"hooks\" isn't an object. Fix it and try again.").arg(path));
    JsonTree hooks = existing ? *existing : JsonTree::object();
    QStringList stoodEmpty = StoodEmpty::load(path);
    const auto note = [&](const QString& name, const JsonTree* before) {
        // Drop an earlier note first, so a name appears once at most and reflects the list as it
        // is now. With "Stop": [] before the install, "hooks/Stop" is noted; a missing or filled
        // list isn't.
        stoodEmpty.removeAll(name);
        if (before && before->isEmpty())
            stoodEmpty << name;
    };

    for (const ClaudeEvent& event : claudeEvents) {
        const QString name = QLatin1String(event.name);
        const JsonTree* current = hooks.member(name);
        if (current && !current->isArray())
            return fail(QStringLiteral("Couldn't add hooks to %1: its \"%2\" hooks aren't a list. Fix it and try again.")
                            .arg(path, name));
        JsonTree groups = current ? *current : JsonTree::array();
        // One entry of ours anywhere in the list is enough, so installing twice adds no duplicate.
        // Skipping also keeps the event's note from the earlier install, though the list is no
        // longer empty.
        if (std::any_of(groups.items().cbegin(), groups.items().cend(), groupHasOurs))
            continue; // its timeout is upgradeClaude()'s business
        note(QStringLiteral("hooks/") + name, current);
        groups.items().append(ourGroup(event));
        hooks.set(name, groups);
    }
    // `existing` points into `tree`, so it has to be looked at before set() replaces that member.
    note(QStringLiteral("hooks"), existing);
    tree.set(QStringLiteral("hooks"), hooks);
    if (tree == settings->tree)
        return {};
    // This has to come before writeSettings, whose backup replaces the copy beside the file:
    // rememberOriginal may still need what that copy held.
    ConfigFile::rememberOriginal(path, settings->bytes);
    if (auto written = writeSettings(*settings, tree); !written)
        return written;
    // Saved once the settings are written, so a failed write leaves the earlier notes in place.
    StoodEmpty::save(path, stoodEmpty);
    return {};
}

// Takes our entries out of a copy of the tree, then prefers the recorded original bytes over
// writing the edited tree. Events of any name are searched, not just those in claudeEvents.
Result<void> uninstallClaude()
{
    auto settings = readSettings();
    if (!settings)
        return std::unexpected(settings.error());
    const QString path = Paths::claudeSettings();
    JsonTree tree = settings->tree;
    const JsonTree* existing = tree.member(QStringLiteral("hooks"));
    if (!existing || !existing->isObject())
        return {};
    JsonTree hooks = *existing;
    const QStringList stoodEmpty = StoodEmpty::load(path);

    // Only what held our entry is taken out: the user's own groups and events, empty or
    // not, stay as they were.
    bool removedAny = false;
    for (const QString& name : hooks.keys()) {
        JsonTree groups = *hooks.member(name);
        if (!groups.isArray())
            continue;
        QList<JsonTree> kept;
        bool removedHere = false;
        for (JsonTree group : groups.items()) {
            if (!groupHasOurs(group)) {
                kept << group;
                continue;
            }
            // groupHasOurs has checked the shape, so this pointer isn't null. `group` is a copy;
            // it reaches the result through `kept`.
            JsonTree* entries = group.member(QStringLiteral("hooks"));
            entries->items().removeIf([](const JsonTree& entry) { return entry.isObject() && isOurs(entry); });
            removedHere = true;
            if (!entries->items().isEmpty())
                kept << group;
        }
        if (!removedHere)
            continue;
        removedAny = true;
        groups.items() = kept;
        // An emptied list goes along with its key, unless it was noted as empty before the
        // install: then "Stop": [] is put back.
        if (kept.isEmpty() && !stoodEmpty.contains(QStringLiteral("hooks/") + name))
            hooks.remove(name);
        else
            hooks.set(name, groups);
    }
    if (!removedAny)
        return {};
    if (hooks.isEmpty() && !stoodEmpty.contains(QStringLiteral("hooks")))
        tree.remove(QStringLiteral("hooks"));
    else
        tree.set(QStringLiteral("hooks"), hooks);
    // If the original says the same as what is left, empty lists and objects aside, its exact
    // bytes return, spacing included. False means there is no usable record or the content
    // differs, and the edited tree is written instead.
    const auto restored = ConfigFile::restoreOriginal(path, settings->bytes.value_or(QByteArray()),
                                                      ConfigFile::sameJson(tree, JsonTree::object()));
    if (!restored)
        return std::unexpected(restored.error());
    if (!*restored)
        if (auto written = writeSettings(*settings, tree); !written)
            return written;
    StoodEmpty::save(path, {});
    return {};
}

bool claudeNeedsUpgrade()
{
    const auto settings = readSettings();
    if (!settings)
        return false;
    const JsonTree* hooks = settings->tree.member(QStringLiteral("hooks"));
    const JsonTree* groups = hooks && hooks->isObject() ? hooks->member(QStringLiteral("PermissionRequest")) : nullptr;
    if (!groups || !groups->isArray())
        return false;
    for (const JsonTree& group : groups->items()) {
        const JsonTree* entries = group.isObject() ? group.member(QStringLiteral("hooks")) : nullptr;
        if (!entries || !entries->isArray())
            continue;
        for (const JsonTree& entry : entries->items()) {
            if (!entry.isObject() || !isOurs(entry))
                continue;
            const JsonTree* timeout = entry.member(QStringLiteral("timeout"));
            const QJsonValue value = timeout ? timeout->value() : QJsonValue();
            // The first entry of ours decides: 5 gives true, 600 or more false, as does a timeout
            // that is missing or not a number.
            return value.isDouble() && value.toDouble() < 600;
        }
    }
    return false;
}

// Sets the timeout of our entries in place through pointers into `tree`; settings->tree stays as
// read for the comparisons at the end. Adds no missing events.
Result<void> upgradeClaude()
{
    auto settings = readSettings();
    if (!settings)
        return std::unexpected(settings.error());
    JsonTree tree = settings->tree;
    JsonTree* hooks = tree.member(QStringLiteral("hooks"));
    if (!hooks || !hooks->isObject())
        return {};
    for (const QString& name : hooks->keys()) {
        JsonTree* groups = hooks->member(name);
        if (!groups->isArray())
            continue;
        for (JsonTree& group : groups->items()) {
            JsonTree* entries = group.isObject() ? group.member(QStringLiteral("hooks")) : nullptr;
            if (!entries || !entries->isArray())
                continue;
            for (JsonTree& entry : entries->items()) {
                if (!entry.isObject())
                    continue;
                const int wanted = timeoutFor(name);
                const JsonTree* timeout = entry.member(QStringLiteral("timeout"));
                const QJsonValue current = timeout ? timeout->value() : QJsonValue();
                // Any other value is changed, not just a shorter one: under PermissionRequest both
                // 5 and 900 become 600, and a missing timeout is added.
                if (isOurs(entry) && !(current.isDouble() && current.toDouble() == wanted))
                    entry.set(QStringLiteral("timeout"), JsonTree::from(wanted));
            }
        }
    }
    // The file already holds ours here, so an existing record stays; without one, the backup is
    // consulted before writeSettings replaces it.
    if (!(tree == settings->tree))
        ConfigFile::rememberOriginal(Paths::claudeSettings(), settings->bytes);
    return writeSettings(*settings, tree);
}

} // namespace HookInstaller
