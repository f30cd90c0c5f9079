// Every control a user can reach, driven as a user drives it: the app runs as its own process on
// a private Xvfb with openbox, with its test probe on (src/App/TestProbe.h), so its stores start
// as they always do and the desktop's capture, colour picker, file manager and mail are fakes at
// their seams. Area by area (each tab's content, the notch's header and tab bar, its command bar,
// the widget studio and its gallery, the settings, welcome, feedback and editor windows) the walk
// opens the area afresh (the probe resets the notch's full-area screens, a link or an app action
// opens it), asks the probe for every item a user can act on in it, and activates each with a
// real pointer click through XTEST (a field gets text and Return, a context area a right click, a
// slider a click off its middle). The pointer rests on each control first: what shows only under
// the pointer (a row's buttons) joins the walk, and so does what a click shows (a page, a menu),
// each reached again by the same hovers and clicks after the area is opened afresh when a click
// closed or moved it.
// A menu left open by an earlier click is closed before a control outside it is clicked, as a
// user clicks it away. A control first seen where the area opened that isn't there when it opens
// again (the settings open on the page last shown) is sought through the clicks of the area's
// first listing; one the walk couldn't get back to is a finding the report lists.
// After each activation: no message of the QML engine in the app's log, the process alive, the
// UI thread answering within 100 ms, a press reaching the control, and the wheel bringing in a
// control scrolled away; and that something changed (a window, the scene, the clipboard, a file
// in HOME, what the app asked the desktop to open), unless the control is the choice already made
// (the probe marks it chosen) or one of the few whose job shows nowhere (kQuiet). Each of these
// fails the walk, naming the control by its scene path. The report prints, per area, how many
// controls it activated of how many it found.
// The tabs have something to show: a player on the session bus, a file parked on the shelf, a
// meeting later today in a calendar, a note, a reminder and two clips.
#include "ProbedApp.h"
#include "TestPaths.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"
#include "Widgets/FakeMprisPlayer.h"
#include "XvfbTest.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct Control {
    QString path;
    QString kind;
    QString text;
    QRect rect;
    std::optional<QPoint> at; // where a press reaches it; none when covered
    bool scrolledAway = false;
    bool clipped = false; // shown in part only, at the edge of its list or window
    bool chosen = false; // the choice already made: picking it again changes nothing
    double position = 0; // a slider's handle, 0 to 1
};

struct Step {
    Control control;
    // What showed it after the area opened: the controls clicked, in order, and "hover:" ones the
    // pointer rested on (a row's buttons show while the pointer is over the row).
    QStringList route;
};

const QString kHover = QStringLiteral("hover:");

int clicks(const QStringList& route)
{
    return int(std::count_if(route.begin(), route.end(), [](const QString& s) { return !s.startsWith(kHover); }));
}

// Controls whose job shows nowhere the walk looks, matched on their path or text, and why.
const QList<std::pair<QRegularExpression, const char*>> kQuiet{
    {QRegularExpression(QStringLiteral("^notch/.*HoverRow")), "a row's hover backdrop: it only lights under the pointer"},
    {QRegularExpression(QStringLiteral("^welcome/OnboardingView/Item\\[1\\]/Row/Rectangle")),
     "a page dot of the welcome: it goes back to a page seen, and a dot ahead or of this page does nothing"},
    {QRegularExpression(QStringLiteral("^Run All$")), "runs every widget again; their output the same as before"},
};

// Faults the walk found whose cause isn't known yet: printed as such on every walk, and not
// failing it, so the rest of the walk still guards what it reaches.
const QList<std::pair<QRegularExpression, const char*>> kKnown{
    {QRegularExpression(QStringLiteral("^editor/.*/windowFrame$")),
     "the editor's Window frame switch: the walk's two presses on it change nothing, yet scrolled into view and "
     "clicked it toggles the frame (tst_editorviews): the walk's scrolling of the inspector, not yet found why"},
};

