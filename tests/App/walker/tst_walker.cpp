// Every control a user can reach, driven as a user drives it: the app runs as its own process on
// a private Xvfb with openbox, a private session bus and HOME, with its test probe on
// (src/App/TestProbe.h), so its stores start as they always do and the desktop's capture, colour
// picker, file manager and mail are fakes at their seams. Each area (a tab's content, the notch's
// header and tab bar in thirds, its command bar, the widget studio and its gallery, each pane
// of the settings, the welcome, feedback and editor windows) is a test of its own (`tst_walker
// walk:<area>`, one CTest entry each, run side by side), walked whole: no time budget skips a
// control.
// The walk opens the area afresh (the probe resets the notch's full-area screens, a link or an
// app action opens it), asks the probe for every item a user can act on in it, and activates each
// with a real pointer click through XTEST (a field gets text and Return, a context area a right
// click, a double-click target two clicks, a slider a click off its middle, a shortcut its keys).
// The pointer rests on each control first: what shows only under the pointer (a row's buttons)
// joins the walk, and so does what a click shows (a page, a menu), each reached again by the same
// hovers and clicks after the area is opened afresh when a click closed or moved it. An item of a
// menu is a control of its own for each control that opens the menu, named by it, and is walked
// while that menu is open. A control that takes away what others act on (a Delete, a Clear, a
// Hide, an approval's answer) is walked once nothing else is left, and what it took away is put
// back (as a user adds it again) when a later one needs it.
// After each activation: no Qt or QML warning and no script error in the app's log, the process
// alive, the UI thread answering within 250 ms of its own time (ProbedApp::kStallMs), a press
// reaching the control, the wheel bringing in a control scrolled away; that something changed (a
// window, the scene, the clipboard, a file in HOME, what the app asked the desktop to open), unless
// the control is the choice already made or one of the few whose job shows nowhere (kQuiet); that a
// choice clicked became the choice; where what the control is for is known (kValues), that the
// store holds what the user asked for, read back value by value through the probe (the row
// clicked deleted and no other, the note pinned once, the reminder due at the time typed, the
// setting stored as the switch shows it, a setting's choice stored as its value and shown as the
// choice (kChoices), the tab order saved and shown as moved); else, where only its store is known
// (kEffects), that the store reads differently. A file action's job is run with its options set
// first as a user sets them, each to a value other than the one offered (kOptionPicks: a format,
// a size, a page text, a turn, a level, a time range), and judged by the files it makes, read
// from the files themselves by the values picked (their pixels, pages, frames, length); the keys no
// control lists (the command bar's arrows, Return and Escape, the notch's Escape, the feedback
// form's Escape, Tab, Shift+Tab and Escape in the settings, a tool's letter and Escape in the
// editor) are pressed and judged by what they are for. Each of these fails the walk, naming the control; so does a control found
// that the walk can't get back to, unless kLeftAlone names it with its reason. The report prints
// how many controls it activated of how many it found, and which rule judged each.
// Once the area is walked, the app quits and starts again on the same HOME, and what the area's
// stores held (kKept) must read the same, store by store and value by value.
// The tabs have something to show: a player on the session bus, a picture, a PDF, a sound, a
// video and two text files of one name in two folders parked on the shelf, a meeting later today
// in a calendar, three notes (two of one text), three reminders, three clips (two that read
// alike), and coding agents of its own, one Claude Code request and one Codex request waiting for
// approval. Rows that read alike are told apart by their ids and paths, so a control acting on
// the row clicked is told from one acting on its look-alike.
// The walk's parts, each in a layer over the one before: WalkDriver.h (the probe, the pointer,
// the faults), WalkReach.h (an area opened, a control reached and activated), WalkStock.h (the
// rows and files a user adds), WalkJobs.h (a file action's options and run), WalkKeys.h (the keys
// no control lists) and ActivationJudges.h (what is judged after each activation); the tables
// they read are WalkRules.h, WalkSeeds.h and WalkAreas.h, and the value judges ValueJudges.h and
// JobJudges.h.
#include "ActivationJudges.h"

#include <QElapsedTimer>

