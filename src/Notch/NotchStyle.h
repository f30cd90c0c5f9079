#pragma once

#include <QColor>
#include <QList>
#include <QString>

// A background style of the open notch.
struct NotchStyle {
    QString id;
    QString title;
    QColor color;

    // Black, Graphite, Midnight, Plum: the order the settings list them in.
    static const QList<NotchStyle>& all();
    // The colour of the style with this id; black when no style has it.
    static QColor colorOf(const QString& id);
};
