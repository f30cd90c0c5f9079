/*
 * Builds button values from JSON objects in the order given, with the id standing in for a missing
 * title.
 */
#include "Custom/WidgetAction.h"

#include "Custom/JsonRead.h"

QList<WidgetAction> WidgetAction::parse(const QJsonValue& value)
{
    QList<WidgetAction> actions;
    for (const QJsonObject& object : JsonRead::objects(value)) {
        const auto id = JsonRead::stringOnly(object.value(QStringLiteral("id")));
        if (!id || id->isEmpty())
            continue;
        WidgetAction action;
        action.id = *id;
        action.title = JsonRead::stringOnly(object.value(QStringLiteral("title"))).value_or(*id);
        action.icon = JsonRead::stringOnly(object.value(QStringLiteral("icon")));
        action.confirm = JsonRead::stringOnly(object.value(QStringLiteral("confirm")));
        // An absent style compares unequal to the string, so a button without one is left
        // non-destructive.
        action.destructive = JsonRead::stringOnly(object.value(QStringLiteral("style"))) == QStringLiteral("destructive");
        actions << action;
    }
    return actions;
}
