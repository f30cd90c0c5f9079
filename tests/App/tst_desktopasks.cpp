// What the launched app asks the desktop for, judged by what the desktop was given: each control
// that shows a file in the file manager, opens a link or a file, or opens a terminal is clicked
// as a user clicks it, on a real X server (a private Xvfb with openbox), and the file manager on
// the test's own session bus and the commands first on PATH record what reached them. The
// fixtures tell rows apart (two files of one name in two folders, two links of a list), so an
// ask that names the folder, or another row's file or link, fails.

#include "Actions/FileActions.h"
#include "App/AppDelegate.h"
#include "Editor/ScreenshotStore.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"
#include "Notch/NotchWindowController.h"
#include "Openbox.h"
#include "Platform/X11/X11.h"
#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "DesktopStandIns.h"
#include "FakeQuickScreen.h"
#include "QuickItems.h"
#include "QuietSpan.h"
#include "TestHome.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/LaterStore.h"
#include "Widgets/ShelfStore.h"
#include "Widgets/ToolEngines/DesktopQuickTools.h"
#include "XvfbTest.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>

#include <functional>

namespace {

// The screenshots' region capture, never asked here.
class NoCapture final : public ShotCapture {
public:
    void capture(const QString&, RegionCapture::Done done) override
    {
        QTimer::singleShot(0, qApp, [done] { done(std::nullopt); });
    }
};

bool key(const QString& combination) { return xdotool({QStringLiteral("key"), combination}); }

QString fileUri(const QString& path) { return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()); }

// The ask with each link in it written one way (encoded), so that "Screenshot two.png" and
// "Screenshot%20two.png" name the same file; a path stays as it came.
DesktopAsk normalised(DesktopAsk ask)
{
    for (QString& argument : ask.arguments)
        if (const QUrl url(argument); !url.scheme().isEmpty() && !argument.startsWith(QLatin1Char('/')))
            argument = QString::fromUtf8(url.toEncoded());
    return ask;
}

using Match = std::function<bool(const QQuickItem*)>;

// The first shown item under `item`, depth first, that matches.
QQuickItem* firstShown(QQuickItem* item, const Match& match)
{
    if (!item->isVisible())
        return nullptr;
    if (match(item))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = firstShown(child, match))
            return found;
    return nullptr;
}

// The first shown item that matches in the app's shown windows (of that id, when one is given).
QQuickItem* shown(const Match& match, const QString& window = {})
{
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (auto* quick = qobject_cast<QQuickWindow*>(w); quick && quick->isVisible() && (window.isEmpty() || w->objectName() == window))
            if (QQuickItem* found = firstShown(quick->contentItem(), match))
                return found;
    return nullptr;
}

Match reads(const char* property, const QString& value)
{
    return [=](const QQuickItem* item) { return item->property(property).toString() == value; };
}

Match named(const QString& name, const char* property, const QString& value)
{
    return [=](const QQuickItem* item) { return item->objectName() == name && item->property(property).toString() == value; };
}

Match ofKind(const char* type, const QString& text)
{
    return [=](const QQuickItem* item) { return item->inherits(type) && item->property("text").toString() == text; };
}

// The button of that text in the settings' row of that title.
Match rowButton(const QString& title, const QString& text)
{
    return [=](const QQuickItem* item) {
        return item->inherits("QQuickAbstractButton") && item->property("text").toString() == text && item->parentItem()
            && firstShown(item->parentItem()->parentItem(), reads("title", title));
    };
}

// The first shown item that matches, once one shows, scrolled into its view as the wheel over
// the view scrolls it; where a press reaches its middle then, on screen.
std::optional<QPoint> reach(const Match& match)
{
    if (!QTest::qWaitFor([&] { return shown(match) != nullptr; }, 5000))
        return std::nullopt;
    QQuickItem* item = shown(match);
    QQuickItem* view = item->parentItem();
    while (view && !view->inherits("QQuickFlickable"))
        view = view->parentItem();
    for (int step = 0; view && step < 40; ++step) {
        const QRectF inView = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
        if (inView.top() >= 0 && inView.bottom() <= view->height())
            break;
        const QPoint middle = view->mapToGlobal(QPointF(view->width() / 2, view->height() / 2)).toPoint();
        if (!movePointerTo(middle.x(), middle.y())
            || !xdotool({QStringLiteral("click"), inView.top() < 0 ? QStringLiteral("4") : QStringLiteral("5")}))
            return std::nullopt;
        // Until the wheel has moved the view (a view at its end moves no further).
        (void)QTest::qWaitFor([&] { return item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height())) != inView; }, 1000);
    }
    return restingCentre(item);
}

