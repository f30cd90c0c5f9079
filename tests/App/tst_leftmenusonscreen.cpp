// The notch's menus that a left click opens, and the file list's, as a user meets them: the app
// runs as its own process on a private Xvfb with openbox and its test probe on
// (src/App/TestProbe.h), with two pictures on the Shelf, a script widget and a focus script. Each
// case opens its tab with a "halvane:" link, opens a menu with a real click through XTEST, checks
// that every item of the menu lies on the open panel where a press reaches it, clicks one item
// and reads back what it did: the settings file, the widgets folder, the open notch through the
// probe. Then no message of the QML engine, and no complaint of a delegate model, may be in the
// app's log.
#include "ProbedApp.h"
#include "ProbedControls.h"
#include "TestPaths.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"
#include "XvfbTest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QTemporaryDir>

#include <functional>

namespace {

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString describe(const QList<Control>& items)
{
    QStringList texts;
    for (const Control& c : items)
        texts << c.path + QStringLiteral(" \"") + c.text + QLatin1Char('"');
    return texts.join(QLatin1Char('\n'));
}

using Match = std::function<bool(const Control&)>;

Match pathEnds(const QString& end, const QString& text = {})
{
    return [=](const Control& c) { return ProbedControls::itemPath(c).endsWith(end) && c.text.contains(text); };
}

} // namespace

// A helper's QVERIFY ends the helper only: the case ends with it.
#define STEP(call)                      \
    do {                                \
        call;                           \
        if (QTest::currentTestFailed()) \
            return;                     \
    } while (false)

class TestLeftMenusOnScreen : public QObject {
    Q_OBJECT

    ProbedDesktop m_desktop;
    QTemporaryDir m_folder;
    ProbedApp m_app;
    Hand* m_hand = nullptr;

    static QString home() { return QDir::homePath(); }
    static QString settingsFile() { return home() + QStringLiteral("/.config/halvane/settings.json"); }
    static QString pictures() { return home() + QStringLiteral("/Pictures"); }

    QList<Control> items()
    {
        QList<Control> out;
        for (const QJsonValue& v : m_app.ask("items").value(QStringLiteral("items")).toArray())
            out << ProbedControls::controlFrom(v.toObject());
        return out;
    }

    // Where a menu of the window must lie: the open panel, which is the notch window less the room
    // for its shadow on three sides, or all of another window.
    QRect panel(const QString& window = QStringLiteral("notch"))
    {
        for (const QJsonValue& v : m_app.ask("items").value(QStringLiteral("windows")).toArray()) {
            const QJsonObject w = v.toObject();
            if (w.value(QStringLiteral("id")).toString() != window)
                continue;
            const QJsonArray r = w.value(QStringLiteral("rect")).toArray();
            const QRect rect(r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toInt());
            return window == QLatin1String("notch") ? rect.adjusted(40, 0, -40, -50) : rect;
        }
        return {};
    }

    QStringList windows()
    {
        QStringList out;
        for (const QJsonValue& v : m_app.ask("items").value(QStringLiteral("windows")).toArray())
            out << v.toObject().value(QStringLiteral("id")).toString();
        return out;
    }

    bool notchOpen() { return m_app.ask("items").value(QStringLiteral("notchOpen")).toBool(); }

    static void link(const QString& url)
    {
        QProcess second;
        second.start(TestPaths::binary(), {url});
        second.waitForFinished(10000);
    }

    // The first item of the notch that `matches`, once it shows where a press reaches it and has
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
            for (const Control& c : items())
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
        const QList<Control> all = items();
        return std::any_of(all.begin(), all.end(),
                           [&](const Control& c) { return c.path.startsWith(QLatin1String("notch/")) && matches(c); });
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

    // The items of the menu open in the window.
    QList<Control> menu(const QString& window = QStringLiteral("notch"))
    {
        QList<Control> out;
        for (const Control& c : items())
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
        QVERIFY2(control, qPrintable(QStringLiteral("no opener among:\n") + describe(items())));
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
        QVERIFY(m_folder.isValid());
        QVERIFY(m_desktop.start());
        m_hand = &m_desktop.hand();
        Paths::ensureDirectories();
        seedHome();
        QVERIFY(m_app.start(TestPaths::binary(), m_folder.path()));
    }

    void init() { settle(); }

    void cleanupTestCase()
    {
        m_app.stop();
        m_desktop.stop();
    }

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
        QVERIFY2(card, qPrintable(describe(items())));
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
        const Match widths = pathEnds(QStringLiteral("strokeWidth/MouseArea"));
        QVERIFY2(waitFor(widths, 15000, editor), "the editor shows no picture to draw on");
        STEP(pick(widths, 1, QStringLiteral("Bold"), editor));
        QTRY_VERIFY_WITH_TIMEOUT(menu(editor).isEmpty(), 10000);
        STEP(pick(widths, 1, QStringLiteral("✓ Bold"), editor));
        m_hand->key(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(menu(editor).isEmpty(), 10000);
        const QRect window = panel(editor);
        for (const QPoint at : {window.center(), window.topLeft() + QPoint(300, 80), window.bottomRight() - QPoint(200, 100)}) {
            m_hand->click(at.x(), at.y(), 3);
            QTest::qWait(300);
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
        QTest::qWait(500);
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
