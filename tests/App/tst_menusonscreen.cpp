// The notch's menus as a user meets them: the app runs as its own process on a private Xvfb with
// openbox and its test probe on (src/App/TestProbe.h), with a home holding a video and a picture
// on the Shelf and a script widget. Each case opens its tab with a "halvane:"
// link, opens a menu with a real click (right or left, through XTEST), checks that every item of
// the menu lies on the open panel where a press reaches it, clicks one item and waits for what it
// does: a job, a store's change on disk, a notice in the open notch, a folder shown.
// Then no message of the QML engine may be in the app's log.
// Typing into the Later field and the command bar must leave the log free of the delegate
// model's complaints about rows that went away under it.
#include "ProbedApp.h"
#include "ProbedControls.h"
#include "TestPaths.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"
#include "XvfbTest.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QTemporaryDir>

#include <functional>

namespace {

const QStringList kOtherWindows{QStringLiteral("editor"), QStringLiteral("welcome"), QStringLiteral("feedback"),
                                QStringLiteral("settings")};

// What the log may not hold after a step: the QML engine's messages, and the delegate model's
// complaint that a row it was making went away under it.
QStringList faults(const QStringList& lines)
{
    QStringList out = ProbedApp::faults(lines);
    for (const QString& line : lines)
        if (line.contains(QLatin1String("DelegateModel")) && !out.contains(line))
            out << line;
    return out;
}

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// A helper's QVERIFY ends the helper only: the case ends with it.
#define STEP(call)                      \
    do {                                \
        call;                           \
        if (QTest::currentTestFailed()) \
            return;                     \
    } while (false)

class TestMenusOnScreen : public QObject {
    Q_OBJECT

    ProbedDesktop m_desktop;
    QTemporaryDir m_folder;
    ProbedApp m_app;
    Hand* m_hand = nullptr;

    static QString home() { return QDir::homePath(); }
    static QString settingsFile() { return home() + QStringLiteral("/.config/halvane/settings.json"); }
    static QString videos() { return home() + QStringLiteral("/Videos"); }
    static QString pictures() { return home() + QStringLiteral("/Pictures"); }
    static QString runsFile() { return home() + QStringLiteral("/widget-runs"); }

    QJsonObject items() { return m_app.ask("items"); }

    QList<Control> controls()
    {
        return ProbedControls::controls(items());
    }

    // The open panel on screen: the notch window less the room for its shadow on three sides.
    QRect panel()
    {
        for (const auto& [id, window] : ProbedControls::windows(items()))
            if (!kOtherWindows.contains(id))
                return window.adjusted(40, 0, -40, -50);
        return {};
    }

    bool notchOpen() { return ProbedControls::notchOpen(items()); }

    static void link(const QString& url)
    {
        QProcess second;
        second.start(TestPaths::binary(), {url});
        second.waitForFinished(10000);
    }

    // The first control that `matches`, once it shows where a press reaches it.
    std::optional<Control> waitFor(const std::function<bool(const Control&)>& matches, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            for (const Control& c : controls())
                if (c.at && matches(c))
                    return c;
            QTest::qWait(100);
        } while (clock.elapsed() < ms);
        return std::nullopt;
    }

    void press(const Control& c, unsigned int button = 1)
    {
        m_hand->move(c.at->x(), c.at->y());
        QTest::qWait(150); // what shows under the pointer settles
        m_hand->click(c.at->x(), c.at->y(), button);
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
        QTest::qWait(300);
        m_app.newLog();
    }

    void openTab(const QString& key)
    {
        link(QStringLiteral("halvane://open?tab=") + key);
        QTRY_VERIFY_WITH_TIMEOUT(notchOpen(), 10000);
    }

