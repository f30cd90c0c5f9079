// The Agents pane's model over the real hook installers, in a temporary HOME.

#include "Agents/AgentSetup.h"
#include "Agents/Hooks/HookInstaller.h"
#include "Agents/Hooks/OpenCodePlugin.h"
#include "PaneFakes.h"
#include "Settings/AgentsPaneModel.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Support/Settings/AgentSettings.h"
#include "Support/WorkPool.h"
#include "TestHome.h"

#include <QSignalSpy>

namespace {

// Runs the pane's model against the real installers and judges it by three things: the rows it
// shows, the toasts it emits and the files left on disk. Each test starts from the empty agent
// folders init() leaves, writes what it needs, then builds a Pane, which ties a model to its
// setup, a fake keyring and a toast spy. Acting on a row goes through act(), which hands back the
// toast. Building a second Pane in the same test stands for opening the pane again over the files
// as they are by then.
QByteArray read(const QString& path)
{
    // A file that can't be opened reads as "<missing>", so a comparison can tell an absent file
    // from an empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& bytes)
{
    // init() removes the agents' folders and opening a QFile makes no folders, so the parent has
    // to be created first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // QVERIFY returns from this helper alone: a failed open is recorded as a failure, but the
    // calling test goes on to its next line.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The member order matters: members are destroyed in reverse, so the spy goes first, then the
// model, and only then the keyring and the setup the model was built on.
struct Pane {
    AgentSetup setup;
    FakeSecrets secrets;
    std::unique_ptr<AgentsPaneModel> pane;
    std::unique_ptr<QSignalSpy> toasts;

    Pane()
    {
        pane = std::make_unique<AgentsPaneModel>(setup, Defaults::shared(), secrets);
        // The spy connects to the model, so it is made after it and counts toasts from here on.
        toasts = std::make_unique<QSignalSpy>(pane.get(), &AgentsPaneModel::toast);
    }
    // "status/button" of each row shown, by kind.
    QStringList rows() const
    {
        // The list keeps the model's own order, so comparing it checks which rows are shown and
        // how they are sorted, as well as their texts.
        QStringList shown;
        for (const AgentRow& row : pane->rows())
            shown << row.kind + ": " + row.status + " / " + row.button;
        return shown;
    }
    QString row(const QString& kind) const
    {
        // A kind without a row gives a null string, which matches none of the texts the tests
        // expect.
        for (const AgentRow& row : pane->rows())
            if (row.kind == kind)
                return row.status + " / " + row.button;
        return QString();
    }
    QString act(const QString& kind)
    {
        // The toast must come during the call, and exactly one of them. With 1 toast before, a
        // count of 2 afterwards returns the newest text; a count of 1 or 3 returns "<no single
        // toast>" and fails the caller's comparison.
        const qsizetype before = toasts->count();
        pane->act(kind);
        return toasts->count() == before + 1 ? toasts->last().at(0).toString() : QString("<no single toast>");
    }
};

} // namespace

class TestAgentsPane : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so no connection made by
    // one test shows up in the next.
    void init()
    {
        for (const char* dir : {"/.claude", "/.codex", "/.config/opencode", "/.cursor", "/.halvane"})
            QDir(TestHome::path() + dir).removeRecursively();
        // The shared settings outlive a test too, so the one changed here goes back to its
        // default.
        Defaults::shared().reset(Settings::answerFromNotch);
    }

    void claudeThroughItsStates()
    {
        write(Paths::claudeSettings(), "{}");
        Pane pane;
        // Only two rows: the OpenCode and Cursor folders were removed by init(), and those rows
        // need them.
        QCOMPARE(pane.rows(), QStringList({"claude: Not connected / Connect", "codex: Not connected / Connect"}));

        QCOMPARE(pane.act("claude"), QString("Claude Code connected. New and restarted sessions report to the notch."));
        QVERIFY(read(Paths::claudeSettings()).contains("brask-hook"));
        // The backup holds the bytes from before the connect, not the file with the hook in it.
        QCOMPARE(read(Paths::claudeSettings() + ".halvane-backup"), QByteArray("{}"));
        QCOMPARE(pane.row("claude"), QString("Connected / Disconnect"));

        // An older permission hook that gives up too early asks for the update.
        QByteArray settings = read(Paths::claudeSettings());
        settings.replace("600", "300");
        write(Paths::claudeSettings(), settings);
        Pane reopened;
        QCOMPARE(reopened.row("claude"), QString("Update needed / Update"));
        // act() does whatever the row's button offers at that moment: here it updates, and the
        // same call on the next connected row disconnects.
        QCOMPARE(reopened.act("claude"),
                 QString("Claude Code connected. New and restarted sessions report to the notch."));
        QCOMPARE(reopened.row("claude"), QString("Connected / Disconnect"));

        QCOMPARE(reopened.act("claude"), QString("Claude Code disconnected."));
        QVERIFY(!read(Paths::claudeSettings()).contains("brask-hook"));
        QCOMPARE(reopened.row("claude"), QString("Not connected / Connect"));
    }

    void invalidClaudeSettingsStayUntouched()
    {
        write(Paths::claudeSettings(), "{ not json");
        Pane pane;
        const QString toast = pane.act("claude");
        // The toast names the file that couldn't be parsed. The checks below hold the refusal to
        // writing nothing: the same broken bytes, no backup and an unchanged row.
        QVERIFY2(toast.startsWith("Couldn't parse " + Paths::claudeSettings()), qPrintable(toast));
        QCOMPARE(read(Paths::claudeSettings()), QByteArray("{ not json"));
        QVERIFY(!QFile::exists(Paths::claudeSettings() + ".halvane-backup"));
        QCOMPARE(pane.row("claude"), QString("Not connected / Connect"));
    }

    void codexChainsAForeignNotify()
    {
        const QByteArray original = "notify = [\"notify-send\", \"done\"]\n";
        write(Paths::codexConfig(), original);
        Pane pane;
        // A notify command that isn't ours is a state of its own, and its button offers to chain
        // the command rather than replace it.
        QCOMPARE(pane.row("codex"), QString("Has its own notify / Chain"));
        const QString connected = "Codex connected (your existing notify command still runs). Codex runs the new hooks "
                                  "once you trust them in its “Hooks need review” screen.";
        QCOMPARE(pane.act("codex"), connected);
        QCOMPARE(pane.row("codex"), QString("Connected / Disconnect"));
        // Connecting Codex touches two files, the notify line in its config and the hooks in
        // hooks.json, so both are checked on the way in and on the way out.
        QVERIFY(read(Paths::codexHome() + "/hooks.json").contains("brask-hook"));
        QCOMPARE(pane.act("codex"), QString("Codex disconnected; your original notify line is restored."));
        // The row returns to the foreign notify state, not to "Not connected", because the user's
        // command is back in the config.
        QCOMPARE(pane.row("codex"), QString("Has its own notify / Chain"));
        QVERIFY(read(Paths::codexConfig()).contains("notify-send"));
        QVERIFY(!QFile::exists(Paths::codexHome() + "/hooks.json"));

        // Connected before Codex had hooks: the notify command alone asks for the update.
        QCOMPARE(pane.act("codex"), connected);
        // This leaves our notify command in the config without any hooks, the half-connected state
        // the row must recognise.
        QFile::remove(Paths::codexHome() + "/hooks.json");
        Pane reopened;
        QCOMPARE(reopened.row("codex"), QString("Update needed / Update"));
        QCOMPARE(reopened.act("codex"), connected);
        QCOMPARE(reopened.row("codex"), QString("Connected / Disconnect"));
    }

    // Codex warns in every session about the SessionEnd timeout an older version asked for: the
    // row asks for the update, and Update brings it within what Codex accepts.
    void codexHooksOfAnOlderVersionAskForTheUpdate()
    {
        Pane pane;
        QVERIFY(pane.act("codex").startsWith("Codex connected"));
        const QByteArray hooks = read(Paths::codexHome() + "/hooks.json");
        QVERIFY(hooks.contains("\"SessionEnd\""));
        // The newline in the pattern keeps it from matching a longer number such as 30. Exactly
        // one match means the replacement below changes SessionEnd's timeout and nothing else.
        QCOMPARE(hooks.count("\"timeout\": 3\n"), 1); // SessionEnd's
        // replace() edits in place, so it works on a copy; the original bytes are needed for the
        // last comparison.
        write(Paths::codexHome() + "/hooks.json", QByteArray(hooks).replace("\"timeout\": 3\n", "\"timeout\": 5\n"));

        Pane reopened;
        QCOMPARE(reopened.row("codex"), QString("Update needed / Update"));
        QVERIFY(reopened.act("codex").startsWith("Codex connected"));
        QCOMPARE(reopened.row("codex"), QString("Connected / Disconnect"));
        // The update must give the same bytes as a fresh connect, so it can't leave the old entry
        // behind or add a second one.
        QCOMPARE(read(Paths::codexHome() + "/hooks.json"), hooks);
    }

    // Each Codex toast says what happened to the user's own notify command, and only when
    // there was one.
    void codexToastsSayWhatHappened_data()
    {
        QTest::addColumn<QByteArray>("config"); // the user's config.toml; empty: none
        QTest::addColumn<QString>("connected");
        QTest::addColumn<QString>("disconnected");
        const QString trust = "Codex runs the new hooks once you trust them in its “Hooks need review” screen.";
        QTest::newRow("no notify command of the user's") << QByteArray() << "Codex connected. " + trust << "Codex disconnected.";
        QTest::newRow("a model, no notify command") << QByteArray("model = \"o3\"\n") << "Codex connected. " + trust
                                                    << "Codex disconnected.";
        QTest::newRow("the user's notify command")
            << QByteArray("notify = [\"notify-send\", \"done\"]\n") << "Codex connected (your existing notify command still runs). " + trust
            << "Codex disconnected; your original notify line is restored.";
    }

    void codexToastsSayWhatHappened()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, connected);
        QFETCH(QString, disconnected);
        // An empty column means the user has no config file at all, so none is written.
        if (!config.isEmpty())
            write(Paths::codexConfig(), config);
        Pane pane;
        QCOMPARE(pane.act("codex"), connected);
        QCOMPARE(pane.act("codex"), disconnected);
        // After connecting and disconnecting, the config is byte for byte what the user had. Where
        // there was no file there is none again, which read() reports as "<missing>".
        QCOMPARE(read(Paths::codexConfig()), config.isEmpty() ? QByteArray("<missing>") : config);
    }

    // The open pane follows a change another program makes to the agents' files (the command
    // line's installer, an older version's hooks), without being left and opened again.
    void followsChangesMadeElsewhere()
    {
        Pane pane;
        QCOMPARE(pane.row("claude"), QString("Not connected / Connect"));
        QCOMPARE(pane.row("codex"), QString("Not connected / Connect"));
        QVERIFY(HookInstaller::installClaude());
        // The change is made behind the model's back and reaches it through the event loop.
        // QTRY_COMPARE keeps that loop running and looks again until the row matches or time runs
        // out; a plain QCOMPARE would look too soon.
        QTRY_COMPARE(pane.row("claude"), QString("Connected / Disconnect"));
        write(Paths::claudeSettings(), read(Paths::claudeSettings()).replace("\"timeout\": 600", "\"timeout\": 300"));
        QTRY_COMPARE(pane.row("claude"), QString("Update needed / Update"));
        // The installer is called directly rather than through act(), so the model has to learn of
        // it from the files.
        QVERIFY(HookInstaller::upgradeClaude());
        QTRY_COMPARE(pane.row("claude"), QString("Connected / Disconnect"));
        QVERIFY(HookInstaller::installCodex(false)); // ~/.codex is made by it
        QTRY_COMPARE(pane.row("codex"), QString("Connected / Disconnect"));
        QVERIFY(HookInstaller::uninstallClaude());
        QTRY_COMPARE(pane.row("claude"), QString("Not connected / Connect"));
    }

    void openCodeAndCursorRowsShowWhenTheyCouldBeUsed()
    {
        // Claude and Codex have rows even with no folder of theirs present; the other two appear
        // once their configuration folders exist.
        Pane none;
        QCOMPARE(none.pane->rows().size(), 2);

        QVERIFY(QDir().mkpath(OpenCodePlugin::configDir()));
        QVERIFY(QDir().mkpath(TestHome::path() + "/.cursor"));
        Pane pane;
        QCOMPARE(pane.rows(), QStringList({"claude: Not connected / Connect", "codex: Not connected / Connect", "opencode: Not connected / Connect", "cursor: Not connected / Connect"}));
        QCOMPARE(pane.act("opencode"), QString("OpenCode plugin installed. Restart OpenCode sessions to load it."));
        QCOMPARE(pane.row("opencode"), QString("Plugin installed / Disconnect"));
        QCOMPARE(pane.act("cursor"),
                 QString("Cursor connected. Its agent now reports to the notch (restart Cursor if it doesn't)."));
        QCOMPARE(pane.row("cursor"), QString("Connected / Disconnect"));
        QCOMPARE(pane.act("opencode"), QString("OpenCode plugin removed."));
        QCOMPARE(pane.act("cursor"), QString("Cursor disconnected."));
        QCOMPARE(pane.row("cursor"), QString("Not connected / Connect"));
    }

    void answerFromNotchKeepsTheMarker()
    {
        const QString marker = Paths::answerFlag();
        // The test starts with the setting off and no marker, so a marker found later was made
        // after this line.
        Defaults::shared().set(Settings::answerFromNotch, false);
        QVERIFY(!QFile::exists(marker));

        // Showing the pane writes nothing.
        Pane pane;
        QVERIFY(!QFile::exists(marker));
        QCOMPARE(pane.pane->answerFromNotch(), false);
        pane.pane->setAnswerFromNotch(true);
        QVERIFY(QFile::exists(marker));
        // Any writer of the setting moves the marker while the pane shows.
        Defaults::shared().set(Settings::answerFromNotch, false);
        QVERIFY(!QFile::exists(marker));
        QCOMPARE(pane.pane->answerFromNotch(), false);
    }

    void cmuxPassword()
    {
        Pane pane;
        // The model reads the keyring on the work pool when it is built. Waiting here ends that
        // read before the saves below.
        WorkPool::shared()->waitForDone(); // the first read finds nothing
        {
            // A keyring of its own keeps the stored password out of pane.secrets, and being
            // declared before the model it outlives it.
            FakeSecrets stored;
            stored.cmux = "stored";
            AgentsPaneModel reading(pane.setup, Defaults::shared(), stored);
            QTRY_COMPARE(reading.cmuxPassword(), QString("stored"));
            // A keyring call can block, so it has to run on a worker thread; the fake notes a call
            // made on the main one.
            QVERIFY(!stored.calledOnMainThread);
        }

        // The trailing space is part of the password and must reach the keyring untrimmed.
        pane.pane->saveCmux("s3cret ");
        // Saving finishes on another thread and its toast comes later, so the test waits for the
        // spy's running total: 1, then 2, then 3.
        QTRY_COMPARE(pane.toasts->count(), 1);
        QCOMPARE(pane.toasts->last().at(0).toString(), QString("cmux password saved to your keyring."));
        QCOMPARE(pane.secrets.cmux, std::optional<QString>("s3cret "));

        pane.secrets.refuse = true;
        pane.pane->saveCmux("other");
        QTRY_COMPARE(pane.toasts->count(), 2);
        QCOMPARE(pane.toasts->last().at(0).toString(), QString("Couldn't save the cmux password to your keyring."));
        // A refused save leaves the earlier password in place.
        QCOMPARE(pane.secrets.cmux, std::optional<QString>("s3cret "));

        pane.secrets.refuse = false;
        pane.pane->saveCmux("");
        QTRY_COMPARE(pane.toasts->count(), 3);
        QCOMPARE(pane.toasts->last().at(0).toString(), QString("cmux password removed."));
        // Saving an empty password removes the entry; it doesn't store an empty string.
        QCOMPARE(pane.secrets.cmux, std::nullopt);
        QVERIFY(!pane.secrets.calledOnMainThread);
    }
};

HALVANE_TEST_MAIN(TestAgentsPane)
#include "tst_agentspane.moc"
