// The event spool: reading, dating and routing the files other processes drop into it.
#include "Agents/AgentStore.h"

#include "Support/AtomicFile.h"
#include "Support/Log.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace {

constexpr double remindMaxAge = 60;

std::optional<QString> nonEmptyString(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// The names a read takes, in name order: final ".json" names, never hidden ones.
QStringList spoolNames(const QDir& dir)
{
    QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    // The folder filter ignores case; the writers' names end in lower-case ".json" exactly.
    names.removeIf([](const QString& name) {
        return name.startsWith(QLatin1Char('.')) || !name.endsWith(QLatin1String(".json"));
    });
    std::sort(names.begin(), names.end());
    return names;
}

void skipMalformed(const QString& name, const QString& reason)
{
    Log::limited(QStringLiteral("spool"),
                 QStringLiteral("skipped event file %1: %2").arg(name, reason));
}

} // namespace

QDateTime AgentStore::date(QStringView eventName, const QDateTime& now)
{
    qsizetype digits = 0;
    while (digits < eventName.size() && eventName[digits] >= u'0' && eventName[digits] <= u'9')
        ++digits;
    if (digits < 10)
        return now;
    bool ok = false;
    const qint64 seconds = eventName.first(10).toLongLong(&ok);
    if (!ok)
        return now;
    double fraction = 0;
    if (digits > 10)
        fraction = (QStringLiteral("0.") + eventName.sliced(10, digits - 10).toString()).toDouble();
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + qint64(fraction * 1000), Qt::UTC);
}

void AgentStore::processEvents(double maxAge, const QDateTime& now)
{
    const QDir dir(Paths::events());
    if (!dir.exists())
        return;
    const QStringList names = spoolNames(dir);
    // Forget the undeletable names whose file is gone.
    m_undeletable.removeIf([&](const QString& name) { return !names.contains(name); });

    bool readAny = false;
    for (const QString& name : names) {
        if (m_undeletable.contains(name))
            continue; // applied once already
        readAny = true;
        const QString path = dir.filePath(name);
        const auto bytes = AtomicFile::read(path);
        const bool existed = bytes || QFileInfo::exists(path);
        if (!QFile::remove(path) && QFileInfo::exists(path))
            m_undeletable.insert(name);
        if (!bytes) {
            if (existed) // else another reader (the tool's own store) took it first
                skipMalformed(name, QStringLiteral("it can't be read"));
            continue;
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            skipMalformed(name, error.error != QJsonParseError::NoError ? error.errorString()
                                                                         : QStringLiteral("not a JSON object"));
            continue;
        }
        const QString eventName = name.chopped(5);
        const QDateTime at = date(eventName, now);
        if (at.msecsTo(now) / 1000.0 > maxAge)
            continue;
        apply(document.object(), at, eventName, now);
    }
    if (readAny)
        publish();
}

void AgentStore::apply(const QJsonObject& event, const QDateTime& at, const QString& name, const QDateTime& now)
{
    const QString agent = event.value(QStringLiteral("agent")).toString();
    const QJsonObject payload = event.value(QStringLiteral("payload")).toObject();
    const auto bundle = nonEmptyString(event, QStringLiteral("bundle"));
    const auto term = nonEmptyString(event, QStringLiteral("term"));

    if (agent == QLatin1String("push")) {
        if (onPush)
            onPush(payload, at);
    } else if (agent == QLatin1String("remind")) {
        if (at.msecsTo(now) / 1000.0 < remindMaxAge && onRemind)
            onRemind(payload);
    } else if (agent == QLatin1String("cursor")) {
        applyCursor(payload, at, now);
    } else if (agent == QLatin1String("opencode")) {
        applyOpenCode(payload, event, at, now);
    } else if (agent == QLatin1String("codex")) {
        applyCodex(payload, at, bundle, term, now);
    } else {
        const AgentKind kind = agent == QLatin1String("claude") ? AgentKind::claude : AgentKind::other;
        applyClaude(payload, kind, at, bundle, term, name, now);
    }
}
