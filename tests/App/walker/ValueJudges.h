#pragma once

// The judges of a stored value: what a control asked of a store, read back value by value
// through the probe (the row clicked deleted and no other, the note pinned, the reminder due at
// the time typed, the setting stored as shown, the tabs moved), and the rules that pick one.

#include "WalkAreas.h"

namespace {

// What a judge of a stored value reads: the store's list, the row the control was clicked in,
// the control as it was clicked, the route step of the control that opened its menu (for an item
// of a menu), the stores' values before and after, and a control of a route step as it shows now.
struct Asking {
    QString list;
    QString row;
    Control c;
    QString opener;
    QJsonObject before, after;
    std::function<std::optional<Control>(const QString&)> shown;
    QStringList was, now; // the list's rows by their ids, before and after
    QString id; // the row clicked, as its id reads
};

// Empty when the stores hold what the control was asked for; else what they hold instead.
using ValueJudge = QString (*)(const Asking&);

// The row clicked is gone, every other row stays, in its order.
QString rowGone(const Asking& a)
{
    if (a.id.isEmpty() || !a.was.contains(a.id))
        return QStringLiteral("the walk can't tell the row it was clicked in (\"%1\")").arg(a.row);
    QStringList expected = a.was;
    expected.removeAll(a.id);
    if (a.now == expected)
        return {};
    QStringList wrong;
    if (a.now.contains(a.id))
        wrong << rowName(a.before, a.list, a.id) + QStringLiteral(", the row clicked, is still there");
    for (const QString& other : a.was)
        if (other != a.id && !a.now.contains(other))
            wrong << rowName(a.before, a.list, other) + QStringLiteral(" went");
    for (const QString& other : a.now)
        if (!a.was.contains(other))
            wrong << rowName(a.after, a.list, other) + QStringLiteral(" came");
    if (wrong.isEmpty())
        wrong << QStringLiteral("the rows read %1, were %2").arg(listed(a.after.value(a.list)), listed(a.before.value(a.list)));
    return wrong.join(QStringLiteral("; "));
}

// The list holds nothing.
QString listEmpty(const Asking& a)
{
    return a.now.isEmpty() ? QString() : QStringLiteral("%1 rows left: %2").arg(a.now.size()).arg(listed(a.after.value(a.list)));
}

// The row clicked is pinned (or unpinned) once, the others as they were.
QString pinFlipped(const Asking& a)
{
    const auto pinned = [&](const QJsonObject& values, const QString& which) -> std::optional<bool> {
        const qsizetype at = rowIds(values, a.list).indexOf(which);
        if (at < 0)
            return std::nullopt;
        return values.value(a.list).toArray().at(at).toObject().value(QStringLiteral("pinned")).toBool();
    };
    if (a.id.isEmpty() || !pinned(a.before, a.id))
        return QStringLiteral("the walk can't tell the row it was clicked in (\"%1\")").arg(a.row);
    QStringList wrong;
    const auto then = pinned(a.before, a.id), later = pinned(a.after, a.id);
    if (!later)
        wrong << rowName(a.before, a.list, a.id) + QStringLiteral(", the row clicked, is gone");
    else if (*later == *then)
        wrong << rowName(a.after, a.list, a.id) + (*later ? QStringLiteral(" is still pinned") : QStringLiteral(" is still not pinned"));
    for (const QString& other : a.was)
        if (other != a.id && pinned(a.after, other) != pinned(a.before, other))
            wrong << rowName(a.before, a.list, other) + QStringLiteral(", another row, changed");
    return wrong.join(QStringLiteral("; "));
}

// The one row more the list holds, in `made`; else what came instead.
QString addedRow(const Asking& a, QJsonObject& made)
{
    QJsonArray added;
    const QJsonArray rows = a.after.value(a.list).toArray();
    for (qsizetype i = 0; i < a.now.size(); ++i)
        if (!a.was.contains(a.now.at(i)))
            added << rows.at(i);
    if (added.size() != 1)
        return QStringLiteral("%1 rows came: %2").arg(added.size()).arg(listed(added));
    made = added.first().toObject();
    return {};
}

// One row more, of the text typed.
QString rowAdded(const Asking& a)
{
    QJsonObject made;
    if (const QString wrong = addedRow(a, made); !wrong.isEmpty())
        return wrong;
    const QString title = made.value(QStringLiteral("title")).toString();
    return title.contains(kTyped, Qt::CaseInsensitive) ? QString()
                                                       : QStringLiteral("the row made reads “%1”, not “%2”").arg(title, kTyped);
}

// One reminder more, due at the time typed.
QString dueTyped(const Asking& a)
{
    QJsonObject made;
    if (const QString wrong = addedRow(a, made); !wrong.isEmpty())
        return wrong;
    const QString title = made.value(QStringLiteral("title")).toString();
    // Tomorrow at nine, local time, as typed.
    const QDateTime due = QDateTime::fromString(made.value(QStringLiteral("due")).toString(), Qt::ISODate).toLocalTime();
    const QDateTime expected(QDate::currentDate().addDays(1), QTime(9, 0));
    QStringList wrong;
    if (due != expected || !made.value(QStringLiteral("hasTime")).toBool())
        wrong << QStringLiteral("it is due %1%2, not %3")
                     .arg(due.isValid() ? due.toString(QStringLiteral("ddd yyyy-MM-dd HH:mm")) : QStringLiteral("never"),
                          made.value(QStringLiteral("hasTime")).toBool() ? QString() : QStringLiteral(" (no time of day)"),
                          expected.toString(QStringLiteral("ddd yyyy-MM-dd HH:mm")));
    if (title.compare(QStringLiteral("walk judged"), Qt::CaseInsensitive) != 0)
        wrong << QStringLiteral("its title reads “%1”, not “walk judged”").arg(title);
    return wrong.join(QStringLiteral("; "));
}

// The file of the row clicked, and no other, is what the desktop was asked to show ("opened":
// what the desktop was asked to open or show, in order).
QString revealedRow(const Asking& a)
{
    const QJsonArray was = a.before.value(a.list).toArray(), now = a.after.value(a.list).toArray();
    QStringList shown;
    for (qsizetype i = was.size(); i < now.size(); ++i)
        shown << QUrl(now.at(i).toString()).toLocalFile();
    if (a.row.isEmpty())
        return QStringLiteral("the walk can't tell the file it was clicked for");
    return shown == QStringList{a.row} ? QString()
                                       : QStringLiteral("the desktop was asked to show %1, not %2")
                                             .arg(shown.isEmpty() ? QStringLiteral("nothing") : shown.join(QStringLiteral(", ")), a.row);
}

// The settings file holds what the switch shows.
QString switchStored(const Asking& a)
{
    const std::optional<Control> shown = a.shown(a.c.path);
    if (!shown || !shown->checked)
        return QStringLiteral("the switch isn't there to read");
    const bool on = *shown->checked;
    if (a.c.checked && *a.c.checked == on)
        return QStringLiteral("the switch still shows %1").arg(on ? QStringLiteral("on") : QStringLiteral("off"));
    const QJsonObject s0 = a.before.value(QStringLiteral("settings")).toObject(), s1 = a.after.value(QStringLiteral("settings")).toObject();
    // A tab's switch in the settings' list of tabs shows the tab: hidden is its setting.
    if (!a.row.isEmpty()) {
        const QString key = a.before.value(QStringLiteral("tabTitles")).toObject().value(a.row).toString();
        const bool hidden = s1.value(QStringLiteral("hiddenTabs")).toArray().contains(key);
        return !key.isEmpty() && hidden != on ? QString()
                                              : QStringLiteral("the switch of “%1” shows %2, and hiddenTabs reads %3")
                                                    .arg(a.row, on ? QStringLiteral("on") : QStringLiteral("off"), listed(s1.value(QStringLiteral("hiddenTabs"))));
    }
    QStringList changed;
    for (const QString& key : s1.keys()) {
        if (key == QLatin1String("settingsPage") || s1.value(key) == s0.value(key))
            continue;
        if (s1.value(key) == QJsonValue(on))
            return {};
        changed << key + QLatin1Char('=') + QString::fromUtf8(QJsonDocument(QJsonArray{s1.value(key)}).toJson(QJsonDocument::Compact));
    }
    return QStringLiteral("the switch shows %1, and %2")
        .arg(on ? QStringLiteral("on") : QStringLiteral("off"),
             changed.isEmpty() ? QStringLiteral("no setting changed") : QStringLiteral("the settings changed read ") + changed.join(QStringLiteral(", ")));
}

// The settings file holds the value of the choice clicked, shown as the choice.
QString choiceStored(const Asking& a)
{
    const auto choice = std::find_if(kChoices.begin(), kChoices.end(), [&](const ChoiceValue& v) { return v.control.match(name(a.c)).hasMatch(); });
    if (choice == kChoices.end())
        return QStringLiteral("the walk knows no value for the choice “%1”").arg(name(a.c));
    const auto json = [](const QJsonValue& v) { return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1); };
    const QJsonValue set = a.after.value(QStringLiteral("settings")).toObject().value(choice->key);
    const QJsonValue stored = set.isUndefined() ? choice->whenAbsent : set;
    QStringList wrong;
    if (stored.isDouble() && choice->value.isDouble() ? !qFuzzyCompare(stored.toDouble(), choice->value.toDouble()) : stored != choice->value)
        wrong << QStringLiteral("%1 reads %2%3, not %4").arg(choice->key, json(stored), set.isUndefined() ? QStringLiteral(" (unset)") : QString(), json(choice->value));
    // Shown as the choice made: the segment clicked stays down, a picker shows the item picked.
    if (a.c.kind == QLatin1String("button")) {
        const std::optional<Control> shown = a.shown(a.c.path);
        if (!shown || !shown->checked.value_or(false))
            wrong << QStringLiteral("the segment clicked doesn't show as chosen");
    } else if (a.c.kind == QLatin1String("menuitem")) {
        const std::optional<Control> picker = a.shown(a.opener);
        if (!picker || picker->text != unticked(a.c.text))
            wrong << QStringLiteral("its picker shows “%1”").arg(picker ? picker->text : QStringLiteral("nothing"));
    }
    return wrong.join(QStringLiteral("; "));
}

