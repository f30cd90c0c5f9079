#pragma once

// The walk's hands and eyes on the app: its desktop, the app run with its probe, the pointer and
// keys of the X server; the controls and windows the probe lists, what the user sees, and the
// faults found, with the app's log.

#include "ValueJudges.h"

namespace {

class WalkDriver {
protected:
    ProbedDesktop m_desktop;
    QTemporaryDir m_folder;
    ProbedApp m_app;
    Hand* m_hand = nullptr;
    QSet<QString> m_done; // steps' keys activated already
    QSet<QString> m_doneShapes; // and their shapes
    QHash<QString, QString> m_textOf; // the text of each control listed, by its route step
    QHash<QString, QString> m_rowOf; // the row of each control listed, by its route step
    QHash<QString, QByteArray> m_sources; // what the shelved files hold as the walk starts
    QList<std::pair<QString, QString>> m_judged; // each control activated, and the rule that judged it
    QHash<QString, int> m_jobRuns; // each file action's runs so far, which take its option picks in turn
    bool m_putBack = false; // rows of the area were put back, made afresh
    QStringList m_faults;
    QString m_area;
    QString m_lastClicked; // the route step of the control the walk last clicked, while nothing else came between
    int m_stocked = 0; // the rows the area's list held as its walk began
    QStringList m_openers; // the area's controls of its first listing that were clicked, which may lead to a page
    const bool m_trace = qEnvironmentVariableIsSet("HALVANE_WALK_TRACE"); // prints each activation
    // What moved on without end at the last rest (an animation or pool count steady for a second).
    QJsonArray m_lasting;
    QStringList m_startFaults; // what the app logged as it started
    std::vector<std::unique_ptr<QProcess>> m_clips; // the other program's copies, kept while it owns the clipboard
    std::unique_ptr<FakeMprisPlayer> m_player; // a player on the session bus, for the media tab

    void fault(const QString& text)
    {
        m_faults << m_area + QStringLiteral(": ") + text;
        std::fprintf(stderr, "FAULT %s: %s\n", qPrintable(m_area), qPrintable(text));
    }

    QJsonObject items() { return m_app.ask("items"); }

    // How long the walk waits for the app to take a move, click or key it sent, or to come to
    // rest, beyond which it goes on and the judges find what the app did: a window closed by the
    // press takes no release, a key goes nowhere while no window has the keyboard, and what moves
    // without end never rests.
    static constexpr int kTakeMs = 3000;
    static constexpr int kRestMs = 5000;

    // The app at rest: what came before has taken effect and nothing moves or is on its way (the
    // probe's "settle": no animation or transition running but endless ones, no one-shot timer
    // pending, no Loader or picture loading, the work pool idle, and every shown window has
    // drawn a frame asked for after the call, so what was queued before it has been handled).
    // Whether it came to rest within the limit.
    bool atRest(int ms = kRestMs)
    {
        // The first answer may speak of a frame asked for before the call: this one asks anew.
        (void)m_app.ask("settle");
        QJsonArray busy;
        // What holds steady for a second while frames are drawn is at rest too: an animation
        // without end the probe can't tell from one that ends (a Behavior a ticking clock sets
        // off, a list that glides on), work on the pool that outlasts the step (a lookup that
        // waits on another program). Never a frame, timer or load still to come; what the walk
        // judges it reads again until it holds still (seenAtRest).
        QJsonArray steadyBusy;
        QElapsedTimer steady;
        const bool rested = ProbedApp::waitUntil(
            [&] {
                const QJsonObject answer = m_app.ask("settle");
                busy = answer.value(QStringLiteral("busy")).toArray();
                if (answer.isEmpty() || busy.isEmpty())
                    return true;
                // A frame still to come while something moves is the next of its frames.
                QJsonArray moving;
                for (const QJsonValue& v : std::as_const(busy))
                    if (v.toString() != QLatin1String("frame"))
                        moving << v;
                const bool lasting = !moving.isEmpty() && std::all_of(moving.begin(), moving.end(), [](const QJsonValue& v) {
                    return v.toString().endsWith(QLatin1String(" animations")) || v.toString().endsWith(QLatin1String(" on the work pool"));
                });
                // What held steady at the last rest and still does, with the frame asked for
                // drawn, is the same lasting motion: it is waited out once, not at every step.
                if (lasting && moving == m_lasting && busy.size() == moving.size())
                    return true;
                if (!lasting || moving != steadyBusy) {
                    steadyBusy = moving;
                    steady.start();
                    return false;
                }
                if (steady.elapsed() < 1000)
                    return false;
                m_lasting = moving;
                return true;
            },
            ms);
        if (rested && busy.isEmpty())
            m_lasting = {};
        if (!rested && m_trace)
            std::printf("    not at rest: %s\n", QJsonDocument(busy).toJson(QJsonDocument::Compact).constData());
        return rested;
    }

