/*
 * Prints the top command bar entries for the queries given, or for a built-in set when there are
 * none. One bar serves the whole run, each query replacing the last.
 */
#include "CLI/Ui/CommandCheck.h"

#include "CLI/DevCommands.h"
#include "CLI/Ui/LooseCommandBar.h"

namespace BraskCLI {

int testCommand(const Args& args)
{
    LooseCommandBar loose;
    CommandStore& store = loose.bar;
    const QStringList queries = !args.positional.isEmpty()
        ? args.positional
        : QStringList{"conv", "quick", "compress", "gif", "cmpr", "colour", "pdf", "weather", "rem", "15% of 240", "focus"};
    for (const QString& query : queries) {
        store.setQuery(query);
        QStringList shown;
        // `mid` stops at the end of the list, so fewer than four results need no special case.
        for (const CommandItem& item : store.results().mid(0, 4))
            shown << item.title + QStringLiteral(" [") + CommandItem::groupTitle(item.group) + u']';
        print(padded(query, 11) + QStringLiteral(" \u2192 ") + shown.join(QStringLiteral(" \u00b7 ")));
    }
    return 0;
}

} // namespace BraskCLI
