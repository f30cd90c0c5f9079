// Codex: one top-level notify command in config.toml, edited as text lines so that comments
// and layout stay exactly as the user wrote them, and the hooks beside it (CodexHooks).
#include "Agents/Hooks/HookInstaller.h"

#include "Agents/Hooks/CodexHooks.h"
#include "Agents/Hooks/ConfigFile.h"
#include "Agents/Hooks/HookScript.h"
#include "Agents/Hooks/TomlDocument.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFile>

namespace HookInstaller {

namespace {

// uninstallCodex finds our block in config.toml by these two line starts. If either text changes,
// blocks that are already installed are no longer recognised.
const QString addedMarker = QStringLiteral("# Added by Halvane");
// The trailing space belongs to the marker: everything after it is the user's line, taken back by
// cutting off exactly this many characters.
const QString originalMarker = QStringLiteral("# halvane-original: ");

QString trimBlanks(const QString& text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && (text.at(start) == u' ' || text.at(start) == u'\t'))
        ++start;
    while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// The chained form names only the chain script. That script calls the hook itself, so no "codex"
// argument is needed here.
QString chainedLine() { return QStringLiteral("notify = [") + TomlDocument::quoted(chainScriptPath()) + u']'; }

// The configuration as text: empty when there is no file. A file that exists but can't be read
// as UTF-8 is an error, so it is never replaced by our lines alone.
Result<std::optional<QString>> readConfig()
{
    const QString path = Paths::codexConfig();
    auto bytes = ConfigFile::read(path);
    if (!bytes)
        return std::unexpected(bytes.error());
    // The outer result tells a failed read from a successful one, and the inner optional tells no
    // file from an empty one. Callers have to check both before they use the text.
    if (!*bytes)
        return std::optional<QString>();
    const QString text = QString::fromUtf8(**bytes);
    // Decoding replaces invalid bytes with a substitute character, which encodes to other bytes.
    // Comparing the round trip therefore catches any text that couldn't be written back as it was.
    if (text.toUtf8() != **bytes)
        return fail(QStringLiteral("Couldn't read %1: it isn't UTF-8 text.").arg(path));
    return std::optional<QString>(text);
}

Result<void> writeConfig(const std::optional<QString>& before, const QString& after)
{
    const QString path = Paths::codexConfig();
    // An unchanged text returns before the backup, so a repeated install neither backs up nor
    // rewrites the file.
    if (before && *before == after)
        return {};
    // A failed backup ends the write, so the user's file is not replaced without a copy. With no
    // earlier file there is nothing to back up.
    if (before)
        if (auto saved = ConfigFile::backup(path, before->toUtf8()); !saved)
            return saved;
    return ConfigFile::write(path, after.toUtf8(), 0600);
}

// The configuration with our hooks: in it when they are there already or the user keeps hooks
// there, else in hooks.json.
Result<void> withHooks(const std::optional<QString>& before, QString after)
{
    // The order decides: hooks already in the config are refreshed there, and hooks already in
    // hooks.json stay there even if the config would now be preferred. This keeps them from being
    // added to both files. codexHooksFile repeats this condition and has to change with it.
    if (CodexHooks::inConfig(after) || (!CodexHooks::inJson() && CodexHooks::belongInConfig(after)))
        after = CodexHooks::addedToConfig(after);
    else if (auto hooks = CodexHooks::installJson(); !hooks)
        return hooks;
    // The original is remembered before the write, and only if the text will really change. An
    // empty optional records that there was no file.
    if (!before || *before != after)
        ConfigFile::rememberOriginal(Paths::codexConfig(), before ? std::optional(before->toUtf8()) : std::nullopt);
    return writeConfig(before, after);
}

QString escapedForDescription(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
            else
                out += c;
        }
    }
    return out;
}

// The top-level notify entry; a dotted key such as `notify.x` counts, as it claims the name.
const TomlDocument::Entry* notifyEntry(const TomlDocument& document)
{
    // The returned pointer leads into the document, so callers keep the document alive for as long
    // as they use the entry.
    for (const TomlDocument::Entry& entry : document.topLevel())
        if (entry.key.first() == QLatin1String("notify"))
            return &entry;
    return nullptr;
}

// Ours is exactly one of the two commands we write, however the strings are quoted.
bool isOurNotify(const TomlDocument::Entry& entry)
{
    // A dotted key such as `notify.x` is never ours, as both lines we write use the plain key.
    if (entry.key.size() != 1)
        return false;
    const auto arguments = TomlDocument::stringArray(entry.value);
    return arguments
        && (*arguments == QStringList{Paths::hook(), QStringLiteral("codex")} || *arguments == QStringList{chainScriptPath()});
}

// The entry as the user wrote it: its lines without a Windows line end's carriage return,
// trimmed of blanks and tabs.
QString entryText(const QStringList& lines, const TomlDocument::Entry& entry)
{
    QStringList own = lines.mid(entry.firstLine, entry.lastLine - entry.firstLine + 1);
    for (QString& line : own)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return trimBlanks(own.join(u'\n'));
}

