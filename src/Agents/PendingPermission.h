#pragma once

#include <QChar>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// One permission request of Claude Code or Codex waiting for an answer from the notch. Besides the
// short detail of the approval card it keeps the whole tool input, so the card can show the
// full command or edit on demand.
struct PendingPermission {
    // One line of a short diff: " " context, "-" removed, "+" added; text without line break.
    struct DiffLine {
        QChar sign;
        QString text;
        bool operator==(const DiffLine&) const = default;
    };

    struct Command {
        QString text;
        bool operator==(const Command&) const = default;
    };
    // At most nine lines of change and the number of change lines left out.
    struct Diff {
        QString file;
        QList<DiffLine> lines;
        int more = 0;
        bool operator==(const Diff&) const = default;
    };
    struct Text {
        QString text;
        bool operator==(const Text&) const = default;
    };
    using Detail = std::variant<Command, Diff, Text>;

    QString requestId; // the spool event's name; also the answer file's base name
    QString tool;
    Detail detail;
    std::optional<QString> alwaysLabel;
    std::optional<QString> alwaysJSON; // the first permission suggestion, compact JSON
    QDateTime at;
    QJsonObject input; // the whole tool input
    std::optional<QString> description; // the agent's own words for why it asks (Codex)
    std::optional<qint32> waiter; // the agent process the hook answers, as the hook names it

    bool operator==(const PendingPermission&) const = default;

    static constexpr int shownLines = 9;
    static constexpr int allLines = -1;

    // What the card shows for a tool use: its command, a diff of an edit cut to `maxLines`
    // lines, or one line. With `allLines` nothing is cut: the card's "Show all".
    static Detail detailFor(const QString& tool, const QJsonObject& input, const QString& cwd,
                            int maxLines = shownLines);

    // The change from `removed` to `added` with one context line on each side.
    static Detail diff(const QString& file, const QString& removed, const QString& added,
                       int maxLines = shownLines);

    // The label of the Always choice for one permission suggestion, e.g.
    // "Always allow Bash(npm test) +2 for this session"; none for what can't be labelled.
    static std::optional<QString> label(const QJsonObject& suggestion);

    // A file path for display: relative to `cwd` inside it, else under "~" inside home.
    static QString shortened(const QString& path, const QString& cwd);
};
