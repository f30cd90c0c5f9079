#pragma once

// The keys no control lists, pressed through the X server and judged by what they are for: the
// command bar's, the notch's, the feedback form's, the settings' and the editor's.

#include "WalkJobs.h"

namespace {

class WalkKeys : public WalkJobs {
protected:
    // A key pressed, judged by what it was pressed for: `check` reads the stores and says what
    // is wrong, empty once it holds. Listed with the controls it judged.
    void judgeKey(const QString& label, const char* what, const std::function<QString(const QJsonObject&)>& check)
    {
        m_judged.append({QStringLiteral("value: ") + QLatin1String(what), label});
        QString wrong;
        if (!QTest::qWaitFor(
                [&] {
                    wrong = check(values());
                    return wrong.isEmpty();
                },
                5000))
            fault(label + QStringLiteral(": asked for ") + QLatin1String(what) + QStringLiteral(", but ") + wrong);
        checkLog(label);
    }

    // The keys a field or a window takes that no control lists: the command bar's arrows, Return
    // and Escape, the notch's Escape, the feedback form's Escape, the settings' and the editor's
    // keys (below). Each pressed as a user does and
    // judged by what it is for. The number of keys pressed.
    int walkKeys(const Area& area)
    {
        if (area.name == QLatin1String("settings_general"))
            return walkSettingsKeys(area);
        if (area.name == QLatin1String("editor_canvas"))
            return walkEditorKeys(area);
        if (area.kind == Area::Window && area.key == QLatin1String("feedback")) {
            if (!open(area))
                return 0;
            // The keys go to the window a user typed in: its message field clicked first.
            const QList<Control> shown = controls();
            const auto field = std::find_if(shown.begin(), shown.end(), [](const Control& c) {
                return c.path.startsWith(QLatin1String("feedback/")) && c.kind == QLatin1String("field") && c.at;
            });
            if (field != shown.end()) {
                clickTaken(field->at->x(), field->at->y());
                (void)m_app.hasKeys(QStringLiteral("feedback"), kTakeMs);
                (void)atRest();
            }
            m_hand->key(QStringLiteral("Escape"));
            judgeKey(QStringLiteral("feedback window: the Escape key"), "the feedback window closed", [&](const QJsonObject&) {
                return shownWindows().contains(QStringLiteral("feedback")) ? QStringLiteral("it still shows") : QString();
            });
            return 1;
        }
        if (area.kind != Area::Command || !open(area))
            return 0;
        const auto bar = [](const QJsonObject& v) { return v.value(QStringLiteral("command")).toObject(); };
        const auto highlighted = [&](const QJsonObject& v) { return bar(v).value(QStringLiteral("selected")).toInt(); };
        // A query whose rows are tabs: the second row runs, so the row run is the one
        // highlighted, not the first.
        const QString query = QStringLiteral("s");
        m_hand->type(query);
        QJsonObject start;
        if (!QTest::qWaitFor(
                [&] {
                    start = values();
                    return bar(start).value(QStringLiteral("query")).toString() == query
                        && bar(start).value(QStringLiteral("rows")).toArray().size() >= 3;
                },
                5000)) {
            fault(QStringLiteral("the command bar: typing “%1” in its field lists %2").arg(query, listed(bar(start).value(QStringLiteral("rows")))));
            return 1;
        }
        const int count = int(bar(start).value(QStringLiteral("rows")).toArray().size());
        const int first = highlighted(start);
        m_hand->key(QStringLiteral("Down"));
        judgeKey(QStringLiteral("the command bar: the Down key"), "the highlight one row down", [&](const QJsonObject& v) {
            return highlighted(v) == (first + 1) % count ? QString() : QStringLiteral("row %1 is highlighted, was %2").arg(highlighted(v)).arg(first);
        });
        m_hand->key(QStringLiteral("Up"));
        judgeKey(QStringLiteral("the command bar: the Up key"), "the highlight one row up", [&](const QJsonObject& v) {
            return highlighted(v) == first ? QString() : QStringLiteral("row %1 is highlighted, not %2").arg(highlighted(v)).arg(first);
        });
        m_hand->key(QStringLiteral("Down"));
        QJsonObject before;
        (void)QTest::qWaitFor([&] { before = values(); return highlighted(before) == (first + 1) % count; }, 3000);
        const QJsonObject row = bar(before).value(QStringLiteral("rows")).toArray().at(highlighted(before)).toObject();
        const QString title = row.value(QStringLiteral("title")).toString();
        const QString tab = before.value(QStringLiteral("tabTitles")).toObject().value(title).toString();
        m_hand->key(QStringLiteral("Return"));
        judgeKey(QStringLiteral("the command bar: the Return key"), "the highlighted row run: its tab shown", [&](const QJsonObject& v) {
            if (row.value(QStringLiteral("group")).toString() != QLatin1String("Tab") || tab.isEmpty())
                return QStringLiteral("the row highlighted, “%1”, is no tab (%2)").arg(title, listed(bar(before).value(QStringLiteral("rows"))));
            const QJsonObject notch = v.value(QStringLiteral("notch")).toObject();
            if (bar(v).value(QStringLiteral("open")).toBool())
                return QStringLiteral("the command bar still shows");
            if (!notch.value(QStringLiteral("open")).toBool() || notch.value(QStringLiteral("tab")).toString() != tab)
                return QStringLiteral("the notch shows %1 on the tab “%2”, not “%3”")
                    .arg(notch.value(QStringLiteral("open")).toBool() ? QStringLiteral("open") : QStringLiteral("closed"),
                         notch.value(QStringLiteral("tab")).toString(), tab);
            return QString();
        });
        // Escape closes the bar, and then the notch.
        m_hand->key(QStringLiteral("ctrl+k"));
        if (!QTest::qWaitFor([&] { return bar(values()).value(QStringLiteral("open")).toBool(); }, 5000))
            fault(QStringLiteral("the command bar: Ctrl+K doesn't open it again"));
        m_hand->key(QStringLiteral("Escape"));
        judgeKey(QStringLiteral("the command bar: the Escape key"), "the command bar closed, the notch still open", [&](const QJsonObject& v) {
            if (bar(v).value(QStringLiteral("open")).toBool())
                return QStringLiteral("the command bar still shows");
            return v.value(QStringLiteral("notch")).toObject().value(QStringLiteral("open")).toBool() ? QString() : QStringLiteral("the notch closed too");
        });
        m_hand->key(QStringLiteral("Escape"));
        judgeKey(QStringLiteral("the open notch: the Escape key"), "the notch closed", [&](const QJsonObject& v) {
            return v.value(QStringLiteral("notch")).toObject().value(QStringLiteral("open")).toBool() ? QStringLiteral("it is still open") : QString();
        });
        return 6;
    }

