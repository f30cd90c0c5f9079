#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The tone of a widget, pushed message, gauge or live activity; it picks a colour.
enum class Status { ok,
                    warning,
                    critical,
                    running,
                    neutral };

namespace StatusTone {

QString raw(Status status);

// The exact raw value, case-sensitive; anything else gives no status.
std::optional<Status> fromRaw(QStringView text);

// The lenient reading of a "status" word: lower-cased (never trimmed); an unknown word is
// neutral, a missing or empty one gives no status.
std::optional<Status> fromLoose(const std::optional<QString>& word);

} // namespace StatusTone
