#pragma once

#include "Support/Failure.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Changes to a to-do in an .ics file that another program may have written. Only the properties
// this program owns change (STATUS, COMPLETED, PERCENT-COMPLETE, DUE, DTSTART and the VALARMs, and the
// revision stamps); every other line, its order, folding and line endings stay exactly as they
// were. Every edit is a revision that sync tools and other clients must see as the newer copy:
// DTSTAMP and LAST-MODIFIED become `now` in UTC, and SEQUENCE goes up by one, as each of these
// edits changes STATUS or DUE, which RFC 5545 counts as significant.
namespace ICalEdit {

struct Due {
    QDateTime date;
    bool hasTime = false;
};

// Marks the to-do `uid` done. A recurring to-do instead moves its DUE, and its DTSTART by the
// same step, to the next occurrence (this occurrence is done, the series goes on), each written
// in the form it had (floating, in its TZID, UTC, or a date); `movedTo` then tells where.
Result<QByteArray> complete(const QByteArray& ics, const QString& uid, const QDateTime& now,
                            std::optional<Due>* movedTo = nullptr);

// Marks it not done again; `due`, when given, is where DUE goes back to, DTSTART with it by the
// same step (undoing a move of a recurring one).
Result<QByteArray> reopen(const QByteArray& ics, const QString& uid, const std::optional<Due>& due,
                          const QDateTime& now);

// DUE becomes `target` to the minute, with exactly one alarm at `target`.
Result<QByteArray> snooze(const QByteArray& ics, const QString& uid, const QDateTime& target,
                          const QDateTime& now);

// A new calendar file holding one to-do.
QByteArray newTodo(const QString& uid, const QString& title, const std::optional<Due>& due,
                   const QDateTime& now);

} // namespace ICalEdit