    // The settings window from the keyboard: Tab and Shift+Tab take the focus from control to
    // control in order, the ring on each; Escape, with the notch closed, is swallowed.
    int walkSettingsKeys(const Area& area)
    {
        if (!open(area))
            return 0;
        const auto focus = [](const QJsonObject& v) { return v.value(QStringLiteral("focus")).toObject().value(QStringLiteral("settings")).toObject(); };
        const auto focused = [&](const QJsonObject& v) { return focus(v).value(QStringLiteral("item")).toString(); };
        // The focus on `expected` (or, empty, on a control not focused yet), with its ring.
        const auto on = [&](const QJsonObject& v, const QStringList& before, const QString& expected) {
            const QString item = focused(v);
            if (item.isEmpty())
                return QStringLiteral("nothing in the window has the focus");
            if (expected.isEmpty() ? before.contains(item) : item != expected)
                return QStringLiteral("the focus is on %1%2").arg(item, expected.isEmpty() ? QStringLiteral(", focused before") : QStringLiteral(", not ") + expected);
            return focus(v).value(QStringLiteral("ring")).toBool() ? QString() : QStringLiteral("%1 has the focus, but no ring shows on it").arg(item);
        };
        QStringList visited{focused(values())};
        for (int press = 1; press <= 3; ++press) {
            m_hand->key(QStringLiteral("Tab"));
            judgeKey(QStringLiteral("the settings window: the Tab key (%1 of 3)").arg(press), "the focus on the next control, its ring shown",
                     [&](const QJsonObject& v) { return on(v, visited, {}); });
            visited << focused(values());
        }
        m_hand->key(QStringLiteral("shift+Tab"));
        judgeKey(QStringLiteral("the settings window: Shift+Tab"), "the focus back on the control before, its ring shown",
                 [&](const QJsonObject& v) { return on(v, visited, visited.at(visited.size() - 2)); });
        // The Tab after it is the proof the Escape was taken: keys are taken in the order pressed.
        const QString before = focused(values());
        m_hand->key(QStringLiteral("Escape"));
        m_hand->key(QStringLiteral("Tab"));
        judgeKey(QStringLiteral("the settings window: the Escape key"), "nothing: the window still shows, the notch closed", [&](const QJsonObject& v) {
            if (!shownWindows().contains(QStringLiteral("settings")))
                return QStringLiteral("the settings window closed");
            if (v.value(QStringLiteral("notch")).toObject().value(QStringLiteral("open")).toBool())
                return QStringLiteral("the notch opened");
            return focused(v) != before ? QString() : QStringLiteral("the Tab pressed after it didn't move the focus from %1").arg(before);
        });
        return 6;
    }

