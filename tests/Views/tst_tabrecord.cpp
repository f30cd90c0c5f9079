// A tab is one record: one added here, as a contributor adds one, shows in the tab bar, the
// command bar finds it by its words and runs it, `brask _render-tab` draws it, and its packs and
// the welcome page list it. Every built-in tab the render draws is drawn.
#include "App/AppStores.h"
#include "CLI/Ui/LooseCommandBar.h"
#include "CLI/Ui/RenderTab.h"
#include "OpenNotchStores.h"
#include "Onboarding/Pack.h"
#include "Onboarding/WelcomeBeats.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"

#include <QImageReader>
#include <QTemporaryDir>

namespace {

const TabRecord kWeather{
    .key = "weather",
    .title = "Weather",
    .symbol = "cloud.sun",
    .view = "System/SystemView.qml",
    .stores = {"SystemStore"},
    .words = "forecast rain",
    .packs = {{{"work", 4}}},
    .welcomePlace = 6,
    .renders = true, // its store, SystemStore, gets ready as the store's own record says
    .settleMs = 0,
};

int render(const QString& word, const QString& file)
{
    BraskCLI::Args args;
    args.positional = {word, file};
    return BraskCLI::renderTab(args);
}

} // namespace

class TestTabRecord : public QObject {
    Q_OBJECT

    OpenNotchStores stores;
    NotchTab weather;
    QTemporaryDir out;

private slots:
    void init() { QmlWarnings::failTest(); }

    void initTestCase()
    {
        weather = NotchTab::add(kWeather);
        for (const OffscreenRenderer::Singleton& s : stores.singletons())
            ViewHarness::stores().append(s);
    }

    void theTabBarShowsIt()
    {
        const auto window = ViewHarness::show("ExpandedView", {656, 300});
        QVERIFY(window);
        QStringList keys;
        for (QQuickItem* button : ViewHarness::items(window->rootObject(), "tabButton"))
            keys << button->property("tabKey").toString();
        QCOMPARE(keys.size(), NotchTab::builtIns().size());
        QCOMPARE(keys.last(), QString("weather"));
        QVERIFY(NotchTab::fromKey("weather") == weather);
        QCOMPARE(weather.title(), QString("Weather"));
    }

    void theCommandBarFindsAndRunsIt()
    {
        LooseCommandBar loose;
        loose.bar.open("forecast");
        QVERIFY(!loose.bar.results().isEmpty());
        QCOMPARE(loose.bar.results().first().id, QString("tab:weather"));
        loose.bar.runSelected();
        QCOMPARE(loose.model.tabKey(), QString("weather"));
    }

    void renderTabDrawsIt()
    {
        const QString file = out.filePath("weather.png");
        QCOMPARE(render("weather", file), 0);
        QCOMPARE(QImageReader(file).size(), QSize(1360, 600));
    }

    void itsPacksAndTheWelcomePageListIt()
    {
        QVERIFY(Packs::tabs(Pack::Work).last() == weather);
        QCOMPARE(WelcomeBeats::tabs().last(), QString("weather"));
        QVERIFY(!Packs::tabs(Pack::Developer).contains(weather));
    }

    // Every built-in the render draws gets its stores ready through their records, with no warning.
    void builtInTabsAreDrawnPrepared_data()
    {
        QTest::addColumn<QString>("key");
        for (const NotchTab& tab : NotchTab::builtIns())
            if (tab.record()->renders && tab.key() != "weather")
                QTest::newRow(qPrintable(tab.key())) << tab.key();
    }

    void builtInTabsAreDrawnPrepared()
    {
        QFETCH(QString, key);
        // Each store it names has its record in the store table, which prepares it: a store named
        // otherwise would be drawn unprepared.
        for (const char* name : NotchTab::fromKey(key)->record()->stores)
            if (name)
                QVERIFY2(AppStores::record(QLatin1String(name)), name);
        QCOMPARE(render(key, out.filePath(key + ".png")), 0);
    }
};

HALVANE_TEST_GUI_MAIN(TestTabRecord)
#include "tst_tabrecord.moc"
