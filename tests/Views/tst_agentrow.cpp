// One row of the Agents tab, given a session as the store's model hands it over: the help text
// of its info column, and how the panel's tooltips show and go (the row's and a tab's).
#include "Agents/AgentSessionList.h"
#include "Agents/AgentStore.h"
#include "Notch/SymbolImageProvider.h"
#include "Views/AgentImageProvider.h"
#include "TestHome.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewSingletons.h"
#include "Usage/ViewHarness.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

Q_DECLARE_METATYPE(AgentSession)

class TestAgentRow : public QObject {
    Q_OBJECT

    AgentStore store;
    QQmlEngine engine;

    static AgentSession session(bool viaHooks, std::optional<FocusTarget> focus)
    {
        AgentSession s = AgentSession::created(AgentKind::claude, QStringLiteral("s1"), QDateTime::currentDateTimeUtc());
        s.cwd = QStringLiteral("/w/proj");
        s.viaHooks = viaHooks;
        s.pid = 4242;
        s.hostName = QStringLiteral("xterm");
        s.focus = std::move(focus);
        return s;
    }

    // The panel's tooltip drawn in the window, if one shows.
    static QQuickItem* shownTip(QQuickWindow* window)
    {
        return ViewHarness::items(window->contentItem(), QStringLiteral("panelToolTip")).value(0);
    }

private slots:
    void init() { QmlWarnings::failTest(); }

    void initTestCase()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        engine.addImageProvider(QStringLiteral("agent"), new AgentImageProvider);
        ViewSingletons::provide(engine, &store);
        ViewHarness::registerStore(&store);
    }

    // The tooltip comes as the panel's own (light text on the dark menu surface) after a rest of
    // the pointer, and goes on a press: a click on the row brings its terminal forward, a
    // right-click on a tab opens its menu, and the text must not cover either.
    void tooltipsGoOnPress_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QString>("text");
        const AgentSession s = session(true, std::nullopt);
        QTest::newRow("agent row, click")
            << "Agents/AgentRow" << QVariantMap{{"session", QVariant::fromValue(s)}} << QPoint(80, 26)
            << Qt::LeftButton << QStringLiteral("/w/proj\nClaude Code in xterm \u00b7 pid 4242");
        QTest::newRow("tab, menu")
            << "Open/TabButton" << QVariantMap{{"title", "Later"}, {"symbol", "bookmark"}, {"index", 3}, {"tabKey", "later"}}
            << QPoint(8, 13) << Qt::RightButton << QStringLiteral("Later  Ctrl+4");
    }
    void tooltipsGoOnPress()
    {
        QFETCH(QString, view);
        QFETCH(QVariantMap, properties);
        QFETCH(QPoint, at);
        QFETCH(Qt::MouseButton, button);
        QFETCH(QString, text);
        const auto window = ViewHarness::show(view, QSize(420, 120), properties);
        QVERIFY(window);
        QTest::mouseMove(window.get(), at - QPoint(2, 0));
        QTest::mouseMove(window.get(), at);
        QTRY_VERIFY(shownTip(window.get()));
        QQuickItem* tip = shownTip(window.get());
        QVERIFY(qGray(tip->property("color").value<QColor>().rgb()) < 60);
        QQuickItem* label = ViewHarness::item(window->contentItem(), QStringLiteral("panelToolTipText"));
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), text);
        QVERIFY(qGray(label->property("color").value<QColor>().rgb()) > 200);

        QTest::mousePress(window.get(), button, {}, at);
        QTRY_VERIFY(!shownTip(window.get()));
        QTest::mouseRelease(window.get(), button, {}, at);
        // Still under the pointer, it stays away.
        QTest::mouseMove(window.get(), at + QPoint(1, 0));
        (void)QTest::qWaitFor([&] { return shownTip(window.get()) != nullptr; }, 900);
        QVERIFY(!shownTip(window.get()));
    }

    void helpText_data()
    {
        QTest::addColumn<AgentSession>("session");
        QTest::addColumn<QStringList>("lines");
        const QString first = QStringLiteral("/w/proj");
        const QString second = QStringLiteral("Claude Code in xterm \u00b7 pid 4242");
        QTest::newRow("hooks, no pane") << session(true, std::nullopt) << QStringList{first, second};
        QTest::newRow("cmux pane") << session(true, FocusTarget{FocusTarget::Cmux{"/usr/bin/cmux", "w1", {}, {}}})
                                   << QStringList{first, second, QStringLiteral("Click to open its cmux workspace")};
        QTest::newRow("Orca tab, no hooks")
            << session(false, FocusTarget{FocusTarget::Orca{"/usr/bin/orca", "t1"}})
            << QStringList{first, second, QStringLiteral("Click to open its Orca tab"),
                           QStringLiteral("No hooks: state is inferred from activity")};
    }

    void helpText()
    {
        QFETCH(AgentSession, session);
        QFETCH(QStringList, lines);
        QQmlComponent component(&engine, OffscreenRenderer::view(QStringLiteral("Agents/AgentRow")));
        std::unique_ptr<QObject> row(
            component.createWithInitialProperties({{"session", QVariant::fromValue(session)}}));
        QVERIFY2(row, qPrintable(component.errorString()));
        QCOMPARE(row->property("tooltip").toString(), lines.join(QLatin1Char('\n')));
    }
};

HALVANE_TEST_GUI_MAIN(TestAgentRow)
#include "tst_agentrow.moc"