// Clicks the first shown item that matches, once one shows: button 1 or 3, once or twice.
bool click(const Match& match, int button = 1, int times = 1)
{
    const std::optional<QPoint> at = reach(match);
    return at && movePointerTo(at->x(), at->y())
        && xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(times), QStringLiteral("--delay"),
                    QStringLiteral("120"), QString::number(button)});
}

// The pointer rests on the first shown item that matches, so the buttons it shows on hover show.
bool hover(const Match& match)
{
    const std::optional<QPoint> at = reach(match);
    return at && movePointerTo(at->x(), at->y());
}

// A menu item of the menu a right click on the item opens, picked.
bool pickFromMenu(const Match& match, const QString& text)
{
    return click(match, 3) && click(ofKind("QQuickMenuItem", text));
}

} // namespace

class TestDesktopAsks : public QObject {
    Q_OBJECT

    QProcess m_wm;
    NoCapture m_capture;
    FakeQuickScreen m_screen;
    DesktopStandIns m_desktop;
    std::unique_ptr<AppDelegate> m_app;
    QString m_firstShot, m_secondShot;

    NotchModel& model() { return m_app->store<NotchModel>(); }

    static QString home(const QString& path) { return TestHome::path() + u'/' + path; }

    // The notch open on `tab`, by its hot key.
    bool openOn(NotchTab::Kind tab)
    {
        model().setTab(tab);
        return key(QStringLiteral("ctrl+alt+space")) && QTest::qWaitFor([this] { return model().expanded(); }, 3000);
    }

    // An entry of the open notch's menu, picked.
    bool fromNotchMenu(const QString& entry)
    {
        return openOn(NotchTab::Kind::Shelf) && click(reads("objectName", QStringLiteral("headerMenuButton")))
            && click(ofKind("QQuickMenuItem", entry));
    }

    // A button of a row of the settings' page `page`, clicked: the window opened from the
    // notch's menu, the page picked in its sidebar.
    bool inSettings(const QString& page, const QString& row, const QString& button)
    {
        const Match sidebar = [page](const QQuickItem* item) {
            return item->objectName() == QLatin1String("sidebarRow") && item->parentItem()
                && item->parentItem()->property("modelData").toString() == page;
        };
        return fromNotchMenu(QStringLiteral("Settings…")) && click(sidebar)
            && click(rowButton(row, button));
    }

    // A file made by a file action from the shelf's file `path`: its menu's Convert, then Run.
    QString convertFromShelf(const QString& path)
    {
        FileActions& actions = m_app->store<FileActions>();
        if (!openOn(NotchTab::Kind::Shelf) || !pickFromMenu(named(QStringLiteral("shelfTile"), "path", path), QStringLiteral("Convert"))
            || !click(reads("objectName", QStringLiteral("runButton")))
            || !QTest::qWaitFor([&] { return actions.phase() == FileActions::Phase::Done; }, 20000))
            return {};
        return actions.results().value(0);
    }

    // One control that asks the desktop for something: how a user reaches and clicks it, and
    // the one ask the desktop must be given then.
    struct Control {
        const char* name;
        std::function<bool()> act;
        std::function<DesktopAsk()> asks;
    };

