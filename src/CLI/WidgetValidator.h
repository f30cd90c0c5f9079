#pragma once

#include "Custom/WidgetManifest.h"

#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One finding of the widget validator: where, what is wrong, and what to do instead.
struct Issue {
    enum class Severity { error,
                          warning };

    Severity severity = Severity::error;
    QString at;
    QString problem;
    std::optional<QString> fix;

    bool operator==(const Issue&) const = default;

    static Issue error(const QString& at, const QString& problem, std::optional<QString> fix = std::nullopt);
    static Issue warning(const QString& at, const QString& problem, std::optional<QString> fix = std::nullopt);

    // {"severity", "at", "problem", "fix"}; "fix" is left out when there is none.
    QJsonObject toJson() const;
    static QString rawSeverity(Severity severity);
};

// Tells a widget author what in a widget folder or in a script's output won't work or will
// look wrong. It never runs the script, never writes and never prints; its rules are stricter
// than the readers the notch uses.
namespace Validator {

struct ManifestCheck {
    std::optional<WidgetManifest> manifest; // as the notch would decode it
    QList<Issue> issues;
};

struct OutputCheck {
    QString kind; // "empty", "invalid JSON", "<type> view", "JSON", "stat (one line)", …
    QList<Issue> issues;
};

ManifestCheck manifest(const QString& dir);
OutputCheck output(const QString& output);

// The findings on one JSON view object, placed under `at` ("output" for the top level).
QList<Issue> jsonView(const QJsonObject& object, const QString& at, int depth);

// The findings on an "actions" value at `at`; `max` is the most buttons shown.
QList<Issue> actionIssues(const QJsonValue& value, const QString& at, int max);

QString jsonError(const QJsonParseError& error);

// A measured number in messages: the shortest form that reads back as the same value, always
// with a fraction or an exponent (150.0, 0.5, 1e+16, 1e-05).
QString numberText(double value);

// Whether an icon name is one the app can draw. Replaceable for tests.
using SymbolLookup = std::function<bool(const QString& name)>;
void setSymbolLookup(SymbolLookup lookup);
bool symbolKnown(const QString& name);

// "a › b": the separator of locations.
inline const QString Sep = QStringLiteral(" \u203A ");

} // namespace Validator
