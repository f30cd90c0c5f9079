// The tab bar of the open notch, read from the live view: which tabs carry a count badge and
// from which store, where the separators before custom widget tabs go, the tooltips with the
// Ctrl+number, and the placeholder of a custom tab whose widget is gone.
#include "OpenNotchStores.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"
#include "Views/Widgets/WidgetTabSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

// Puts a session into the store's table as the merge of a process scan would.
class AgentStoreTestAccess {
public:
    // Inserting under an id that is already there replaces that session, which lets a test move
    // one from needsApproval to working. Just the table changes here, so agents.publish() has to
    // follow before the views are checked.
    static void seedForTest(AgentStore& store, const AgentSession& session) { store.m_dict.insert(session.id, session); }
};

namespace {

// The folder's name becomes the widget's id: "alpha" is the tab "custom:alpha", whatever its title
// says. The store learns of the folder at the next custom.scan().
void writeWidget(const QString& name, const QByteArray& title, const QByteArray& icon = {})
{
    const QString dir = Paths::widgets() + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    QJsonObject manifest{{"title", QString::fromUtf8(title)}, {"entry", "run.sh"}};
    // Without an icon the key is left out of the manifest, not written empty; such a tab shows the
    // fallback symbol puzzlepiece.extension.
    if (!icon.isEmpty())
        manifest.insert("icon", QString::fromUtf8(icon));
    QVERIFY(AtomicFile::write(dir + QStringLiteral("/widget.json"), QJsonDocument(manifest).toJson()));
}

// A positive hoursAgo lies in the past and a negative one ahead: 1 gives a due time 3600 s ago, -5
// one 18000 s from now, which is not overdue.
QByteArray todoDue(const QString& uid, int hoursAgo)
{
    // The quotes make Qt copy T and Z as letters. The Z marks the time as UTC, so the machine's
    // own time zone can't shift what is overdue.
    const QByteArray due = QDateTime::currentDateTimeUtc().addSecs(-3600 * hoursAgo).toString("yyyyMMdd'T'HHmmss'Z'").toLatin1();
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:" + uid.toUtf8() + "\r\nSUMMARY:" + uid.toUtf8()
        + "\r\nDUE:" + due + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

// The keys must be ones NotchTab::fromKey() knows, since value() is taken with no check.
QList<NotchTab> tabs(const QStringList& keys)
{
    QList<NotchTab> out;
    for (const QString& key : keys)
        out << NotchTab::fromKey(key).value();
    return out;
}

} // namespace

// The stores live as long as the test object, so one test's changes reach the next. cleanup() puts
// back the order, the hidden tabs and the selection; a test that adds sessions or touches widget
// folders undoes that itself at its end.
class TestTabBar : public QObject {
    Q_OBJECT

    OpenNotchStores stores;
    NotchModel& model = stores.model;
    AgentStore& agents = stores.agents;
    CustomWidgetStore& custom = stores.custom;
    RemindersStore& reminders = stores.reminders;
    // Stays below `custom`, whose address it takes: members are initialised in the order they are
    // declared.
    WidgetTabSupport widgetTabs{&custom}; // what a widget's tab reads beside its widget

    // The tab buttons of the bar by tab key.
    static QHash<QString, QQuickItem*> buttons(QQuickItem* root)
    {
        QHash<QString, QQuickItem*> out;
        for (QQuickItem* b : ViewHarness::items(root, "tabButton"))
            out.insert(b->property("tabKey").toString(), b);
        return out;
    }

    // The keys of the tabs that a separator precedes, in bar order.
    static QStringList separated(QQuickItem* root)
    {
        // A separator has no key of its own; the modelData of the item it sits in names the tab it
        // stands before.
        QStringList out;
        for (QQuickItem* s : ViewHarness::items(root, "tabSeparator"))
            out << s->parentItem()->property("modelData").toString();
        return out;
    }

