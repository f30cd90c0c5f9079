#include "Agents/PendingRequest.h"

#include "Support/VisibleText.h"

namespace {

// What the agent asks to run or change is what the user answers: read in its own order, with
// nothing hidden in it (VisibleText). A command, a diff's lines and a reason keep their lines; a
// command, a path and a rule read left to right run after run, as they run.
QString shownLines(const QString& text) { return VisibleText::shown(text, VisibleText::Lines::kept); }
QString shownLine(const QString& text) { return VisibleText::shown(text); }
QString literalLines(const QString& text) { return VisibleText::literal(text, VisibleText::Lines::kept); }
QString literalLine(const QString& text) { return VisibleText::literal(text); }

} // namespace

PermissionDetail PermissionDetail::of(const PendingPermission::Detail& detail)
{
    PermissionDetail shown;
    if (const auto* command = std::get_if<PendingPermission::Command>(&detail)) {
        shown.kind = QStringLiteral("command");
        shown.text = literalLines(command->text);
    } else if (const auto* diff = std::get_if<PendingPermission::Diff>(&detail)) {
        shown.kind = QStringLiteral("diff");
        shown.file = literalLine(diff->file);
        shown.more = diff->more;
        shown.lines.reserve(diff->lines.size());
        for (const auto& diffLine : diff->lines)
            shown.lines.append({QString(diffLine.sign), shownLines(diffLine.text)});
    } else if (const auto* text = std::get_if<PendingPermission::Text>(&detail)) {
        shown.kind = QStringLiteral("text");
        shown.text = literalLines(text->text);
    }
    return shown;
}

PendingRequest PendingRequest::of(const PendingPermission& pending, const QString& cwd)
{
    return {
        pending.requestId,
        shownLine(pending.tool),
        PermissionDetail::of(pending.detail),
        PermissionDetail::of(PendingPermission::detailFor(pending.tool, pending.input, cwd, PendingPermission::allLines)),
        literalLine(pending.alwaysLabel.value_or(QString())),
        shownLines(pending.description.value_or(QString())),
        pending.at,
    };
}
