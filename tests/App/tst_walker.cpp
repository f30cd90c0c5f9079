// Every control a user can reach, driven as a user drives it: the app runs as its own process on
// a private Xvfb with openbox, with its test probe on (src/App/TestProbe.h), so its stores start
// as they always do and the desktop's capture, colour picker, file manager and mail are fakes at
// their seams. Area by area (each tab of the notch, its command bar, the settings, welcome,
// feedback and editor windows, the widget studio and its gallery) the walk opens the area, asks
// the probe for every item a user can act on in the shown windows, and activates each with a real
// pointer click through XTEST (a field gets text and Return, a context area a right click, a
// slider a click off its middle). What a click shows (a page, a menu, a row's buttons) joins the
// walk, reached again by the same clicks after the area is opened afresh.
// After each activation: no message of the QML engine in the app's log, the process alive, the
// UI thread answering within 100 ms, and, unless the control is one of the few whose job shows
// nowhere (kQuiet), something changed: a window, the scene, the clipboard, a file in HOME, or
// what the app asked the desktop to open. A control the walk finds but no press reaches is a
// fault too. The report prints, per area, how many controls it activated of how many it found,
// and names each fault by the control's path in the scene.

#include "ProbedApp.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"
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
};

struct Step {
    Control control;
    QStringList route; // the controls clicked, in order, after the area opened, that showed it
};

// Controls whose job shows nowhere the walk looks, matched on their path or text, and why.
const QList<std::pair<QRegularExpression, const char*>> kQuiet{
    {QRegularExpression(QStringLiteral("^notch/.*HoverRow")), "a row's hover backdrop: it only lights under the pointer"},
};

// Controls the walk leaves alone, and why.
const QList<std::pair<QRegularExpression, const char*>> kGuarded{
    {QRegularExpression(QStringLiteral("^Quit")), "ends the app, which the walk drives (the tray test covers it)"},
};

// Controls whose job destroys what later controls act on: run last in their area.
const QRegularExpression kDestructive(QStringLiteral("^(Delete|Remove|Clear|Move to Trash|Reset)"));

const QStringList kTabs{QStringLiteral("agents"), QStringLiteral("usage"), QStringLiteral("clipboard"),
                        QStringLiteral("later"), QStringLiteral("reminders"), QStringLiteral("media"),
                        QStringLiteral("shelf"), QStringLiteral("screenshots"), QStringLiteral("tools"),
                        QStringLiteral("focus"), QStringLiteral("today"), QStringLiteral("system")};

const QStringList kWindows{QStringLiteral("settings"), QStringLiteral("welcome"), QStringLiteral("feedback"),
                           QStringLiteral("editor")};

