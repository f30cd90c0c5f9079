// The notch's menus as a user meets them: the app runs as its own process on a private Xvfb with
// openbox and its test probe on (src/App/TestProbe.h), with a home holding a video and a picture
// on the Shelf and a script widget. Each case opens its tab with a "halvane:"
// link, opens a menu with a real click (right or left, through XTEST), checks that every item of
// the menu lies on the open panel where a press reaches it, clicks one item and waits for what it
// does: a job, a store's change on disk, a notice in the open notch, a folder shown.
// Then no message of the QML engine may be in the app's log.
// Typing into the Later field and the command bar must leave the log free of the delegate
// model's complaints about rows that went away under it.
#include "ProbedMenus.h"
#include "Support/AtomicFile.h"
#include "XvfbTest.h"

#include <QJsonArray>
#include <QJsonObject>

class TestMenusOnScreen : public QObject, MenuDriver {
    Q_OBJECT

    static QString videos() { return home() + QStringLiteral("/Videos"); }
    static QString pictures() { return home() + QStringLiteral("/Pictures"); }
    static QString runsFile() { return home() + QStringLiteral("/widget-runs"); }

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
        STEP(startDesktop());
        STEP(seedHome());
        STEP(startApp());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runsFile()), 20000); // the widget's first run
    }

    void init() { settle(); }

    void cleanup() { HALVANE_JUDGE_APP_LOG(m_app); }
    void cleanupTestCase() { stopAll(); }

    // A Shelf tile's actions open their job in the notch, and it runs: the video's muted copy
    // lands beside it. The menu's lowest item, "Remove", takes the picture off the Shelf.
    void shelfTileMenu()
    {
        STEP(openTab(QStringLiteral("shelf")));
        STEP(pick(pathEnds(QStringLiteral("shelfTile"), QStringLiteral("clip.mp4")), 3, QStringLiteral("Mute")));
        QVERIFY2(waitFor([](const Control& c) { return c.path.endsWith(QLatin1String("runButton")); }),
                 "the action's job didn't open");
        noFaults();

        STEP(settle());
        STEP(openTab(QStringLiteral("shelf")));
        STEP(pick(pathEnds(QStringLiteral("shelfTile"), QStringLiteral("photo.png")), 3, QStringLiteral("Remove")));
        QTRY_VERIFY_WITH_TIMEOUT(!readFile(settingsFile()).contains(QLatin1String("photo.png")), 10000);
        QVERIFY(readFile(settingsFile()).contains(QLatin1String("clip.mp4")));
        noFaults();
    }

    // The Shelf's "Actions" pill runs an action on every file on it: on the video the case
    // before left alone there (a video and a picture share no action).
    void shelfActionsPill()
    {
        STEP(openTab(QStringLiteral("shelf")));
        STEP(pick(pathEnds(QStringLiteral("shelfActions")), 1, QStringLiteral("Mute")));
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
        STEP(pick(pathEnds(QStringLiteral("tabButton"), QStringLiteral("Counter")), 3, QStringLiteral("Run Now")));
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
        STEP(pick(pathEnds(QStringLiteral("tabButton"), QStringLiteral("Counter")), 3, QStringLiteral("Manage Tabs…")));
        // The widget's row follows the built-in tabs' rows, as on the notch's bar: the wheel over
        // the page brings it up.
        const Match widgetMenu = pathEnds(QStringLiteral("tabRowMenu"));
        const auto reachable = [&] {
            const QList<Control> shown = controls();
            return std::any_of(shown.begin(), shown.end(), [&](const Control& c) {
                return c.at && c.path.startsWith(QStringLiteral("settings/")) && widgetMenu(c);
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(!panel(QStringLiteral("settings")).isEmpty(), 10000);
        const QRect settings = panel(QStringLiteral("settings"));
        m_hand->move(settings.right() - 200, settings.center().y());
        QVERIFY(m_app.sawPointerAt({settings.right() - 200, settings.center().y()}));
        for (int notch = 0; notch < 40 && !reachable(); ++notch) {
            const QJsonObject before = m_app.input();
            m_hand->wheel(1);
            QVERIFY(m_app.took(before, "wheels"));
        }
        STEP(pick(widgetMenu, 1, QStringLiteral("Show in Files"), QStringLiteral("settings")));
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
        QVERIFY(m_app.hasKeys(QStringLiteral("notch")));
        if (field.isEmpty()) {
            m_hand->key(QStringLiteral("ctrl+k"));
            QTRY_VERIFY_WITH_TIMEOUT(
                m_app.ask("values").value(QStringLiteral("command")).toObject().value(QStringLiteral("open")).toBool(), 10000);
        } else {
            const auto at = waitFor([&](const Control& c) { return c.path.contains(field) && c.kind == QLatin1String("field"); });
            QVERIFY(at);
            STEP(press(*at));
            // Typing lands in the field: the notch's focus is on it.
            QTRY_VERIFY_WITH_TIMEOUT(m_app.ask("values")
                                         .value(QStringLiteral("focus"))
                                         .toObject()
                                         .value(QStringLiteral("notch"))
                                         .toObject()
                                         .value(QStringLiteral("item"))
                                         .toString()
                                         .contains(field),
                                     10000);
        }
        for (const QString& text : {QStringLiteral("a"), QStringLiteral("set timer"), QStringLiteral("clipboard")}) {
            QJsonObject before = m_app.input();
            m_hand->type(text);
            QVERIFY(m_app.took(before, "keys", int(text.size())));
            for (int i = 0; i < text.size(); ++i) {
                before = m_app.input();
                m_hand->key(QStringLiteral("BackSpace"));
                QVERIFY(m_app.took(before, "keys"));
            }
        }
        noFaults();
    }

    // Last, as it ends the app: the key the "…" menu shows beside "Quit Halvane" quits from the
    // open notch, the menu shut (the other keys it shows: tst_designkeys).
    void quitKeyEndsTheApp()
    {
        STEP(openTab(QStringLiteral("shelf")));
        QVERIFY(m_app.hasKeys(QStringLiteral("notch"))); // the panel has the keys once it has opened
        m_hand->key(QStringLiteral("ctrl+q"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app.alive(), 10000);
        QVERIFY2(m_app.quit(), qPrintable(m_app.exitDescription()));
    }
};

HALVANE_XVFB_TEST_MAIN(QCoreApplication, TestMenusOnScreen)
#include "tst_menusonscreen.moc"
