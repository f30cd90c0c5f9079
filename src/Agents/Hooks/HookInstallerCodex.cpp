// Codex: one top-level notify command in config.toml, edited as text lines so that comments
// and layout stay exactly as the user wrote them.
#include "Agents/Hooks/HookInstaller.h"

#include "Agents/Hooks/ConfigFile.h"
#include "Agents/Hooks/HookScript.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace HookInstaller {

namespace {

const QString addedMarker = QStringLiteral("# Added by Halvane");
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

// A TOML basic string.
QString tomlString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\' + QString(c);
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + u'"';
}

bool isOurNotify(const QString& line)
{
    return line.contains(marker) || line.contains(QLatin1String("codex-notify-chain"));
}

// Whether the key of a `key = value` line is notify, bare or quoted (TOML allows both, and a
// second notify key would stop Codex from starting).
bool isNotifyKey(const QString& line)
{
    const QStringList pieces = line.split(u'=', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return false;
    const QString key = trimBlanks(pieces.first());
    return key == QLatin1String("notify") || key == QLatin1String("\"notify\"") || key == QLatin1String("'notify'");
}

QString chainedLine() { return QStringLiteral("notify = [") + tomlString(chainScriptPath()) + u']'; }

// The configuration as text: empty when there is no file. A file that exists but can't be read
// as UTF-8 is an error, so it is never replaced by our lines alone.
Result<std::optional<QString>> readConfig()
{
    const QString path = Paths::codexConfig();
    auto bytes = ConfigFile::read(path);
    if (!bytes)
        return std::unexpected(bytes.error());
    if (!*bytes)
        return std::optional<QString>();
    const QString text = QString::fromUtf8(**bytes);
    if (text.toUtf8() != **bytes)
        return fail(QStringLiteral("Couldn't read %1: it isn't UTF-8 text.").arg(path));
    return std::optional<QString>(text);
}

Result<void> writeConfig(const std::optional<QString>& before, const QString& after)
{
    const QString path = Paths::codexConfig();
    if (before && *before == after)
        return {};
    if (before)
        if (auto saved = ConfigFile::backup(path, before->toUtf8()); !saved)
            return saved;
    return ConfigFile::write(path, after.toUtf8(), 0600);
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

CodexStatus statusOf(const QString& text)
{
    const auto line = notifyLine(text);
    if (!line)
        return CodexStatus::notInstalled();
    if (isOurNotify(*line))
        return CodexStatus::installed();
    return CodexStatus::conflict(trimBlanks(*line));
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
    return QStringLiteral("notify = [") + tomlString(Paths::hook()) + QStringLiteral(", \"codex\"]");
}

QStringList topLevelLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        if (trimBlanks(line).startsWith(u'['))
            break;
        lines << line;
    }
    return lines;
}

std::optional<QString> notifyLine(const QString& text)
{
    for (const QString& line : topLevelLines(text))
        if (isNotifyKey(line))
            return line;
    return std::nullopt;
}

Result<QStringList> parseStringArray(const QString& line)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return fail(QStringLiteral("Can't read `%1`.").arg(line));
    static const QRegularExpression quoted(QStringLiteral(R"re("((?:[^"\\]|\\.)*)"|'([^']*)')re"));
    QStringList arguments;
    auto matches = quoted.globalMatch(line.mid(equals + 1));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedStart(1) >= 0) {
            QString argument = match.captured(1);
            argument.replace(QStringLiteral("\\\""), QStringLiteral("\""));
            argument.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            arguments << argument;
        } else {
            arguments << match.captured(2);
        }
    }
    if (arguments.isEmpty())
        return fail(QStringLiteral("Can't read the command in `%1`.").arg(line));
    return arguments;
}

QByteArray chainScript(const QStringList& original)
{
    QStringList quoted;
    for (const QString& argument : original)
        quoted << shellQuoted(argument);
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

CodexStatus codexStatus()
{
    const auto text = readConfig();
    if (!text || !*text)
        return CodexStatus::notInstalled();
    return statusOf(**text);
}

Result<void> installCodex(bool chain)
{
    installScript();
    const auto before = readConfig();
    if (!before)
        return std::unexpected(before.error());
    const QString text = before->value_or(QString());
    const CodexStatus status = statusOf(text);

    switch (status.kind) {
    case CodexStatus::Kind::installed:
        return {};
    case CodexStatus::Kind::notInstalled:
        return writeConfig(*before, addedMarker + QStringLiteral(": tells the notch when Codex finishes a turn.\n")
                                        + codexLine() + QStringLiteral("\n\n") + text);
    case CodexStatus::Kind::conflict:
        break;
    }
    if (!chain)
        return fail(QStringLiteral("Codex already has `%1`. Use “Chain with existing” to keep it and add Halvane.")
                        .arg(status.line));
    const auto arguments = parseStringArray(status.line);
    if (!arguments)
        return std::unexpected(arguments.error());
    QDir().mkpath(Paths::bin());
    if (!AtomicFile::write(chainScriptPath(), chainScript(*arguments), 0755))
        return std::unexpected(ConfigFile::failure(QStringLiteral("write"), chainScriptPath()));

    // Only the top-level notify line is replaced; the user's line is kept, as it stood, in the
    // comment that uninstalling turns back into it.
    QStringList lines = text.split(u'\n');
    const qsizetype topLevel = topLevelLines(text).size();
    for (qsizetype i = topLevel - 1; i >= 0; --i) {
        const QString line = lines.at(i);
        if (line != status.line && trimBlanks(line) != status.line)
            continue;
        lines.replace(i, chainedLine());
        lines.insert(i, originalMarker + line);
        lines.insert(i, addedMarker + QStringLiteral(": runs your notify command, then tells the notch."));
    }
    return writeConfig(*before, lines.join(u'\n'));
}

Result<void> uninstallCodex()
{
    const auto before = readConfig();
    if (!before || !*before)
        return {};
    const QString& text = **before;
    QStringList kept;
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(addedMarker))
            continue;
        if (line.startsWith(originalMarker)) {
            kept << line.mid(originalMarker.size());
            continue;
        }
        if (isOurNotify(line) && isNotifyKey(line))
            continue;
        kept << line;
    }
    if (!kept.isEmpty() && kept.first().isEmpty() && !text.startsWith(u'\n'))
        kept.removeFirst(); // the blank line the installer added
    if (auto written = writeConfig(*before, kept.join(u'\n')); !written)
        return written;
    QFile::remove(chainScriptPath());
    return {};
}

} // namespace HookInstaller