constexpr int kMaxRoute = 3; // clicks deep a control may be found
constexpr int kMaxPerArea = 90; // activations an area may take, so the walk stays short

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
    QStringList m_coverage;
    QString m_area;
    QStringList m_startFaults; // what the app logged as it started
    std::vector<std::unique_ptr<QProcess>> m_clips; // the other program's copies, kept while it owns the clipboard

    void fault(const QString& text)
    {
        m_faults << m_area + QStringLiteral(": ") + text;
        std::fprintf(stderr, "FAULT %s: %s\n", qPrintable(m_area), qPrintable(text));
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
        second.start(QStringLiteral(HALVANE_BINARY), {url});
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

    // No window open but the notch, closed, and the pointer away from it.
    void settle()
    {
        m_hand->move(300, 900);
        m_app.ask("dismiss");
        m_app.ask("close");
        link(QStringLiteral("halvane://close"));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QStringList shown = shownWindows();
                return !notchOpen()
                    && std::none_of(kWindows.begin(), kWindows.end(), [&](const QString& id) { return shown.contains(id); });
            }(),
            5000);
        wait(300);
    }

    bool waitForWindow(const QString& id)
    {
        return QTest::qWaitFor([&] { return shownWindows().contains(id) && !windowRect(id).isEmpty(); }, 8000);
    }

    // Opens the area afresh; false when it didn't show.
    bool open(const QString& area)
    {
        settle();
        m_app.newLog();
        if (area.startsWith(QLatin1String("tab:")) || area == QLatin1String("command")) {
            const QString tab = area == QLatin1String("command") ? QStringLiteral("later") : area.mid(4);
            link(QStringLiteral("halvane://open?tab=") + tab);
            if (!QTest::qWaitFor([&] { return notchOpen(); }, 8000))
                return false;
            const QRect r = windowRect(notchWindow());
            m_hand->move(r.center().x(), r.top() + 60);
            wait(700);
            if (area == QLatin1String("command")) {
                m_hand->key(QStringLiteral("ctrl+k"));
                wait(500);
            }
            return true;
        }
        if (area == QLatin1String("studio") || area == QLatin1String("gallery")) {
            m_app.ask("perform newWidget");
            if (!QTest::qWaitFor([&] { return notchOpen(); }, 8000))
                return false;
            const QRect r = windowRect(notchWindow());
            m_hand->move(r.center().x(), r.top() + 60);
            wait(800);
            if (area == QLatin1String("gallery")) {
                const QList<Control> all = controls();
                const auto gallery = std::find_if(all.begin(), all.end(), [](const Control& c) {
                    return c.path.contains(QLatin1String("StudioModeButton")) && c.text == QLatin1String("Gallery");
                });
                if (gallery == all.end() || !gallery->at)
                    return false;
                m_hand->click(gallery->at->x(), gallery->at->y());
                wait(800);
            }
            return true;
        }
        const QHash<QString, QByteArray> actions{{QStringLiteral("settings"), "settings"},
                                                 {QStringLiteral("welcome"), "welcome"},
                                                 {QStringLiteral("feedback"), "sendFeedback"},
                                                 {QStringLiteral("editor"), "capture"}};
        m_app.ask("perform " + actions.value(area));
        if (!waitForWindow(area))
            return false;
        wait(900);
        return true;
    }

    // Clicks through the route again after the area opened afresh; false when a step is gone.
    bool replay(const QStringList& route)
    {
        for (const QString& path : route) {
            const auto c = find(path);
            if (!c || !c->at)
                return false;
            activate(*c);
            wait(350);
        }
        return true;
    }

    void activate(const Control& c)
    {
        const QPoint at = *c.at;
        if (c.kind == QLatin1String("menuarea")) {
            m_hand->click(at.x(), at.y(), 3);
        } else if (c.kind == QLatin1String("slider")) {
            const QPoint off(c.rect.x() + c.rect.width() * 4 / 5, at.y());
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

    // A control scrolled out of its list: the wheel over the list's shown part brings it in.
    std::optional<Control> scrollTo(const Control& c)
    {
        const QRect notch = windowRect(notchWindow());
        for (int i = 0; i < 8; ++i) {
            const auto now = find(c.path);
            if (!now || !now->scrolledAway)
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
            m_hand->wheel(c.rect.center().y() > window.center().y() ? 3 : -3);
            wait(250);
        }
        return find(c.path);
    }

    // Walks the area: every control it shows, and what clicking them shows.
    void walk(const QString& area)
    {
        m_area = area;
        QElapsedTimer clock;
        clock.start();
        if (!open(area)) {
            fault(QStringLiteral("the area didn't open"));
            return;
        }
        if (const QStringList faults = ProbedApp::faults(m_app.newLog()); !faults.isEmpty())
            fault(QStringLiteral("opening it logged: ") + faults.join(QStringLiteral(" | ")));

        const QString home = (kWindows.contains(area) ? area : notchWindow()) + QLatin1Char('/');
        QList<Step> queue;
        QSet<QString> queued;
        int found = 0, activated = 0, guarded = 0;
        const auto enqueue = [&](const QList<Control>& list, const QStringList& route) {
            QList<Step> later;
            for (const Control& c : list) {
                // Another window's controls are walked in its own area.
                if (!c.path.startsWith(home) || queued.contains(c.path) || m_done.contains(c.path))
                    continue;
                queued.insert(c.path);
                ++found;
                if (const char* reason = reasonIn(kGuarded, c)) {
                    ++guarded;
                    std::printf("  left alone: %s (%s)\n", qPrintable(name(c)), reason);
                    continue;
                }
                (kDestructive.match(c.text).hasMatch() ? later : queue) << Step{c, route};
            }
            queue += later;
        };
        enqueue(controls(), {});

        while (!queue.isEmpty() && activated < kMaxPerArea) {
            const Step step = queue.takeFirst();
            // Gone from the scene as the last click left it, or covered by what it opened (a menu,
            // a popup): the area again, then the clicks that showed it.
            std::optional<Control> c = find(step.control.path);
            if ((!c || (!c->at && !c->scrolledAway))
                && (!open(area) || !replay(step.route) || !(c = find(step.control.path)))) {
                fault(QStringLiteral("%1: not shown again after opening the area%2")
                          .arg(name(step.control),
                               step.route.isEmpty() ? QString() : QStringLiteral(" and clicking ") + step.route.join(QStringLiteral(", "))));
                m_app.newLog();
                continue;
            }
            if (c->scrolledAway)
                c = scrollTo(*c);
            if (!c || !c->at) {
                fault(name(c ? *c : step.control)
                      + (c && c->scrolledAway ? QStringLiteral(": scrolled out of view, and the wheel doesn't bring it in")
                                              : QStringLiteral(": shown, but covered: no press reaches it")));
                continue;
            }
            m_hand->move(c->at->x(), c->at->y());
            wait(90);
            m_app.newLog();
            const QByteArray before = seen();
            activate(*c);
            m_done.insert(c->path);
            ++activated;
            wait(260);

            if (!m_app.alive()) {
                fault(name(*c) + QStringLiteral(": the app ") + m_app.exitDescription());
                m_app.newLog();
                QVERIFY(m_app.start(QStringLiteral(HALVANE_BINARY), m_folder.path()));
                continue;
            }
            const auto ms = m_app.responsiveMs();
            if (!ms || *ms > ProbedApp::kFrameBudgetMs)
                fault(name(*c) + QStringLiteral(": the UI thread took %1 to answer").arg(ms ? QString::number(*ms, 'f', 0) + QStringLiteral(" ms") : QStringLiteral("over 5 s")));
            QByteArray after = seen();
            if (after == before && !reasonIn(kQuiet, *c)) {
                wait(600);
                after = seen();
                if (after == before)
                    fault(name(*c) + QStringLiteral(" (") + c->kind + QStringLiteral("): nothing changed"));
            }
            if (const QStringList faults = ProbedApp::faults(m_app.newLog()); !faults.isEmpty())
                fault(name(*c) + QStringLiteral(": ") + faults.join(QStringLiteral(" | ")));
            if (step.route.size() < kMaxRoute)
                enqueue(controls(), step.route + QStringList{c->path});
            // A dialog of the desktop's kind (a file chooser, a question) is closed as a user would.
            if (m_app.ask("dismiss").value(QStringLiteral("ok")).toBool())
                wait(200);
        }
        const int left = int(queue.size());
        const QString line = QStringLiteral("%1: activated %2 of %3 reachable controls found (%4 left alone, %5 over "
                                            "the area's limit), %6 s")
                                 .arg(area)
                                 .arg(activated)
                                 .arg(found - guarded)
                                 .arg(guarded)
                                 .arg(left)
                                 .arg(double(clock.elapsed()) / 1000, 0, 'f', 1);
        m_coverage << line;
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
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
        QDir().mkpath(QDir::homePath() + QStringLiteral("/.config/halvane"));
        QVERIFY(AtomicFile::write(QDir::homePath() + QStringLiteral("/.config/halvane/settings.json"),
                                  R"({"onboarded": true, "peekOnApproval": false})"));
        QDir().mkpath(QDir::homePath() + QStringLiteral("/Pictures/Screenshots"));
        QVERIFY(m_app.start(QStringLiteral(HALVANE_BINARY), m_folder.path()));
        wait(2000);
        // Something in the lists, so their rows and row actions are there to walk: a note in
        // Later, a reminder, two clips copied in another program.
        for (const QStringList& words : {QStringList{QStringLiteral("later"), QStringLiteral("add"),
                                                     QStringLiteral("walk note https://example.com/walk #walk")},
                                         QStringList{QStringLiteral("remind"), QStringLiteral("Walk the dog tomorrow 10am")}}) {
            QProcess brask;
            brask.start(QStringLiteral(HALVANE_BINARY), QStringList{QStringLiteral("brask")} + words);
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
        QTest::addColumn<QString>("area");
        for (const QString& tab : kTabs)
            QTest::newRow(qPrintable(tab)) << QStringLiteral("tab:") + tab;
        for (const char* area : {"command", "settings", "welcome", "feedback", "editor", "studio", "gallery"})
            QTest::newRow(area) << QString::fromLatin1(area);
    }

    // Each area walked on its own: a fault in one is reported and the next starts afresh.
    void walk()
    {
        QFETCH(QString, area);
        const qsizetype before = m_faults.size();
        walk(area);
        const QStringList mine = m_faults.mid(before);
        if (!mine.isEmpty())
            QFAIL(qPrintable(QStringLiteral("\n") + mine.join(QLatin1Char('\n'))));
    }

    void coverage()
    {
        std::printf("coverage:\n");
        for (const QString& line : m_coverage)
            std::printf("  %s\n", qPrintable(line));
        std::printf("controls meant to show nothing:\n");
        for (const auto& [pattern, reason] : kQuiet)
            std::printf("  %s: %s\n", qPrintable(pattern.pattern()), reason);
        QVERIFY2(m_startFaults.isEmpty(), qPrintable(QStringLiteral("starting logged: ") + m_startFaults.join(QStringLiteral(" | "))));
    }
};

HALVANE_XVFB_TEST_MAIN(QCoreApplication, TestWalker)
#include "tst_walker.moc"