    // Opens a menu by pressing the control of `window` whose path ends with `opener` (and whose
    // text holds `openerText`), then checks that every item of it lies where a press reaches it,
    // in the notch on the open panel. The item named `item` is clicked.
    void pick(const QString& opener, const QString& openerText, unsigned int button, const QString& item,
              const QString& window = QStringLiteral("notch"))
    {
        const QString prefix = window + QLatin1Char('/');
        const auto control = waitFor([&](const Control& c) {
            return c.path.startsWith(prefix) && ProbedControls::itemPath(c).endsWith(opener) && c.text.contains(openerText);
        });
        QVERIFY2(control, qPrintable(QStringLiteral("no ") + opener));
        press(*control, button);
        std::optional<Control> chosen;
        QList<Control> menu;
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                menu.clear();
                for (const Control& c : controls())
                    if (c.kind == QLatin1String("menuitem") && c.path.startsWith(prefix + QStringLiteral("Overlay/")))
                        menu << c;
                return std::any_of(menu.begin(), menu.end(), [&](const Control& c) { return c.text.endsWith(item); });
            }(),
            qPrintable(QStringLiteral("no \"%1\" among: ").arg(item)
                       + [&] {
                             QStringList texts;
                             for (const Control& c : menu)
                                 texts << c.text;
                             return texts.join(QStringLiteral(" | "));
                         }()),
            10000);
        const QRect onPanel = window == QLatin1String("notch") ? panel() : QRect(-100000, -100000, 200000, 200000);
        for (const Control& c : menu) {
            QVERIFY2(onPanel.contains(c.rect), qPrintable(QStringLiteral("\"%1\" at %2,%3 %4×%5 leaves the panel").arg(c.text).arg(c.rect.x()).arg(c.rect.y()).arg(c.rect.width()).arg(c.rect.height())));
            QVERIFY2(c.at, qPrintable(QStringLiteral("\"%1\" is covered").arg(c.text)));
            if (c.text.endsWith(item))
                chosen = c;
        }
        press(*chosen);
    }

    void noFaults()
    {
        const QStringList found = faults(m_app.newLog());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(m_app.alive(), qPrintable(m_app.exitDescription()));
    }

    // A home with something behind every menu: a short video and a picture on the Shelf, a
    // script widget that counts its runs.
    static void seedHome()
    {
        QDir().mkpath(videos());
        QDir().mkpath(pictures());
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("testsrc=size=96x64:rate=10"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440"),
                      QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                      videos() + QStringLiteral("/clip.mp4")});
        QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("testsrc=size=96x64"), QStringLiteral("-frames:v"),
                      QStringLiteral("1"), pictures() + QStringLiteral("/photo.png")});
        QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);

        QVERIFY(ProbedDesktop::writeSettings(
            {{"peekOnApproval", false},
             {"shelfFiles", QJsonArray{videos() + QStringLiteral("/clip.mp4"), pictures() + QStringLiteral("/photo.png")}}}));

        const QString widget = Paths::widgets() + QStringLiteral("/counter");
        QDir().mkpath(widget);
        const QJsonObject manifest{{"title", "Counter"}, {"entry", "run.sh"}, {"refresh", "1h"}};
        QVERIFY(AtomicFile::write(widget + QStringLiteral("/widget.json"), QJsonDocument(manifest).toJson()));
        QVERIFY(AtomicFile::write(widget + QStringLiteral("/run.sh"),
                                  "#!/bin/sh\necho run >> \"$HOME/widget-runs\"\necho counted\n"));
        QFile::setPermissions(widget + QStringLiteral("/run.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(m_desktop.start());
        m_hand = &m_desktop.hand();
        Paths::ensureDirectories();
        seedHome();
        QVERIFY(m_app.start(TestPaths::binary(), m_folder.path()));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runsFile()), 20000); // the widget's first run
    }

    void init() { settle(); }

    void cleanupTestCase()
    {
        m_app.stop();
        m_desktop.stop();
    }

    // A Shelf tile's actions open their job in the notch, and it runs: the video's muted copy
    // lands beside it. The menu's lowest item, "Remove", takes the picture off the Shelf.
    void shelfTileMenu()
    {
        STEP(openTab(QStringLiteral("shelf")));
        STEP(pick(QStringLiteral("shelfTile"), QStringLiteral("clip.mp4"), 3, QStringLiteral("Mute")));
        QVERIFY2(waitFor([](const Control& c) { return c.path.endsWith(QLatin1String("runButton")); }),
                 "the action's job didn't open");
        noFaults();

        STEP(settle());
        STEP(openTab(QStringLiteral("shelf")));
        STEP(pick(QStringLiteral("shelfTile"), QStringLiteral("photo.png"), 3, QStringLiteral("Remove")));
        QTRY_VERIFY_WITH_TIMEOUT(!readFile(settingsFile()).contains(QLatin1String("photo.png")), 10000);
        QVERIFY(readFile(settingsFile()).contains(QLatin1String("clip.mp4")));
        noFaults();
    }

    // The Shelf's "Actions" pill runs an action on every file on it: on the video the case
    // before left alone there (a video and a picture share no action).
    void shelfActionsPill()
    {
        STEP(openTab(QStringLiteral("shelf")));
        STEP(pick(QStringLiteral("shelfActions"), {}, 1, QStringLiteral("Mute")));
        QVERIFY2(waitFor([](const Control& c) { return c.path.endsWith(QLatin1String("runButton")); }),
                 "the action's job didn't open");
        noFaults();
    }

    // A widget tab's menu: "Run Now" runs the widget and says so in the open notch, where the
    // notice beside the closed notch can't be seen.
    void widgetTabMenu()
    {
        STEP(openTab(QStringLiteral("shelf")));
        const qsizetype runs = readFile(runsFile()).size();
        STEP(pick(QStringLiteral("tabButton"), QStringLiteral("Counter"), 3, QStringLiteral("Run Now")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app.ask("text flashText").value(QStringLiteral("text")).toString(),
                                  QStringLiteral("Counter"), 10000);
        QVERIFY(notchOpen());
        QTRY_VERIFY_WITH_TIMEOUT(readFile(runsFile()).size() > runs, 10000);
        noFaults();
    }

    // The settings' Tabs pane, reached from a tab's menu: a widget's row menu shows its folder.
    void settingsTabRowMenu()
    {
        STEP(openTab(QStringLiteral("shelf")));
        STEP(pick(QStringLiteral("tabButton"), QStringLiteral("Counter"), 3, QStringLiteral("Manage Tabs…")));
        STEP(pick(QStringLiteral("tabRowMenu"), {}, 1, QStringLiteral("Show in Files"), QStringLiteral("settings")));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.ask("digest").value(QStringLiteral("opened")).toArray().contains(QUrl::fromLocalFile(Paths::widgets() + QStringLiteral("/counter")).toString()),
                                 10000);
        noFaults();
    }

    // Typing where the lists follow each key leaves no row half made under a changed list.
    void typingLeavesListsWhole_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("field");
        QTest::newRow("Later") << QStringLiteral("later") << QStringLiteral("laterField");
        QTest::newRow("command bar") << QStringLiteral("shelf") << QString();
    }

    void typingLeavesListsWhole()
    {
        QFETCH(QString, tab);
        QFETCH(QString, field);
        STEP(openTab(tab));
        if (field.isEmpty()) {
            m_hand->key(QStringLiteral("ctrl+k"));
        } else {
            const auto at = waitFor([&](const Control& c) { return c.path.contains(field) && c.kind == QLatin1String("field"); });
            QVERIFY(at);
            STEP(press(*at));
        }
        QTest::qWait(500);
        for (const QString& text : {QStringLiteral("a"), QStringLiteral("set timer"), QStringLiteral("clipboard")}) {
            m_hand->type(text);
            QTest::qWait(300);
            for (int i = 0; i < text.size(); ++i) {
                m_hand->key(QStringLiteral("BackSpace"));
                QTest::qWait(20);
            }
            QTest::qWait(300);
        }
        noFaults();
    }
};

HALVANE_XVFB_TEST_MAIN(QCoreApplication, TestMenusOnScreen)
#include "tst_menusonscreen.moc"