// A text that doesn't parse counts as not installed here, while installCodex and uninstallCodex
// report the same condition as an error.
CodexStatus statusOf(const QString& text)
{
    const auto document = TomlDocument::read(text, Paths::codexConfig());
    const TomlDocument::Entry* entry = document ? notifyEntry(*document) : nullptr;
    if (!entry)
        return CodexStatus::notInstalled();
    if (isOurNotify(*entry))
        return CodexStatus::installed();
    // Entries count lines as split at '\n', so the text is split the same way here. The conflict
    // carries the user's entry so that it can be shown.
    return CodexStatus::conflict(entryText(text.split(u'\n'), *entry));
}

} // namespace

QString CodexStatus::description() const
{
    switch (kind) {
    case Kind::installed: return QStringLiteral("installed");
    case Kind::notInstalled: return QStringLiteral("notInstalled");
    case Kind::conflict: break;
    }
    return QStringLiteral("conflict(\"") + escapedForDescription(line) + QStringLiteral("\")");
}

QString chainScriptPath() { return Paths::bin() + QStringLiteral("/codex-notify-chain"); }

QString codexLine()
{
    return QStringLiteral("notify = [") + TomlDocument::quoted(Paths::hook()) + QStringLiteral(", \"codex\"]");
}

// Reads the line as a TOML document of its own, which must hold exactly one entry with an undotted
// key. For example, `notify = ["a", "b"]` gives the list a, b. The key's name isn't checked.
Result<QStringList> parseStringArray(const QString& line)
{
    const auto document = TomlDocument::read(line, QString());
    if (!document || document->topLevel().size() != 1)
        return fail(QStringLiteral("Can't read `%1` in %2.").arg(line, Paths::codexConfig()));
    const TomlDocument::Entry& entry = document->topLevel().first();
    const auto arguments = entry.key.size() == 1 ? TomlDocument::stringArray(entry.value) : std::nullopt;
    // An empty array is refused too: the chain script needs a command to run.
    if (!arguments || arguments->isEmpty())
        return fail(QStringLiteral("Can't read the command in `%1` in %2.").arg(line, Paths::codexConfig()));
    return *arguments;
}

QByteArray chainScript(const QStringList& original)
{
    QStringList quoted;
    // Each argument is quoted by itself, so one that contains spaces reaches the user's command as
    // a single argument.
    for (const QString& argument : original)
        quoted << shellQuoted(argument);
    // The user's exit code is saved straight after their command, because running the hook
    // overwrites `$?`. Codex thus sees the result of the user's command, whatever the hook
    // returns.
    const QStringList lines{
        QStringLiteral("#!/bin/zsh"),
        QStringLiteral("# Written by Halvane. Codex allows one notify command, so this runs yours, then Halvane's."),
        QStringLiteral("# Codex passes the event JSON as the last argument."),
        QStringLiteral("json=\"${@[-1]}\""),
        quoted.join(u' ') + QStringLiteral(" \"$json\""),
        QStringLiteral("rc=$?"),
        shellQuoted(Paths::hook()) + QStringLiteral(" codex \"$json\""),
        QStringLiteral("exit $rc"),
    };
    return (lines.join(u'\n') + u'\n').toUtf8();
}

// A missing file and one that can't be read both give notInstalled; the reason for the failure is
// dropped.
CodexStatus codexStatus()
{
    const auto text = readConfig();
    if (!text || !*text)
        return CodexStatus::notInstalled();
    return statusOf(**text);
}

bool codexChained()
{
    const auto text = readConfig();
    if (!text || !*text)
        return false;
    const auto document = TomlDocument::read(**text, Paths::codexConfig());
    const TomlDocument::Entry* entry = document ? notifyEntry(*document) : nullptr;
    // An empty optional never equals the list, so a value that isn't an array of strings gives
    // false, as does our direct, unchained command.
    return entry && entry->key.size() == 1 && TomlDocument::stringArray(entry->value) == QStringList{chainScriptPath()};
}

bool codexHooksInstalled()
{
    const auto text = readConfig();
    // hooks.json is checked even when the config is missing or unreadable, as the hooks can be in
    // either file.
    return (text && *text && CodexHooks::inConfig(**text)) || CodexHooks::inJson();
}

bool codexHooksNeedUpdate()
{
    const auto text = readConfig();
    return (text && *text && CodexHooks::staleInConfig(**text)) || CodexHooks::staleInJson();
}

// Names the file that holds the hooks or, before they are installed, the one withHooks would
// choose. A missing or unreadable config is treated as empty text.
QString codexHooksFile()
{
    const auto text = readConfig();
    const QString config = text && *text ? **text : QString();
    if (CodexHooks::inConfig(config) || (!CodexHooks::inJson() && CodexHooks::belongInConfig(config)))
        return Paths::codexConfig();
    return CodexHooks::jsonPath();
}