// The tab order saved, and the notch's tab bar, have the two tabs swapped.
QString tabMoved(const Asking& a)
{
    // The tab and the one shown next to it in the settings' list trade places: in the
    // list, in the order saved, and in the notch's tab bar, where every other tab stays.
    const auto strings = [](const QJsonValue& v) { return v.toVariant().toStringList(); };
    const QStringList pane = strings(a.before.value(QStringLiteral("paneTabs")));
    const qsizetype at = pane.indexOf(a.row);
    const int by = a.c.path.endsWith(QLatin1String("tabMoveDown")) ? 1 : -1;
    if (at < 0 || at + by < 0 || at + by >= pane.size())
        return QStringLiteral("the walk can't tell the tab it was clicked for (\"%1\" in %2)").arg(a.row, pane.join(QLatin1Char(',')));
    const QJsonObject keyOf = a.before.value(QStringLiteral("tabTitles")).toObject();
    const QString moved = keyOf.value(a.row).toString(), other = keyOf.value(pane.at(at + by)).toString();
    const auto swapped = [&](QStringList keys) {
        const qsizetype a = keys.indexOf(moved), b = keys.indexOf(other);
        if (a >= 0 && b >= 0)
            keys.swapItemsAt(a, b);
        return keys;
    };
    QStringList paneExpected = pane;
    paneExpected.swapItemsAt(at, at + by);
    QStringList wrong;
    if (const QStringList now = strings(a.after.value(QStringLiteral("paneTabs"))); now != paneExpected)
        wrong << QStringLiteral("the list shows %1, not %2").arg(now.join(QLatin1Char(',')), paneExpected.join(QLatin1Char(',')));
    const QStringList bar = strings(a.before.value(QStringLiteral("tabBar")));
    const QStringList barExpected = swapped(bar), barNow = strings(a.after.value(QStringLiteral("tabBar")));
    if (barNow != barExpected)
        wrong << QStringLiteral("the notch's tab bar shows %1, not %2").arg(barNow.join(QLatin1Char(',')), barExpected.join(QLatin1Char(',')));
    // The order saved, as far as it orders the tabs the bar shows.
    QStringList saved;
    for (const QString& key : strings(a.after.value(QStringLiteral("settings")).toObject().value(QStringLiteral("tabOrder"))))
        if (barExpected.contains(key))
            saved << key;
    if (!barExpected.isEmpty() && saved != barExpected)
        wrong << QStringLiteral("tabOrder saved orders the shown tabs %1, not %2").arg(saved.join(QLatin1Char(',')), barExpected.join(QLatin1Char(',')));
    return wrong.join(QStringLiteral("; "));
}

