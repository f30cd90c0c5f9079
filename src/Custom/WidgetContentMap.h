#pragma once

#include "Custom/WidgetAction.h"
#include "Custom/WidgetContent.h"
#include "Custom/WidgetLive.h"

#include <QVariantList>
#include <QVariantMap>

// How parsed widget output reaches QML: plain maps and lists, keyed like the output grammar.
// Every map has "type" (text, stat, progress, stats, list, chart, stack, error, empty); absent
// optional fields are left out; a status is its raw word.
namespace WidgetContentMap {

QVariantMap content(const WidgetContent& content);
QVariantMap live(const WidgetLive& live);
QVariantList actions(const QList<WidgetAction>& actions);

} // namespace WidgetContentMap
