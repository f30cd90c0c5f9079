// The Claude Code and Cursor installers on real-world configuration files.
#include "Agents/Hooks/ConfigFile.h"
#include "Agents/Hooks/HookInstaller.h"
#include "Agents/Hooks/JsonTree.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"
#include "DiskOrder.h"
#include "SpoolFixture.h"
#include "TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using SpoolFixture::json;

namespace {

// Looked up as keys in the installed file by claudeRoundTrip, so spelling and case count: Cursor's
// matching events below start with a small letter.
const char* const claudeEvents[] = {"SessionStart", "SessionEnd", "UserPromptSubmit", "PreToolUse",
                                    "PostToolUse", "PermissionRequest", "Notification", "Stop"};
// All eight must hold our entry for Cursor to count as installed; cursorEntryMovesToTheEnd takes
// one away to show it.
const char* const cursorEvents[] = {"sessionStart", "sessionEnd", "beforeSubmitPrompt", "postToolUse",
                                    "afterShellExecution", "afterFileEdit", "afterAgentResponse", "stop"};

// A read that gives no value becomes "<missing>", the same word put takes for "no file". One
// comparison of bytes can then also check that a file is absent, while an empty file stays
// distinct as empty bytes.
QByteArray bytesOf(const QString& path) { return AtomicFile::read(path).value_or("<missing>"); }

// A missing or unparsable file gives an empty object, so lookups in it yield empty strings, zeros
// and empty arrays instead of failing here.
QJsonObject objectOf(const QString& path) { return QJsonDocument::fromJson(bytesOf(path)).object(); }

// Texts as Python's JSON reader reads them, each in a form two texts compare by: members in file
// order with any repeats, numbers as written. A text it refuses gives its complaint. One run
// for all, as starting Python is the slow part.
QList<QByteArray> pythonJson(const QList<QByteArray>& texts)
{
    // The two hooks keep what Python's own types would lose. With {"a":1,"a":[2]} a dict would
    // hold one "a", but the pairs come out as {"{}": [["a", {"#": "1"}], ["a", [{"#": "2"}]]]}.
    // Likewise 1.50e+3 stays that text and isn't turned into 1500.0.
    QStringList arguments{"-c", "import json, sys\n"
                                "number = lambda text: {'#': text}\n"
                                "for text in sys.argv[1:]:\n"
                                "    try:\n"
                                "        print(json.dumps(json.loads(text, object_pairs_hook=lambda pairs: {'{}': pairs},\n"
                                "                                    parse_int=number, parse_float=number)))\n"
                                "    except ValueError as error:\n"
                                "        print('not JSON:', error)"};
    // With -c, sys.argv[0] is "-c" itself, so the texts start at index 1, where the script begins
    // reading.
    for (const QByteArray& text : texts)
        arguments << QString::fromUtf8(text);
    QProcess python;
    python.start("python3", arguments);
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return {"python3 failed: " + python.readAllStandardError()};
    // json.dumps escapes line feeds inside strings and prints no others, so there is one line per
    // text, in the order given. Without trimmed, the last line feed would add an empty item to the
    // list.
    return python.readAllStandardOutput().trimmed().split('\n');
}

// Sets the starting state of a test. The backup goes too, or one left by an earlier row could pass
// for one made by the call being tested. For "<missing>" it stops before creating the parent
// folder.
void put(const QString& path, const QByteArray& bytes)
{
    // On a symbolic link this removes the link and leaves its target alone.
    QFile::remove(path);
    QFile::remove(ConfigFile::backupPath(path));
    if (bytes == "<missing>")
        return;
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY(AtomicFile::write(path, bytes));
}

// The exact command a fresh install must write: the hook's path in single quotes, a space, then
// the agent's name. Entries with another path can still be ours, as they are told by
// HookInstaller::marker.
QString hookCommand(const char* agent) { return "'" + Paths::hook() + "' " + agent; }

// Entries whose command is ours, per event.
int oursIn(const QJsonArray& entries)
{
    int count = 0;
    // contains gives a bool, so a match adds 1. An entry that isn't an object, or has no command,
    // reads as an empty string and adds 0.
    for (const QJsonValue& entry : entries)
        count += entry.toObject()["command"].toString().contains(HookInstaller::marker);
    return count;
}

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the one it is
// named after. The tests share the same settings paths on disk, so they begin by putting the file
// they need there, then call HookInstaller and compare the bytes, the parsed hooks and the backup.
// Claude's events hold groups with their entries in an inner "hooks" list; Cursor's events hold
// the entries directly.
class TestJsonHookInstallers : public QObject {
    Q_OBJECT