// What a control is for, where the walk knows it: what it must have made of the stores, read
// back value by value (the probe's "values"), matched on "<area>:<kind>:<label>" as kEffects is.
// The first that matches judges; one without a judge (a named exception) leaves the control to
// kEffects.
struct ValueRule {
    QRegularExpression pattern;
    ValueJudge judge;
    const char* list; // the store's list in "values"
    const char* what; // what the user asked for, as the report says it
};

const QList<ValueRule> kValues{
    {QRegularExpression(QStringLiteral("^later:.*(\"Delete\"$|› \"Delete\")")), rowGone, "later",
     "the note clicked deleted, the others kept"},
    {QRegularExpression(QStringLiteral("^later:.*(\"(Pin|Unpin)\"$|› \"(Pin|Unpin)\")")), pinFlipped, "later",
     "the note clicked pinned or unpinned, once"},
    {QRegularExpression(QStringLiteral("^later:field:.*/laterField")), rowAdded, "later", "a note of the text typed"},
    {QRegularExpression(QStringLiteral("^clipboard:.*(\"Delete\"$|› \"Delete\")")), rowGone, "clipboard",
     "the clip clicked deleted, the others kept"},
    {QRegularExpression(QStringLiteral("^clipboard:.*/clipboardClear")), listEmpty, "clipboard", "no clip left"},
    {QRegularExpression(QStringLiteral("^reminders:.*(\"Mark as completed\"$|› \"(Complete|Delete)[^\"]*\")")),
     rowGone, "reminders", "the reminder clicked done, the others still open"},
    {QRegularExpression(QStringLiteral("^reminders:field:.*/addField")), dueTyped, "reminders",
     "a reminder due at the time typed"},
    {QRegularExpression(QStringLiteral("^shelf:.*› \"Remove\"")), rowGone, "shelf", "the file clicked off the shelf, the others kept"},
    {QRegularExpression(QStringLiteral("^shelf:.*/shelfClear")), listEmpty, "shelf", "an empty shelf"},
    {QRegularExpression(QStringLiteral("^shelf:.*› \"Show in Files\"")), revealedRow, "opened",
     "the file clicked shown in the file manager, no other"},
    // Starting at login writes the desktop's autostart entry, not a setting (kEffects).
    {QRegularExpression(QStringLiteral("^settings_general:switch:.*/GeneralPane/SettingsGroup/SettingsCard/ColumnLayout/SettingsRow/Row\\[1\\]/SettingsToggle$")),
     nullptr, "", ""},
    {QRegularExpression(QStringLiteral("^settings_\\w+:switch:")), switchStored, "settings", "the setting stored as the switch shows it"},
    // The choices of the settings (kChoices), the segments' and swatches' and a picker's items.
    {QRegularExpression(QStringLiteral("^settings_general:(button|tap|menuitem):.*(/Row/Button(\\[\\d\\])? \"(Compact|Standard|Large)\"|/Row/Item(\\[\\d\\])?|/ComboBox › .*)$")),
     choiceStored, "settings", "the setting stored as the choice clicked, shown as the choice"},
    // A tab's arrows in the settings' list of tabs: up, then down.
    {QRegularExpression(QStringLiteral("^settings_tabs:button:.*/TabRow(\\[\\d+\\])?/.*/tabMove(Up|Down)( \"[^\"]*\")?$")), tabMoved,
     "settings", "the tab swapped with its neighbour in the order saved and in the notch's tab bar"},
};

