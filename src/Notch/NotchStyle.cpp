/*
 * Keeps the styles in one static list, built on the first call, and finds a colour by scanning it
 * for the id.
 */
#include "Notch/NotchStyle.h"

const QList<NotchStyle>& NotchStyle::all()
{
    static const QList<NotchStyle> styles = {
        {QStringLiteral("black"), QStringLiteral("Black"), QColor::fromRgbF(0, 0, 0)},
        {QStringLiteral("graphite"), QStringLiteral("Graphite"), QColor::fromRgbF(0.11f, 0.11f, 0.12f)},
        {QStringLiteral("midnight"), QStringLiteral("Midnight"), QColor::fromRgbF(0.05f, 0.07f, 0.16f)},
        {QStringLiteral("plum"), QStringLiteral("Plum"), QColor::fromRgbF(0.12f, 0.06f, 0.14f)},
    };
    return styles;
}

QColor NotchStyle::colorOf(const QString& id)
{
    // The match is exact and case-sensitive: "Plum" is not "plum" and ends in black.
    for (const auto& s : all())
        if (s.id == id)
            return s.color;
    return QColor(Qt::black);
}
