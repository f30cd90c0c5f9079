#pragma once

#include "Custom/WidgetAction.h"
#include "Custom/WidgetContent.h"
#include "Custom/WidgetLive.h"

#include <QJsonObject>

#include <utility>

// Reads the widget output grammar: one line, "key: value" lines, or one JSON object with a
// "type" plus "liveActivity" and "actions". It never fails: unreadable output is text.
namespace OutputParser {

inline constexpr int MaxRootActions = 4;
inline constexpr int MaxStackItems = 4;

std::pair<WidgetContent, std::optional<WidgetLive>> parse(const QString& output);

// The widget-level buttons of JSON output, at most four.
QList<WidgetAction> rootActions(const QString& output);

// One view object (stack items included).
WidgetContent json(const QJsonObject& object, int depth = 0);

std::optional<WidgetLive> live(const QJsonValue& value);

// A row link is kept only for the schemes a click may open: http, https and mailto.
std::optional<QUrl> rowUrl(const QString& text);

} // namespace OutputParser
