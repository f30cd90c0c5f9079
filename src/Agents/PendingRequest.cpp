#include "Agents/PendingRequest.h"

PermissionDetail PermissionDetail::of(const PendingPermission::Detail& detail)
{
    PermissionDetail shown;
    if (const auto* command = std::get_if<PendingPermission::Command>(&detail)) {
        shown.kind = QStringLiteral("command");
        shown.text = command->text;
    } else if (const auto* diff = std::get_if<PendingPermission::Diff>(&detail)) {
        shown.kind = QStringLiteral("diff");
        shown.file = diff->file;
        shown.more = diff->more;
        shown.lines.reserve(diff->lines.size());
        for (const auto& line : diff->lines)
            shown.lines.append({QString(line.sign), line.text});
    } else if (const auto* text = std::get_if<PendingPermission::Text>(&detail)) {
        shown.kind = QStringLiteral("text");
        shown.text = text->text;
    }
    return shown;
}

PendingRequest PendingRequest::of(const PendingPermission& pending, const QString& cwd)
{
    return {
        pending.requestId,
        pending.tool,
        PermissionDetail::of(pending.detail),
        PermissionDetail::of(PendingPermission::detailFor(pending.tool, pending.input, cwd, PendingPermission::allLines)),
        pending.alwaysLabel.value_or(QString()),
        pending.description.value_or(QString()),
        pending.at,
    };
}