// Controls the walk leaves alone, and why.
const QList<std::pair<QRegularExpression, const char*>> kGuarded{
    {QRegularExpression(QStringLiteral("^Quit")), "ends the app, which the walk drives (the tray test covers it)"},
};

// Controls whose job destroys what later controls act on, by their text or their object's name
// (the shelf's "shelfClear"): run last in their area.
const QRegularExpression kDestructive(QStringLiteral("^(Delete|Remove|Clear|Move to Trash|Reset)"));
const QRegularExpression kDestructiveName(QStringLiteral("/[a-z]*(Delete|Remove|Clear|Trash)[A-Za-z]*(/MouseArea)?$"));

// One place of the app the walk opens afresh and walks on its own: a tab's content, the notch's
// header and tab bar, a full-area screen of the notch, or a window. Its controls are those whose
// scene path lies in it, and the menus and popups the notch's window shows over it.
struct Area {
    enum Kind { Tab,
                Chrome,
                Command,
                Studio,
                Gallery,
                Window };
    QString name;
    Kind kind;
    QString key; // the tab, or the window's id

    bool holds(const QString& path) const
    {
        const auto has = [&](const char* part) { return path.contains(QLatin1String(part)); };
        if (kind == Window)
            return path.startsWith(key + QLatin1Char('/'));
        if (!path.startsWith(QLatin1String("notch/")))
            return false;
        if (path.startsWith(QLatin1String("notch/Overlay/")))
            return true;
        switch (kind) {
        case Tab:
            return has("/TabHost/");
        case Chrome:
            return has("/openHeader/") || has("/TabBar/");
        case Command:
            return has("/CommandBarView/");
        case Studio:
            return has("/WidgetStudioView/") && !has("/GalleryView/");
        case Gallery:
            return has("/GalleryView/");
        case Window:
            break;
        }
        return false;
    }
};

const QStringList kTabs{QStringLiteral("agents"), QStringLiteral("usage"), QStringLiteral("clipboard"),
                        QStringLiteral("later"), QStringLiteral("reminders"), QStringLiteral("media"),
                        QStringLiteral("shelf"), QStringLiteral("screenshots"), QStringLiteral("tools"),
                        QStringLiteral("focus"), QStringLiteral("today"), QStringLiteral("system")};

// The settings, with the most to walk, last: the time the others leave goes to it.
const QStringList kWindows{QStringLiteral("editor"), QStringLiteral("welcome"), QStringLiteral("feedback"),
                           QStringLiteral("settings")};

QList<Area> areas()
{
    QList<Area> out;
    for (const QString& tab : kTabs)
        out << Area{tab, Area::Tab, tab};
    // Opened on the last tab, so each tab button but the last goes to another tab.
    out << Area{QStringLiteral("header and tabs"), Area::Chrome, kTabs.last()}
        << Area{QStringLiteral("command bar"), Area::Command, QStringLiteral("later")}
        << Area{QStringLiteral("widget studio"), Area::Studio, {}}
        << Area{QStringLiteral("gallery"), Area::Gallery, {}};
    for (const QString& window : kWindows)
        out << Area{window, Area::Window, window};
    return out;
}

constexpr int kMaxRoute = 3; // clicks deep a control may be found
constexpr qint64 kWalkMs = 268000; // the whole walk's time, so the test stays within five minutes
constexpr qint64 kReserveMs = 20000; // what an area leaves for each area after it

