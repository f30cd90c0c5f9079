// The welcome window on a real X server (a private Xvfb), from a first launch to an open notch,
// every page inside the window; and every way it leaves the screen, in the app launched as its
// own process, marks it done.

#include "App/AppDelegate.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchWindowController.h"
#include "Onboarding/Pack.h"
#include "Support/Defaults.h"
#include "QuickItems.h"
#include "QuietSpan.h"
#include "TestHome.h"
#include "TestPaths.h"
#include "XvfbTest.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <csignal>

// Last: it brings Xlib's macros in, and takes out those that name Qt's enumerators.
#include "ProbedApp.h"
#include "ProbedControls.h"

namespace {

QWindow* welcomeWindow()
{
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->objectName() == QLatin1String("welcome") && w->isVisible())
            return w;
    return nullptr;
}

int welcomeStep()
{
    QWindow* window = welcomeWindow();
    const QVariant flow = window ? window->property("flowStep") : QVariant();
    return flow.isValid() ? flow.toInt() : -1;
}

// What the current page draws, each in window coordinates as far as the items that clip it
// inside the page let it show.
void collectDrawn(QQuickItem* item, QRectF clip, QList<std::pair<QQuickItem*, QRectF>>& out)
{
    if (!item->isVisible() || item->opacity() <= 0.0)
        return;
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (item->flags().testFlag(QQuickItem::ItemHasContents) && !rect.isEmpty()) {
        if (const QRectF shown = rect.intersected(clip); !shown.isEmpty())
            out.append({item, shown});
    }
    if (item->clip())
        clip = clip.intersected(rect);
    for (QQuickItem* child : item->childItems())
        collectDrawn(child, clip, out);
}

// Where the page's items must lie: inside the window and above the footer, clear of the top
// and the sides by the footer buttons' margin.
QString outsideMargins(QWindow* window)
{
    auto* quick = qobject_cast<QQuickWindow*>(window);
    QQuickItem* page = quick ? namedItem(quick->contentItem(), QStringLiteral("page")) : nullptr;
    if (!page)
        return QStringLiteral("no page");
    const QRectF area = page->parentItem()->mapRectToScene(QRectF(0, 0, page->parentItem()->width(), page->parentItem()->height()));
    const QRectF allowed = area.marginsRemoved(QMarginsF(32, 32, 32, 4));
    QList<std::pair<QQuickItem*, QRectF>> drawn;
    // Clipped only by the page's own items: what the page area's edge cuts off counts as outside.
    collectDrawn(page, QRectF(-1e6, -1e6, 2e6, 2e6), drawn);
    QStringList outside;
    for (const auto& [item, rect] : drawn) {
        if (allowed.contains(rect))
            continue;
        const QString text = item->property("text").toString();
        outside << QStringLiteral("%1 \"%2\" at %3,%4 %5×%6")
                       .arg(QString::fromLatin1(item->metaObject()->className()), text.left(30))
                       .arg(rect.x())
                       .arg(rect.y())
                       .arg(rect.width())
                       .arg(rect.height());
    }
    return outside.join(QStringLiteral("; "));
}

QJsonObject storedSettings()
{
    QFile file(Defaults::defaultFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeSettings(const QJsonObject& settings)
{
    QDir().mkpath(QFileInfo(Defaults::defaultFilePath()).path());
    QFile file(Defaults::defaultFilePath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(settings).toJson()) > 0;
}

// Until the page's drawn items hold still (three readings 50 ms apart agree), at most 5 s: its
// entry has settled.
void pageSettles(QWindow* window)
{
    auto* quick = qobject_cast<QQuickWindow*>(window);
    const auto drawn = [quick] {
        QList<std::pair<QQuickItem*, QRectF>> out;
        if (QQuickItem* page = quick ? namedItem(quick->contentItem(), QStringLiteral("page")) : nullptr)
            collectDrawn(page, QRectF(-1e6, -1e6, 2e6, 2e6), out);
        return out;
    };
    auto last = drawn();
    int same = 0;
    QElapsedTimer clock;
    clock.start();
    while (same < 2 && clock.elapsed() < 5000) {
        QTest::qWait(50);
        auto now = drawn();
        same = now == last ? same + 1 : 0;
        last = std::move(now);
    }
}

// Until what the launched app's welcome window shows holds still (readings with a frame drawn
// between them agree for 100 ms), at most 5 s.
void welcomeSettlesIn(ProbedApp& app)
{
    (void)app.atRest(
        [&app] {
            QStringList out;
            for (const Control& c : ProbedControls::controls(app.ask("items")))
                if (c.path.startsWith(QLatin1String("welcome/")))
                    out << QStringLiteral("%1 %2 %3,%4").arg(c.path, c.text).arg(c.rect.x()).arg(c.rect.y());
            return std::optional(out);
        },
        100, 5000);
}

bool welcomeShownIn(ProbedApp& app)
{
    const QJsonArray windows = app.ask("items").value(QStringLiteral("windows")).toArray();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QJsonValue& w) { return w.toObject().value(QStringLiteral("id")).toString() == u"welcome"; });
}

enum class WayOut { finished,
                    closed,
                    quitFromMenu,
                    terminated,
                    interrupted };

} // namespace

class TestWelcomeOnScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AppDelegate> m_app;

