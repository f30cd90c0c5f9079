#pragma once

// A control reached as a user reaches it: its area opened afresh, the route of hovers and clicks
// that showed it replayed, the control activated, and scrolled to where it is out of view; and
// what the walk knows of what it is for.

#include "WalkDriver.h"

namespace {

class WalkReach : public WalkDriver {
protected:
    // Some control of the area shows (a shortcut alone answers before the view has loaded).
    bool showing(const Area& area)
    {
        const QList<Control> all = controls();
        return std::any_of(all.begin(), all.end(), [&](const Control& c) {
            return area.holds(c.path) && !c.path.startsWith(QLatin1String("notch/Overlay/")) && c.kind != QLatin1String("key");
        });
    }

    // Clicks the control whose path holds `part` and not `not`; false when none shows.
    bool clickOn(const QString& part, const QString& other = {})
    {
        for (const Control& c : controls())
            if (c.path.contains(part) && (other.isEmpty() || !c.path.contains(other)) && c.at) {
                m_hand->click(c.at->x(), c.at->y());
                return true;
            }
        return false;
    }

    // Opens the area afresh, as a user reaches it; false when it didn't show.
    bool open(const Area& area)
    {
        settle();
        checkLog(QStringLiteral("closing what the walk opened"));
        if (area.kind == Area::Window) {
            const QHash<QString, QByteArray> actions{{QStringLiteral("settings"), "settings"},
                                                     {QStringLiteral("welcome"), "welcome"},
                                                     {QStringLiteral("feedback"), "sendFeedback"},
                                                     {QStringLiteral("editor"), "capture"}};
            // Each opening finds the tabs where the walk first found them: a move walked before
            // leaves a widget's row (and its menu) where a built-in's was.
            if (area.name == QLatin1String("settings_tabs"))
                m_app.ask("tabOrderReset");
            m_app.ask("perform " + actions.value(area.key));
            if (!waitForWindow(area.key))
                return false;
            // The settings open on the page last shown: the pane's row in the sidebar picks it.
            if (!area.paneTitle.isEmpty()
                && !QTest::qWaitFor(
                    [&] {
                        for (const Control& c : controls())
                            if (c.path.contains(QLatin1String("/SidebarRow")) && c.text == area.paneTitle && c.at) {
                                if (c.chosen)
                                    return true;
                                clickTaken(c.at->x(), c.at->y());
                                (void)atRest();
                            }
                        return false;
                    },
                    8000))
                return false;
            return QTest::qWaitFor(
                [&] {
                    if (area.pane.isEmpty())
                        return showing(area);
                    const QList<Control> all = controls();
                    return std::any_of(all.begin(), all.end(), [&](const Control& c) { return c.path.contains(QLatin1Char('/') + area.pane + QLatin1Char('/')); });
                },
                5000);
        }
        if (area.kind == Area::Studio || area.kind == Area::Gallery)
            m_app.ask("perform newWidget");
        else
            // The notch's header and tab bar are walked on the last tab, so each tab button but
            // the last goes to another tab.
            link(QStringLiteral("halvane://open?tab=") + (area.kind == Area::Chrome ? kTabs.last() : area.key));
        if (!QTest::qWaitFor([&] { return notchOpen(); }, 8000))
            return false;
        // The pointer over the open notch keeps it open; the notch grown to its full size and at
        // rest before its controls are read, so a press lands where they end, not where they pass.
        const QRect r = windowRect(notchWindow());
        restAt(r.center().x(), r.top() + 60);
        if (area.kind == Area::Command) {
            m_hand->key(QStringLiteral("ctrl+k"));
        } else if ((area.kind == Area::Studio || area.kind == Area::Gallery) && !QTest::qWaitFor([&] { return showing(area); }, 1500)) {
            // The studio's mode buttons switch between the gallery and building with AI.
            const bool clicked = QTest::qWaitFor(
                [&] {
                    return area.kind == Area::Studio ? clickOn(QStringLiteral("/buildWithAI/"))
                                                     : clickOn(QStringLiteral("/StudioModeButton/"), QStringLiteral("/buildWithAI/"));
                },
                5000);
            if (!clicked)
                return false;
        }
        // A tab may show nothing to act on (no player, an empty shelf): open is open.
        return QTest::qWaitFor([&] { return showing(area); }, area.kind == Area::Tab ? 1200 : 5000) || area.kind == Area::Tab;
    }

    // A step of a route: the control's path, and for an item of a menu its text after a tab.
    static QString routeStep(const Control& c) { return inPopup(c.path) ? c.path + QLatin1Char('\t') + unticked(c.text) : c.path; }

