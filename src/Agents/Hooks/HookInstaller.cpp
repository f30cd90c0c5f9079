/*
 * Helpers for the agents' installers: prepare folders before the script, tell our entries by
 * `marker`, quote paths.
 */
#include "Agents/Hooks/HookInstaller.h"

#include "Agents/Hooks/HookScript.h"
#include "Agents/Hooks/JsonTree.h"
#include "Support/Paths.h"

namespace HookInstaller {

void installScript()
{
    Paths::ensureDirectories();
    HookScript::install();
}

bool isOurs(const JsonTree& entry)
{
    return entry.isObject() && entry.string(QStringLiteral("command")).value_or(QString()).contains(marker);
}

QString shellQuoted(const QString& word)
{
    QString inner = word;
    // The quote closes, an escaped one follows, and it reopens: it's gives 'it'\''s'.
    inner.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + inner + u'\'';
}

} // namespace HookInstaller