    QList<Control> controls()
    {
        const auto show = [](const QString& path) { return [path] { return DesktopAsk{QStringLiteral("ShowItems"), {fileUri(path), QString()}}; }; };
        const auto open = [](const QString& what) { return [what] { return DesktopAsk{QStringLiteral("open"), {what}}; }; };
        const QString second = home(QStringLiteral("second/report.txt"));
        const Match secondTile = named(QStringLiteral("shelfTile"), "path", second);
        const Match secondShot = [this](const QQuickItem* item) {
            return item->property("shot").isValid() && item->property("shot").value<ScreenshotShot>().path == m_secondShot;
        };
        const Match clipTwo = [](const QQuickItem* item) {
            return item->property("openable").isValid() && item->property("title").toString() == QLatin1String("https://example.com/two");
        };
        const Match clipTwoOpen = [clipTwo](const QQuickItem* item) {
            if (item->objectName() != QLatin1String("clipOpen"))
                return false;
            for (const QQuickItem* at = item; at; at = at->parentItem())
                if (clipTwo(at))
                    return true;
            return false;
        };
        // The file a row's action made, once it ran.
        const auto made = std::make_shared<QString>();
        const Match result = [made](const QQuickItem* item) { return !made->isEmpty() && item->property("modelData").toString() == *made; };
        return {
            {"Shelf › Show in Files shows the file clicked",
             [=, this] { return openOn(NotchTab::Kind::Shelf) && pickFromMenu(secondTile, QStringLiteral("Show in Files")); }, show(second)},
            {"Shelf › a double click opens the file clicked", [=, this] { return openOn(NotchTab::Kind::Shelf) && click(secondTile, 1, 2); },
             open(fileUri(second))},
            {"Screenshots › Show in Files shows the shot clicked",
             [=, this] { return openOn(NotchTab::Kind::Screenshots) && pickFromMenu(secondShot, QStringLiteral("Show in Files")); },
             show(m_secondShot)},
            {"file action › Show in Files shows the file made",
             [=, this] {
                 *made = convertFromShelf(home(QStringLiteral("second/photo.png")));
                 return !made->isEmpty() && click(ofKind("QQuickText", QStringLiteral("Show in Files")));
             },
             [made] { return DesktopAsk{QStringLiteral("ShowItems"), {fileUri(*made), QString()}}; }},
            {"file action › a double click opens the file made",
             [=, this] {
                 *made = convertFromShelf(home(QStringLiteral("second/photo.png")));
                 return !made->isEmpty() && click(result, 1, 2);
             },
             [made] { return DesktopAsk{QStringLiteral("open"), {fileUri(*made)}}; }},
            {"Later › a link's row opens its link",
             [=, this] { return openOn(NotchTab::Kind::Later) && click(named(QStringLiteral("laterTitle"), "text", QStringLiteral("Second read"))); },
             open(QStringLiteral("https://example.org/second"))},
            {"Clipboard › Open link opens the row's link",
             [=, this] { return openOn(NotchTab::Kind::Clipboard) && hover(clipTwo) && click(clipTwoOpen); },
             open(QStringLiteral("https://example.com/two"))},
            {"Agents › a Cursor session's row opens its own folder in Cursor",
             [=, this] { return openOn(NotchTab::Kind::Agents) && click(ofKind("QQuickText", QStringLiteral("the second task"))); },
             [] { return DesktopAsk{QStringLiteral("editor"), {home(QStringLiteral("second"))}}; }},
            {"Quick Tools › a scanned link opens",
             [this] {
                 m_screen.region = m_screen.desktop.makeQr(QStringLiteral("https://example.net/scanned"));
                 return openOn(NotchTab::Kind::Tools) && click(reads("objectName", QStringLiteral("scanQR")))
                     && click(reads("objectName", QStringLiteral("openLink")));
             },
             open(QStringLiteral("https://example.net/scanned"))},
            {"Quick Tools › a QR code's Save shows the file saved",
             [this] {
                 QGuiApplication::clipboard()->setText(QStringLiteral("a code to save"));
                 return openOn(NotchTab::Kind::Tools) && click(reads("objectName", QStringLiteral("makeQR")))
                     && click(reads("objectName", QStringLiteral("save")));
             },
             show(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QStringLiteral("/QR code.png"))},
            {"notch menu › Open Widgets Folder opens the folder", [this] { return fromNotchMenu(QStringLiteral("Open Widgets Folder")); },
             open(fileUri(Paths::widgets()))},
            {"Settings › Tabs › the widgets folder's Open opens it",
             [this] { return inSettings(QStringLiteral("tabs"), QStringLiteral("Widgets folder"), QStringLiteral("Open")); },
             open(fileUri(Paths::widgets()))},
            {"Settings › Later › Show shows the Later file",
             [this] { return inSettings(QStringLiteral("later"), QStringLiteral("Stored in"), QStringLiteral("Show")); },
             show(LaterStore::file())},
            {"Settings › About › Show shows the row's file",
             [this] { return inSettings(QStringLiteral("about"), QStringLiteral("Agent skill"), QStringLiteral("Show")); },
             show(Paths::skillFile())},
        };
    }

private slots:
    void initTestCase()
    {
        QmlWarnings::failTest();
        QVERIFY(m_desktop.start(TestHome::path() + QStringLiteral("/desktop-bin")));
        QVERIFY(startOpenbox(m_wm));
        Defaults::shared().setValue(QStringLiteral("onboarded"), true);
        Paths::ensureDirectories();

        // Two files of each name in two folders, and two shots.
        QList<QUrl> shelved;
        for (const QString& folder : {QStringLiteral("first"), QStringLiteral("second")}) {
            QVERIFY(QDir().mkpath(home(folder)));
            QVERIFY(AtomicFile::write(home(folder + QStringLiteral("/report.txt")), folder.toUtf8()));
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(folder == QLatin1String("first") ? Qt::red : Qt::blue);
            QVERIFY(picture.save(home(folder + QStringLiteral("/photo.png")), "PNG"));
            shelved << QUrl::fromLocalFile(home(folder + QStringLiteral("/report.txt")))
                    << QUrl::fromLocalFile(home(folder + QStringLiteral("/photo.png")));
        }
        const QString shots = QDir::homePath() + QStringLiteral("/Pictures/Screenshots");
        QVERIFY(QDir().mkpath(shots));
        m_firstShot = shots + QStringLiteral("/Screenshot one.png");
        m_secondShot = shots + QStringLiteral("/Screenshot two.png");
        for (const QString& shot : {m_firstShot, m_secondShot}) {
            QImage image(320, 200, QImage::Format_RGB32);
            image.fill(shot == m_firstShot ? Qt::darkBlue : Qt::darkGreen);
            QVERIFY(image.save(shot, "PNG"));
        }

        // Cursor, installed as the desktop knows applications, and two of its sessions, one in
        // each folder.
        const std::optional<QString> cursor = m_desktop.command(QStringLiteral("cursor"), QStringLiteral("editor"));
        QVERIFY(cursor);
        const QString applications = QDir::homePath() + QStringLiteral("/.local/share/applications");
        QVERIFY(QDir().mkpath(applications));
        QFile entry(applications + QStringLiteral("/cursor.desktop"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Cursor\nExec=" + QFile::encodeName(*cursor)
                    + " %F\nStartupWMClass=Cursor\n");
        entry.close();
        QDir().mkpath(Paths::events());
        for (const QString& folder : {QStringLiteral("first"), QStringLiteral("second")}) {
            const QJsonObject event{{"agent", "cursor"},
                                    {"payload", QJsonObject{{"conversation_id", folder}, {"hook_event_name", "beforeSubmitPrompt"}, {"prompt", QStringLiteral("the %1 task").arg(folder)}, {"workspace_roots", QJsonArray{home(folder)}}}}};
            QFile file(Paths::events() + QStringLiteral("/%1000000-%2.json").arg(QDateTime::currentSecsSinceEpoch()).arg(folder));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(event).toJson(QJsonDocument::Compact));
        }

        m_app = std::make_unique<AppDelegate>(AppDelegate::Desktop{&m_capture, &m_screen});
        m_app->launch();
        QVERIFY(m_app->notch());
        QVERIFY(movePointerTo(960, 900));

        m_app->store<ShelfStore>().add(shelved);
        m_app->store<ScreenshotStore>().enable();
        LaterStore& later = m_app->store<LaterStore>();
        later.addLink(QStringLiteral("https://example.org/first"), QStringLiteral("First read"), {}, QStringLiteral("test"));
        later.addLink(QStringLiteral("https://example.org/second"), QStringLiteral("Second read"), {}, QStringLiteral("test"));
        for (const QString& link : {QStringLiteral("https://example.com/one"), QStringLiteral("https://example.com/two")}) {
            QGuiApplication::clipboard()->setText(link);
            QTRY_COMPARE_WITH_TIMEOUT(m_app->store<ClipboardStore>().items().value(0).text, link, 5000);
        }
    }