    QString settings() const { return Paths::claudeSettings(); }
    QString cursor() const { return HookInstaller::cursorHooksPath(); }

private slots:
    // Qt Test calls this once, before the first test function.
    void initTestCase() { Paths::ensureDirectories(); }

    void claudeRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::newRow("missing") << QByteArray("<missing>");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("other settings, keys unsorted")
            << json("{'model':'opus','permissions':{'allow':['Bash(npm test)'],'deny':[]},'env':{'B':'2','A':'1'},'cleanupPeriodDays':30.0}");
        // "SubagentStop" isn't among the events we add to, so its odd value must not stop the
        // install. The same string under "Stop" does, as claudeRefusesHooksItCantAddTo shows.
        QTest::newRow("the user's own hooks")
            << json("{'hooks':{'Stop':[{'hooks':[{'type':'command','command':'say done'}]}],"
                    "'PreToolUse':[{'matcher':'Bash','hooks':[{'type':'command','command':'./lint.sh','timeout':30}]}],"
                    "'SubagentStop':'not a list'},'theme':'dark'}");
        // Uninstall has to tell what it emptied from what was empty already: clearing out all
        // empty groups and lists would take these of the user's as well.
        QTest::newRow("the user's empty lists and groups")
            << json("{'hooks':{'PreCompact':[],'SubagentStop':[{'matcher':'x','hooks':[]}],"
                    "'Stop':[{'hooks':[]},{'hooks':[{'type':'command','command':'say done'}]}]},'model':'opus'}");
        // Install adds a group to this list, so uninstall must leave the key with its empty list
        // instead of dropping the event.
        QTest::newRow("the user's empty list under one of our events") << json("{'hooks':{'Stop':[]},'x':1}");
        QTest::newRow("the user's empty hooks") << json("{'hooks':{},'x':1}");
        // A reader that keeps one value per key would lose the others on writing, and the bytes
        // could not come back.
        QTest::newRow("repeated keys")
            << json("{'a':1,'a':[2],'hooks':{'Stop':[{'hooks':[{'type':'command','command':'say'}]}],'Stop':[]},"
                    "'hooks':{'x':1},'hooks':{}}");
        QTest::newRow("repeated event keys")
            << json("{'hooks':{'Stop':[{'hooks':[{'type':'command','command':'say'}]}],'Stop':[]}}");
        QTest::newRow("other things in an event's list") << json("{'hooks':{'Stop':[1,'two',{'hooks':[]},null,[]]}}");
        // Values that change when parsed and written again: 1.50e+3 would become 1500, -0 could
        // lose its sign, and the big number is past the largest signed 64-bit integer,
        // 9223372036854775807. The string mixes an escaped letter, an escaped slash and raw UTF-8
        // bytes, which must each stay in their own form.
        QTest::newRow("numbers and strings as written")
            << json("{'n':1.50e+3,'z':-0,'big':12345678901234567890,'s':'caf\\u00e9 \\'q\\' \\/ \xe6\x97\xa5'}");
    }