Result<void> installCodex(bool chain)
{
    // The script is put in place before any configuration names it.
    installScript();
    const auto before = readConfig();
    if (!before)
        return std::unexpected(before.error());
    // No file is handled as empty text from here on, while `before` still knows the difference for
    // the backup and the remembered original.
    const QString text = before->value_or(QString());
    const auto document = TomlDocument::read(text, Paths::codexConfig());
    if (!document)
        return std::unexpected(document.error());
    const TomlDocument::Entry* entry = notifyEntry(*document);
    // The entry goes to the very top because in TOML a key after a `[table]` header belongs to
    // that table. The blank line after it is what uninstallCodex takes out again.
    if (!entry)
        return withHooks(*before, addedMarker + QStringLiteral(": tells the notch when Codex finishes a turn.\n") + codexLine() + QStringLiteral("\n\n") + text);
    // The notify command is already right, chained or not, so only the hooks are brought up to
    // date.
    if (isOurNotify(*entry))
        return withHooks(*before, text);

    QStringList lines = text.split(u'\n');
    const QString theirs = entryText(lines, *entry);
    if (!chain)
        return fail(QStringLiteral("Codex already has `%1`. Use “Chain with existing” to keep it and add Halvane.")
                        .arg(theirs));
    // The user's command is parsed before anything is written for the chain, so one that can't be
    // read leaves their configuration alone.
    const auto arguments = parseStringArray(theirs);
    if (!arguments)
        return std::unexpected(arguments.error());
    Paths::makePrivateFolder(Paths::bin());
    // The chain script has to exist before the config names it. If writing it fails, the config
    // keeps the user's own command.
    if (!AtomicFile::replaceName(chainScriptPath(), chainScript(*arguments), 0755))
        return std::unexpected(ConfigFile::failure(QStringLiteral("write"), chainScriptPath()));

    // The user's lines stay, as they stood, in the comments that uninstalling turns back into them.
    QStringList replacement{addedMarker + QStringLiteral(": runs your notify command, then tells the notch.")};
    // Each line of a multi-line value gets its own marker, and a carriage return stays at its end,
    // so the lines can be restored exactly.
    for (qsizetype i = entry->firstLine; i <= entry->lastLine; ++i)
        replacement << originalMarker + lines.at(i);
    replacement << chainedLine();
    lines.remove(entry->firstLine, entry->lastLine - entry->firstLine + 1);
    for (qsizetype i = 0; i < replacement.size(); ++i)
        lines.insert(entry->firstLine + i, replacement.at(i));
    return withHooks(*before, lines.join(u'\n'));
}

Result<void> uninstallCodex()
{
    const auto before = readConfig();
    if (!before)
        return std::unexpected(before.error());
    // Without a config there is no notify entry to undo, but hooks.json may still hold our hooks.
    if (!*before)
        return CodexHooks::uninstallJson();
    const QString& text = **before;
    const auto document = TomlDocument::read(text, Paths::codexConfig());
    if (!document)
        return std::unexpected(document.error());
    const TomlDocument::Entry* entry = notifyEntry(*document);
    QString after = text;
    // A notify command that isn't ours stays as it is; the hooks are still removed further down.
    if (entry && isOurNotify(*entry)) {
        QStringList lines = text.split(u'\n');
        // Our block: the comment, the user's commented-out lines when chained, our notify entry.
        qsizetype first = entry->firstLine;
        QStringList restored;
        while (first > 0 && lines.at(first - 1).startsWith(originalMarker))
            restored.prepend(lines.at(--first).mid(originalMarker.size()));
        if (first > 0 && lines.at(first - 1).startsWith(addedMarker))
            --first;
        qsizetype last = entry->lastLine;
        // The blank line that parts our block at the top of the file from the user's text.
        if (first == 0 && restored.isEmpty() && last + 1 < lines.size() && lines.at(last + 1).isEmpty()
            && lines.at(0).startsWith(addedMarker))
            ++last;
        lines.remove(first, last - first + 1);
        for (qsizetype i = 0; i < restored.size(); ++i)
            lines.insert(first + i, restored.at(i));
        after = lines.join(u'\n');
    }
    // What would remain once our hooks are taken out as well. It is compared with the remembered
    // original, where an original without a file matches only an empty remainder.
    const QByteArray left = CodexHooks::removedFromConfig(after).toUtf8();
    const auto restored = ConfigFile::restoreOriginal(Paths::codexConfig(), text.toUtf8(), [&](const ConfigFile::Original& kept) {
        return kept ? *kept == left : left.isEmpty();
    });
    if (!restored)
        return std::unexpected(restored.error());
    // If the original wasn't restored, the remainder is written instead, with the usual backup.
    if (!*restored)
        if (auto written = writeConfig(*before, QString::fromUtf8(left)); !written)
            return written;
    if (auto hooks = CodexHooks::uninstallJson(); !hooks)
        return hooks;
    // Comes last, after the config has been dealt with, so a failure above doesn't leave a notify
    // entry that names a deleted script.
    QFile::remove(chainScriptPath());
    return {};
}

} // namespace HookInstaller