    void cleanupTestCase()
    {
        m_app.reset();
        m_wm.terminate();
        m_wm.waitForFinished(3000);
    }

    void init()
    {
        QmlWarnings::failTest();
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->isVisible() && window->objectName() == QLatin1String("settings"))
                window->close();
        // The pointer leaves the notch before it closes, as a user's does.
        QVERIFY(movePointerTo(960, 900));
        // The file action's panel outlasts the notch closing.
        m_app->store<FileActions>().close();
        if (m_app->notch())
            m_app->notch()->collapse();
        QTRY_VERIFY(!model().expanded());
        m_desktop.clear();
    }

    // The control asks the desktop once, for what it shows: the file, the link, the folder of
    // the row clicked, and nothing else.
    void asksTheDesktopForWhatWasClicked_data()
    {
        QTest::addColumn<int>("row");
        const QList<Control> all = controls();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << i;
    }

    void asksTheDesktopForWhatWasClicked()
    {
        QFETCH(int, row);
        const Control control = controls().at(row);
        QVERIFY(control.act());
        QTRY_VERIFY_WITH_TIMEOUT(!m_desktop.asks().isEmpty(), 5000);
        // What must not come: a second ask, or a fallback once the first was answered. The
        // answer goes back over the bus or as the command ends, which tells the test nothing: the
        // span.
        QuietSpan::hold(500);
        QList<DesktopAsk> asks = m_desktop.asks();
        std::transform(asks.begin(), asks.end(), asks.begin(), normalised);
        const QList<DesktopAsk> expected{control.asks()};
        QVERIFY2(asks == expected, qPrintable(QStringLiteral("asked %1, not %2").arg(describe(asks), describe(expected))));
    }
};

HALVANE_XVFB_TEST_MAIN(QApplication, TestDesktopAsks, QApplication::setQuitOnLastWindowClosed(false))

#include "tst_desktopasks.moc"
