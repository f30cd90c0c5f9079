#pragma once

// What the launched app's test probe tells of its scenes (src/App/TestProbe.h), read into the
// records the tests that drive it act on: the controls a user can act on and the windows shown.

#include "ProbedApp.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

struct Control {
    QString path;
    QString kind;
    QString text;
    QRect rect;
    std::optional<QPoint> at; // where a press reaches it; none when covered
    bool scrolledAway = false;
    bool clipped = false; // shown in part only, at the edge of its list or window
    bool chosen = false; // the choice already made: picking it again changes nothing
    bool choice = false; // one of a set of choices, not the one made: a click makes it the one
    double position = 0; // a slider's handle, 0 to 1
    QString session; // the coding agent's session whose row it is in
    QString keys; // a shortcut's keys, as Qt writes them ("Ctrl+Shift+Z")
    QString coveredBy; // what takes a press meant for it, when none reaches it
    QString row; // the row of a list it is part of, by what the row shows of its store (an id, a path)
    std::optional<bool> checked; // a switch's state
};

namespace ProbedControls {

inline QRect rectFrom(const QJsonValue& value)
{
    const QJsonArray r = value.toArray();
    return QRect(r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt());
}

inline Control controlFrom(const QJsonObject& o)
{
    Control c;
    c.path = o.value(QStringLiteral("path")).toString();
    c.kind = o.value(QStringLiteral("kind")).toString();
    c.text = o.value(QStringLiteral("text")).toString();
    c.coveredBy = o.value(QStringLiteral("coveredBy")).toString();
    c.rect = rectFrom(o.value(QStringLiteral("rect")));
    if (const QJsonArray at = o.value(QStringLiteral("at")).toArray(); at.size() == 2)
        c.at = QPoint(at.at(0).toInt(), at.at(1).toInt());
    c.scrolledAway = o.value(QStringLiteral("scrolledAway")).toBool();
    c.clipped = o.value(QStringLiteral("clipped")).toBool();
    // A menu item ticked is the choice already made too.
    c.chosen = o.value(QStringLiteral("chosen")).toBool() || c.text.startsWith(QStringLiteral("✓"));
    c.choice = o.value(QStringLiteral("choice")).toBool();
    c.position = o.value(QStringLiteral("position")).toDouble();
    c.session = o.value(QStringLiteral("session")).toString();
    c.row = o.value(QStringLiteral("row")).toString();
    if (const QJsonValue checked = o.value(QStringLiteral("checked")); checked.isBool())
        c.checked = checked.toBool();
    return c;
}

// The items of one "items" answer.
inline QList<Control> controls(const QJsonObject& items)
{
    QList<Control> out;
    for (const QJsonValue& v : items.value(QStringLiteral("items")).toArray())
        out << controlFrom(v.toObject());
    return out;
}

// The shown windows of one "items" answer, by id, with where they lie.
inline QList<std::pair<QString, QRect>> windows(const QJsonObject& items)
{
    QList<std::pair<QString, QRect>> out;
    for (const QJsonValue& v : items.value(QStringLiteral("windows")).toArray())
        out.append({v.toObject().value(QStringLiteral("id")).toString(), rectFrom(v.toObject().value(QStringLiteral("rect")))});
    return out;
}

// The path of the item itself: the probe lists a gesture an item takes besides its click (a right
// click, a double click) as a control of its own, named by the item's path, "#" and the gesture.
inline QString itemPath(const Control& c) { return c.path.section(QLatin1Char('#'), 0, 0); }

inline bool notchOpen(const QJsonObject& items) { return items.value(QStringLiteral("notchOpen")).toBool(); }

} // namespace ProbedControls