    // The editor's keys: a tool's letter picks it, Escape puts back the select tool with nothing
    // selected, the editor still open.
    int walkEditorKeys(const Area& area)
    {
        if (!open(area))
            return 0;
        const auto shot = [](const QJsonObject& v) { return v.value(QStringLiteral("shot")).toObject(); };
        const auto tool = [&](const QJsonObject& v) { return shot(v).value(QStringLiteral("tool")).toString(); };
        m_hand->key(QStringLiteral("r"));
        judgeKey(QStringLiteral("the editor: the R key"), "the rectangle tool", [&](const QJsonObject& v) {
            return tool(v) == QLatin1String("rect") ? QString() : QStringLiteral("the tool is %1").arg(tool(v));
        });
        // A rectangle drawn on the canvas, selected as it is made, so Escape has a selection to clear.
        const QJsonObject canvas = m_app.ask("text canvas");
        if (const QRect r = ProbedControls::rectFrom(canvas.value(QStringLiteral("rect"))); !r.isEmpty()) {
            restAt(r.center().x() - 60, r.center().y() - 40);
            m_hand->button(1, true);
            // Each step of the drag seen before the next, as a hand's motion comes.
            for (int i = 1; i <= 6; ++i) {
                const QPoint to(r.center().x() - 60 + i * 20, r.center().y() - 40 + i * 13);
                m_hand->move(to.x(), to.y());
                (void)m_app.sawPointerAt(to, kTakeMs);
            }
            m_hand->button(1, false);
            (void)QTest::qWaitFor([&] { return !shot(values()).value(QStringLiteral("selection")).toString().isEmpty(); }, 3000);
        }
        const bool selected = !shot(values()).value(QStringLiteral("selection")).toString().isEmpty();
        m_hand->key(QStringLiteral("Escape"));
        judgeKey(QStringLiteral("the editor: the Escape key") + (selected ? QStringLiteral(" (a mark selected)") : QString()),
                 "the select tool, nothing selected, the editor still open", [&](const QJsonObject& v) {
                     QStringList wrong;
                     if (tool(v) != QLatin1String("select"))
                         wrong << QStringLiteral("the tool is %1").arg(tool(v));
                     if (!shot(v).value(QStringLiteral("selection")).toString().isEmpty() || !shot(v).value(QStringLiteral("selectedText")).toString().isEmpty())
                         wrong << QStringLiteral("a mark is still selected");
                     // Read once the select tool shows the key was taken.
                     if (wrong.isEmpty() && !shownWindows().contains(QStringLiteral("editor")))
                         wrong << QStringLiteral("the editor closed");
                     return wrong.join(QStringLiteral("; "));
                 });
        return 2;
    }
};

} // namespace