    std::optional<Control> findStep(const QString& step)
    {
        const QString path = step.startsWith(kHover) ? step.mid(kHover.size()) : step;
        const qsizetype tab = path.indexOf(QLatin1Char('\t'));
        return tab < 0 ? find(path) : find(path.left(tab), path.mid(tab + 1));
    }

    static bool ready(const std::optional<Control>& c) { return c && (c->at || c->scrolledAway || c->kind == QLatin1String("key")); }

    // Does the route again: hovers and clicks, until `target` (a route step) shows before a
    // click. A step that doesn't show is passed over, as what it did may have lasted (a page
    // picked, a feature turned on), and so is one whose next step shows already (a note typed
    // in the field stays in the list: typing it again would add another); false when the
    // target isn't there at the end.
    bool replay(const QStringList& route, const QString& target)
    {
        for (qsizetype i = 0; i < route.size(); ++i) {
            const QString& step = route.at(i);
            const bool hover = step.startsWith(kHover);
            if (!hover && ready(findStep(target)))
                return true;
            if (i + 1 < route.size() && ready(findStep(route.at(i + 1))))
                continue;
            std::optional<Control> c = findStep(step);
            if (c && c->scrolledAway)
                c = scrollTo(*c);
            if (!c || !c->at)
                continue;
            // The pointer rests on it first, as in the walk.
            restAt(c->at->x(), c->at->y());
            if (!hover)
                activate(*c);
            // Until what it shows is there, and at rest (what moves in slides a moment more).
            const QString next = i + 1 < route.size() ? route.at(i + 1) : target;
            if (QTest::qWaitFor([&] { return ready(findStep(next)) || ready(findStep(target)); }, 1500))
                (void)atRest();
        }
        return QTest::qWaitFor([&] { return ready(findStep(target)); }, 1000);
    }

    // Closes the open menus and popups, as a click outside does, and waits until they're gone.
    void closePopups()
    {
        if (m_app.ask("closePopups").value(QStringLiteral("closed")).toInt() > 0)
            (void)QTest::qWaitFor(
                [&] {
                    const QList<Control> all = controls();
                    return std::none_of(all.begin(), all.end(), [](const Control& o) { return inPopup(o.path); });
                },
                3000);
    }

    // What shows only under the pointer (a row's open button) shows when the pointer rests on
    // its row: on the shown control that shares the most of its path, within the same row. Its
    // route may not say so: a row that slid under the pointer as another went showed it.
    bool hoverRow(const QString& target)
    {
        const QString path = findStep(target) ? QString() : target.section(QLatin1Char('\t'), 0, 0);
        const QStringList parts = path.split(QLatin1Char('/'));
        if (path.isEmpty() || parts.size() < 3)
            return false;
        std::optional<Control> best;
        qsizetype shared = parts.size() - 3; // no nearer than a sibling of the control's parent
        for (const Control& c : controls()) {
            if (!c.at || inPopup(c.path) || c.kind == QLatin1String("key"))
                continue;
            const QStringList theirs = c.path.split(QLatin1Char('/'));
            qsizetype n = 0;
            while (n < std::min(parts.size(), theirs.size()) && parts.at(n) == theirs.at(n))
                ++n;
            if (n > shared) {
                shared = n;
                best = c;
            }
        }
        if (!best)
            return false;
        // Moved onto from beside it, so the window sees the pointer arrive.
        restAt(best->at->x() + 3, best->at->y());
        m_hand->move(best->at->x(), best->at->y());
        return QTest::qWaitFor([&] { return ready(findStep(target)); }, 1500);
    }

    // Back on the area's tab with the notch left open, as a user leaves what a click showed over
    // it (a file's job, a dialog), until `step` shows where a press reaches it: cheaper than
    // closing the notch and opening it again. Only a tab or the tab bar: the notch's other full
    // screens are the areas themselves.
    bool backOnArea(const Area& area, const QString& step)
    {
        if ((area.kind != Area::Tab && area.kind != Area::Chrome) || !notchOpen())
            return false;
        m_app.ask("dismiss");
        m_app.ask("reset");
        closePopups();
        return QTest::qWaitFor(
            [&] {
                const auto c = findStep(step);
                return c && c->at;
            },
            1000);
    }

