#pragma once

#include <QColor>
#include <QString>

// The colour of a reminder list or calendar: its `color` file ("#RRGGBB" or "#RRGGBBAA"),
// else the system blue every list without a colour gets.
inline QColor calendarColor(const QString& text)
{
    QString hex = text.trimmed();
    if (hex.size() == 9 && hex.startsWith(u'#')) // #RRGGBBAA → Qt's #AARRGGBB
        hex = u'#' + hex.mid(7, 2) + hex.mid(1, 6);
    const QColor c = QColor::fromString(hex);
    return c.isValid() ? c : QColor(0x0A, 0x84, 0xFF);
}
