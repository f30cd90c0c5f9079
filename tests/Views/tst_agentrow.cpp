// One row of the Agents tab, given a session as the store's model hands it over: the help text
// of its info column.
#include "Agents/AgentSessionList.h"
#include "Agents/AgentStore.h"
#include "Notch/SymbolImageProvider.h"
#include "TestHome.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewSingletons.h"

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

private slots:
    void initTestCase()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        ViewSingletons::provide(engine, QStringLiteral("AgentStore"), &store);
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
            component.createWithInitialProperties({{"session", AgentSessionList::toVariantMap(session)}}));
        QVERIFY2(row, qPrintable(component.errorString()));
        QCOMPARE(row->property("tooltip").toString(), lines.join(QLatin1Char('\n')));
    }
};

HALVANE_TEST_GUI_MAIN(TestAgentRow)
#include "tst_agentrow.moc"
