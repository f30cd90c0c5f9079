#pragma once

// What is judged after each activation, in order: the app still runs and answers, something
// changed, a choice became the choice, the value asked for is stored, the store reads
// differently, nothing was logged, and a job's run made what its options asked.

#include "WalkKeys.h"

namespace {

class ActivationJudges : public WalkKeys {
protected:
    // A control activated, as its judges after the activation read it.
    struct Activation {
        const Area& area;
        const Step& step;
        Control c;
        bool menuItem = false; // an item of a menu: what shows beneath it is what it changed
        QByteArray before = {}; // what the user saw before it
        const ValueRule* rule = nullptr;
        QString row = {}; // the row it acts on, for a value's rule
        QString opener = {}; // the route step of the control that opened its menu
        QJsonObject valuesBefore = {};
        QString effect = {}; // the store that must read differently, where only that is known
        QJsonObject storesBefore = {};
        const char* quiet = nullptr; // why nothing need show
        int extra = 0; // what its judges activated besides it (a job's Run)

        bool key() const { return c.kind == QLatin1String("key"); }
    };

    // The app still runs after it; else the walk goes on with the app started again.
    bool stillRunning(Activation& a)
    {
        if (m_app.alive())
            return true;
        fault(a.step.label + QStringLiteral(": the app ") + m_app.exitDescription());
        checkLog(a.step.label);
        if (!m_app.start(TestPaths::binary(), m_folder.path()))
            fault(a.step.label + QStringLiteral(": the app doesn't start again"));
        return false;
    }

    // The UI thread answers within the walk's bound of its own time.
    bool answering(Activation& a)
    {
        const auto answer = m_app.responsive();
        if (m_trace)
            std::printf("    answered in %s\n", qPrintable(ProbedApp::describe(answer)));
        if (!answer || answer->ownMs > ProbedApp::kStallMs)
            fault(a.step.label + QStringLiteral(": the UI thread took %1 to answer").arg(ProbedApp::describe(answer)));
        return true;
    }

    // Something the user sees changed, where nothing more is known of the control: where the
    // effect is known, its store judges it, not the scene.
    bool somethingChanged(Activation& a)
    {
        QByteArray after = seenAtRest(a.menuItem);
        if (after != a.before || !a.effect.isEmpty() || a.rule || a.quiet || a.c.chosen)
            return true;
        // What a busy machine is slow to show: waited for, as long as it may take.
        const auto changes = [&](int ms) {
            return QTest::qWaitFor(
                [&] {
                    after = seenAtRest(a.menuItem);
                    return after != a.before;
                },
                ms);
        };
        // Once more from a fresh listing, in case the press came while the scene moved.
        if (const auto again = findStep(routeStep(a.c)); !changes(2000) && again && (again->at || a.key())) {
            activate(*again);
            changes(3000);
        }
        // What an earlier click left in place may be what this one shows (the Studio opened
        // by "Browse Gallery…" still up when "New Widget…" is pressed): pressed once more
        // with the area opened afresh, where it must show something.
        if (after == a.before && open(a.area)) {
            std::optional<Control> fresh = reach(a.area, a.step);
            if (fresh && !a.key() && (fresh->scrolledAway || (fresh->clipped && fresh->kind == QLatin1String("slider"))))
                fresh = scrollTo(*fresh);
            // The pointer on it and the scene at rest (a list still gliding from the wheel)
            // before the scene is read.
            if (fresh && fresh->at && !a.key()) {
                m_hand->move(fresh->at->x(), fresh->at->y());
                (void)restingControls();
                fresh = findStep(routeStep(*fresh));
            }
            if (fresh && (fresh->at || a.key())) {
                if (m_trace)
                    std::printf("    pressed again in the area opened afresh\n");
                a.before = seenAtRest(a.menuItem);
                activate(*fresh);
                changes(5000);
            }
        }
        if (after == a.before)
            fault(a.step.label + QStringLiteral(" (") + a.c.kind + QStringLiteral("): nothing changed"));
        return true;
    }

    // A choice picked is the choice made; a control that opened a menu (its "on" a state of
    // what the menu sets) is none. One that asks the desktop for a file first (the background's
    // own picture) is made by the file picked, and the walk cancels the chooser.
    bool choiceMade(Activation& a)
    {
        const QList<Control> shownNow = controls();
        const bool openedMenu = std::any_of(shownNow.begin(), shownNow.end(), [](const Control& o) { return inPopup(o.path); });
        if (a.c.choice && !openedMenu && !askedForFile() && !inPopup(a.c.path) && a.c.kind != QLatin1String("menuarea")
            && a.c.kind != QLatin1String("double")) {
            const auto now = find(a.c.path);
            if (now && !now->chosen && !QTest::qWaitFor([&] { const auto again = find(a.c.path); return !again || again->chosen; }, 1500))
                fault(a.step.label + QStringLiteral(": picked, but not made the choice"));
        }
        return true;
    }

    // What the user asked for is what the store holds. A choice made already, picked again (a
    // menu's ticked item), changes nothing.
    bool valueStored(Activation& a)
    {
        if (!a.rule || a.c.chosen)
            return true;
        QString wrong;
        if (!QTest::qWaitFor(
                [&] {
                    wrong = misjudged(*a.rule, a.row, a.c, a.opener, a.valuesBefore, valuesFor(a.rule));
                    return wrong.isEmpty();
                },
                5000))
            fault(a.step.label + QStringLiteral(": asked for ") + QLatin1String(a.rule->what) + QStringLiteral(", but ") + wrong);
        return true;
    }

    // Where only its store is known, the store reads differently.
    bool storeChanged(Activation& a)
    {
        if (!a.effect.isEmpty() && !a.c.chosen
            && !QTest::qWaitFor([&] { return stores().value(a.effect) != a.storesBefore.value(a.effect); }, 5000))
            fault(a.step.label + QStringLiteral(": the ") + a.effect + QStringLiteral(" store reads the same after it"));
        return true;
    }

    // No warning in the app's log.
    bool nothingLogged(Activation& a)
    {
        if (const QStringList faults = ProbedApp::faults(m_app.newLog()); !faults.isEmpty())
            fault(a.step.label + QStringLiteral(": ") + faults.join(QStringLiteral(" | ")));
        return true;
    }

    // A file's action opens its job: run as a user runs it, and judged by what it made.
    bool jobRun(Activation& a)
    {
        if (a.area.key == QLatin1String("shelf") && a.menuItem) {
            runJob(a.step.label);
            ++a.extra;
        }
        return true;
    }

    // What is judged after each activation, in order; a judge that ends the step says false.
    struct Afterwards {
        bool (ActivationJudges::*judge)(Activation&);
    };
    static constexpr Afterwards kAfterwards[]{{&ActivationJudges::stillRunning}, {&ActivationJudges::answering}, {&ActivationJudges::somethingChanged}, {&ActivationJudges::choiceMade}, {&ActivationJudges::valueStored}, {&ActivationJudges::storeChanged}, {&ActivationJudges::nothingLogged}, {&ActivationJudges::jobRun}};
};

} // namespace