class TestWalker : public QObject, public ActivationJudges {
    Q_OBJECT

    // The next of the controls that take away what others act on. A row's Delete is walked on a
    // row with rows above and below it where one is, with the list stocked again first, so one
    // that takes a neighbour instead of the row clicked shows whichever neighbour it takes.
    Step takeDestructive(const Area& area, QList<Step>& destructive)
    {
        bool stocked = false;
        for (qsizetype i = destructive.size() - 1; i >= 0; --i) {
            const Step& s = destructive.at(i);
            const ValueRule* rule = valueRuleOf(area.name, s.control, s.label);
            if (!rule || rule->judge != rowGone)
                continue;
            if (!stocked && rowIds(values(), QString::fromLatin1(rule->list)).size() < 3) {
                stocked = true;
                if (restock(area))
                    (void)restingControls();
            }
            const QStringList ids = rowIds(values(), QString::fromLatin1(rule->list));
            const qsizetype at = ids.indexOf(rowOfStep(s, s.control).toUpper());
            if (at > 0 && at < ids.size() - 1)
                return destructive.takeAt(i);
        }
        return destructive.takeLast();
    }

    // The app quit as a user quits it and started again on the same HOME: what the area's
    // controls left in its stores (kKept) reads the same. A difference fails the area, named by
    // the store and the value.
    void acrossRestart(const Area& area)
    {
        QStringList lists;
        for (const auto& [pattern, kept] : kKept)
            if (pattern.match(area.name).hasMatch())
                lists += kept;
        settle();
        const QJsonObject before = values();
        m_app.ask("perform quit");
        if (!QTest::qWaitFor([&] { return !m_app.alive(); }, 10000)) {
            fault(QStringLiteral("across a restart: the app doesn't end on its Quit"));
            m_app.stop();
        }
        checkLog(QStringLiteral("quitting the app"));
        if (!m_app.start(TestPaths::binary(), m_folder.path())) {
            fault(QStringLiteral("across a restart: the app doesn't start again"));
            return;
        }
        const QJsonObject after = values();
        for (const QString& list : std::as_const(lists))
            for (const QString& difference : differences(before.value(list), after.value(list)))
                fault(QStringLiteral("across a restart, the %1 store: %2").arg(list, difference));
        m_judged.append({QStringLiteral("value: ") + lists.join(QStringLiteral(", ")) + QStringLiteral(" read the same after a restart"),
                         QStringLiteral("the app quit and started again")});
        checkLog(QStringLiteral("starting the app again"));
    }

    // The controls of one area waiting to be walked, and the walk's counts.
    struct Queue {
        const Area& area;
        QList<Step> steps = {};
        QList<Step> destructive = {}; // taken from the back once the steps run out
        QSet<QString> queued = {};
        int found = 0, activated = 0, leftAlone = 0;
    };

