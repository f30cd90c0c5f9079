#include "CLI/Ui/CommandCheck.h"

#include "App/AppDelegate.h"
#include "CLI/DevCommands.h"
#include "Command/CommandStore.h"
#include "Custom/CustomWidgetStore.h"

namespace BraskCLI {

int testCommand(const Args& args)
{
    AppDelegate app;
    app.shareUnlaunched();
    app.custom().scan();
    CommandStore& store = app.command();
    const QStringList queries = !args.positional.isEmpty()
        ? args.positional
        : QStringList{"conv", "quick", "compress", "gif", "cmpr", "colour", "pdf", "weather", "rem", "15% of 240", "focus"};
    for (const QString& query : queries) {
        store.setQuery(query);
        QStringList shown;
        for (const CommandItem& item : store.results().mid(0, 4))
            shown << item.title + QStringLiteral(" [") + CommandItem::groupTitle(item.group) + u']';
        print(padded(query, 11) + QStringLiteral(" \u2192 ") + shown.join(QStringLiteral(" \u00b7 ")));
    }
    return 0;
}

} // namespace BraskCLI
