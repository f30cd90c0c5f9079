// The notch's menus that a left click opens, and the file list's, as a user meets them: the app
// runs as its own process on a private Xvfb with openbox and its test probe on
// (src/App/TestProbe.h), with two pictures on the Shelf, a script widget and a focus script. Each
// case opens its tab with a "halvane:" link, opens a menu with a real click through XTEST, checks
// that every item of the menu lies on the open panel where a press reaches it, clicks one item
// and reads back what it did: the settings file, the widgets folder, the open notch through the
// probe. Then no message of the QML engine, and no complaint of a delegate model, may be in the
// app's log.
#include "ProbedMenus.h"
#include "Support/AtomicFile.h"
#include "XvfbTest.h"

#include <QJsonArray>
#include <QJsonObject>

class TestLeftMenusOnScreen : public QObject, MenuDriver {
    Q_OBJECT

    static QString pictures() { return home() + QStringLiteral("/Pictures"); }

    static void writeWidget(const QString& name, const QString& title)
    {
        const QString widget = Paths::widgets() + QLatin1Char('/') + name;
        QDir().mkpath(widget);
        const QJsonObject manifest{{"title", title}, {"entry", "run.sh"}, {"refresh", "1h"}};
        QVERIFY(AtomicFile::write(widget + QStringLiteral("/widget.json"), QJsonDocument(manifest).toJson()));
        QVERIFY(AtomicFile::write(widget + QStringLiteral("/run.sh"), "#!/bin/sh\necho " + name.toUtf8() + "\n"));
        QFile::setPermissions(widget + QStringLiteral("/run.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A home with something behind every menu: two pictures on the Shelf, a script widget, a
    // focus script.
    static void seedHome()
    {
        QDir().mkpath(pictures());
        for (const char* name : {"one.png", "two.png"}) {
            QImage picture(96, 64, QImage::Format_RGB32);
            picture.fill(QColor(40, 110, 220));
            QVERIFY(picture.save(pictures() + QLatin1Char('/') + QLatin1String(name)));
        }
        QDir().mkpath(home() + QStringLiteral("/.config/halvane"));
        const QJsonObject settings{
            {"onboarded", true},
            {"peekOnApproval", false},
            {"shelfFiles", QJsonArray{pictures() + QStringLiteral("/one.png"), pictures() + QStringLiteral("/two.png")}}};
        QVERIFY(AtomicFile::write(settingsFile(), QJsonDocument(settings).toJson()));
        writeWidget(QStringLiteral("spare"), QStringLiteral("Spare"));
        QDir().mkpath(Paths::shortcuts());
        QVERIFY(AtomicFile::write(Paths::shortcuts() + QStringLiteral("/quiet-hours"), "#!/bin/sh\ntrue\n"));
        QFile::setPermissions(Paths::shortcuts() + QStringLiteral("/quiet-hours"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private slots:
    void initTestCase()
    {
        STEP(startDesktop());
        STEP(seedHome());
        startApp();
    }

    void init() { settle(); }

    void cleanup() { HALVANE_JUDGE_APP_LOG(m_app); }
    void cleanupTestCase() { stopAll(); }

    // The header's menu: "Check for Updates…" says what it found at the foot of the open panel,
    // which stays open.
    void headerMenu()
    {
        STEP(openTab(QStringLiteral("shelf")));
        STEP(pick(pathEnds(QStringLiteral("headerMenuButton")), 1, QStringLiteral("Check for Updates…")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app.ask("text flashText").value(QStringLiteral("text")).toString(),
                                  QStringLiteral("Updates"), 10000);
        QVERIFY(notchOpen());
        noFaults();
    }

    // Focus › Scripts: a script picked under "When focus ends" is the one the settings keep.
    void focusScriptsMenu()
    {
        STEP(openTab(QStringLiteral("focus")));
        STEP(pick(pathEnds(QStringLiteral("scriptsMenu")), 1, QStringLiteral("quiet-hours")));
        QTRY_VERIFY_WITH_TIMEOUT(readFile(settingsFile()).contains(QLatin1String("\"focusEndShortcut\": \"quiet-hours\"")),
                                 10000);
        QVERIFY(!readFile(settingsFile()).contains(QLatin1String("\"focusStartShortcut\": \"quiet-hours\"")));
        noFaults();
    }

    // The file list of a job that keeps its files' order: a file's menu moves it and takes it off.
    void fileStripMenu()
    {
        STEP(openTab(QStringLiteral("shelf")));
        STEP(pick(pathEnds(QStringLiteral("shelfActions")), 1, QStringLiteral("Make PDF")));
        QVERIFY2(waitFor(pathEnds(QStringLiteral("/later"))), "the job shows no two files in order");
        STEP(pick([](const Control& c) { return c.path.contains(QLatin1String("FileStrip/")) && c.kind == QLatin1String("tap"); }, 3,
                  QStringLiteral("Remove from list")));
        // One file left: nothing to order.
        QTRY_VERIFY_WITH_TIMEOUT(!shows(pathEnds(QStringLiteral("/later"))), 10000);
        noFaults();
    }

    // The gallery's setting with a choice: its menu, taller than the room under the field, picks
    // the choice it shows ticked when opened again.
    void galleryChoiceField()
    {
        STEP(openTab(QStringLiteral("shelf")));
        STEP(pick(pathEnds(QStringLiteral("headerMenuButton")), 1, QStringLiteral("New Widget…")));
        const auto card = waitFor(pathEnds(QStringLiteral("card-sports/MouseArea")));
        QVERIFY2(card, qPrintable(describe(controls())));
        STEP(press(*card));
        const Match field = [](const Control& c) {
            return c.path.contains(QLatin1String("GallerySettingField")) && c.kind == QLatin1String("mouse");
        };
        STEP(pick(field, 1, QStringLiteral("NHL")));
        QTRY_VERIFY_WITH_TIMEOUT(menu().isEmpty(), 10000);
        STEP(pick(field, 1, QStringLiteral("✓ NHL")));
        noFaults();
    }

    // The screenshot editor's stroke width menu, in the editor opened on a picture of the Shelf:
    // the width picked is the one the menu ticks when opened again. Right clicks about the
    // editor (which has no menu of its own there) leave the log clean.
    void editorStrokeWidthMenu()
    {
        STEP(openTab(QStringLiteral("shelf")));
        STEP(pick(pathEnds(QStringLiteral("shelfTile"), QStringLiteral("one.png")), 3, QStringLiteral("Edit")));
        const QString editor = QStringLiteral("editor");
        const Match widths = pathEnds(QStringLiteral("strokeWidth/KeyTap"));
        QVERIFY2(waitFor(widths, 15000, editor), "the editor shows no picture to draw on");
        STEP(pick(widths, 1, QStringLiteral("Bold"), editor));
        QTRY_VERIFY_WITH_TIMEOUT(menu(editor).isEmpty(), 10000);
        STEP(pick(widths, 1, QStringLiteral("✓ Bold"), editor));
        m_hand->key(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(menu(editor).isEmpty(), 10000);
        const QRect window = panel(editor);
        for (const QPoint at : {window.center(), window.topLeft() + QPoint(300, 80), window.bottomRight() - QPoint(200, 100)}) {
            const QJsonObject before = m_app.input();
            m_hand->click(at.x(), at.y(), 3);
            QVERIFY(m_app.took(before, "releases"));
        }
        noFaults();
    }

    // A widget's footer menu: "Remove Widget…" asks first, then moves the widget to the Trash
    // and its tab goes.
    void widgetFooterMenu()
    {
        STEP(openTab(QStringLiteral("spare")));
        QTRY_VERIFY_WITH_TIMEOUT(shows(pathEnds(QStringLiteral("tabButton"), QStringLiteral("Spare"))), 10000);
        STEP(pick(pathEnds(QStringLiteral("widgetMenuButton/MouseArea")), 1, QStringLiteral("Remove Widget…")));
        QTRY_VERIFY_WITH_TIMEOUT(windows().size() > 1 && !notchOpen(), 10000); // the question
        // The question has the keys.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     const QString keys = m_app.input().value(QStringLiteral("keys window")).toString();
                                     return !keys.isEmpty() && keys != QLatin1String("notch") && windows().contains(keys);
                                 }()),
                                 10000);
        m_hand->key(QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(Paths::widgets() + QStringLiteral("/spare")), 10000);
        STEP(openTab(QStringLiteral("shelf")));
        QVERIFY(waitFor(pathEnds(QStringLiteral("tabButton"), QStringLiteral("Shelf"))));
        QVERIFY(!shows(pathEnds(QStringLiteral("tabButton"), QStringLiteral("Spare"))));
        noFaults();
    }
};

HALVANE_XVFB_TEST_MAIN(QCoreApplication, TestLeftMenusOnScreen)
#include "tst_leftmenusonscreen.moc"