    // Queues the area's controls of a listing, shown after the route's hovers and clicks.
    void enqueue(Queue& q, const QList<Control>& list, const QStringList& route)
    {
        QList<Step> menu, keys, gone;
        // What opened a menu shown now: the route's last click.
        QString opener;
        for (auto it = route.rbegin(); it != route.rend() && opener.isEmpty(); ++it)
            if (!it->startsWith(kHover))
                opener = *it;
        // A menu whose item was picked and still shows (under the question the item asks) is
        // the menu walked already, not one the item opened.
        const bool sameMenu = inPopup(opener) && std::any_of(list.begin(), list.end(), [&](const Control& c) { return routeStep(c) == opener; });
        for (const Control& c : list) {
            // Another area's controls are walked there.
            if (!q.area.holds(c.path) || (sameMenu && inPopup(c.path)))
                continue;
            m_textOf.insert(routeStep(c), c.text);
            if (!c.row.isEmpty())
                m_rowOf.insert(routeStep(c), c.row);
            Step step{c, route, c.path, name(c), unnumbered(c.path) + QLatin1Char('\t') + c.text};
            if (inPopup(c.path)) {
                const QString by = opener.section(QLatin1Char('\t'), 0, 0);
                const QString byText = opener.section(QLatin1Char('\t'), 1);
                step.key = opener + QStringLiteral(" › ") + routeStep(c);
                step.label = (by.isEmpty() ? QStringLiteral("a menu") : by) + (byText.isEmpty() ? QString() : QStringLiteral(" \"") + byText + QLatin1Char('"'))
                    + QStringLiteral(" › \"") + c.text + QStringLiteral("\" (") + c.path + QLatin1Char(')');
                step.shape = unnumbered(opener) + QLatin1Char('\t') + m_textOf.value(opener) + QStringLiteral(" › ")
                    + unnumbered(c.path) + QLatin1Char('\t') + unticked(c.text);
            }
            if (q.queued.contains(step.key) || m_done.contains(step.key) || (m_putBack && m_doneShapes.contains(step.shape)))
                continue;
            q.queued.insert(step.key);
            ++q.found;
            if (!c.session.isEmpty() && !kOwnSessions.contains(c.session.section(QLatin1Char(':'), -1))) {
                fault(step.label + QStringLiteral(": a row of a coding agent the walk didn't start (") + c.session
                      + QStringLiteral("): the app sees beyond the test's processes"));
                continue;
            }
            if (const char* reason = reasonIn(kLeftAlone, c)) {
                ++q.leftAlone;
                std::printf("  left alone: %s (%s)\n", qPrintable(step.label), reason);
                continue;
            }
            if (c.kind == QLatin1String("key"))
                keys << step;
            else
                (kDestructive.match(c.text).hasMatch() || kDestructiveName.match(c.path).hasMatch() ? gone
                     : inPopup(c.path)                                                              ? menu
                                                                                                    : q.steps)
                    << step;
        }
        // The items of a menu a click opened are walked next, while it shows and before a
        // later control changes what leads to it (a switch that turns its row's choices off).
        q.steps = menu + q.steps;
        // Taken from the back: those of one listing in the order found (a menu's Hide
        // before its Remove).
        std::reverse(gone.begin(), gone.end());
        q.destructive += gone;
        // The shortcuts after the clicks (an undo has something to undo).
        q.steps += keys;
    }

