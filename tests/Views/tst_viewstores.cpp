// The stores reach the views through one set (ViewStores): the application's set names every store
// the views may read, a render's names the ones its view reads, and a view that reads a store its
// engine was never handed stops the process at once, naming the store, instead of reading null.
#include "QmlWarnings.h"
#include "Agents/AgentSetup.h"
#include "Agents/AgentStore.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "TestHome.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewStores.h"

#include <QProcess>
#include <QtTest>

namespace {

// A test's own kind of a store, as harnesses hand over.
class QuietSetup final : public AgentSetup {
};

} // namespace

class TestViewStores : public QObject {
    Q_OBJECT

private slots:
    void init() { QmlWarnings::failTest(); }

    void anEmptySetLacksEveryHandedStore()
    {
        const QStringList missing = ViewStores().missing();
        for (const char* name : {"AgentStore", "NotchModel", "SettingsPanes", "WidgetTabs", "LiveActivities"})
            QVERIFY2(missing.contains(QLatin1String(name)), name);
        // Measures and the app's actions are made by an engine that wasn't handed them.
        QVERIFY(!missing.contains(QStringLiteral("NotchGeometry")));
        QVERIFY(!missing.contains(QStringLiteral("App")));
    }

    void aStoreCountsUnderItsOwnTypeAndASubclassForItsBase()
    {
        NotchModel model{Defaults::shared()};
        QuietSetup setup;
        AgentStore* none = nullptr;
        const ViewStores stores{&model, &setup, none};
        QCOMPARE(stores.singletons().size(), 2);
        QCOMPARE(stores.store("NotchModel"), static_cast<QObject*>(&model));
        QCOMPARE(stores.store("AgentSetup"), static_cast<QObject*>(&setup));
        QVERIFY(!stores.store("AgentStore"));
        const QStringList missing = stores.missing();
        QVERIFY(!missing.contains(QStringLiteral("NotchModel")));
        QVERIFY(!missing.contains(QStringLiteral("AgentSetup")));
        QVERIFY(missing.contains(QStringLiteral("AgentStore")));
    }

    // Run again as a child process by the next test: the agents' view drawn without its store.
    void renderWithoutAgentStore()
    {
        if (qEnvironmentVariableIsEmpty("HALVANE_RENDER_WITHOUT_STORE"))
            QSKIP("run by readingAStoreNeverHandedStopsAtOnce");
        NotchModel model{Defaults::shared()};
        AgentSetup setup;
        OffscreenRenderer::Options options;
        options.singletons = ViewStores{&model, &setup}.singletons();
        (void)OffscreenRenderer::render(OffscreenRenderer::view(QStringLiteral("Agents/AgentsView")), {640, 300},
                                        options);
    }

    void readingAStoreNeverHandedStopsAtOnce()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HALVANE_RENDER_WITHOUT_STORE"), QStringLiteral("1"));
        env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), TestHome::selfArguments({QStringLiteral("renderWithoutAgentStore")}));
        QVERIFY(child.waitForFinished(60000));
        const QString err = QString::fromUtf8(child.readAllStandardError() + child.readAllStandardOutput());
        QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("A view read AgentStore, which its engine was never handed")),
                 qPrintable(err));
    }
};

HALVANE_TEST_GUI_MAIN(TestViewStores)
#include "tst_viewstores.moc"