    // Takes each original through install, a second install and uninstall, checking the file after
    // each step.
    void claudeRoundTrip()
    {
        QFETCH(QByteArray, original);
        put(settings(), original);

        QVERIFY(HookInstaller::installClaude());
        QVERIFY(HookInstaller::claudeInstalled());
        // Kept for two later checks: the second install must leave these bytes, and Python reads
        // them at the end, when the file itself is back to the original.
        const QByteArray installed = bytesOf(settings());
        const QJsonObject hooks = objectOf(settings())["hooks"].toObject();
        for (const char* event : claudeEvents) {
            const QJsonArray groups = hooks[event].toArray();
            QVERIFY2(!groups.isEmpty(), event);
            const QJsonObject ours = groups.last().toObject(); // after the user's groups
            const QJsonObject entry = ours["hooks"].toArray().first().toObject();
            QCOMPARE(entry["command"].toString(), hookCommand("claude"));
            QCOMPARE(entry["type"].toString(), QString("command"));
            // PermissionRequest has its own long timeout; the other seven events get 5.
            QCOMPARE(entry["timeout"].toInt(), QByteArray(event) == "PermissionRequest" ? 600 : 5);
            // "Tool" matches PreToolUse and PostToolUse, so with PermissionRequest three events
            // need the matcher "*". For the other five a missing matcher reads as an empty string,
            // which equals QString().
            const bool tool = QByteArray(event).contains("Tool") || QByteArray(event) == "PermissionRequest";
            QCOMPARE(ours["matcher"].toString(), tool ? QString("*") : QString());
        }
        // A backup of what was there, only when something was there.
        QCOMPARE(bytesOf(ConfigFile::backupPath(settings())), original);

        // Install twice is install once, and writes nothing the second time.
        QVERIFY(HookInstaller::installClaude());
        QCOMPARE(bytesOf(settings()), installed);
        // A second backup here would replace the user's original with the file that already has
        // our hooks.
        QCOMPARE(bytesOf(ConfigFile::backupPath(settings())), original);

        QVERIFY(HookInstaller::uninstallClaude());
        QVERIFY(!HookInstaller::claudeInstalled());
        // The user's file byte for byte, and none where there was none; no backup is left where
        // there was none before the install.
        QCOMPARE(bytesOf(settings()), original);
        QVERIFY(!QFile::exists(ConfigFile::backupPath(settings())));
        // The installed text is also given to a reader that isn't Qt's, as QJsonDocument accepting
        // it doesn't show that other programs will.
        const QList<QByteArray> read = pythonJson({installed});
        QCOMPARE(read.size(), 1);
        QVERIFY2(!read.at(0).startsWith("not JSON"), read.at(0));
    }

