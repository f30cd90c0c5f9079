/*
 * Reads a setting from the shared Defaults as a QVariant and tests its stored type before
 * converting, because QVariant on its own converts loosely and would turn the text "2" into a
 * number.
 */
#include "Notch/NotchSettings.h"

#include "Support/Defaults.h"

#include <QVariant>

namespace NotchSettings {

bool boolValue(const QString& key, bool fallback)
{
    const QVariant v = Defaults::shared().value(key);
    return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
}

double doubleValue(const QString& key, double fallback)
{
    const QVariant v = Defaults::shared().value(key);
    switch (v.typeId()) {
    // Whole numbers are accepted too: an int 2 reads as 2.0, while the text "2" gives the
    // fallback.
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toDouble();
    default:
        return fallback;
    }
}

QString stringValue(const QString& key, const QString& fallback)
{
    const QVariant v = Defaults::shared().value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : fallback;
}

QStringList stringList(const QString& key)
{
    const QVariant v = Defaults::shared().value(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() != QMetaType::QVariantList)
        return {};
    QStringList out;
    // Items that are not strings are dropped; the rest keep their order.
    for (const QVariant& item : v.toList())
        if (item.typeId() == QMetaType::QString)
            out << item.toString();
    return out;
}

} // namespace NotchSettings
