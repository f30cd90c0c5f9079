#pragma once

// The notch's menus driven as a user drives them, for the tests that check where a menu lies and
// what its items do: the app launched with its test probe on (ProbedApp.h) under openbox, tabs
// opened with a "halvane:" link, a menu opened with a real click once what opens it has come to
// rest, its items read through the probe (ProbedControls.h) and checked to lie where a press
// reaches them before one is clicked. A test class derives from it beside QObject and seeds its
// HOME between startDesktop() and startApp().

#include "Notch/NotchGeometry.h"
#include "ProbedApp.h"
#include "ProbedControls.h"
#include "TestPaths.h"
#include "Support/Paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// A helper's QVERIFY ends the helper only: the case ends with it.
#define STEP(call)                      \
    do {                                \
        call;                           \
        if (QTest::currentTestFailed()) \
            return;                     \
    } while (false)

class MenuDriver {
public:
    using Match = std::function<bool(const Control&)>;

    // An item whose own path ends with `end` (whatever gesture the probe lists it for) and whose
    // text holds `text`.
    static Match pathEnds(const QString& end, const QString& text = {})
    {
        return [=](const Control& c) { return ProbedControls::itemPath(c).endsWith(end) && c.text.contains(text); };
    }

    static QString readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static QString describe(const QList<Control>& items)
    {
        QStringList texts;
        for (const Control& c : items)
            texts << c.path + QStringLiteral(" \"") + c.text + QLatin1Char('"');
        return texts.join(QLatin1Char('\n'));
    }

    static QString home() { return QDir::homePath(); }
    static QString settingsFile() { return home() + QStringLiteral("/.config/halvane/settings.json"); }

protected:
    ProbedDesktop m_desktop;
    QTemporaryDir m_folder;
    ProbedApp m_app;
    Hand* m_hand = nullptr;