    // The step's control reached on screen as a user reaches it: shown, in view, uncovered, and
    // under the pointer, with what shows under the pointer queued. None, with the fault said,
    // when no press reaches it.
    std::optional<Control> aim(Queue& q, const Step& step)
    {
        const bool key = step.control.kind == QLatin1String("key");
        std::optional<Control> c = reach(q.area, step);
        // Gone with what an earlier control took away (a row deleted, a request answered):
        // put back as a user adds it again, then sought afresh.
        if (!c && !findStep(routeStep(step.control)) && restock(q.area))
            c = reach(q.area, step);
        if (!c && findStep(routeStep(step.control))) {
            const auto shown = findStep(routeStep(step.control));
            fault(QStringLiteral("%1: shown at %2,%3 %4×%5, but no press reaches it")
                      .arg(step.label)
                      .arg(shown->rect.x())
                      .arg(shown->rect.y())
                      .arg(shown->rect.width())
                      .arg(shown->rect.height()));
            return std::nullopt;
        }
        if (!c) {
            if (m_trace)
                for (const Control& o : controls())
                    std::printf("    shown instead: %s \"%s\"%s\n", qPrintable(o.path), qPrintable(o.text), o.at ? "" : " (covered)");
            fault(QStringLiteral("%1: not shown again after opening the area%2")
                      .arg(step.label,
                           step.route.isEmpty() ? QString() : QStringLiteral(" and doing ") + step.route.join(QStringLiteral(", "))));
            checkLog(step.label + QStringLiteral(", sought"));
            return std::nullopt;
        }
        // A menu or popup left open by an earlier click is closed first, as a user clicks it
        // away, when the control isn't in one.
        if (!inPopup(c->path)) {
            const QList<Control> now = controls();
            if (std::any_of(now.begin(), now.end(), [](const Control& o) { return inPopup(o.path); })) {
                closePopups();
                c = findStep(routeStep(*c));
            }
        }
        if (!key) {
            // A slider shown in part is brought in whole: its track, not its edge, takes a press.
            // So is any control whose shown part a press can't reach, as a user scrolls to it.
            if (c && (c->scrolledAway || (c->clipped && (c->kind == QLatin1String("slider") || !c->at))))
                c = scrollTo(*c);
            if (c && c->scrolledAway) {
                fault(step.label + QStringLiteral(": scrolled out of view, and the wheel doesn't bring it in"));
                return std::nullopt;
            }
            // Covered for a moment (a menu or a notice going away) is not covered.
            const auto uncovered = [&] {
                if (c && !c->at)
                    (void)QTest::qWaitFor(
                        [&] {
                            c = findStep(routeStep(*c));
                            return !c || c->at;
                        },
                        3000);
            };
            uncovered();
            // Gone while it was waited for: a row's pointer-only button whose row slid from under
            // the pointer as rows came in above it. Sought again on its row.
            if (!c) {
                c = reach(q.area, step);
                uncovered();
            }
            if (!c || !c->at) {
                fault(step.label + QStringLiteral(": shown, but covered: no press reaches it")
                      + (c && !c->coveredBy.isEmpty() ? QStringLiteral(" (") + c->coveredBy + QStringLiteral(" takes it)") : QString()));
                return std::nullopt;
            }
            // The pointer on it first: what shows only under the pointer (a row's buttons)
            // joins the walk, read once the scene holds still: a row still gliding out of a
            // list (one an earlier step took away, a loaded machine draws it late) is no
            // control to walk. A row still sliding to its place is aimed at again where it
            // came to rest, so the pointer and the press land on the row read, not on the
            // neighbour that slid under the first aim.
            QList<Control> hovered;
            for (int aim = 0; aim < 3; ++aim) {
                m_hand->move(c->at->x(), c->at->y());
                (void)seenAtRest();
                hovered = controls();
                const auto same = std::find_if(hovered.begin(), hovered.end(), [&](const Control& now) {
                    return now.path == c->path && now.text == c->text && now.row == c->row && now.at;
                });
                if (same == hovered.end()) {
                    // Slid out from under the pointer, and shown only under it: sought on its row.
                    if (std::optional<Control> again = reach(q.area, step); again && again->at && *again->at != *c->at) {
                        c = again;
                        continue;
                    }
                    break;
                }
                const bool moved = *same->at != *c->at;
                c = *same;
                if (!moved)
                    break;
            }
            if (clicks(step.route) < kMaxRoute)
                enqueue(q, hovered, step.route + QStringList{kHover + routeStep(*c)});
        }
        return c;
    }

    // The app's windows shown over the area, which would take the clicks meant for it.
    QStringList windowsOverArea(const Area& area)
    {
        QStringList over;
        for (const QString& id : shownWindows())
            if (kWindows.contains(id) && !(area.kind == Area::Window && id == area.key))
                over << id;
        return over;
    }

