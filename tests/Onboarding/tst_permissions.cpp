/*
 * Checks which permission rows the onboarding page shows for the chosen packs, and what a request
 * on a row changes. The page works through an OnboardingSession: screenshot requests end in the
 * PermissionServices set on the session, while the agents row installs hooks into the Claude and
 * Codex configuration files. Results are read back through `granted()`, `tick()` and
 * `hookError()`. State lives in `m_defaults` and in those files on disk, so both are cleared
 * before every case.
 */
#include "Agents/Hooks/HookInstaller.h"
#include "Notch/NotchModel.h"
#include "Onboarding/OnboardingSession.h"
#include "Onboarding/PermissionsModel.h"
#include "OwnDefaults.h"
#include "Support/Paths.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

namespace {

// Stands in for the system side. It keeps a reference to the settings and the session gets a plain
// pointer to it, so each test declares it after the model and before the session, which is then
// destroyed first.
struct FakeServices final : PermissionServices {
    explicit FakeServices(Defaults& defaults)
        : defaults(defaults)
    {
    }
    Defaults& defaults;
    bool xtest = true;
    int screenshotRequests = 0;
    bool accessibilityAvailable() const override { return xtest; }
    // Writes the setting into the same Defaults the page was built on, which is how
    // `granted("screenshots")` can turn true straight after the request.
    void enableScreenshots() override
    {
        ++screenshotRequests;
        defaults.setValue(QStringLiteral("screenshotsEnabled"), true);
    }
};

// Replaces the whole content, creating the folders when needed. The file closes as the function
// returns, so the text is on disk for the next read. A failed open marks the test as failed but
// leaves only this helper, not its caller.
void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

void clearAgents()
{
    QFile::remove(Paths::claudeSettings());
    QFile::remove(Paths::codexConfig());
}

} // namespace