    // Shown, and a press reaches it: from where the walk stands when the route's last click (a
    // page's row, a tab, the control opening a menu) and the hovers after it show it, else after
    // opening the area afresh and doing its route again. An item of a menu is sought in the menu
    // its own control opens: the menus open are closed first.
    std::optional<Control> reach(const Area& area, const Step& step)
    {
        const QString target = routeStep(step.control);
        // Unless the menu open is the one the control just walked opened.
        if (inPopup(step.control.path) && (step.route.isEmpty() || step.route.last() != m_lastClicked))
            closePopups();
        m_lastClicked.clear();
        if (std::optional<Control> c = findStep(target); ready(c))
            return c;
        qsizetype last = step.route.size() - 1;
        while (last >= 0 && step.route.at(last).startsWith(kHover))
            --last;
        const QStringList tail = step.route.mid(std::max<qsizetype>(last, 0));
        const bool tailShows = last < 0 ? !tail.isEmpty() : [&] {
            const auto first = findStep(tail.first());
            return first && first->at;
        }();
        if (tailShows && replay(tail, target))
            return findStep(target);
        if (!inPopup(step.control.path) && hoverRow(target))
            return findStep(target);
        if (last >= 0 && backOnArea(area, tail.first()) && replay(tail, target))
            return findStep(target);
        if (!open(area))
            return std::nullopt;
        if (replay(step.route, target))
            return findStep(target);
        // The area may open where it was left (the settings on the page last shown): the clicks
        // of its first listing that may lead back, the one that did last time first.
        for (int i = 0; i < std::min<int>(6, int(m_openers.size())); ++i) {
            const std::optional<Control> opener = find(m_openers.at(i));
            if (!opener || !opener->at)
                continue;
            activate(*opener);
            if (replay(step.route, target)) {
                m_openers.move(i, 0);
                return findStep(target);
            }
        }
        if (const QString reset = kResets.value(area.name); !reset.isEmpty() && open(area)) {
            const QList<Control> now = controls();
            const auto it = std::find_if(now.begin(), now.end(), [&](const Control& c) { return c.path.endsWith(reset) && c.at; });
            if (it != now.end()) {
                activate(*it);
                (void)restingControls();
                if (replay(step.route, target))
                    return findStep(target);
            }
        }
        return std::nullopt;
    }

    // Acts on the control as a user does, and returns once the app has taken what the hand sent
    // (the key, the click's release, the text typed and its Return) and come to rest: what the
    // control does that goes through a queued signal, a timer, a Loader, the work pool or an
    // animation has shown.
    void activate(const Control& c)
    {
        const QJsonObject before = m_app.input();
        if (c.kind == QLatin1String("key")) {
            m_hand->key(xKeys(c.keys));
            (void)m_app.took(before, "keys", 1, kTakeMs);
            (void)atRest();
            return;
        }
        const QPoint at = *c.at;
        if (c.kind == QLatin1String("double")) {
            m_hand->click(at.x(), at.y());
            // The one fixed pause of the walk's own: it paces the hand, not a judgement. The
            // second click must follow within the double-click interval to make a double, so
            // it can't wait for the first click's effect.
            wait(60);
            m_hand->click(at.x(), at.y());
            (void)m_app.took(before, "releases", 2, kTakeMs);
        } else if (c.kind == QLatin1String("menuarea")) {
            clickTaken(at.x(), at.y(), 3);
        } else if (c.kind == QLatin1String("slider")) {
            // Away from the handle, so the value moves: the middle, or off it when the handle is
            // there.
            const QPoint off = std::abs(c.position - 0.5) > 0.15 ? at : QPoint(c.rect.x() + c.rect.width() * 4 / 5, at.y());
            clickTaken(off.x(), off.y());
        } else if (c.kind == QLatin1String("field")) {
            clickTaken(at.x(), at.y());
            // The field has the keys before they are typed.
            (void)atRest();
            const QString text = m_area == QLatin1String("reminders") && c.path.contains(QLatin1String("/addField")) ? kReminderTyped : kTyped;
            const QJsonObject typing = m_app.input();
            m_hand->type(text);
            m_hand->key(QStringLiteral("Return"));
            (void)m_app.took(typing, "keys", int(text.size()) + 1, kTakeMs);
        } else {
            clickTaken(at.x(), at.y());
        }
        (void)atRest();
    }

