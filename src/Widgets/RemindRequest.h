#pragma once

#include "Support/Paths.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class RemindersStore;

// A reminder asked for by `brask remind`: the tool drops a "remind" event into the spool and
// waits for the running app's answer in tmp/remind-result.json, matched by the request id.
namespace RemindRequest {

// ~/.halvane/tmp/remind-result.json. Inline, so the command-line tool reads it without linking
// the reminders store.
inline QString resultPath() { return Paths::root() + QStringLiteral("/tmp/remind-result.json"); }

struct Outcome {
    bool ok = false;
    QString message;
};

// The app's side: adds the payload's "text" to the list whose title matches "list" (any case;
// else the default list) and writes the answer {"id", "ok", "message"}. A payload without a
// text is dropped: no reminder and no answer (the tool then times out). The outcome is for the
// caller's flash.
std::optional<Outcome> answer(RemindersStore& store, const QJsonObject& payload);

} // namespace RemindRequest