// A value as JSON writes it.
QString jsonText(const QJsonValue& v) { return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1); }

// What differs between a list of "values" read before a restart and after: a row gone or come
// (by its id, or a file's path), a field of a row changed, the rows' order; for an object (the
// settings), each key whose value changed.
QStringList differences(const QJsonValue& was, const QJsonValue& now)
{
    QStringList out;
    if (was.isObject() || now.isObject()) {
        const QJsonObject a = was.toObject(), b = now.toObject();
        QStringList keys = a.keys() + b.keys();
        keys.removeDuplicates();
        keys.sort();
        for (const QString& key : std::as_const(keys))
            if (a.value(key) != b.value(key))
                out << QStringLiteral("%1 was %2, now %3").arg(key, a.contains(key) ? jsonText(a.value(key)) : QStringLiteral("unset"), b.contains(key) ? jsonText(b.value(key)) : QStringLiteral("unset"));
        return out;
    }
    const QJsonArray a = was.toArray(), b = now.toArray();
    const auto idOf = [](const QJsonValue& row) { return row.isString() ? row.toString() : row.toObject().value(QStringLiteral("id")).toString(); };
    const auto nameOf = [](const QJsonValue& row) {
        const QJsonObject o = row.toObject();
        return QStringLiteral("“%1”").arg(row.isString() ? row.toString() : o.contains(QStringLiteral("title")) ? o.value(QStringLiteral("title")).toString()
                                                                                                                : o.value(QStringLiteral("text")).toString());
    };
    QHash<QString, QJsonValue> after;
    QStringList order0, order1;
    for (const QJsonValue& row : b)
        after.insert(idOf(row), row);
    for (const QJsonValue& row : a) {
        const QString id = idOf(row);
        if (!after.contains(id)) {
            out << nameOf(row) + QStringLiteral(" is gone");
            continue;
        }
        order0 << nameOf(row);
        const QJsonObject o0 = row.toObject(), o1 = after.value(id).toObject();
        for (const QString& key : o0.keys())
            if (o0.value(key) != o1.value(key))
                out << QStringLiteral("%1: its %2 was %3, now %4").arg(nameOf(row), key, jsonText(o0.value(key)), o1.contains(key) ? jsonText(o1.value(key)) : QStringLiteral("unset"));
    }
    QSet<QString> before;
    for (const QJsonValue& row : a)
        before.insert(idOf(row));
    for (const QJsonValue& row : b) {
        if (!before.contains(idOf(row)))
            out << nameOf(row) + QStringLiteral(" came");
        else
            order1 << nameOf(row);
    }
    if (order0 != order1)
        out << QStringLiteral("the rows were in the order %1, now %2").arg(order0.join(QStringLiteral(", ")), order1.join(QStringLiteral(", ")));
    return out;
}

} // namespace