    // Openbox and the pointer on the test's X server, and the app's folders in HOME.
    void startDesktop()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_desktop.start());
        m_hand = &m_desktop.hand();
        Paths::ensureDirectories();
    }

    void startApp() { QVERIFY(m_app.start(TestPaths::binary(), m_folder.path())); }

    void stopAll()
    {
        m_app.stop();
        m_desktop.stop();
    }

    QList<Control> controls() { return ProbedControls::controls(m_app.ask("items")); }

    QStringList windows()
    {
        QStringList out;
        for (const auto& [id, rect] : ProbedControls::windows(m_app.ask("items")))
            out << id;
        return out;
    }

    bool notchOpen() { return ProbedControls::notchOpen(m_app.ask("items")); }

    // Where a menu of the window must lie: the open panel, or all of another window. The panel is
    // the notch window less the room for its shadow on three sides, and at its sides less the
    // flare of its top corners too: below them, the window shows and takes nothing.
    QRect panel(const QString& window = QStringLiteral("notch"))
    {
        const int side = int(NotchGeometry::windowMarginWidth / 2 + NotchGeometry::openTopRadius());
        const int below = int(NotchGeometry::windowMarginHeight);
        for (const auto& [id, rect] : ProbedControls::windows(m_app.ask("items")))
            if (id == window)
                return window == QLatin1String("notch") ? rect.adjusted(side, 0, -side, -below) : rect;
        return {};
    }

    static void link(const QString& url)
    {
        QProcess second;
        second.start(TestPaths::binary(), {url});
        second.waitForFinished(10000);
    }

    // The first item of the window that `matches`, once it shows where a press reaches it and has
    // come to rest: the opening panel grows and its content scales in, and a small control moves
    // out from under a press aimed at it while they do.
    std::optional<Control> waitFor(const Match& matches, int ms = 10000, const QString& window = QStringLiteral("notch"))
    {
        const QString prefix = window + QLatin1Char('/');
        QElapsedTimer clock;
        clock.start();
        std::optional<Control> before;
        do {
            std::optional<Control> now;
            for (const Control& c : controls())
                if (c.at && c.path.startsWith(prefix) && matches(c)) {
                    now = c;
                    break;
                }
            if (now && before && now->path == before->path && now->rect == before->rect)
                return now;
            before = now;
            QTest::qWait(100);
        } while (clock.elapsed() < ms);
        return std::nullopt;
    }

    // Whether the notch shows an item that `matches` now.
    bool shows(const Match& matches)
    {
        const QList<Control> all = controls();
        return std::any_of(all.begin(), all.end(),
                           [&](const Control& c) { return c.path.startsWith(QLatin1String("notch/")) && matches(c); });
    }

    // A press where the pointer rests on the control: the app has seen it there and what shows
    // under it has come to rest, and the app has taken the click, its release too.
    void press(const Control& c, unsigned int button = 1)
    {
        m_hand->move(c.at->x(), c.at->y());
        QVERIFY2(m_app.sawPointerAt(*c.at), qPrintable(c.path));
        atRest();
        const QJsonObject before = m_app.input();
        m_hand->click(c.at->x(), c.at->y(), button);
        QVERIFY2(m_app.took(before, "releases"), qPrintable(c.path));
    }

    // Until what the windows show holds still (readings of their controls with a frame drawn
    // between them agree for 100 ms), at most 3 s: a hover's reveal, a panel's spring.
    void atRest()
    {
        (void)m_app.atRest(
            [this] {
                QStringList out;
                for (const Control& c : controls())
                    out << QStringLiteral("%1 %2 %3,%4,%5,%6").arg(c.path, c.text).arg(c.rect.x()).arg(c.rect.y()).arg(c.rect.width()).arg(c.rect.height());
                return std::optional(out);
            },
            100, 3000);
    }

    // The notch closed, no other window, no menu, the pointer away; the log read to its end.
    void settle()
    {
        m_hand->move(300, 900);
        m_app.ask("closePopups");
        m_app.ask("dismiss");
        m_app.ask("reset");
        m_app.ask("close");
        if (notchOpen())
            link(QStringLiteral("halvane://close"));
        QTRY_VERIFY_WITH_TIMEOUT(!notchOpen(), 10000);
        atRest(); // the notch's closing
        m_app.newLog();
    }

    void openTab(const QString& key)
    {
        link(QStringLiteral("halvane://open?tab=") + key);
        QTRY_VERIFY_WITH_TIMEOUT(notchOpen(), 10000);
    }

    // The items of the menu open in the window.
    QList<Control> menu(const QString& window = QStringLiteral("notch"))
    {
        QList<Control> out;
        for (const Control& c : controls())
            if (c.kind == QLatin1String("menuitem") && c.path.startsWith(window + QStringLiteral("/Overlay/")))
                out << c;
        return out;
    }

    // Opens a menu with a click of `button` on the item that `opener` matches, checks that every
    // item of it lies where a press reaches it on the open panel, and clicks the last one whose
    // text ends with `item` (the lowest, where a menu holds it twice).
    void pick(const Match& opener, unsigned int button, const QString& item, const QString& window = QStringLiteral("notch"))
    {
        const auto control = waitFor(opener, 10000, window);
        QVERIFY2(control, qPrintable(QStringLiteral("no opener among:\n") + describe(controls())));
        press(*control, button);
        QList<Control> shown;
        const auto hasItem = [&] {
            shown = menu(window);
            // The menu has come to rest once its list clips none of its items.
            return std::any_of(shown.begin(), shown.end(), [&](const Control& c) { return c.text.endsWith(item); })
                && std::all_of(shown.begin(), shown.end(), [](const Control& c) { return c.at.has_value(); });
        };
        QTRY_VERIFY2_WITH_TIMEOUT(hasItem(), qPrintable(QStringLiteral("no \"%1\" among:\n").arg(item) + describe(shown)), 10000);
        const QRect onPanel = panel(window);
        std::optional<Control> chosen;
        for (const Control& c : shown) {
            QVERIFY2(onPanel.contains(c.rect),
                     qPrintable(QStringLiteral("\"%1\" at %2,%3 %4×%5 leaves the panel")
                                    .arg(c.text)
                                    .arg(c.rect.x())
                                    .arg(c.rect.y())
                                    .arg(c.rect.width())
                                    .arg(c.rect.height())));
            QVERIFY2(c.at, qPrintable(QStringLiteral("\"%1\" is covered: %2").arg(c.text, c.path)));
            if (c.text.endsWith(item))
                chosen = c;
        }
        press(*chosen);
    }

    // No message of the QML engine in the log since the last look, nor the delegate model's
    // complaint that a row it was making went away under it; the app alive.
    void noFaults()
    {
        const QStringList lines = m_app.newLog();
        QStringList found = ProbedApp::faults(lines);
        for (const QString& line : lines)
            if (line.contains(QLatin1String("DelegateModel")) && !found.contains(line))
                found << line;
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(m_app.alive(), qPrintable(m_app.exitDescription()));
    }
};