private slots:
    void cleanupTestCase() { m_app.reset(); }
    void init() { QmlWarnings::failTest(); }

    // Half-way through the welcome, the window leaves the screen: the app doesn't show it again.
    void everyWayOutMarksItDone_data()
    {
        QTest::addColumn<int>("wayNumber");
        QTest::newRow("finished with Return") << int(WayOut::finished);
        QTest::newRow("closed by the window manager") << int(WayOut::closed);
        QTest::newRow("Quit from the menu") << int(WayOut::quitFromMenu);
        QTest::newRow("SIGTERM") << int(WayOut::terminated);
        QTest::newRow("SIGINT") << int(WayOut::interrupted);
    }

    void everyWayOutMarksItDone()
    {
        QFETCH(int, wayNumber);
        const auto way = WayOut(wayNumber);
        ProbedDesktop desktop;
        QVERIFY(desktop.start());
        QTemporaryDir folder;
        QVERIFY(writeSettings({{"peekOnApproval", false}}));
        ProbedApp app;
        QVERIFY(app.start(TestPaths::binary(), folder.path()));
        QTRY_VERIFY_WITH_TIMEOUT(welcomeShownIn(app), 15000);
        // The first page's entry over, the window with the keys, as a user reads it.
        QVERIFY(app.hasKeys(QStringLiteral("welcome"), 15000));
        welcomeSettlesIn(app);
        QVERIFY(!storedSettings().value("onboarded").toBool());
        switch (way) {
        case WayOut::finished:
            // Get started, Continue, Next, Next, Continue, Open my notch: each page once it shows.
            for (int press = 0; press < 12 && welcomeShownIn(app); ++press) {
                const int before = app.input().value(QStringLiteral("keys")).toInt();
                desktop.hand().key(QStringLiteral("Return"));
                // The window takes the key, or it was already on its way out after the last page,
                // still listed while it faded, with no page left to take it.
                QVERIFY2(ProbedApp::waitUntil(
                             [&] { return app.input().value(QStringLiteral("keys")).toInt() > before || !welcomeShownIn(app); },
                             5000),
                         "Return didn't reach the welcome window");
                welcomeSettlesIn(app);
            }
            QTRY_VERIFY_WITH_TIMEOUT(!welcomeShownIn(app), 10000);
            break;
        case WayOut::closed:
            desktop.hand().key(QStringLiteral("alt+F4"));
            QTRY_VERIFY_WITH_TIMEOUT(!welcomeShownIn(app), 10000);
            break;
        case WayOut::quitFromMenu:
            app.ask("perform quit");
            break;
        case WayOut::terminated:
            ::kill(pid_t(app.pid()), SIGTERM);
            break;
        case WayOut::interrupted:
            ::kill(pid_t(app.pid()), SIGINT);
            break;
        }
        if (way != WayOut::finished && way != WayOut::closed) {
            QTRY_VERIFY_WITH_TIMEOUT(!app.alive(), 10000);
            QVERIFY2(app.quit(), qPrintable(app.exitDescription()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(storedSettings().value("onboarded").toBool(), 5000);
        HALVANE_JUDGE_APP_LOG(app);
        app.stop();
        // The first launch below starts from no settings.
        QVERIFY(writeSettings({}));
    }

    void firstLaunchToAnOpenNotch()
    {
        m_app = std::make_unique<AppDelegate>();
        m_app->launch();
        QVERIFY(m_app->notch());
        QTRY_VERIFY(welcomeWindow());
        QWindow* window = welcomeWindow();
        QCOMPARE(window->title(), QStringLiteral("Welcome to Halvane"));
        QCOMPARE(window->size(), QSize(900, 590));
        QTRY_VERIFY(window->isExposed());
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QCOMPARE(welcomeStep(), 0);

        // Return through every step: Get started, Continue (the everyday pack), Next, Next,
        // Continue, Open my notch.
        const QPointer<QWindow> alive = window;
        // Each page, once its entry has settled, lies inside the window with a margin.
        for (int step = 0; step < 6; ++step) {
            QTRY_COMPARE(welcomeStep(), step);
            pageSettles(window);
            const QString outside = outsideMargins(window);
            QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(step).arg(outside)));
            QTest::keyClick(window, Qt::Key_Return);
        }
        QTRY_VERIFY(!alive);
        const QJsonObject stored = storedSettings();
        QCOMPARE(stored.value("packs").toArray(), QJsonArray{"everyday"});
        QCOMPARE(stored.value("tabOrder").toArray().first().toString(), QStringLiteral("media"));
        // Every built-in tab the pack doesn't bring is hidden.
        QCOMPARE(stored.value("hiddenTabs").toArray().size(), NotchTab::builtIns().size() - Packs::tabs(Pack::Everyday).size());
        QCOMPARE(stored.value("onboarded").toBool(), true);
        QVERIFY(!m_app->store<NotchModel>().expanded());
        QTRY_VERIFY_WITH_TIMEOUT(m_app->store<NotchModel>().expanded(), 3000);
        QCOMPARE(m_app->store<NotchModel>().tabKey(), QStringLiteral("media"));
        m_app->notch()->collapse();
    }

    void reopenedFromTheTrayEntryAtTheFirstStep()
    {
        m_app->perform(AppActions::AppAction::Welcome);
        QTRY_VERIFY(welcomeWindow());
        QTRY_COMPARE(welcomeStep(), 0);
        // Closed early, it applies nothing and stays done.
        welcomeWindow()->close();
        QTRY_VERIFY(!welcomeWindow());
        QCOMPARE(storedSettings().value("onboarded").toBool(), true);
    }

    void aRelaunchOpensNoWelcomeWindow()
    {
        m_app.reset();
        m_app = std::make_unique<AppDelegate>();
        m_app->launch();
        // What must not come: the window. A first launch shows it before launch() returns; the
        // short span covers anything the launch queued.
        QuietSpan::hold();
        QVERIFY(!welcomeWindow());
    }
};

HALVANE_XVFB_TEST_MAIN(QApplication, TestWelcomeOnScreen)
#include "tst_welcomeonscreen.moc"