class TestPermissions : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // These files lie outside `m_defaults`, so its reset doesn't touch them. A hook left by
        // one case would make agents count as granted in rowsByPacks.
        clearAgents();
        m_defaults.reset();
    }

    void rowsByPacks_data()
    {
        QTest::addColumn<QStringList>("packs");
        QTest::addColumn<bool>("xtest");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("everyday") << QStringList{"everyday"} << true << QStringList{"calendar", "accessibility"};
        QTest::newRow("work") << QStringList{"work"} << true
                              << QStringList{"calendar", "reminders", "accessibility"};
        QTest::newRow("creative") << QStringList{"creative"} << true
                                  << QStringList{"screenshots", "accessibility"};
        QTest::newRow("developer") << QStringList{"developer"} << true << QStringList{"accessibility", "agents"};
        QTest::newRow("everyday and work: calendar once")
            << QStringList{"everyday", "work"} << true << QStringList{"calendar", "reminders", "accessibility"};
        QTest::newRow("all four") << QStringList{"everyday", "creative", "work", "developer"} << true
                                  << QStringList{"calendar", "reminders", "screenshots", "accessibility", "agents"};
        // Accessibility hangs on no pack: it is listed even with none chosen, and goes away only
        // when the services report it unavailable, as in the next row.
        QTest::newRow("none") << QStringList{} << true << QStringList{"accessibility"};
        QTest::newRow("no synthetic keys: nothing could grant it")
            << QStringList{"everyday", "developer"} << false << QStringList{"calendar", "agents"};
    }
    void rowsByPacks()
    {
        QFETCH(QStringList, packs);
        QFETCH(bool, xtest);
        QFETCH(QStringList, rows);
        NotchModel model{*m_defaults};
        FakeServices services{*m_defaults};
        services.xtest = xtest;
        OnboardingSession session(model, *m_defaults);
        session.setPermissions(&services);
        PermissionsModel page(*m_defaults);
        page.setSession(&session);
        page.setPacks(packs);
        QCOMPARE(page.items(), rows);
        // What stands granted without anyone acting on this system.
        QVERIFY(page.granted("calendar"));
        // Grants don't depend on the rows shown: reminders is granted even for the everyday pack,
        // which doesn't list it.
        QVERIFY(page.granted("reminders"));
        QCOMPARE(page.granted("accessibility"), xtest);
        QVERIFY(!page.granted("screenshots"));
        QVERIFY(!page.granted("agents"));
    }

    void screenshotsAllowedAtOnce()
    {
        NotchModel model{*m_defaults};
        FakeServices services{*m_defaults};
        OnboardingSession session(model, *m_defaults);
        session.setPermissions(&services);
        PermissionsModel page(*m_defaults);
        page.setSession(&session);
        // Set up before the request so that its signal is caught. One request must give one
        // service call and one tickChanged.
        QSignalSpy ticks(&page, &PermissionsModel::tickChanged);
        page.request("screenshots");
        QCOMPARE(services.screenshotRequests, 1);
        QCOMPARE(ticks.count(), 1);
        QVERIFY(page.granted("screenshots"));
    }

    void connectInstallsClaudeAndChainsCodex()
    {
        NotchModel model{*m_defaults};
        // No services are set on this session; connecting the agents works without them.
        OnboardingSession session(model, *m_defaults);
        PermissionsModel page(*m_defaults);
        page.setSession(&session);
        // Someone else's notify command stays, chained behind ours.
        write(Paths::codexConfig(), "notify = [\"notify-send\", \"codex\"]\n");
        // Makes sure the foreign command is really seen as a conflict first; otherwise the
        // installed status below would prove nothing about chaining.
        QCOMPARE(HookInstaller::codexStatus().kind, HookInstaller::CodexStatus::Kind::conflict);
        page.request("agents");
        QVERIFY(page.hookError().isEmpty());
        QVERIFY(HookInstaller::claudeInstalled());
        QCOMPARE(HookInstaller::codexStatus().kind, HookInstaller::CodexStatus::Kind::installed);
        QVERIFY(page.granted("agents"));
        // Claude and Codex are both connected by the one request, and the tick moves once, not
        // once per agent.
        QCOMPARE(page.tick(), 1);
    }

    void failedClaudeInstallBesideConnectedCodex()
    {
        NotchModel model{*m_defaults};
        OnboardingSession session(model, *m_defaults);
        PermissionsModel page(*m_defaults);
        page.setSession(&session);
        QVERIFY(HookInstaller::installCodex(false).has_value());
        // Valid JSON, but `hooks` is a number where an object is needed, so the Claude install
        // fails with the sentence checked below.
        write(Paths::claudeSettings(), "{\"hooks\": 3}\n");
        page.request("agents");
        // Both at once: the row is connected through Codex, and says why Claude Code isn't.
        QVERIFY(page.granted("agents"));
        QVERIFY2(page.hookError().contains("isn't an object"), qPrintable(page.hookError()));
        // The tick moves even though half of the request failed, since the row's state and its
        // error text have both changed.
        QCOMPARE(page.tick(), 1);
        // A later connect that works clears the sentence.
        write(Paths::claudeSettings(), "{}\n");
        page.request("agents");
        QVERIFY(page.hookError().isEmpty());
    }

    void onlyClaudeTextOrCodexCount()
    {
        NotchModel model{*m_defaults};
        OnboardingSession session(model, *m_defaults);
        PermissionsModel page(*m_defaults);
        page.setSession(&session);
        // Claude counts as connected as soon as its settings mention brask-hook, even in an
        // unrelated note. Codex has no configuration here, so both answers in this test come from
        // the Claude file alone.
        write(Paths::claudeSettings(), "{\"note\": \"brask-hook somewhere\"}\n");
        QVERIFY(page.granted("agents"));
        // The same word in a file that isn't valid UTF-8 doesn't count, and the same page notices
        // the change without a request. The space after \xfe also ends the escape: a b directly
        // behind it would be read as another hex digit.
        write(Paths::claudeSettings(), "{\"note\": \"\xff\xfe brask-hook\"}\n"); // not UTF-8
        QVERIFY(!page.granted("agents"));
    }

private:
    OwnDefaults m_defaults;
};

HALVANE_TEST_MAIN(TestPermissions)
#include "tst_permissions.moc"
