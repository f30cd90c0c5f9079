// A tab moved in Settings › Tabs & Widgets, read where the user sees it: the pane lists the tabs
// as the open notch's bar shows them, and one move swaps exactly two neighbours of the bar (the
// stored order, the bar's tabs and its separators before the runs of widget tabs).

#include "PaneFakes.h"
#include "Settings/TabsPaneModel.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"
#include "Support/Settings/NotchSettings.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"
#include "Views/OpenNotchStores.h"
#include "Views/Widgets/WidgetTabSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void writeWidget(const QString& name)
{
    const QString dir = Paths::widgets() + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    const QJsonObject manifest{{"title", name}, {"entry", "run.sh"}};
    QVERIFY(AtomicFile::write(dir + QStringLiteral("/widget.json"), QJsonDocument(manifest).toJson()));
}

QStringList keysOf(const QList<NotchTab>& tabs)
{
    QStringList keys;
    for (const NotchTab& tab : tabs)
        keys << tab.key();
    return keys;
}

QStringList paneKeys(const TabRowList& rows) { return keysOf(rows.tabs()); }

// The keys of the bar's tabs that a separator precedes, in bar order.
QStringList separated(QQuickItem* root)
{
    QStringList out;
    for (QQuickItem* s : ViewHarness::items(root, "tabSeparator"))
        out << s->parentItem()->property("modelData").toString();
    return out;
}

// Where the bar puts separators: before each widget tab that follows a built-in one.
QStringList separatorsFor(const QStringList& bar)
{
    QStringList out;
    for (qsizetype i = 1; i < bar.size(); ++i)
        if (bar.at(i).startsWith("custom:") && !bar.at(i - 1).startsWith("custom:"))
            out << bar.at(i);
    return out;
}

} // namespace

class TestTabMoves : public QObject {
    Q_OBJECT

    OpenNotchStores stores;
    WidgetTabSupport widgetTabs{&stores.custom};
    FakeSecrets secrets;
    FakeHost host;

private slots:
    void initTestCase()
    {
        for (const OffscreenRenderer::Singleton& s : stores.singletons())
            ViewHarness::stores().append(s);
        ViewHarness::registerStore(&widgetTabs);
        writeWidget("alpha");
        writeWidget("beta");
        stores.custom.scan();
        QCOMPARE(stores.custom.widgets().size(), 2);
    }

    void init()
    {
        QmlWarnings::failTest();
        Defaults::shared().reset(Settings::tabOrder);
        Defaults::shared().reset(Settings::hiddenTabs);
    }

    void moveSwapsTwoTabsOfTheBar_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("by");
        const QString lastBuiltIn = NotchModel::builtInKeys().constLast();
        QTest::newRow("the last built-in down, past a widget") << lastBuiltIn << 1;
        QTest::newRow("the first widget up, past a built-in") << QStringLiteral("custom:alpha") << -1;
        QTest::newRow("a widget down, past the other") << QStringLiteral("custom:alpha") << 1;
        QTest::newRow("a built-in up") << lastBuiltIn << -1;
    }
    void moveSwapsTwoTabsOfTheBar()
    {
        QFETCH(QString, key);
        QFETCH(int, by);
        const auto window = ViewHarness::show("ExpandedView", {656, 300});
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        TabsPaneModel pane(stores.model, stores.custom, secrets, &host);

        // The bar before: the built-ins, then the widgets.
        const QStringList before = keysOf(stores.model.visibleTabs());
        QCOMPARE(before, NotchModel::builtInKeys() + QStringList({"custom:alpha", "custom:beta"}));
        const QStringList paneBefore = paneKeys(*pane.tabs());

        pane.move(int(paneBefore.indexOf(key)), by);

        // Exactly the two tabs swapped, in the stored order and on the bar, and no separator
        // but before the runs of widget tabs.
        QStringList expected = before;
        expected.swapItemsAt(before.indexOf(key), before.indexOf(key) + by);
        QCOMPARE(Defaults::shared().get(Settings::tabOrder), expected);
        QTRY_COMPARE(keysOf(stores.model.visibleTabs()), expected);
        QTRY_COMPARE(separated(root), separatorsFor(expected));
        // The pane lists the tabs as the bar shows them, before the move and after it.
        QCOMPARE(paneBefore, before);
        QCOMPARE(paneKeys(*pane.tabs()), expected);
    }
};

HALVANE_TEST_GUI_MAIN(TestTabMoves)
#include "tst_tabmoves.moc"