    // A control scrolled out of its list, or shown in part at its edge: the wheel over the list's
    // shown part brings it in.
    std::optional<Control> scrollTo(const Control& c)
    {
        const QRect notch = windowRect(notchWindow());
        for (int i = 0; i < 8; ++i) {
            const auto now = find(c.path);
            if (!now || !(now->scrolledAway || (now->clipped && i < 3)))
                return now;
            // The pointer over the window's middle row, the wheel toward the control: over the
            // control's own window (its path's first step), not the notch's, which lies over the
            // top of another window and passes the wheel to what is under it.
            const QRect window = [&] {
                const QStringList shown = shownWindows();
                if (const QString own = c.path.section(QLatin1Char('/'), 0, 0); shown.contains(own))
                    return windowRect(own);
                for (const QString& id : shown)
                    if (const QRect r = windowRect(id); r.contains(c.rect.center().x(), r.center().y()))
                        return r;
                return notch;
            }();
            // Over the list itself: on the shown control nearest to it in the scene (a row of
            // the same list), else on the window's middle row toward it.
            QPoint over(c.rect.center().x(), std::clamp(c.rect.center().y(), window.top() + 80, window.bottom() - 40));
            qsizetype shared = 0;
            const QStringList parts = c.path.split(QLatin1Char('/'));
            for (const Control& o : controls()) {
                if (!o.at || inPopup(o.path) || o.kind == QLatin1String("key"))
                    continue;
                const QStringList theirs = o.path.split(QLatin1Char('/'));
                qsizetype n = 0;
                while (n < std::min(parts.size(), theirs.size()) && parts.at(n) == theirs.at(n))
                    ++n;
                if (n > shared && n >= parts.size() - 3) {
                    shared = n;
                    over = *o.at;
                }
            }
            restAt(over.x(), over.y());
            const int notches = (c.rect.center().y() > window.center().y() ? 1 : -1) * (now->scrolledAway ? 3 : 1);
            // Each notch taken, and the list at rest where it glided to.
            const auto turn = [&](int by) {
                const QJsonObject before = m_app.input();
                m_hand->wheel(by);
                (void)m_app.took(before, "wheels", std::abs(by), kTakeMs);
                (void)atRest();
            };
            turn(notches);
            // Brought under something that covers it (a bar over the list's edge): back as it was.
            if (const auto moved = find(c.path); now->at && moved && !moved->scrolledAway && !moved->at) {
                turn(-notches);
                return find(c.path);
            }
        }
        return find(c.path);
    }

    QJsonObject stores() { return m_app.ask("stores"); }

    QJsonObject values() { return m_app.ask("values"); }

    // The values a rule reads: the stores', and for "opened" what the desktop was asked to open.
    QJsonObject valuesFor(const ValueRule* rule)
    {
        QJsonObject out = values();
        if (rule && qstrcmp(rule->list, "opened") == 0)
            out.insert(QStringLiteral("opened"), m_app.ask("digest beneath").value(QStringLiteral("opened")));
        return out;
    }

    // The rule that judges the control by the value it was asked for; none where nothing more
    // than a change is known.
    static const ValueRule* valueRuleOf(const QString& area, const Control& c, const QString& label)
    {
        const QString line = area + QLatin1Char(':') + c.kind + QLatin1Char(':') + label;
        for (const ValueRule& rule : kValues)
            if (rule.pattern.match(line).hasMatch())
                return rule.judge ? &rule : nullptr;
        return nullptr;
    }

    // The row a step acts on: the control's own, or for an item of a menu the row of the control
    // that opened the menu, as it shows now beneath it.
    QString rowOfStep(const Step& step, const Control& c)
    {
        if (!c.row.isEmpty())
            return c.row;
        for (auto it = step.route.rbegin(); it != step.route.rend(); ++it)
            if (!it->startsWith(kHover)) {
                const auto opener = findStep(*it);
                return opener && !opener->row.isEmpty() ? opener->row : m_rowOf.value(*it);
            }
        return {};
    }

    // Empty when the stores hold what the control was asked for; else what they hold instead.
    // `opener` is the route step of the control that opened the menu an item is picked in.
    QString misjudged(const ValueRule& rule, const QString& row, const Control& c, const QString& opener, const QJsonObject& before,
                      const QJsonObject& after)
    {
        const QString list = QString::fromLatin1(rule.list);
        return rule.judge(Asking{list, row, c, opener, before, after, [this](const QString& step) { return findStep(step); },
                                 rowIds(before, list), rowIds(after, list), row.toUpper()});
    }

    // The store a control's known effect lands in; empty when none is known.
    static QString effectOf(const QString& area, const Control& c, const QString& label)
    {
        const QString line = area + QLatin1Char(':') + c.kind + QLatin1Char(':') + label;
        for (const auto& [pattern, store] : kEffects)
            if (pattern.match(line).hasMatch())
                return store; // the first that matches: empty for a named exception
        return {};
    }

    QJsonObject job() { return values().value(QStringLiteral("job")).toObject(); }

    static bool holds(const QJsonValue& now, const QJsonValue& wanted)
    {
        return now.isDouble() && wanted.isDouble() ? std::abs(now.toDouble() - wanted.toDouble()) < 1e-6 : now == wanted;
    }

    static QString json(const QJsonValue& v)
    {
        return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    }
};

} // namespace
