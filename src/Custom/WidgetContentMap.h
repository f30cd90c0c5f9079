#pragma once

#include "Custom/WidgetLive.h"

#include <QVariantMap>

// How a widget's live activity reaches QML: a map of its icon, text and, when it has one, the
// raw word of its status.
namespace WidgetContentMap {

QVariantMap live(const WidgetLive& live);

} // namespace WidgetContentMap