    static QString tooltip(QQuickItem* root, const QString& key)
    {
        // A tab with no button gives an empty text, so a comparison fails with a message where a
        // null pointer would crash.
        QQuickItem* button = buttons(root).value(key);
        return button ? button->property("tooltip").toString() : QString();
    }

    // The false lets hidden items be found too: the tests ask badges that count nothing whether
    // they are visible.
    static QQuickItem* badge(QQuickItem* button) { return ViewHarness::items(button, "tabBadge", false).value(0); }

    // Publishing is left to the caller, so that several sessions can change before the views hear
    // of it once.
    void setSession(const QString& id, AgentState state)
    {
        AgentSession s = AgentSession::created(AgentKind::claude, id, QDateTime::currentDateTimeUtc());
        s.state = state;
        AgentStoreTestAccess::seedForTest(agents, s);
    }

private slots:
    void init() { QmlWarnings::failTest(); }

    void initTestCase()
    {
        // The QML views find the stores through this registry, so it is filled before a test shows
        // a window. Once is enough, as the stores stay the same throughout.
        for (const OffscreenRenderer::Singleton& s : stores.singletons())
            ViewHarness::stores().append(s);
        ViewHarness::registerStore(&widgetTabs);
        // Folder names give the store's order; beta has no icon of its own.
        writeWidget("alpha", "Alpha", "bolt.fill");
        writeWidget("beta", "Beta");
        writeWidget("gamma", "Gamma", "star");
        custom.scan();
        QCOMPARE(custom.widgets().size(), 3);
    }

    // Qt Test runs this after a failed test as well, so the next one still starts from the default
    // order with no tab hidden and Agents selected.
    void cleanup()
    {
        model.setOrder({});
        for (const QString& key : model.hiddenTabList())
            model.setHiddenKey(key, false);
        model.selectKey("agents");
    }

    // Agents counts two sessions that need approval and one that waits for input, 3 in all;
    // working and done add nothing. Reminders counts those due 1 and 5 hours ago, and leaves out
    // the one due in 5 hours.
    void badgesCountWhatWaitsForTheUser()
    {
        setSession("a", AgentState::needsApproval);
        setSession("b", AgentState::needsApproval);
        setSession("c", AgentState::waitingInput);
        setSession("d", AgentState::working);
        setSession("e", AgentState::done);
        agents.publish();
        const QString list = TestHome::path() + "/calendars/home";
        QDir().mkpath(list);
        QVERIFY(AtomicFile::write(list + "/one.ics", todoDue("one", 1)));
        QVERIFY(AtomicFile::write(list + "/two.ics", todoDue("two", 5)));
        QVERIFY(AtomicFile::write(list + "/later.ics", todoDue("later", -5)));
        // The spy is set up before the read is asked for, so the signal can't slip by unseen.
        QSignalSpy loaded(&reminders, &RemindersStore::loaded);
        reminders.requestAccess();
        QVERIFY(loaded.wait(5000));
        QCOMPARE(reminders.overdueCount(), 2);

        const auto window = ViewHarness::show("ExpandedView", {656, 300});
        QVERIFY(window);
        const auto bar = buttons(window->rootObject());
        QCOMPARE(bar.size(), NotchTab::builtIns().size() + custom.widgets().size());
        for (auto it = bar.begin(); it != bar.end(); ++it) {
            const int expected = it.key() == "agents" ? 3 : it.key() == "reminders" ? 2
                                                                                    : 0;
            QCOMPARE(it.value()->property("badge").toInt(), expected);
            // The count is right at once, but the badge shows and hides with an animation, so its
            // visibility is polled.
            QTRY_COMPARE(badge(it.value())->isVisible(), expected > 0);
            if (expected > 0)
                QCOMPARE(ViewHarness::texts(it.value(), "tabBadgeText"), QStringList{QString::number(expected)});
        }

        // Answered, the sessions go back to work and the Agents badge shrinks away.
        for (const char* id : {"a", "b", "c"})
            setSession(id, AgentState::working);
        agents.publish();
        QCOMPARE(bar["agents"]->property("badge").toInt(), 0);
        QTRY_VERIFY(!badge(bar["agents"])->isVisible());
        QVERIFY(badge(bar["reminders"])->isVisible());
        // The sessions would otherwise stay in the shared store and count in later tests.
        for (const char* id : {"a", "b", "c", "d", "e"})
            agents.dismissById(id);
    }

