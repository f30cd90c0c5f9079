// The launched app's Quit ends it at once while the settings' Agents pane is still reading its
// password from a keyring that never answers: the test owns the Secret Service's name on its
// own session bus and answers nothing, as a hung keyring daemon does. D-Bus would give up on
// such a call only after 25 s.
#include "ProbedApp.h"
#include "ProbedControls.h"
#include "TestPaths.h"
#include "XvfbTest.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>

// Takes every call to the Secret Service and never replies.
class SilentKeyring : public QDBusVirtualObject {
public:
    std::atomic<int> calls{0};

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override
    {
        ++calls;
        return true;
    }
};

class TestQuitSilentKeyring : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    ProbedDesktop m_desktop;
    SilentKeyring m_keyring;
    ProbedApp m_app;

    std::optional<Control> sidebarRow(const QString& title)
    {
        for (const Control& c : ProbedControls::controls(m_app.ask("items")))
            if (c.path.contains(QLatin1String("/SidebarRow")) && c.text == title && c.at)
                return c;
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.secrets")));
        QVERIFY(bus.registerVirtualObject(QStringLiteral("/"), &m_keyring, QDBusConnection::SubPath));
        QVERIFY(m_desktop.start());
        QVERIFY(ProbedDesktop::writeSettings({}));
        QVERIFY(m_app.start(TestPaths::binary(), m_folder.path()));
    }

    void cleanup() { HALVANE_JUDGE_APP_LOG(m_app); }

    void cleanupTestCase()
    {
        m_app.stop();
        m_desktop.stop();
    }

    void quitEndsTheAppWhileTheAgentsPaneWaitsOnTheKeyring()
    {
        m_app.ask("perform settings");
        QTRY_VERIFY_WITH_TIMEOUT(sidebarRow(QStringLiteral("Agents")), 15000);
        QVERIFY(QTest::qWaitFor(
            [&] {
                const std::optional<Control> row = sidebarRow(QStringLiteral("Agents"));
                if (row && row->chosen)
                    return true;
                if (row) {
                    const QJsonObject before = m_app.input();
                    m_desktop.hand().click(row->at->x(), row->at->y());
                    (void)m_app.took(before, "releases");
                }
                return false;
            },
            15000));
        // The pane's look-up of its password is now waiting on the silent keyring.
        QTRY_VERIFY_WITH_TIMEOUT(m_keyring.calls > 0, 15000);

        QElapsedTimer clock;
        clock.start();
        m_app.ask("perform quit");
        QVERIFY2(QTest::qWaitFor([&] { return !m_app.alive(); }, 20000),
                 "the app was still running 20 s after its Quit");
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QStringLiteral("the app took %1 ms to quit").arg(clock.elapsed())));
        QVERIFY2(m_app.quit(), qPrintable(m_app.exitDescription()));
    }
};

HALVANE_XVFB_TEST_MAIN(QCoreApplication, TestQuitSilentKeyring)
#include "tst_quitsilentkeyring.moc"
