// The connected-agents count as the settings window takes it, from real files in a temporary
// HOME: each agent's own configuration decides, and only our hook or plug-in counts.

#include "Agents/Hooks/HookInstaller.h"
#include "Agents/Hooks/OpenCodePlugin.h"
#include "Settings/ConnectedAgents.h"
#include "Support/Paths.h"
#include "TestHome.h"

namespace {

// Writes real agent configuration into the temporary home and checks what ConnectedAgents makes of
// it, per agent through check() and in total through count(). init() clears the four agents'
// traces before each test and data row, so a total reflects only what that test wrote or
// installed.
void write(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void clear()
{
    for (const QString& path : {Paths::claudeSettings(), Paths::codexConfig(), HookInstaller::cursorHooksPath()})
        QFile::remove(path);
    // The whole folder goes, not just the module, because which plug-in folders exist decides
    // where the module is looked for.
    QDir(OpenCodePlugin::configDir()).removeRecursively();
}

} // namespace

class TestConnectedAgents : public QObject {
    Q_OBJECT

private slots:
    void init() { clear(); }

    void claudeSettings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("connected");
        // The marker's text anywhere in the file is enough; it needn't sit in a hook.
        QTest::newRow("marker outside a hook entry") << QByteArray("{\"note\": \"see brask-hook\"}") << true;
        QTest::newRow("no marker") << QByteArray("{}") << false;
        // 0xff and 0xfe occur in no valid UTF-8. The space after \xfe also ends the escape, since
        // the b of the marker would otherwise be read as another hex digit.
        QTest::newRow("marker beside bytes that aren't UTF-8") << QByteArray("{\"a\": \"\xff\xfe brask-hook\"}") << false;
        // This writes a file of zero bytes, which is not the same as having no file.
        QTest::newRow("empty") << QByteArray() << false;
    }

    void claudeSettings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, connected);
        write(Paths::claudeSettings(), bytes);
        const auto checks = ConnectedAgents::check();
        QCOMPARE(checks.claude, connected);
        // The other agents are cleared, so the total is 1 or 0 with Claude alone.
        QCOMPARE(ConnectedAgents::count(), int(connected));
    }

    // Another program's notify command is a conflict, not a connection; ours is.
    void codexConflictDoesNotCount()
    {
        write(Paths::codexConfig(), "notify = [\"/usr/bin/other-notifier\"]\n");
        QCOMPARE(ConnectedAgents::count(), 0);
        QVERIFY(HookInstaller::installCodex(true));
        QCOMPARE(ConnectedAgents::check().codex, true);
        QCOMPARE(ConnectedAgents::count(), 1);
    }

    // OpenCode loads plug-ins from "plugin" when only that folder exists: a module there counts.
    void openCodePluginInSingularFolder()
    {
        QVERIFY(QDir().mkpath(OpenCodePlugin::configDir() + QStringLiteral("/plugin")));
        write(OpenCodePlugin::configDir() + QStringLiteral("/plugin/halvane.js"), "export {}\n");
        QCOMPARE(ConnectedAgents::check().openCode, true);
        QVERIFY(QDir().mkpath(OpenCodePlugin::configDir() + QStringLiteral("/plugins")));
        // Once "plugins" exists it is the folder that counts, so the module still lying in
        // "plugin" no longer does.
        QCOMPARE(ConnectedAgents::check().openCode, false);
    }

    void everyAgentCounts()
    {
        write(Paths::claudeSettings(), "{\"hooks\": {\"Stop\": [{\"hooks\": [{\"command\": \"brask-hook\"}]}]}}");
        QVERIFY(HookInstaller::installCodex(true));
        QVERIFY(OpenCodePlugin::install());
        QVERIFY(QDir().mkpath(Paths::home() + QStringLiteral("/.cursor")));
        QVERIFY(HookInstaller::installCursor());
        // One each for Claude, Codex, OpenCode and Cursor.
        QCOMPARE(ConnectedAgents::count(), 4);
    }
};

HALVANE_TEST_MAIN(TestConnectedAgents)
#include "tst_connectedagents.moc"
