#include "Agents/Hooks/HookInstaller.h"

#include "Agents/Hooks/HookScript.h"
#include "Support/Paths.h"

namespace HookInstaller {

void installScript()
{
    Paths::ensureDirectories();
    HookScript::install();
}

QString shellQuoted(const QString& word)
{
    QString inner = word;
    inner.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + inner + u'\'';
}

} // namespace HookInstaller