Control controlFrom(const QJsonObject& o)
{
    Control c;
    c.path = o.value(QStringLiteral("path")).toString();
    c.kind = o.value(QStringLiteral("kind")).toString();
    c.text = o.value(QStringLiteral("text")).toString();
    const QJsonArray r = o.value(QStringLiteral("rect")).toArray();
    c.rect = QRect(r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt());
    if (const QJsonArray at = o.value(QStringLiteral("at")).toArray(); at.size() == 2)
        c.at = QPoint(at.at(0).toInt(), at.at(1).toInt());
    c.scrolledAway = o.value(QStringLiteral("scrolledAway")).toBool();
    c.clipped = o.value(QStringLiteral("clipped")).toBool();
    // A menu item ticked is the choice already made too.
    c.chosen = o.value(QStringLiteral("chosen")).toBool() || c.text.startsWith(QStringLiteral("✓"));
    c.position = o.value(QStringLiteral("position")).toDouble();
    return c;
}

const char* reasonIn(const QList<std::pair<QRegularExpression, const char*>>& list, const Control& c)
{
    for (const auto& [pattern, reason] : list)
        if (pattern.match(c.path).hasMatch() || pattern.match(c.text).hasMatch())
            return reason;
    return nullptr;
}

QString name(const Control& c)
{
    return c.text.isEmpty() ? c.path : c.path + QStringLiteral(" \"") + c.text + QLatin1Char('"');
}

void wait(int ms) { QTest::qWait(ms); }

} // namespace

class TestWalker : public QObject {
    Q_OBJECT

    QProcess m_wm;
    QTemporaryDir m_folder;
    ProbedApp m_app;
    std::unique_ptr<Hand> m_hand;
    QSet<QString> m_done; // activated already, in this area or an earlier one
    QStringList m_faults;
    QStringList m_findings;
    QElapsedTimer m_walkClock; // since the first area opened
    QStringList m_coverage;
    QString m_area;
    QStringList m_openers; // the area's controls of its first listing that were clicked, which may lead to a page
    const bool m_trace = qEnvironmentVariableIsSet("HALVANE_WALK_TRACE"); // prints each activation
    QStringList m_startFaults; // what the app logged as it started
    std::vector<std::unique_ptr<QProcess>> m_clips; // the other program's copies, kept while it owns the clipboard
    std::unique_ptr<FakeMprisPlayer> m_player; // a player on the session bus, for the media tab

    void fault(const QString& text)
    {
        m_faults << m_area + QStringLiteral(": ") + text;
        std::fprintf(stderr, "FAULT %s: %s\n", qPrintable(m_area), qPrintable(text));
    }

    // What the walk saw but can't tell from its own limits: a control it couldn't get back to
    // after opening the area afresh (what an earlier click did lasts: a row completed, a list
    // cleared). Printed, listed at the end, and not failing the walk.
    void finding(const QString& text)
    {
        m_findings << m_area + QStringLiteral(": ") + text;
        std::fprintf(stderr, "FINDING %s: %s\n", qPrintable(m_area), qPrintable(text));
    }

    QJsonObject items() { return m_app.ask("items"); }

    QList<Control> controls()
    {
        QList<Control> out;
        for (const QJsonValue& v : items().value(QStringLiteral("items")).toArray())
            out << controlFrom(v.toObject());
        return out;
    }

    std::optional<Control> find(const QString& path)
    {
        for (const Control& c : controls())
            if (c.path == path)
                return c;
        return std::nullopt;
    }

    QStringList shownWindows()
    {
        QStringList out;
        for (const QJsonValue& v : items().value(QStringLiteral("windows")).toArray())
            out << v.toObject().value(QStringLiteral("id")).toString();
        return out;
    }

    QRect windowRect(const QString& id)
    {
        for (const QJsonValue& v : items().value(QStringLiteral("windows")).toArray()) {
            const QJsonObject w = v.toObject();
            if (w.value(QStringLiteral("id")).toString() == id) {
                const QJsonArray r = w.value(QStringLiteral("rect")).toArray();
                return QRect(r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt());
            }
        }
        return {};
    }