    // A separator stands before a custom tab that opens the bar or follows a visible built-in.
    // Tabs an order doesn't name come after the named ones, built-ins first: with "custom:beta,
    // agents", beta opens the bar, the other built-ins follow agents, and alpha then starts a
    // second run.
    void separatorsStartEachRunOfCustomTabs_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("separated");
        QTest::newRow("default order") << QStringList() << QStringList() << QStringList{"custom:alpha"};
        QTest::newRow("two runs") << QStringList{"agents", "custom:alpha", "custom:beta", "clipboard", "custom:gamma"}
                                  << QStringList() << QStringList{"custom:alpha", "custom:gamma"};
        QTest::newRow("custom first") << QStringList{"custom:beta", "agents"} << QStringList()
                                      << QStringList{"custom:beta", "custom:alpha"};
        // With clipboard hidden, alpha and beta are neighbours and form one run, so beta gets no
        // separator. Gamma follows the remaining built-ins and starts the next.
        QTest::newRow("built-in between hidden")
            << QStringList{"agents", "custom:alpha", "clipboard", "custom:beta"} << QStringList{"clipboard"}
            << QStringList{"custom:alpha", "custom:gamma"};
    }

    void separatorsStartEachRunOfCustomTabs()
    {
        QFETCH(QStringList, order);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, separated);
        model.setOrder(tabs(order));
        for (const QString& key : hidden)
            model.setHiddenKey(key, true);
        const auto window = ViewHarness::show("ExpandedView", {656, 300});
        QVERIFY(window);
        // The fetched list `separated` hides the method of the same name, hence the this->.
        QCOMPARE(this->separated(window->rootObject()), separated);
    }

    // Ctrl+number reaches the first nine tabs. Quick Tools is ninth by default and Focus lies
    // beyond it. With Gamma and Focus moved to the front, Agents goes from 1 to 3, and Quick Tools
    // from 9 to 11, where it loses its number.
    void tooltipsNameTheCtrlNumber()
    {
        const auto window = ViewHarness::show("ExpandedView", {656, 300});
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        QCOMPARE(tooltip(root, "agents"), QString("Agents  Ctrl+1"));
        QCOMPARE(tooltip(root, "tools"), QString("Quick Tools  Ctrl+9"));
        QCOMPARE(tooltip(root, "focus"), QString("Focus"));
        QCOMPARE(tooltip(root, "custom:gamma"), QString("Gamma"));
        // The number follows the tab's place in the bar.
        model.setOrder(tabs({"custom:gamma", "focus"}));
        QTRY_COMPARE(tooltip(root, "custom:gamma"), QString("Gamma  Ctrl+1"));
        QCOMPARE(tooltip(root, "focus"), QString("Focus  Ctrl+2"));
        QCOMPARE(tooltip(root, "agents"), QString("Agents  Ctrl+3"));
        QCOMPARE(tooltip(root, "tools"), QString("Quick Tools"));
        QCOMPARE(model.visibleTabs().value(0).key(), QString("custom:gamma"));
    }

    // A widget whose title runs on: selected, its tab shows the title cut with "…" and leaves
    // room for the tabs beside it, which stay in view and take a click.
    void longTitleLeavesTheOtherTabs()
    {
        const QString title = QStringLiteral("Deployments of every service in every region, with their health checks and rollbacks \U0001F680 and more");
        writeWidget("delta", title.toUtf8());
        custom.scan();
        model.setOrder(tabs({"agents", "custom:delta", "clipboard"}));
        model.selectKey("custom:delta");
        const auto window = ViewHarness::show("ExpandedView", {656, 300});
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        // The scrolling list is the nearest ancestor with a contentX, a property that Flickable
        // has and plain items lack. The climb ends at null if there is none, which the check below
        // reports.
        QQuickItem* list = ViewHarness::item(root, "tabButton")->parentItem();
        while (list && !list->property("contentX").isValid())
            list = list->parentItem();
        QVERIFY(list);
        QQuickItem* selected = buttons(root).value("custom:delta");
        QVERIFY(selected);
        QQuickItem* shown = nullptr;
        // The label keeps the whole title in its text even when it is drawn cut, so it can be
        // found by the title; `truncated` alone tells that the "…" is there.
        for (QQuickItem* label : selected->childItems())
            for (QQuickItem* part : label->childItems())
                if (part->property("text").toString() == title)
                    shown = part;
        QVERIFY(shown);
        QTRY_VERIFY(shown->property("truncated").toBool());
        QVERIFY(selected->width() <= list->width() / 2);
        QCOMPARE(selected->property("tooltip").toString(), title + "  Ctrl+2");
        // The buttons and the list have different parents, so their rectangles are compared in
        // scene coordinates. A button must lie wholly inside the list's.
        const QRectF sight = list->mapRectToScene(list->boundingRect());
        for (const char* key : {"agents", "clipboard"}) {
            QQuickItem* other = buttons(root).value(key);
            QTRY_VERIFY2(other && sight.contains(other->mapRectToScene(other->boundingRect())), key);
        }
        QQuickItem* other = buttons(root).value("agents");
        // A real click goes to whatever lies on top at that point, so this would fail if the long
        // tab covered its neighbour.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, other->mapToScene(other->boundingRect().center()).toPoint());
        QTRY_COMPARE(model.tabKey(), QString("agents"));

        // Other tests count on three widgets in the shared store, so delta goes again.
        QVERIFY(QDir(Paths::widgets() + "/delta").removeRecursively());
        custom.scan();
    }

    void removedWidgetLeavesAPlaceholder()
    {
        const auto window = ViewHarness::show("ExpandedView", {656, 300});
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        QQuickItem* header = ViewHarness::item(root, "openHeader");
        // The placeholder exists from the start and is merely hidden, so it is looked up with
        // false and the same item is watched before and after the removal.
        QQuickItem* placeholder = ViewHarness::items(root, "tabPlaceholder", false).value(0);
        QVERIFY(header && placeholder);
        QCOMPARE(buttons(root).value("custom:beta")->property("symbol").toString(), QString("puzzlepiece.extension"));

        model.selectKey("custom:beta");
        QCOMPARE(header->property("title").toString(), QString("Beta"));
        QVERIFY(!placeholder->isVisible());

        // Removed while selected: its tab leaves the bar, the selection stays on it.
        QVERIFY(QDir(Paths::widgets() + "/beta").removeRecursively());
        custom.scan();
        QTRY_VERIFY(!buttons(root).contains("custom:beta"));
        QCOMPARE(model.tabKey(), QString("custom:beta"));
        QVERIFY(placeholder->isVisible());
        QCOMPARE(placeholder->property("title").toString(), QString("Widget removed"));
        QCOMPARE(placeholder->property("symbol").toString(), QString("puzzlepiece.extension"));
        // The title "Beta" went with the manifest, so the header falls back to the folder's name
        // from the key, in small letters.
        QCOMPARE(header->property("title").toString(), QString("beta"));
        QCOMPARE(header->property("symbol").toString(), QString("puzzlepiece.extension"));

        writeWidget("beta", "Beta");
        custom.scan();
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included after it.
HALVANE_TEST_GUI_MAIN(TestTabBar)
#include "tst_tabbar.moc"