    // The control activated and judged by what is judged after each activation; what its click
    // shows is queued, and a window or dialog it opened over the area closed again.
    void activateStep(Queue& q, const Step& step, std::optional<Control> c, bool takesAway)
    {
        const bool key = step.control.kind == QLatin1String("key");
        checkLog(step.label + QStringLiteral(", reached"));
        Activation act{q.area, step, *c};
        // An item of a menu: what shows beneath the menu, which closes as the item is picked.
        act.menuItem = inPopup(c->path) && c->kind == QLatin1String("menuitem");
        act.before = seenAtRest(act.menuItem);
        // What the control is for, where the walk knows it: judged by the value it was asked
        // for, read back from the store; else by its store reading differently; else by
        // anything changing.
        act.rule = valueRuleOf(q.area.name, *c, step.label);
        act.row = act.rule ? rowOfStep(step, *c) : QString();
        for (auto it = step.route.rbegin(); it != step.route.rend() && act.opener.isEmpty(); ++it)
            if (!it->startsWith(kHover))
                act.opener = *it;
        act.valuesBefore = act.rule ? valuesFor(act.rule) : QJsonObject();
        act.effect = act.rule ? QString() : effectOf(q.area.name, *c, step.label);
        act.storesBefore = act.effect.isEmpty() ? QJsonObject() : stores();
        act.quiet = reasonIn(kQuiet, *c);
        m_judged.append({act.rule                    ? QStringLiteral("value: ") + QLatin1String(act.rule->what)
                             : !act.effect.isEmpty() ? QStringLiteral("store: the ") + act.effect + QStringLiteral(" store reads differently")
                             : c->chosen             ? QStringLiteral("quiet: the choice made already")
                             : act.quiet             ? QStringLiteral("quiet: ") + QLatin1String(act.quiet)
                                                     : QStringLiteral("change: something the user sees changes"),
                         step.label});
        if (m_trace)
            std::printf("  %s %s %s\n", qPrintable(c->kind), qPrintable(step.label),
                        QJsonDocument(stores().value(QStringLiteral("sizes")).toObject()).toJson(QJsonDocument::Compact).constData());
        activate(*c);
        m_lastClicked = key ? QString() : routeStep(*c);
        m_done.insert(step.key);
        m_doneShapes.insert(step.shape);
        // What is left once a row went is made afresh too (a shelf's tiles numbered anew):
        // the same controls as those walked.
        if (takesAway)
            m_putBack = true;
        if (step.route.isEmpty() && c->kind != QLatin1String("field") && c->kind != QLatin1String("switch") && !key)
            m_openers << c->path;
        ++q.activated;
        // Judged by each rule in turn, until one ends the step.
        if (!std::all_of(std::begin(kAfterwards), std::end(kAfterwards), [&](const Afterwards& judge) { return (this->*judge.judge)(act); })) {
            QVERIFY(m_app.alive());
            return;
        }
        q.activated += act.extra;
        if (clicks(step.route) < kMaxRoute && !key)
            enqueue(q, restingControls(), step.route + QStringList{routeStep(*c)});
        // A dialog of the desktop's kind (a file chooser, a question) is closed as a user would,
        // and so is a window of the app the click opened over the area (the welcome shown
        // from the settings), which would take the clicks meant for the area.
        // Asked again until none is left to close (it closes as the app's event loop turns).
        if (m_app.ask("dismiss").value(QStringLiteral("ok")).toBool()) {
            (void)QTest::qWaitFor([&] { return !m_app.ask("dismiss").value(QStringLiteral("ok")).toBool(); }, 3000);
            (void)atRest();
        }
        const QStringList over = windowsOverArea(q.area);
        for (const QString& id : over)
            m_app.ask("close " + id.toUtf8());
        // Gone as the app closes them.
        if (!over.isEmpty())
            (void)QTest::qWaitFor([&] { return windowsOverArea(q.area).isEmpty(); }, 3000);
    }

    // How many controls the area showed and were activated, and which rule judged each.
    void report(const Queue& q, qint64 ms)
    {
        std::printf("%s: activated %d of %d controls found (%d left alone), %.1f s\n", qPrintable(q.area.name), q.activated,
                    q.found, q.leftAlone, double(ms) / 1000);
        // Which rule judged each control: the value asked for, its store reading differently,
        // anything changing, or nothing meant to show.
        std::printf("judged by:\n");
        for (const auto& [rule, label] : std::as_const(m_judged))
            std::printf("  %-8s %s\n    (%s)\n", qPrintable(rule.section(QLatin1Char(':'), 0, 0)), qPrintable(label),
                        qPrintable(rule.section(QLatin1Char(':'), 1).trimmed()));
        m_judged.clear();
        std::printf("controls meant to show nothing:\n");
        for (const auto& [pattern, reason] : kQuiet)
            std::printf("  %s: %s\n", qPrintable(pattern.pattern()), reason);
        std::fflush(stdout);
    }