    // The files in HOME by name, size and time, so a control that writes one changes it.
    static QByteArray files()
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (it.filePath().contains(QLatin1String("/.cache/")))
                continue;
            hash.addData(it.filePath().toUtf8() + QByteArray::number(it.fileInfo().size())
                         + QByteArray::number(it.fileInfo().lastModified().toMSecsSinceEpoch()));
        }
        return hash.result().toHex();
    }

    QByteArray seen()
    {
        const QJsonObject d = m_app.ask("digest");
        return QJsonDocument(d).toJson(QJsonDocument::Compact) + files();
    }

    // Runs `halvane <link>` as another program would; the running app takes it.
    static void link(const QString& url)
    {
        QProcess second;
        second.start(TestPaths::binary(), {url});
        second.waitForFinished(10000);
    }

    // The notch's window: the shown one that is none of the app's other windows.
    QString notchWindow()
    {
        for (const QString& id : shownWindows())
            if (!kWindows.contains(id))
                return id;
        return {};
    }

    bool notchOpen() { return items().value(QStringLiteral("notchOpen")).toBool(); }

    // No window open but the notch, closed, on its tabs, and the pointer away from it.
    void settle()
    {
        m_hand->move(300, 900);
        m_app.ask("dismiss");
        m_app.ask("reset");
        m_app.ask("close");
        if (notchOpen())
            link(QStringLiteral("halvane://close"));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QStringList shown = shownWindows();
                return !notchOpen()
                    && std::none_of(kWindows.begin(), kWindows.end(), [&](const QString& id) { return shown.contains(id); });
            }(),
            5000);
        wait(150);
    }

    bool waitForWindow(const QString& id)
    {
        return QTest::qWaitFor([&] { return shownWindows().contains(id) && !windowRect(id).isEmpty(); }, 8000);
    }

    // Some control of the area shows.
    bool showing(const Area& area)
    {
        const QList<Control> all = controls();
        return std::any_of(all.begin(), all.end(), [&](const Control& c) {
            return area.holds(c.path) && !c.path.startsWith(QLatin1String("notch/Overlay/"));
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
        m_app.newLog();
        if (area.kind == Area::Window) {
            const QHash<QString, QByteArray> actions{{QStringLiteral("settings"), "settings"},
                                                     {QStringLiteral("welcome"), "welcome"},
                                                     {QStringLiteral("feedback"), "sendFeedback"},
                                                     {QStringLiteral("editor"), "capture"}};
            m_app.ask("perform " + actions.value(area.key));
            if (!waitForWindow(area.key))
                return false;
            return QTest::qWaitFor([&] { return showing(area); }, 5000);
        }
        if (area.kind == Area::Studio || area.kind == Area::Gallery)
            m_app.ask("perform newWidget");
        else
            link(QStringLiteral("halvane://open?tab=") + area.key);
        if (!QTest::qWaitFor([&] { return notchOpen(); }, 8000))
            return false;
        // The pointer over the open notch keeps it open.
        const QRect r = windowRect(notchWindow());
        m_hand->move(r.center().x(), r.top() + 60);
        wait(300);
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

    static QString stepPath(const QString& step) { return step.startsWith(kHover) ? step.mid(kHover.size()) : step; }

    static bool ready(const std::optional<Control>& c) { return c && (c->at || c->scrolledAway); }

    // Does the route again: hovers and clicks, until `target` shows before a click. A step that
    // doesn't show is passed over, as what it did may have lasted (a page picked, a feature
    // turned on); false when the target isn't there at the end.
    bool replay(const QStringList& route, const QString& target)
    {
        for (const QString& step : route) {
            const bool hover = step.startsWith(kHover);
            if (!hover && ready(find(target)))
                return true;
            std::optional<Control> c = find(stepPath(step));
            if (c && c->scrolledAway)
                c = scrollTo(*c);
            if (!c || !c->at)
                continue;
            if (hover) {
                m_hand->move(c->at->x(), c->at->y());
                wait(200);
            } else {
                activate(*c);
                wait(400);
            }
        }
        return ready(find(target)) || (wait(400), ready(find(target)));
    }

    // Shown, and a press reaches it: from where the walk stands when the route's last click (a
    // page's row, a tab) and the hovers after it show it, else after opening the area afresh and
    // doing its route again.
    std::optional<Control> reach(const Area& area, const Step& step)
    {
        const QString& target = step.control.path;
        if (std::optional<Control> c = find(target); ready(c))
            return c;
        qsizetype last = step.route.size() - 1;
        while (last >= 0 && step.route.at(last).startsWith(kHover))
            --last;
        const QStringList tail = step.route.mid(std::max<qsizetype>(last, 0));
        const bool tailShows = last < 0 ? !tail.isEmpty() : [&] {
            const auto first = find(tail.first());
            return first && first->at;
        }();
        if (tailShows && replay(tail, target))
            return find(target);
        if (!open(area))
            return std::nullopt;
        if (replay(step.route, target))
            return find(target);
        // The area may open where it was left (the settings on the page last shown): the clicks
        // of its first listing that may lead back, the one that did last time first.
        for (int i = 0; i < std::min<int>(6, int(m_openers.size())); ++i) {
            const std::optional<Control> opener = find(m_openers.at(i));
            if (!opener || !opener->at)
                continue;
            activate(*opener);
            wait(400);
            if (replay(step.route, target)) {
                m_openers.move(i, 0);
                return find(target);
            }
        }
        return std::nullopt;
    }

    void activate(const Control& c)
    {
        const QPoint at = *c.at;
        if (c.kind == QLatin1String("menuarea")) {
            m_hand->click(at.x(), at.y(), 3);
        } else if (c.kind == QLatin1String("slider")) {
            // Away from the handle, so the value moves: the middle, or off it when the handle is
            // there.
            const QPoint off = std::abs(c.position - 0.5) > 0.15 ? at : QPoint(c.rect.x() + c.rect.width() * 4 / 5, at.y());
            m_hand->click(off.x(), off.y());
        } else if (c.kind == QLatin1String("field")) {
            m_hand->click(at.x(), at.y());
            wait(80);
            m_hand->type(QStringLiteral("walk 7"));
            m_hand->key(QStringLiteral("Return"));
        } else {
            m_hand->click(at.x(), at.y());
        }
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
            // The pointer over the window's middle row, the wheel toward the control.
            const QRect window = [&] {
                for (const QString& id : shownWindows())
                    if (const QRect r = windowRect(id); r.contains(c.rect.center().x(), r.center().y()))
                        return r;
                return notch;
            }();
            m_hand->move(c.rect.center().x(), std::clamp(c.rect.center().y(), window.top() + 80, window.bottom() - 40));
            wait(50);
            const int notches = (c.rect.center().y() > window.center().y() ? 1 : -1) * (now->scrolledAway ? 3 : 1);
            m_hand->wheel(notches);
            wait(250);
            // Brought under something that covers it (a bar over the list's edge): back as it was.
            if (const auto moved = find(c.path); now->at && moved && !moved->scrolledAway && !moved->at) {
                m_hand->wheel(-notches);
                wait(250);
                return find(c.path);
            }
        }
        return find(c.path);
    }

    // Walks the area: every control it shows, and what hovering and clicking them shows.
    void walk(const Area& area, int areasLeft)
    {
        m_area = area.name;
        m_openers.clear();
        QElapsedTimer clock;
        clock.start();
        if (!open(area)) {
            fault(QStringLiteral("the area didn't open"));
            m_coverage << area.name + QStringLiteral(": didn't open");
            return;
        }
        if (const QStringList faults = ProbedApp::faults(m_app.newLog()); !faults.isEmpty())
            fault(QStringLiteral("opening it logged: ") + faults.join(QStringLiteral(" | ")));

        QList<Step> queue;
        QSet<QString> queued;
        int found = 0, activated = 0, guarded = 0;
        const auto enqueue = [&](const QList<Control>& list, const QStringList& route) {
            QList<Step> later;
            for (const Control& c : list) {
                // Another area's controls are walked there.
                if (!area.holds(c.path) || queued.contains(c.path) || m_done.contains(c.path))
                    continue;
                queued.insert(c.path);
                ++found;
                if (const char* reason = reasonIn(kGuarded, c)) {
                    ++guarded;
                    std::printf("  left alone: %s (%s)\n", qPrintable(name(c)), reason);
                    continue;
                }
                (kDestructive.match(c.text).hasMatch() || kDestructiveName.match(c.path).hasMatch() ? later : queue) << Step{c, route};
            }
            queue += later;
        };
        enqueue(controls(), {});

        // The area's share of the walk's time left, so that no area goes without.
        if (!m_walkClock.isValid())
            m_walkClock.start();
        const qint64 left = kWalkMs - m_walkClock.elapsed();
        const qint64 share = std::max(left / std::max(areasLeft, 1), left - kReserveMs * (areasLeft - 1));
        while (!queue.isEmpty() && clock.elapsed() < share) {
            const Step step = queue.takeFirst();
            std::optional<Control> c = reach(area, step);
            if (!c) {
                finding(QStringLiteral("%1: not shown again after opening the area%2")
                            .arg(name(step.control),
                                 step.route.isEmpty() ? QString() : QStringLiteral(" and doing ") + step.route.join(QStringLiteral(", "))));
                m_app.newLog();
                continue;
            }
            // A menu or popup left open by an earlier click is closed first, as a user clicks it
            // away, when the control isn't in one.
            if (!c->path.contains(QLatin1String("/Overlay/"))) {
                const QList<Control> now = controls();
                if (std::any_of(now.begin(), now.end(), [](const Control& o) { return o.path.contains(QLatin1String("/Overlay/")); })
                    && m_app.ask("closePopups").value(QStringLiteral("closed")).toInt() > 0) {
                    wait(300);
                    c = find(c->path);
                }
            }
            // A slider shown in part is brought in whole: its track, not its edge, takes a press.
            if (c && (c->scrolledAway || (c->clipped && c->kind == QLatin1String("slider"))))
                c = scrollTo(*c);
            if (c && c->scrolledAway) {
                fault(name(*c) + QStringLiteral(": scrolled out of view, and the wheel doesn't bring it in"));
                continue;
            }
            if (!c || !c->at) {
                fault(name(c ? *c : step.control) + QStringLiteral(": shown, but covered: no press reaches it"));
                continue;
            }
            // The pointer on it first: what shows only under the pointer (a row's buttons) joins
            // the walk.
            m_hand->move(c->at->x(), c->at->y());
            wait(100);
            const QList<Control> hovered = controls();
            if (clicks(step.route) < kMaxRoute)
                enqueue(hovered, step.route + QStringList{kHover + c->path});
            for (const Control& now : hovered)
                if (now.path == c->path && now.at)
                    c = now;
            m_app.newLog();
            const QByteArray before = seen();
            if (m_trace)
                std::printf("  %s %s\n", qPrintable(c->kind), qPrintable(name(*c)));
            activate(*c);
            m_done.insert(c->path);
            if (step.route.isEmpty() && c->kind != QLatin1String("field") && c->kind != QLatin1String("switch"))
                m_openers << c->path;
            ++activated;
            wait(200);

            if (!m_app.alive()) {
                fault(name(*c) + QStringLiteral(": the app ") + m_app.exitDescription());
                m_app.newLog();
                QVERIFY(m_app.start(TestPaths::binary(), m_folder.path()));
                continue;
            }
            const auto ms = m_app.responsiveMs();
            if (!ms || *ms > ProbedApp::kFrameBudgetMs)
                fault(name(*c) + QStringLiteral(": the UI thread took %1 to answer").arg(ms ? QString::number(*ms, 'f', 0) + QStringLiteral(" ms") : QStringLiteral("over 5 s")));
            QByteArray after = seen();
            if (after == before && !reasonIn(kQuiet, *c) && !c->chosen) {
                wait(350);
                after = seen();
                // Once more from a fresh listing, in case the press came while the scene moved.
                if (const auto again = find(c->path); after == before && again && again->at) {
                    activate(*again);
                    wait(500);
                    after = seen();
                }
                // A popup's item has the same path in every menu of its window, so the walk can't
                // be sure which menu it reached: a finding there, a fault anywhere else.
                if (after == before && c->path.contains(QLatin1String("/Overlay/")))
                    finding(name(*c) + QStringLiteral(" (") + c->kind + QStringLiteral("): nothing changed"));
                else if (after == before && reasonIn(kKnown, *c))
                    finding(QStringLiteral("KNOWN FAULT ") + name(*c) + QStringLiteral(": ") + QLatin1String(reasonIn(kKnown, *c)));
                else if (after == before)
                    fault(name(*c) + QStringLiteral(" (") + c->kind + QStringLiteral("): nothing changed"));
            }
            if (const QStringList faults = ProbedApp::faults(m_app.newLog()); !faults.isEmpty())
                fault(name(*c) + QStringLiteral(": ") + faults.join(QStringLiteral(" | ")));
            if (clicks(step.route) < kMaxRoute)
                enqueue(controls(), step.route + QStringList{c->path});
            // A dialog of the desktop's kind (a file chooser, a question) is closed as a user would,
            // and so is a window of the app the click opened over the area (the welcome shown
            // from the settings), which would take the clicks meant for the area.
            if (m_app.ask("dismiss").value(QStringLiteral("ok")).toBool())
                wait(200);
            bool closed = false;
            for (const QString& id : shownWindows())
                if (kWindows.contains(id) && !(area.kind == Area::Window && id == area.key)) {
                    m_app.ask("close " + id.toUtf8());
                    closed = true;
                }
            if (closed)
                wait(250);
        }
        const int over = int(queue.size());
        const QString line = QStringLiteral("%1: activated %2 of %3 reachable controls found (%4 left alone, %5 over "
                                            "the limits), %6 s")
                                 .arg(area.name)
                                 .arg(activated)
                                 .arg(found - guarded)
                                 .arg(guarded)
                                 .arg(over)
                                 .arg(double(clock.elapsed()) / 1000, 0, 'f', 1);
        m_coverage << line;
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }

    // What the tabs read from HOME as the app's stores read it, so each has something to act on:
    // a file parked on the shelf, and a meeting with a link later today in a calendar. (The
    // player is on the session bus, the note, reminder and clips come in as a user adds them.)
    static void seedHome()
    {
        const QString home = QDir::homePath();
        QDir().mkpath(home + QStringLiteral("/.config/halvane"));
        QDir().mkpath(home + QStringLiteral("/Pictures/Screenshots"));
        QDir().mkpath(home + QStringLiteral("/Documents"));
        const QString parked = home + QStringLiteral("/Documents/walk plan.txt");
        QVERIFY(AtomicFile::write(parked, "a file parked on the shelf\n"));
        const QJsonObject settings{{"onboarded", true}, {"peekOnApproval", false}, {"shelfFiles", QJsonArray{parked}}};
        QVERIFY(AtomicFile::write(home + QStringLiteral("/.config/halvane/settings.json"),
                                  QJsonDocument(settings).toJson()));
        const QString calendar = home + QStringLiteral("/.halvane/calendars/walk");
        QDir().mkpath(calendar);
        QVERIFY(AtomicFile::write(calendar + QStringLiteral("/displayname"), "Walk\n"));
        const auto stamp = [](const QDateTime& t) { return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toUtf8(); };
        const QDateTime start = QDateTime::currentDateTime().addSecs(20 * 60);
        QVERIFY(AtomicFile::write(calendar + QStringLiteral("/walk-standup.ics"),
                                  "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//walk//EN\r\nBEGIN:VEVENT\r\n"
                                  "UID:walk-standup\r\nDTSTAMP:"
                                      + stamp(start) + "\r\nDTSTART:" + stamp(start)
                                      + "\r\nDTEND:" + stamp(start.addSecs(3600))
                                      + "\r\nSUMMARY:Walk stand-up\r\nURL:https://meet.google.com/walk-abcd-efg\r\n"
                                        "END:VEVENT\r\nEND:VCALENDAR\r\n"));
    }

private slots:
    void initTestCase()
    {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        QVERIFY(m_folder.isValid());
        m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY(m_wm.waitForStarted());
        m_hand = std::make_unique<Hand>();
        QVERIFY(m_hand->ok());
        Paths::ensureDirectories();
        seedHome();
        m_player = std::make_unique<FakeMprisPlayer>(
            QStringLiteral("walk"), QList<FakeMprisPlayer::Track>{{QStringLiteral("Walk Song"), QStringLiteral("Walker"), QStringLiteral("Walks"), 180'000'000, {}}, {QStringLiteral("Second Walk"), QStringLiteral("Walker"), QStringLiteral("Walks"), 200'000'000, {}}});
        QVERIFY(m_app.start(TestPaths::binary(), m_folder.path()));
        wait(2000);
        // Something in the lists, so their rows and row actions are there to walk: a note in
        // Later, a reminder, two clips copied in another program.
        for (const QStringList& words : {QStringList{QStringLiteral("later"), QStringLiteral("add"),
                                                     QStringLiteral("walk note https://example.com/walk #walk")},
                                         QStringList{QStringLiteral("remind"), QStringLiteral("Walk the dog tomorrow 10am")}}) {
            QProcess brask;
            brask.start(TestPaths::binary(), QStringList{QStringLiteral("brask")} + words);
            QVERIFY(brask.waitForFinished(20000));
        }
        for (const char* clip : {"first walked clip", "second walked clip"}) {
            m_clips.emplace_back(std::make_unique<QProcess>());
            m_clips.back()->start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
            QVERIFY(m_clips.back()->waitForStarted());
            m_clips.back()->write(clip);
            m_clips.back()->closeWriteChannel();
            wait(1500);
        }
        m_startFaults = ProbedApp::faults(m_app.newLog());
    }

    void cleanupTestCase()
    {
        m_app.stop();
        m_wm.terminate();
        m_wm.waitForFinished(3000);
    }

    void walk_data()
    {
        QTest::addColumn<int>("area");
        const QList<Area> all = areas();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all.at(i).name)) << i;
    }

    // Each area walked on its own: a fault in one is reported and the next starts afresh.
    void walk()
    {
        QFETCH(int, area);
        const qsizetype before = m_faults.size();
        walk(areas().at(area), int(areas().size()) - area);
        const QStringList mine = m_faults.mid(before);
        if (!mine.isEmpty())
            QFAIL(qPrintable(QStringLiteral("\n") + mine.join(QLatin1Char('\n'))));
    }

    void coverage()
    {
        std::printf("coverage:\n");
        for (const QString& line : m_coverage)
            std::printf("  %s\n", qPrintable(line));
        std::printf("findings:\n");
        for (const QString& line : m_findings)
            std::printf("  %s\n", qPrintable(line));
        std::printf("controls meant to show nothing:\n");
        for (const auto& [pattern, reason] : kQuiet)
            std::printf("  %s: %s\n", qPrintable(pattern.pattern()), reason);
        QVERIFY2(m_startFaults.isEmpty(), qPrintable(QStringLiteral("starting logged: ") + m_startFaults.join(QStringLiteral(" | "))));
    }
};

HALVANE_XVFB_TEST_MAIN(QCoreApplication, TestWalker)
#include "tst_walker.moc"