    // The pointer rests at x, y: moved there, the app has seen it there (over one of its windows),
    // and what the pointer shows there (a hover's fade, a row's buttons) has come to rest.
    void restAt(int x, int y)
    {
        m_hand->move(x, y);
        (void)m_app.sawPointerAt({x, y}, kTakeMs);
        (void)atRest();
    }

    // A click at x, y that the app has taken, its release too.
    void clickTaken(int x, int y, unsigned int which = 1)
    {
        const QJsonObject before = m_app.input();
        m_hand->click(x, y, which);
        (void)m_app.took(before, "releases", 1, kTakeMs);
    }

    // What the app logged since the last look: a warning fails the walk, named by what it did.
    void checkLog(const QString& during)
    {
        if (const QStringList faults = ProbedApp::faults(m_app.newLog()); !faults.isEmpty())
            fault(during + QStringLiteral(": ") + faults.join(QStringLiteral(" | ")));
    }

    // What a user can act on now: the items, and the shortcuts the shown windows answer.
    QList<Control> controls()
    {
        const QJsonObject all = items();
        QList<Control> out = ProbedControls::controls(all);
        for (const QJsonValue& v : all.value(QStringLiteral("shortcuts")).toArray()) {
            Control c;
            c.path = v.toObject().value(QStringLiteral("path")).toString();
            c.keys = v.toObject().value(QStringLiteral("keys")).toString();
            c.kind = QStringLiteral("key");
            c.text = c.keys;
            out << c;
        }
        return out;
    }

    // The controls once what a change set moving has come to rest: rows that slide to their new
    // places or fade out (a reminder completed, a note deleted) are listed where they end, so a
    // row on its way out isn't taken for one still to walk. Read with the app at rest, until two
    // readings a frame apart agree, at most 4 s.
    QList<Control> restingControls()
    {
        const auto places = [](const QList<Control>& list) {
            QStringList out;
            for (const Control& c : list)
                out << QStringLiteral("%1\t%2\t%3,%4,%5,%6\t%7").arg(c.path, c.text).arg(c.rect.x()).arg(c.rect.y()).arg(c.rect.width()).arg(c.rect.height()).arg(c.at ? 1 : 0);
            return out;
        };
        (void)atRest();
        QList<Control> last = controls();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 4000) {
            (void)atRest(1000);
            QList<Control> now = controls();
            if (places(now) == places(last))
                return now;
            last = std::move(now);
        }
        return last;
    }

    // The control of that path; in a menu, the one of that text too, as each menu's items share
    // their paths.
    std::optional<Control> find(const QString& path, const QString& text = {})
    {
        for (const Control& c : controls())
            if (c.path == path && (text.isEmpty() || !inPopup(path) || unticked(c.text) == text))
                return c;
        return std::nullopt;
    }

    QStringList shownWindows()
    {
        QStringList out;
        for (const auto& [id, rect] : ProbedControls::windows(items()))
            out << id;
        return out;
    }

    QRect windowRect(const QString& id)
    {
        for (const auto& [shown, rect] : ProbedControls::windows(items()))
            if (shown == id)
                return rect;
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

    // What the user sees; `beneath` leaves the menus out, so an item of a menu that does
    // nothing reads the same once its menu has closed.
    QByteArray seen(bool beneath = false)
    {
        const QJsonObject d = m_app.ask(beneath ? "digest beneath" : "digest");
        return QJsonDocument(d).toJson(QJsonDocument::Compact) + files();
    }

    // What the user sees once it holds still: read with the app at rest, until two readings a
    // frame apart agree, so a button's press spring, a hover's fade or a list's glide, which only
    // answer the pointer, end before a control's effect is judged. At most 3 s: what never rests
    // is read as it stands.
    QByteArray seenAtRest(bool beneath = false)
    {
        (void)atRest();
        QByteArray last = seen(beneath);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000) {
            (void)atRest(1000);
            QByteArray now = seen(beneath);
            if (now == last)
                return now;
            last = std::move(now);
        }
        return last;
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

    bool notchOpen() { return ProbedControls::notchOpen(items()); }

    // A window of the desktop's kind shows (a file chooser is no scene of the app's).
    bool askedForFile()
    {
        const QJsonArray windows = items().value(QStringLiteral("windows")).toArray();
        return std::any_of(windows.begin(), windows.end(), [](const QJsonValue& w) { return !w.toObject().value(QStringLiteral("quick")).toBool(); });
    }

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
        // The notch closed and at rest, its controls where the next opening finds them.
        (void)atRest();
    }

    bool waitForWindow(const QString& id)
    {
        return QTest::qWaitFor([&] { return shownWindows().contains(id) && !windowRect(id).isEmpty(); }, 8000);
    }
};

} // namespace
