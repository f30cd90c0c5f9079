/*
 * Builds the map QML reads for a live activity; without a status the key is missing, not empty.
 */
#include "Custom/WidgetContentMap.h"

namespace WidgetContentMap {

QVariantMap live(const WidgetLive& live)
{
    QVariantMap map{{QStringLiteral("icon"), live.icon}, {QStringLiteral("text"), live.text}};
    if (live.status)
        map.insert(QStringLiteral("status"), StatusTone::raw(*live.status));
    return map;
}

} // namespace WidgetContentMap
