#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// What one typed sentence means as a reminder: its title, and when it is due.
struct ReminderParsed {
    QString title; // the sentence without its date text
    std::optional<QDateTime> date; // local time
    bool hasTime = false; // the date text names a time of day

    bool operator==(const ReminderParsed&) const = default;
};

namespace ReminderParser {

ReminderParsed parse(const QString& input, const QDateTime& now = QDateTime::currentDateTime());

} // namespace ReminderParser
