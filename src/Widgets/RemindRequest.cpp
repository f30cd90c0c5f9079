/*
 * Turns one request's JSON into a single store.add call, then reports that call's result twice: as
 * a compact JSON file for the waiting tool and as the return value for the caller.
 */
#include "Widgets/RemindRequest.h"

#include "Support/AtomicFile.h"
#include "Widgets/RemindersStore.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace RemindRequest {

namespace {

// Titles are compared whole and untrimmed, so "WORK" finds "Work" but "work " does not. If several
// titles differ only in case, the first in store order wins.
std::optional<QString> listID(const RemindersStore& store, const QJsonValue& name)
{
    if (!name.isString())
        return std::nullopt;
    const QString wanted = name.toString().toLower();
    for (const RemindersStore::List& list : store.lists())
        if (list.title.toLower() == wanted)
            return list.id;
    return std::nullopt;
}

} // namespace

std::optional<Outcome> answer(RemindersStore& store, const QJsonObject& payload)
{
    // A missing key yields an undefined value, which fails isString() just as a number does. An
    // empty string passes and is left to store.add to judge.
    const QJsonValue text = payload.value(QLatin1String("text"));
    if (!text.isString())
        return std::nullopt;
    const RemindersStore::AddResult added = store.add(text.toString(), listID(store, payload.value(QLatin1String("list"))));

    // The reminder has already been handled here, so a missing or non-string id becomes an empty
    // one and the answer is still written, for a refused add too.
    const QJsonValue requestId = payload.value(QLatin1String("requestId"));
    const QJsonObject result{
        {QStringLiteral("ok"), added.ok},
        {QStringLiteral("message"), added.message},
        {QStringLiteral("id"), requestId.isString() ? requestId.toString() : QString()},
    };
    // Written whole under a temporary name: the tool polls the file and may look mid-write.
    Paths::makePrivateFolder(QFileInfo(resultPath()).path());
    AtomicFile::write(resultPath(), QJsonDocument(result).toJson(QJsonDocument::Compact));
    return Outcome{added.ok, added.message};
}

} // namespace RemindRequest