    // What isn't shaped as Claude Code's hooks is the user's to fix: nothing is written.
    void claudeRefusesHooksItCantAddTo_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message"); // %1 stands for the file's path
        const QString notAnObject = "Couldn't add hooks to %1: its \"hooks\" isn't an object. Fix it and try again.";
        QTest::newRow("hooks a string") << json("{'model':'opus','hooks':'keep me'}") << notAnObject;
        QTest::newRow("hooks a list") << json("{'hooks':[]}") << notAnObject;
        QTest::newRow("an event a string") << json("{'hooks':{'Stop':'keep me'}}")
                                           << "Couldn't add hooks to %1: its \"Stop\" hooks aren't a list. Fix it and try again.";
        // "SessionStart" could take our group, yet "PreToolUse" can't, so the whole install must
        // be refused without writing the part that would have worked.
        QTest::newRow("an event an object") << json("{'hooks':{'SessionStart':[],'PreToolUse':{}}}")
                                            << "Couldn't add hooks to %1: its \"PreToolUse\" hooks aren't a list. Fix it and try again.";
    }

    // Install fails, but uninstall and upgrade succeed on the same file: it is valid JSON with
    // nothing of ours in it, so they have nothing to change.
    void claudeRefusesHooksItCantAddTo()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        put(settings(), file);
        const auto result = HookInstaller::installClaude();
        QVERIFY(!result);
        QCOMPARE(result.error().message, message.arg(settings()));
        QVERIFY(HookInstaller::uninstallClaude());
        QVERIFY(HookInstaller::upgradeClaude());
        QCOMPARE(bytesOf(settings()), file);
        // No backup either, so the refusal has to come before one is made.
        QVERIFY(!QFile::exists(ConfigFile::backupPath(settings())));
    }

    // Follows entries from an older install through install and then upgrade: install accepts them
    // as they are, and upgrade alone corrects their timeouts.
    void claudeKeepsOthersAndOldTimeoutsUntilUpgrade()
    {
        // Both old commands have other paths than the current hook, one quoted and one not, and
        // still count as ours. In PreToolUse ours shares a group with the user's entry, so a
        // change has to go by entry and not by group.
        put(settings(), json("{'hooks':{'PermissionRequest':[{'matcher':'*','hooks':[{'type':'command',"
                             "'command':'\\\"/old/path/brask-hook\\\" claude','timeout':60}]}],"
                             "'PreToolUse':[{'matcher':'*','hooks':[{'type':'command','command':'mine','timeout':1},"
                             "{'type':'command','command':'/old/brask-hook claude','timeout':9}]}]}}"));
        QVERIFY(HookInstaller::claudeNeedsUpgrade());
        QVERIFY(HookInstaller::installClaude());
        QJsonObject hooks = objectOf(settings())["hooks"].toObject();
        QCOMPARE(hooks["PermissionRequest"].toArray().size(), 1); // our old entry counts
        QCOMPARE(hooks["PermissionRequest"][0]["hooks"][0]["timeout"].toInt(), 60);
        // Still true, as install left the 60 in place.
        QVERIFY(HookInstaller::claudeNeedsUpgrade());

        // Taken after the install, so it includes the groups that install added. The upgrade's
        // backup must match this state, not the file the test started with.
        const QByteArray beforeUpgrade = bytesOf(settings());
        QVERIFY(HookInstaller::upgradeClaude());
        QVERIFY(!HookInstaller::claudeNeedsUpgrade());
        QCOMPARE(bytesOf(ConfigFile::backupPath(settings())), beforeUpgrade);
        hooks = objectOf(settings())["hooks"].toObject();
        QCOMPARE(hooks["PermissionRequest"][0]["hooks"][0]["timeout"].toInt(), 600);
        // Same group, two outcomes: the user's entry at index 0 keeps 1, while ours at index 1
        // goes from 9 to 5.
        QCOMPARE(hooks["PreToolUse"][0]["hooks"][0]["timeout"].toInt(), 1); // the user's
        QCOMPARE(hooks["PreToolUse"][0]["hooks"][1]["timeout"].toInt(), 5);
        // Nothing left to change: neither the file nor its backup is written.
        const QByteArray upgraded = bytesOf(settings());
        QVERIFY(HookInstaller::upgradeClaude());
        QCOMPARE(bytesOf(settings()), upgraded);
        QCOMPARE(bytesOf(ConfigFile::backupPath(settings())), beforeUpgrade);
    }

    void claudeNeedsUpgrade_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("needs");
        // %1 takes the timeout member with its leading comma, or nothing at all. replace changes
        // the array it is called on, so the rows work on copies of this one.
        const QByteArray entry = "{'hooks':{'PermissionRequest':[{'hooks':[{'command':'x/brask-hook claude'%1}]}]}}";
        QTest::newRow("300") << json(QByteArray(entry).replace("%1", ",'timeout':300")) << true;
        QTest::newRow("600") << json(QByteArray(entry).replace("%1", ",'timeout':600")) << false;
        // An entry of ours without a numeric timeout is not reported as old, whether the timeout
        // is absent or, as in the next row, text.
        QTest::newRow("no timeout") << json(QByteArray(entry).replace("%1", "")) << false;
        QTest::newRow("timeout as text") << json(QByteArray(entry).replace("%1", ",'timeout':'300'")) << false;
        QTest::newRow("someone else's") << json("{'hooks':{'PermissionRequest':[{'hooks':[{'command':'x','timeout':1}]}]}}") << false;
        // This query returns a plain bool, so an absent or unparsable file is simply "no upgrade
        // needed".
        QTest::newRow("missing") << QByteArray("<missing>") << false;
        QTest::newRow("not JSON") << QByteArray("{") << false;
    }

    void claudeNeedsUpgrade()
    {
        QFETCH(QByteArray, file);
        put(settings(), file);
        // QTEST compares with the current row's "needs" column, which is why that isn't fetched
        // above.
        QTEST(HookInstaller::claudeNeedsUpgrade(), "needs");
    }

    // Files with no JSON object to work on. "a list" is valid JSON of the wrong kind; the others
    // break the grammar.
    void claudeRefusesWhatIsntAnObject_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("broken") << QByteArray("{\"hooks\": ");
        QTest::newRow("a list") << QByteArray("[1, 2]");
        // JSON wants control characters inside strings escaped, in keys as well as in values. The
        // C++ compiler turns \t into a real tab here, which is the point of the row.
        QTest::newRow("a raw tab in a string") << QByteArray("{\"model\": \"a\tb\"}");
        QTest::newRow("a raw line feed in a key") << QByteArray("{\"a\nb\": 1}");
        QTest::newRow("an unknown escape") << QByteArray("{\"model\": \"\\x41\"}");
        // JSON needs a digit on both sides of the decimal point, so neither 1. nor .5 is a number.
        QTest::newRow("a number ending in a point") << QByteArray("{\"n\": 1.}");
        QTest::newRow("a number starting with a point") << QByteArray("{\"n\": [.5]}");
    }

    // Unlike a file whose hooks merely have the wrong shape, one that can't be parsed makes
    // uninstall and upgrade fail too, with the same message.
    void claudeRefusesWhatIsntAnObject()
    {
        QFETCH(QByteArray, file);
        put(settings(), file);
        // All three calls run, in this order, before the first pass of the loop, so the checks
        // after it cover what any of them might have written.
        for (const auto& result : {HookInstaller::installClaude(), HookInstaller::uninstallClaude(), HookInstaller::upgradeClaude()}) {
            QVERIFY(!result);
            QCOMPARE(result.error().message, "Couldn't parse " + settings() + ". Fix the JSON and try again.");
        }
        QCOMPARE(bytesOf(settings()), file);
        QVERIFY(!QFile::exists(ConfigFile::backupPath(settings())));
    }

    // Renaming a new file onto the link's own name would replace the link with a plain file and
    // leave the real one out of date, so the write has to go to the target.
    void claudeSettingsThroughALinkStayALink()
    {
        const QString real = TestHome::path() + "/dotfiles/claude-settings.json";
        QDir().mkpath(QFileInfo(real).path());
        // Clears the name, as QFile::link fails when something is already there.
        put(settings(), "<missing>");
        QVERIFY(AtomicFile::write(real, "{\"model\":\"opus\"}"));
        QVERIFY(QFile::link(real, settings()));
        QVERIFY(HookInstaller::installClaude());
        QVERIFY(QFileInfo(settings()).isSymLink());
        QVERIFY(bytesOf(real).contains(HookInstaller::marker.toUtf8()));
        QFile::remove(settings());
    }

    // "version" is what the installed file must say: 1 when we create it, otherwise the user's own
    // number, so 2 stays 2.
    void cursorRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<int>("version");
        QTest::newRow("missing") << QByteArray("<missing>") << 1;
        QTest::newRow("user hooks, version 2")
            << json("{'version':2,'hooks':{'stop':[{'command':'./audio.sh'}],'beforeShellExecution':[{'command':'./guard.sh'}]}}") << 2;
        QTest::newRow("the user's empty list")
            << json("{'version':1,'hooks':{'beforeShellExecution':[]}}") << 1;
    }

    void cursorRoundTrip()
    {
        QFETCH(QByteArray, original);
        QFETCH(int, version);
        put(cursor(), original);
        QVERIFY(!HookInstaller::cursorInstalled());

        QVERIFY(HookInstaller::installCursor());
        QVERIFY(HookInstaller::cursorInstalled());
        // Run twice on purpose: the count of exactly one entry of ours per event, below, then also
        // shows that nothing is added again.
        QVERIFY(HookInstaller::installCursor());
        const QJsonObject installed = objectOf(cursor());
        QCOMPARE(installed["version"].toInt(), version);
        for (const char* event : cursorEvents) {
            const QJsonArray entries = installed["hooks"][event].toArray();
            QCOMPARE(oursIn(entries), 1);
            QCOMPARE(entries.last()["command"].toString(), hookCommand("cursor"));
            QCOMPARE(entries.last()["timeout"].toInt(), 5);
        }
        // Both sides are true in the version 2 row, where the user's audio hook stays first, ahead
        // of ours. In the version 1 rows the first "stop" entry is ours, so both are false.
        QCOMPARE(installed["hooks"]["stop"][0]["command"].toString() == "./audio.sh", version == 2);

        QVERIFY(HookInstaller::uninstallCursor());
        QCOMPARE(bytesOf(cursor()), original); // byte for byte; no file where there was none
    }

    // When another entry has come after ours, install moves ours back to last instead of adding a
    // second: "stop" goes from [ours, later.sh] to [later.sh, ours].
    void cursorEntryMovesToTheEnd()
    {
        put(cursor(), "<missing>");
        QVERIFY(HookInstaller::installCursor());
        // Qt's JSON objects and arrays are copied as values, so a changed list has to be put back
        // into its parent, step by step, before the file is written.
        QJsonObject file = objectOf(cursor());
        QJsonObject hooks = file["hooks"].toObject();
        QJsonArray stop = hooks["stop"].toArray();
        stop.append(QJsonObject{{"command", "./later.sh"}});
        hooks["stop"] = stop;
        // Seven of eight events: not installed.
        QJsonObject partial = hooks;
        partial.remove("afterAgentResponse");
        file["hooks"] = partial;
        put(cursor(), QJsonDocument(file).toJson());
        QVERIFY(!HookInstaller::cursorInstalled());

        QVERIFY(HookInstaller::installCursor());
        const QJsonArray entries = objectOf(cursor())["hooks"].toObject()["stop"].toArray();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.first()["command"].toString(), QString("./later.sh"));
        QCOMPARE(entries.last()["command"].toString(), hookCommand("cursor"));
        QVERIFY(HookInstaller::cursorInstalled());
    }

    void cursorUninstallFromNothingCreatesNothing()
    {
        put(cursor(), "<missing>");
        // put leaves the folder in place, so it is removed here; uninstall must not bring it back.
        QDir(QFileInfo(cursor()).path()).removeRecursively();
        QVERIFY(HookInstaller::uninstallCursor());
        QVERIFY(!QFileInfo::exists(QFileInfo(cursor()).path()));
    }

    // Install and uninstall word their refusals differently. For uninstall the test fixes just the
    // beginning, up to the colon, and leaves the reason after it open.
    void cursorRefusesBadFiles()
    {
        put(cursor(), "[]");
        auto result = HookInstaller::installCursor();
        QVERIFY(!result);
        QCOMPARE(result.error().message, QString("~/.cursor/hooks.json isn't valid JSON, so it wasn't changed."));
        put(cursor(), "{\"hooks\":");
        result = HookInstaller::uninstallCursor();
        QVERIFY(!result);
        QVERIFY(result.error().message.startsWith("Couldn't parse " + cursor() + ": "));
        QCOMPARE(bytesOf(cursor()), QByteArray("{\"hooks\":"));
    }

    // A settings file far past what an agent writes (here 1 GB, sparse) is neither read nor
    // rewritten from a part: each change is refused in one sentence, and the file stays.
    void oversizedSettingsAreRefused_data()
    {
        QTest::addColumn<QString>("agent");
        for (const char* agent : {"claude", "cursor", "codex"})
            QTest::newRow(agent) << QString::fromLatin1(agent);
    }

    void oversizedSettingsAreRefused()
    {
        QFETCH(QString, agent);
        const QString path = agent == "claude" ? settings() : agent == "cursor" ? cursor()
                                                                                : Paths::codexConfig();
        put(path, "{}");
        // 2 to the power of 30, 1073741824 bytes, well past the 16 MB limit named in the message.
        constexpr qint64 size = 1LL << 30;
        // Growing the file this way writes no data: it keeps the "{}" at its start, and the rest
        // reads as zeros.
        QVERIFY(QFile::resize(path, size));
        // installCodex takes an argument, so it is wrapped to be callable like the other two. The
        // lambda captures nothing and so converts to the same plain function pointer type.
        const auto install = agent == "claude" ? HookInstaller::installClaude
            : agent == "cursor"                ? HookInstaller::installCursor
                                               : [] { return HookInstaller::installCodex(false); };
        const auto uninstall = agent == "claude" ? HookInstaller::uninstallClaude
            : agent == "cursor"                  ? HookInstaller::uninstallCursor
                                                 : HookInstaller::uninstallCodex;
        for (const auto& result : {install(), uninstall()}) {
            QVERIFY(!result);
            QCOMPARE(result.error().message,
                     "Couldn't read " + path + ": it is larger than 16 MB, far more than an agent's settings hold.");
        }
        // The size shows the file wasn't rewritten, without reading a gigabyte back.
        QCOMPARE(QFileInfo(path).size(), size);
        QVERIFY(!QFile::exists(ConfigFile::backupPath(path)));
        // put would clear the Claude and Cursor files for later tests, but no other test here
        // touches the Codex one.
        QFile::remove(path);
    }

    // The agent's own settings, and the backup of what they were, are on the disk before their
    // names point at them: a power cut leaves the old settings or the new ones.
    void settingsAreOnTheDiskBeforeTheyAreNamed()
    {
        // Starts from an existing file, as without one there would be no backup to check.
        put(settings(), json("{'model':'opus'}"));
        bool installed = false;
        // during returns the list of calls, so the install's own result comes out through the
        // captured variable.
        const QStringList calls = DiskOrder::during([&] { installed = bool(HookInstaller::installClaude()); });
        QVERIFY(installed);
        for (const QString& name : {QFileInfo(settings()).fileName(), QFileInfo(ConfigFile::backupPath(settings())).fileName()})
            QVERIFY2(DiskOrder::flushedBeforeNamed(calls, name), qPrintable(name + ": " + calls.join(", ")));
    }

    // Either sign is enough, the desktop entry or the ~/.cursor folder. Each is tried without the
    // other, so one can't hide that the other isn't noticed.
    void cursorAvailable()
    {
        QDir(TestHome::path() + "/.cursor").removeRecursively();
        QVERIFY(!HookInstaller::cursorAvailable());
        QDir().mkpath(TestHome::path() + "/.local/share/applications");
        // The header alone is enough: the entry needs no name or command to count.
        QVERIFY(AtomicFile::write(TestHome::path() + "/.local/share/applications/cursor.desktop", "[Desktop Entry]\n"));
        QVERIFY(HookInstaller::cursorAvailable());
        QFile::remove(TestHome::path() + "/.local/share/applications/cursor.desktop");
        QDir().mkpath(TestHome::path() + "/.cursor");
        QVERIFY(HookInstaller::cursorAvailable());
    }
};

// The .moc include after this is needed because a class with Q_OBJECT is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
HALVANE_TEST_MAIN(TestJsonHookInstallers)
#include "tst_jsonhookinstallers.moc"
