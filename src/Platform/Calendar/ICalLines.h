#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

// The line-level surgery under ICalEdit: finds one component by its UID in the unparsed text
// and swaps some of its own properties, leaving every other byte alone.
namespace ICalLines {

struct Swap {
    QByteArray kind = "VTODO";
    QSet<QByteArray> drop; // property names (upper case) removed from the component
    bool dropAlarms = false; // VALARM blocks removed too
    QList<QByteArray> add; // unfolded lines added after its own properties (before its first VALARM)
};

// The text with the swap applied to the master component (no RECURRENCE-ID) of `uid`;
// empty when there is no such component.
QByteArray apply(const QByteArray& ics, const QString& uid, const Swap& swap);

} // namespace ICalLines