    // Walks the area: every control it shows, and what hovering and clicking them shows.
    void walk(const Area& area)
    {
        m_area = area.name;
        m_openers.clear();
        m_putBack = false;
        QElapsedTimer clock;
        clock.start();
        if (!open(area)) {
            fault(QStringLiteral("the area didn't open"));
            return;
        }
        if (const QStringList faults = ProbedApp::faults(m_app.newLog()); !faults.isEmpty())
            fault(QStringLiteral("opening it logged: ") + faults.join(QStringLiteral(" | ")));
        m_stocked = stores().value(QStringLiteral("sizes")).toObject().value(area.key).toInt();

        Queue q{area};
        enqueue(q, controls(), {});
        while (!q.steps.isEmpty() || !q.destructive.isEmpty()) {
            const bool takesAway = q.steps.isEmpty();
            const Step step = takesAway ? takeDestructive(area, q.destructive) : q.steps.takeFirst();
            QElapsedTimer stepClock;
            stepClock.start();
            if (const std::optional<Control> c = aim(q, step))
                activateStep(q, step, c, takesAway);
            if (m_trace)
                std::printf("    %lld ms\n", stepClock.elapsed());
        }
        q.activated += walkKeys(area);
        q.activated += walkActionsPill(area);
        acrossRestart(area);
        report(q, clock.elapsed());
    }

private slots:
    void initTestCase()
    {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        QVERIFY(m_folder.isValid());
        QVERIFY(m_desktop.start());
        m_hand = &m_desktop.hand();
        Paths::ensureDirectories();
        seedHome();
        m_sources = sourceHashes();
        seedClaudeApproval();
        seedCodexApproval();
        m_player = std::make_unique<FakeMprisPlayer>(
            QStringLiteral("walk"), QList<FakeMprisPlayer::Track>{{QStringLiteral("Walk Song"), QStringLiteral("Walker"), QStringLiteral("Walks"), 180'000'000, {}}, {QStringLiteral("Second Walk"), QStringLiteral("Walker"), QStringLiteral("Walks"), 200'000'000, {}}});
        QVERIFY(m_app.start(TestPaths::binary(), m_folder.path()));
        // Something in the lists, so their rows and row actions are there to walk: notes in
        // Later, reminders, clips copied in another program.
        for (const QString& store : {QStringLiteral("later"), QStringLiteral("reminders"), QStringLiteral("clipboard")})
            QVERIFY2(stock(store), qPrintable(store));
        m_startFaults = ProbedApp::faults(m_app.newLog());
    }

    void cleanupTestCase()
    {
        m_app.stop();
        m_desktop.stop();
    }

    // The areas, one a test row: `tst_walker walk:<area>` walks one (each CTest entry does).
    void walk_data()
    {
        QTest::addColumn<int>("area");
        const QList<Area> all = areas();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all.at(i).name)) << i;
        // The build runs one CTest entry for each area it lists, so an area missing there would
        // go unwalked.
        QStringList names;
        for (const Area& area : all)
            names << area.name;
        QCOMPARE(names.join(QLatin1Char(',')), QStringLiteral(HALVANE_WALK_AREAS));
        // And every built-in tab is an area: a new tab goes unwalked until it is one.
        for (const NotchTab& tab : NotchTab::builtIns())
            QVERIFY2(kTabs.contains(tab.key()),
                     qPrintable(tab.key() + QStringLiteral(": a built-in tab that no area walks (kTabs, walker_areas)")));
    }

    void walk()
    {
        QFETCH(int, area);
        QVERIFY2(m_startFaults.isEmpty(), qPrintable(QStringLiteral("starting logged: ") + m_startFaults.join(QStringLiteral(" | "))));
        const qsizetype before = m_faults.size();
        walk(areas().at(area));
        checkLog(QStringLiteral("the walk's last steps"));
        const QStringList mine = m_faults.mid(before);
        if (!mine.isEmpty())
            QFAIL(qPrintable(QStringLiteral("\n") + mine.join(QLatin1Char('\n'))));
    }
};

// A HOME, a session bus and an X server of its own, so the areas' walks run side by side.
int main(int argc, char** argv)
{
    TestHome::setUp();
    PrivateBus bus;
    if (!bus.ok()) {
        std::fprintf(stderr, "couldn't start a session bus\n");
        return 1;
    }
    Xvfb xvfb;
    if (!xvfb.start()) {
        std::fprintf(stderr, "couldn't start Xvfb\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication app(argc, argv);
    TestWalker test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_walker.moc"
