/*
 * Checks a widget folder's widget.json and gathers the problems as a list of issues. manifest()
 * first passes a row of gates (folder, size, readable file, valid JSON, object at the top) and
 * returns at the first that fails, since later checks would have nothing to work on. After the
 * gates the field checks run on the same object and append to one list, so a single run reports
 * problems in several fields. The decoded manifest is filled in last, from the same bytes and
 * without regard to the issues found.
 */
#include "CLI/WidgetValidator.h"

#include "Support/Graphemes.h"
#include "Custom/JsonRead.h"
#include "Custom/WidgetManifest.h"
#include "Support/AtomicFile.h"
#include "Support/AtomicFileRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cerrno>
#include <cmath>

namespace Validator {

namespace {

// Compared with the exact spelling, case included. "id" is accepted but has no check of its own
// here. A new manifest key must be added here, or checkKeys reports it as unknown.
const QStringList knownKeys{QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("icon"),
                            QStringLiteral("entry"), QStringLiteral("refresh"), QStringLiteral("timeout"),
                            QStringLiteral("secrets")};

// Keys authors often write by mistake, and the key they meant.
QString keyHint(const QString& lowerKey)
{
    // The keys of this table must be lower case, because checkKeys lowers the author's key before
    // the lookup: "refreshInterval" is found as "refreshinterval". A key without an entry gives an
    // empty string, which the caller takes as "no suggestion".
    static const QHash<QString, QString> hints{
        {QStringLiteral("interval"), QStringLiteral("refresh")},
        {QStringLiteral("refreshinterval"), QStringLiteral("refresh")},
        {QStringLiteral("every"), QStringLiteral("refresh")},
        {QStringLiteral("poll"), QStringLiteral("refresh")},
        {QStringLiteral("name"), QStringLiteral("title")},
        {QStringLiteral("label"), QStringLiteral("title")},
        {QStringLiteral("command"), QStringLiteral("entry")},
        {QStringLiteral("script"), QStringLiteral("entry")},
        {QStringLiteral("run"), QStringLiteral("entry")},
        {QStringLiteral("exec"), QStringLiteral("entry")},
        {QStringLiteral("main"), QStringLiteral("entry")},
        {QStringLiteral("symbol"), QStringLiteral("icon")},
        {QStringLiteral("sfsymbol"), QStringLiteral("icon")},
        {QStringLiteral("image"), QStringLiteral("icon")},
        {QStringLiteral("env"), QStringLiteral("secrets")},
        {QStringLiteral("secret"), QStringLiteral("secrets")},
        {QStringLiteral("tokens"), QStringLiteral("secrets")},
    };
    return hints.value(lowerKey);
}

QString at(const QString& key) { return QStringLiteral("widget.json") + Sep + key; }

// A key with a known correction is an error, since the author clearly wanted a setting that isn't
// being applied. Other unknown keys are a warning with the list of allowed ones. "Title" falls in
// the second group: its lower-case form has no entry in the hints.
void checkKeys(const QJsonObject& object, QList<Issue>& issues)
{
    // A sorted copy, used just to list the allowed keys alphabetically in the message.
    QStringList sorted = knownKeys;
    sorted.sort();
    for (const QString& key : object.keys()) {
        if (knownKeys.contains(key))
            continue;
        const QString meant = keyHint(key.toLower());
        if (!meant.isEmpty())
            issues << Issue::error(at(key), QStringLiteral("Unknown key."), QStringLiteral("Did you mean \"%1\"?").arg(meant));
        else
            issues << Issue::warning(at(key), QStringLiteral("Unknown key; ignored."),
                                     QStringLiteral("Allowed keys: %1.").arg(sorted.join(QStringLiteral(", "))));
    }
}

void checkTitle(const QJsonObject& object, QList<Issue>& issues)
{
    const QJsonValue title = object.value(QStringLiteral("title"));
    if (!title.isString() || title.toString().isEmpty()) {
        issues << Issue::error(at(QStringLiteral("title")), QStringLiteral("Required and must be a non-empty string."),
                               QStringLiteral("Add \"title\": \"Short name\"."));
        return;
    }
    // Counted with Graphemes::count and not QString::size, which would count UTF-16 units, so an
    // emoji could weigh two or more. The warning starts at 25, a little above the advice in its
    // hint: a title of 22 passes silently.
    const qsizetype length = Graphemes::count(title.toString());
    if (length >= 25)
        issues << Issue::warning(at(QStringLiteral("title")),
                                 QStringLiteral("%1 characters is long for a tab title.").arg(length),
                                 QStringLiteral("Keep it under ~20 characters."));
}

// True means there is nothing to warn about, which covers more than a shebang: a file that can't
// be opened and one that isn't UTF-8 text also give true. An empty file decodes without error and
// lacks the mark, so it gives false.
bool startsWithShebang(const QString& path)
{
    // Its start tells: a program (no text) or a script, and its first line. A script of any
    // size costs no more than this.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // unreadable: passed over
    // The cut at 4096 bytes may split a multi-byte character. The decoder keeps such an incomplete
    // tail as pending input and doesn't count it as an error, so a long script isn't taken for a
    // compiled program.
    const QByteArray start = file.read(4096);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(start);
    return decoder.hasError() || text.startsWith(QLatin1String("#!"));
}

// Reports at most one problem with the entry, the most basic first: not a usable string, outside
// the folder, not there, not executable, no shebang. The hint for a script that isn't executable
// already mentions the shebang, so that case needs no second issue.
void checkEntry(const QString& dir, const QJsonObject& object, QList<Issue>& issues)
{
    const QJsonValue value = object.value(QStringLiteral("entry"));
    const QString where = at(QStringLiteral("entry"));
    if (!value.isString() || value.toString().isEmpty()) {
        issues << Issue::error(where, QStringLiteral("Required: the script to run."), QStringLiteral("Add \"entry\": \"run.sh\"."));
        return;
    }
    const QString entry = value.toString();
    // Tested before the path is joined to the folder: QDir::filePath returns an absolute path
    // unchanged, so the checks below could otherwise look at a file elsewhere on the disk.
    if (!WidgetPaths::isInsidePath(entry)) {
        issues << Issue::error(where, QStringLiteral("\"%1\" is outside the widget folder.").arg(entry),
                               QStringLiteral("Use a path relative to the widget folder, e.g. \"run.sh\"."));
        return;
    }
    const QFileInfo script(QDir(dir).filePath(entry));
    if (!script.exists()) {
        issues << Issue::error(where, QStringLiteral("\"%1\" doesn't exist in %2.").arg(entry, dir),
                               QStringLiteral("Create the script or fix the path (relative to the widget folder)."));
    } else if (!script.isExecutable()) {
        issues << Issue::warning(where, QStringLiteral("\"%1\" isn't executable, so it will run with zsh.").arg(entry),
                                 QStringLiteral("Add a shebang line and run `chmod +x %1`.").arg(script.absoluteFilePath()));
    } else if (!startsWithShebang(script.absoluteFilePath())) {
        issues << Issue::warning(where, QStringLiteral("\"%1\" has no shebang (#!).").arg(entry),
                                 QStringLiteral("Start it with e.g. #!/bin/zsh or #!/usr/bin/env python3."));
    }
}

// The icon is optional, but a key that is present with null counts as present and gets the "Must
// be a string" error.
void checkIcon(const QJsonObject& object, QList<Issue>& issues)
{
    if (!object.contains(QStringLiteral("icon")))
        return;
    const QJsonValue icon = object.value(QStringLiteral("icon"));
    if (!icon.isString()) {
        issues << Issue::error(at(QStringLiteral("icon")), QStringLiteral("Must be a string (an SF Symbol name)."));
    } else if (!symbolKnown(icon.toString())) {
        issues << Issue::error(at(QStringLiteral("icon")),
                               QStringLiteral("\"%1\" isn't an SF Symbol on this computer.").arg(icon.toString()),
                               QStringLiteral("Use an existing SF Symbol name, e.g. cpu, memorychip, chart.bar, "
                                              "gauge.with.dots.needle.33percent, list.bullet, arrow.triangle.branch, "
                                              "cloud.sun, bolt, bell, server.rack."));
    }
}

void checkRefresh(const QJsonObject& object, QList<Issue>& issues)
{
    const QString where = at(QStringLiteral("refresh"));
    if (!object.contains(QStringLiteral("refresh"))) {
        issues << Issue::warning(where, QStringLiteral("Not set; defaults to 1m."),
                                 QStringLiteral("Set \"refresh\" explicitly, e.g. \"30s\"."));
        return;
    }
    // A value that textLike can't turn into text becomes an empty string, so wrong types and badly
    // written intervals share the one error below.
    const QString text = JsonRead::textLike(object.value(QStringLiteral("refresh"))).value_or(QString());
    if (!WidgetManifest::parseInterval(text)) {
        issues << Issue::error(where, QStringLiteral("\"%1\" isn't an interval.").arg(text),
                               QStringLiteral("Use a number with s, m or h, e.g. \"30s\", \"5m\", \"1h\"."));
        return;
    }
    // Dropping the last character leaves the number without its unit. "1s" gives 1 and is warned
    // about; "1m" also gives 1, but the test for the "s" suffix keeps it quiet. This relies on
    // parseInterval having refused empty text, as chopped(1) needs at least one character.
    const auto number = WidgetPaths::parseDecimal(text.chopped(1));
    if (number && text.endsWith(QLatin1Char('s')) && *number < 2)
        issues << Issue::warning(where, QStringLiteral("Below the 2s minimum; it will run every 2s."));
}

// Drops the fraction for the message, so 90.7 reads "90". Values under 9e18 fit in a qint64;
// beyond that the conversion to an integer would be undefined, so the double itself is printed in
// fixed notation without decimals.
QString wholeSeconds(double value)
{
    const double whole = std::trunc(value);
    return std::fabs(whole) < 9e18 ? QString::number(qint64(whole)) : QString::number(whole, 'f', 0);
}

void checkTimeout(const QJsonObject& object, QList<Issue>& issues)
{
    if (!object.contains(QStringLiteral("timeout")))
        return;
    const auto seconds = JsonRead::number(object.value(QStringLiteral("timeout")));
    if (!seconds) {
        issues << Issue::error(at(QStringLiteral("timeout")), QStringLiteral("Must be a number of seconds."),
                               QStringLiteral("e.g. \"timeout\": 10"));
    } else if (*seconds > 60) {
        issues << Issue::warning(at(QStringLiteral("timeout")),
                                 QStringLiteral("%1s is long; the tab shows stale data meanwhile.").arg(wholeSeconds(*seconds)),
                                 QStringLiteral("Cache slow work in $BRASK_STATE_DIR and keep runs fast."));
    }
}

// Secrets are optional, and an empty array is accepted. One element that isn't a string ends the
// check with a single error; otherwise each bad name gets its own.
void checkSecrets(const QJsonObject& object, QList<Issue>& issues)
{
    if (!object.contains(QStringLiteral("secrets")))
        return;
    // An upper-case letter or underscore first, then digits too: "GITLAB_TOKEN" and "_KEY2" match,
    // "2FA" and "gitlab_token" don't.
    static const QRegularExpression envName(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
    const QJsonValue value = object.value(QStringLiteral("secrets"));
    const QJsonArray names = value.toArray();
    // The isArray test can't be dropped: toArray gives an empty array for any other type, and
    // all_of is true for an empty range, so a plain string would pass as a valid list.
    const bool allText = value.isArray() && std::all_of(names.begin(), names.end(), [](const QJsonValue& v) { return v.isString(); });
    if (!allText) {
        issues << Issue::error(at(QStringLiteral("secrets")), QStringLiteral("Must be an array of names."),
                               QStringLiteral("e.g. \"secrets\": [\"GITLAB_TOKEN\"]"));
        return;
    }
    for (const QJsonValue& name : names) {
        if (!envName.match(name.toString()).hasMatch())
            issues << Issue::error(at(QStringLiteral("secrets")),
                                   QStringLiteral("\"%1\" isn't a valid environment variable name.").arg(name.toString()),
                                   QStringLiteral("Use UPPER_SNAKE_CASE, e.g. GITLAB_TOKEN."));
    }
}

} // namespace

// Callers get the issues in every case; the manifest is set only when the gates were passed and
// decode succeeded.
ManifestCheck manifest(const QString& dir)
{
    ManifestCheck check;
    if (!QFileInfo::exists(dir)) {
        check.issues << Issue::error(dir, QStringLiteral("No widget folder here."),
                                     QStringLiteral("Create it with `brask new %1`.").arg(QFileInfo(dir).fileName()));
        return check;
    }
    const auto bytes = AtomicFile::read(QDir(dir).filePath(QStringLiteral("widget.json")), WidgetManifest::MaxFileBytes);
    // errno tells a file over the size limit from other failures, so this test has to follow the
    // read directly, before another call can overwrite it. Any other failed read falls through to
    // the next branch, whatever its cause.
    if (!bytes && errno == EFBIG) {
        check.issues << Issue::error(QStringLiteral("widget.json"), QStringLiteral("Larger than 1 MB."),
                                     QStringLiteral("A manifest holds a handful of short keys: write it anew."));
        return check;
    }
    if (!bytes) {
        check.issues << Issue::error(QStringLiteral("widget.json"), QStringLiteral("Missing."),
                                     QStringLiteral("Create widget.json, e.g. {\"title\":\"…\",\"icon\":\"cpu\",\"entry\":"
                                                    "\"run.sh\",\"refresh\":\"1m\"}, or start over with `brask new`."));
        return check;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        check.issues << Issue::error(QStringLiteral("widget.json"), QStringLiteral("Invalid JSON: ") + jsonError(error),
                                     QStringLiteral("Fix the syntax: no trailing commas or comments, and double-quoted keys."));
        return check;
    }
    // A top-level array is valid JSON and gets past the parser, but has no keys to check.
    if (!document.isObject()) {
        check.issues << Issue::error(QStringLiteral("widget.json"), QStringLiteral("Must be a JSON object."),
                                     QStringLiteral("Wrap it in { … }."));
        return check;
    }
    const QJsonObject object = document.object();
    // The order of these calls is the order in which the issues are listed. Unknown keys come
    // first, so a misspelled "command" is named before the complaint that "entry" is missing.
    checkKeys(object, check.issues);
    checkTitle(object, check.issues);
    checkEntry(dir, object, check.issues);
    checkIcon(object, check.issues);
    checkRefresh(object, check.issues);
    checkTimeout(object, check.issues);
    checkSecrets(object, check.issues);
    // Decodes the raw bytes again rather than the object above, and runs even when the checks
    // found errors. If decoding fails, check.manifest keeps its initial state.
    if (const auto decoded = WidgetManifest::decode(*bytes))
        check.manifest = *decoded;
    return check;
}

} // namespace Validator
