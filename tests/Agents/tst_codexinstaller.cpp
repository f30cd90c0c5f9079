// The Codex installer on real-world config.toml files, and the chain script run by zsh.
#include "Agents/Hooks/ConfigFile.h"
#include "Agents/Hooks/HookInstaller.h"
#include "HookFixture.h"
#include "SpoolFixture.h"
#include "TestHome.h"
#include "Unprivileged.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include <sys/stat.h>

using HookInstaller::CodexStatus;
Q_DECLARE_METATYPE(HookInstaller::CodexStatus)

namespace {

QByteArray bytesOf(const QString& path) { return AtomicFile::read(path).value_or("<missing>"); }

QString hooksJson() { return Paths::codexHome() + "/hooks.json"; }

void put(const QString& path, const QByteArray& bytes)
{
    for (const QString& file : {path, hooksJson()}) {
        QFile::remove(file);
        QFile::remove(ConfigFile::backupPath(file));
    }
    QFile::remove(HookInstaller::chainScriptPath());
    if (bytes == "<missing>")
        return;
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY(AtomicFile::write(path, bytes));
}

QString ourLine() { return "notify = [\"" + Paths::hook() + "\", \"codex\"]"; }

// Python's TOML and JSON readers, asked one file at a time by one Python for the whole run:
// starting an interpreter per check took most of this test's time.
std::unique_ptr<QProcess>& pythonProcess()
{
    static std::unique_ptr<QProcess> python;
    return python;
}

// Each question is a path and what to print of it: "notify" as json.dumps writes it ("null"
// when there is none), or "hooks" compact with sorted keys; each answer one line, or the
// reader's complaint.
QByteArray askPython(const QString& path, const char* what)
{
    std::unique_ptr<QProcess>& python = pythonProcess();
    if (!python) {
        python = std::make_unique<QProcess>();
        python->start("python3", {"-u", "-c", "import json, sys, tomllib\n"
                                              "for line in sys.stdin:\n"
                                              "    path, what = line.rstrip('\\n').split('\\t')\n"
                                              "    try:\n"
                                              "        with open(path, 'rb') as f:\n"
                                              "            d = tomllib.load(f) if path.endswith('.toml') else json.load(f)\n"
                                              "        print(json.dumps(d.get('notify')) if what == 'notify' else\n"
                                              "              json.dumps(d.get(what), sort_keys=True, separators=(',', ':')))\n"
                                              "    except Exception as e:\n"
                                              "        print('not readable: ' + repr(e))\n"});
    }
    python->write((path + u'\t' + QLatin1String(what) + u'\n').toUtf8());
    while (!python->canReadLine())
        if (!python->waitForReadyRead(20000))
            return "Python didn't answer: " + python->readAllStandardError();
    return python->readLine().trimmed();
}

void stopPython()
{
    if (std::unique_ptr<QProcess>& python = pythonProcess()) {
        python->closeWriteChannel();
        python->waitForFinished(20000);
        python.reset();
    }
}

// The file as Python's TOML reader reads it: its top-level notify as JSON ("null" when there is
// none), or the reader's complaint.
QByteArray tomlNotify(const QString& path) { return askPython(path, "notify"); }

// The hooks of a file as Python reads it (TOML or JSON), as compact JSON with sorted keys.
QByteArray pythonHooks(const QString& path) { return askPython(path, "hooks"); }

// What Codex accepts of a command hook's timeout, in seconds: at least 1, and for SessionEnd at
// most 3 (Codex cuts a longer one to 3 and warns about it in every session).
bool codexAccepts(const QString& event, int timeout)
{
    return timeout >= 1 && (event != "SessionEnd" || timeout <= 3);
}

// The timeout we ask of each event: the permission request waits for the user; the rest only
// drop an event into the spool.
int ourTimeout(const QString& event)
{
    return event == "PermissionRequest" ? 600 : event == "SessionEnd" ? 3
                                                                      : 5;
}

// Whether the hooks Python read hold ours last for every event the notch follows, after the
// user's own Stop group when there is one, each within what Codex accepts. Says what differs.
QString oursAreLast(const QByteArray& read, const QByteArray& userStop)
{
    const QJsonObject hooks = QJsonDocument::fromJson(read).object();
    const QStringList tools{"PreToolUse", "PostToolUse", "PermissionRequest"};
    for (const QString& event : tools + QStringList{"SessionStart", "SessionEnd", "UserPromptSubmit", "Stop"}) {
        if (!codexAccepts(event, ourTimeout(event)))
            return event + ": Codex doesn't accept a timeout of " + QString::number(ourTimeout(event));
        QJsonObject group{{"hooks", QJsonArray{QJsonObject{{"type", "command"}, {"command", "'" + Paths::hook() + "' codex"}, {"timeout", ourTimeout(event)}}}}};
        if (tools.contains(event))
            group.insert("matcher", "*");
        const QJsonArray groups = hooks[event].toArray();
        if (groups.isEmpty() || groups.last().toObject() != group)
            return event + ": " + QString::fromUtf8(read);
    }
    const QJsonArray stop = hooks["Stop"].toArray();
    if (!userStop.isEmpty() && (stop.size() != 2 || stop.first().toObject() != QJsonDocument::fromJson(userStop).object()))
        return "the user's Stop: " + QString::fromUtf8(read);
    return {};
}

QByteArray jsonList(const QStringList& strings)
{
    // Python's json.dumps spacing, with every character outside ASCII escaped.
    QByteArray out = "[";
    for (const QString& string : strings) {
        if (out.size() > 1)
            out += ", ";
        out += '"';
        for (const QChar c : string) {
            if (c == u'"' || c == u'\\')
                out += '\\' + QByteArray(1, char(c.unicode()));
            else if (c == u'\n')
                out += "\\n";
            else if (c.unicode() < 0x20 || c.unicode() > 0x7e)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toLatin1();
            else
                out += char(c.unicode());
        }
        out += '"';
    }
    return out + "]";
}

} // namespace

class TestCodexInstaller : public QObject {
    Q_OBJECT

    QString config() const { return Paths::codexConfig(); }

private slots:
    void initTestCase() { HookFixture::pretendRunning(); }
    void cleanupTestCase() { stopPython(); }

    void installsAndGivesBackTheFile_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::newRow("missing") << QByteArray("<missing>");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("settings and tables") << QByteArray("model = \"o3\" # fast\n\n[profiles.deep]\nmodel = \"o3-pro\"\n");
        QTest::newRow("notify under a table header")
            << QByteArray("# mine\n[tui]\nnotify = [\"notify-send\", \"Codex\"]\n");
        QTest::newRow("starts with a blank line, no final line feed") << QByteArray("\nmodel = \"x\"");
        QTest::newRow("Windows line ends") << QByteArray("model = \"x\"\r\n[a]\r\nb = 1\r\n");
        QTest::newRow("a table's notify naming the chain script")
            << QByteArray("[profiles.x]\nnotify = [\"/opt/codex-notify-chain\"]\n");
        QTest::newRow("a table's notify naming the hook")
            << QByteArray("[tui]\nnotify = [\"/usr/local/bin/brask-hook\", \"codex\"]\n");
        QTest::newRow("nested array lines at the top")
            << QByteArray("matrix = [\n  [1, 2],\n  [3],\n]\n[tui]\nnotify = [\"notify-send\"]\n");
        QTest::newRow("notify lines inside multi-line strings")
            << QByteArray("doc = \"\"\"\nnotify = [\"x\"]\n[fake]\n\"\"\"\nlit = '''\n]notify = 1'''\n");
    }

    void installsAndGivesBackTheFile()
    {
        QFETCH(QByteArray, original);
        put(config(), original);
        QCOMPARE(HookInstaller::codexStatus(), CodexStatus::notInstalled());

        QVERIFY(HookInstaller::installCodex(false));
        QCOMPARE(HookInstaller::codexStatus(), CodexStatus::installed());
        const QByteArray body = original == "<missing>" ? QByteArray() : original;
        QCOMPARE(bytesOf(config()), "# Added by Halvane: tells the notch when Codex finishes a turn.\n" + ourLine().toUtf8() + "\n\n" + body);
        QCOMPARE(bytesOf(ConfigFile::backupPath(config())), original);
        QCOMPARE(tomlNotify(config()), jsonList({Paths::hook(), "codex"}));

        const QByteArray installed = bytesOf(config());
        QVERIFY(HookInstaller::installCodex(true)); // installed: nothing is written
        QCOMPARE(bytesOf(config()), installed);
        QCOMPARE(bytesOf(ConfigFile::backupPath(config())), original);

        QVERIFY(HookInstaller::uninstallCodex());
        QCOMPARE(bytesOf(config()), original); // byte for byte, and no file where there was none
        // Nor a backup, but where the user's own file names our hook or chain script: that is
        // read as a file an older version wrote without a record, which is given back through
        // an edit, and every edit of a user's file leaves a copy of what it held.
        if (ConfigFile::holdsOurs(original))
            QCOMPARE(bytesOf(ConfigFile::backupPath(config())), installed);
        else
            QVERIFY(!QFile::exists(ConfigFile::backupPath(config())));
        QCOMPARE(HookInstaller::codexStatus(), CodexStatus::notInstalled());

        // Nothing of ours left: uninstalling again leaves the user's file alone.
        QVERIFY(HookInstaller::uninstallCodex());
        QCOMPARE(bytesOf(config()), original);
    }

    void chainsAnotherNotifyCommand_data()
    {
        QTest::addColumn<QByteArray>("before"); // top-level text above it
        QTest::addColumn<QByteArray>("entry"); // the user's notify entry, as it stands
        QTest::addColumn<QStringList>("arguments"); // as the chain script passes them
        QTest::newRow("two arguments") << QByteArray() << QByteArray("notify = [\"%1/mine.sh\", \"--flag\", \"it's mine\"]")
                                       << QStringList{"--flag", "it's mine"};
        QTest::newRow("indented, single quotes, escapes")
            << QByteArray() << QByteArray("  notify = ['%1/mine.sh', \"say \\\"hi\\\" \\\\o/ caf\\u00e9\"]\t")
            << QStringList{"say \"hi\" \\o/ café"};
        QTest::newRow("quoted key") << QByteArray() << QByteArray("\"notify\" = [\"%1/mine.sh\"]") << QStringList{};
        QTest::newRow("single-quoted key") << QByteArray() << QByteArray("'notify' = ['%1/mine.sh']") << QStringList{};
        QTest::newRow("naming brask-hook") << QByteArray()
                                           << QByteArray("notify = [\"%1/mine.sh\", \"--after\", \"brask-hook\"]")
                                           << QStringList{"--after", "brask-hook"};
        QTest::newRow("naming the chain script")
            << QByteArray() << QByteArray("notify = [\"%1/mine.sh\", \"codex-notify-chain\"] # not ours")
            << QStringList{"codex-notify-chain"};
        QTest::newRow("multi-line array")
            << QByteArray() << QByteArray("notify = [\n  \"%1/mine.sh\",\n  \"--flag\",\n  \"done\"]")
            << QStringList{"--flag", "done"};
        QTest::newRow("brackets in strings, comments, a final comma")
            << QByteArray() << QByteArray("notify = [ # mine\n  '%1/mine.sh', \"[x]\", # a flag\n  \"a]b\",\n] # end")
            << QStringList{"[x]", "a]b"};
        QTest::newRow("multi-line strings")
            << QByteArray() << QByteArray("notify = [\"\"\"\n%1/mine.sh\"\"\", '''two\n[lines]''']")
            << QStringList{"two\n[lines]"};
        QTest::newRow("below nested array lines")
            << QByteArray("matrix = [\n  [1, 2],\n  [3],\n]\n") << QByteArray("notify = [\"%1/mine.sh\"]") << QStringList{};
    }

    void chainsAnotherNotifyCommand()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, entry);
        QFETCH(QStringList, arguments);
        entry.replace("%1", TestHome::path().toUtf8());
        const QByteArray original = "model = \"o3\"\n" + before + entry + "\n\n[tui]\n" + entry + "\n";
        put(config(), original);
        QCOMPARE(tomlNotify(config()), jsonList(QStringList{TestHome::path() + "/mine.sh"} + arguments));
        // The user's command: writes its arguments, one a line, beside itself.
        const QString mine = TestHome::path() + "/mine.sh";
        QVERIFY(AtomicFile::write(mine, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/mine.out\"\nexit 3\n", 0755));

        // Not ours, at the top or in a table: uninstalling takes nothing out.
        QVERIFY(HookInstaller::uninstallCodex());
        QCOMPARE(bytesOf(config()), original);

        const QString trimmed = QString::fromUtf8(entry).trimmed();
        QCOMPARE(HookInstaller::codexStatus(), CodexStatus::conflict(trimmed));
        const auto refused = HookInstaller::installCodex(false);
        QVERIFY(!refused);
        QCOMPARE(refused.error().message,
                 "Codex already has `" + trimmed + "`. Use “Chain with existing” to keep it and add Halvane.");
        QCOMPARE(bytesOf(config()), original);

        QVERIFY(HookInstaller::installCodex(true));
        QCOMPARE(HookInstaller::codexStatus(), CodexStatus::installed());
        QByteArray commented;
        for (const QByteArray& line : entry.split('\n'))
            commented += "# halvane-original: " + line + "\n";
        const QByteArray chained = "# Added by Halvane: runs your notify command, then tells the notch.\n" + commented
            + "notify = [\"" + HookInstaller::chainScriptPath().toUtf8() + "\"]";
        // Only the top-level entry: a table's own notify stays.
        QCOMPARE(bytesOf(config()), "model = \"o3\"\n" + before + chained + "\n\n[tui]\n" + entry + "\n");
        QCOMPARE(tomlNotify(config()), jsonList({HookInstaller::chainScriptPath()}));

        // The chain script runs the user's command, then the hook, and exits with the user's status.
        SpoolFixture::clearFolders();
        QProcess chain;
        chain.start(HookInstaller::chainScriptPath(), {"{\"type\":\"agent-turn-complete\"}"});
        QVERIFY(chain.waitForFinished(20000));
        QCOMPARE(chain.exitCode(), 3);
        QCOMPARE(bytesOf(TestHome::path() + "/mine.out"),
                 (arguments + QStringList{"{\"type\":\"agent-turn-complete\"}"}).join('\n').toUtf8() + "\n");
        const QStringList events = HookFixture::events();
        QCOMPARE(events.size(), 1);
        QFile event(Paths::events() + "/" + events.first());
        QVERIFY(event.open(QIODevice::ReadOnly));
        const QJsonObject object = QJsonDocument::fromJson(event.readAll()).object();
        QCOMPARE(object["agent"].toString(), QString("codex"));
        QCOMPARE(object["payload"]["type"].toString(), QString("agent-turn-complete"));

        QVERIFY(HookInstaller::uninstallCodex());
        QCOMPARE(bytesOf(config()), original);
        QVERIFY(!QFile::exists(HookInstaller::chainScriptPath()));
    }
    // Codex's hooks go where the user keeps theirs, and come out again leaving every byte of the
    // user's files as it was.
    void hooksRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("json"); // hooks.json
        QTest::addColumn<bool>("inConfig"); // ours in config.toml, else in hooks.json
        QTest::addColumn<QByteArray>("userStop"); // the user's Stop group, as Python reads it

        const QByteArray stopTables = "[[hooks.Stop]]\n[[hooks.Stop.hooks]]\ntype = \"command\"\ncommand = \"say done\" # aloud\ntimeout = 30\n";
        const QByteArray userStop = R"({"hooks":[{"command":"say done","timeout":30,"type":"command"}]})";
        QTest::newRow("no hooks yet: hooks.json is made and goes again")
            << QByteArray("model = \"o3\"\n") << QByteArray("<missing>") << false << QByteArray();
        QTest::newRow("the user's own hooks.json, as they wrote it")
            << QByteArray("<missing>")
            << QByteArray("{\"hooks\": {\"Stop\": [{\"hooks\": [{\"type\": \"command\", \"command\": \"say done\", \"timeout\": 30}]}],\n\t\"PreCompact\": []}}")
            << false << userStop;
        QTest::newRow("hooks.json with an empty list of an event we use")
            << QByteArray("") << QByteArray("{\n  \"hooks\": {\n    \"PermissionRequest\": []\n  },\n  \"x\": 1\n}\n") << false << QByteArray();
        QTest::newRow("config.toml's hook tables")
            << "model = \"o3\"\n\n" + stopTables << QByteArray("<missing>") << true << userStop;
        QTest::newRow("config.toml's hook tables under [hooks], no final line feed")
            << "# mine\n[hooks]\n\n" + stopTables.chopped(1) << QByteArray("<missing>") << true << userStop;
        QTest::newRow("config.toml's hooks written inline can't take tables: hooks.json")
            << QByteArray("[hooks]\nPermissionRequest = [{ hooks = [{ type = \"command\", command = \"x\" }] }]\n")
            << QByteArray("<missing>") << false << QByteArray();
    }

    void hooksRoundTrip()
    {
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, json);
        QFETCH(bool, inConfig);
        QFETCH(QByteArray, userStop);
        put(this->config(), config);
        if (json != "<missing>")
            QVERIFY(AtomicFile::write(hooksJson(), json));
        QVERIFY(!HookInstaller::codexHooksInstalled());

        QVERIFY(HookInstaller::installCodex(false));
        QVERIFY(HookInstaller::codexHooksInstalled());
        QCOMPARE(HookInstaller::codexHooksFile(), inConfig ? this->config() : hooksJson());
        if (inConfig) {
            QCOMPARE(bytesOf(hooksJson()), json);
            QCOMPARE(oursAreLast(pythonHooks(this->config()), userStop), QString());
        } else {
            QVERIFY(!bytesOf(this->config()).contains("[[hooks."));
            QCOMPARE(oursAreLast(pythonHooks(hooksJson()), userStop), QString());
            QCOMPARE(tomlNotify(this->config()), jsonList({Paths::hook(), "codex"}));
        }
        const QByteArray installed = bytesOf(this->config());
        QVERIFY(HookInstaller::installCodex(false)); // in place: nothing is written
        QCOMPARE(bytesOf(this->config()), installed);

        QVERIFY(HookInstaller::uninstallCodex());
        QVERIFY(!HookInstaller::codexHooksInstalled());
        QCOMPARE(bytesOf(this->config()), config); // no file where there was none
        QCOMPARE(bytesOf(hooksJson()), json);
    }

    // Hooks an older version wrote, with a SessionEnd timeout Codex cuts and warns about in every
    // session: they ask for an update, and the next install brings ours to what Codex accepts,
    // where they stand, and leaves the user's hooks as they were.
    void hooksOfAnOlderVersionAreBroughtUpToDate_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("inConfig");
        QTest::addColumn<QByteArray>("userStop"); // the user's Stop group, as Python reads it
        QTest::newRow("hooks.json") << QByteArray("model = \"o3\"\n") << false << QByteArray();
        QTest::newRow("config.toml's hook tables")
            << QByteArray("model = \"o3\"\n\n[[hooks.Stop]]\n[[hooks.Stop.hooks]]\ntype = \"command\"\ncommand = \"say done\"\ntimeout = 30\n")
            << true << QByteArray(R"({"hooks":[{"command":"say done","timeout":30,"type":"command"}]})");
    }

    void hooksOfAnOlderVersionAreBroughtUpToDate()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, inConfig);
        QFETCH(QByteArray, userStop);
        put(this->config(), config);
        QVERIFY(HookInstaller::installCodex(false));
        const QString file = HookInstaller::codexHooksFile();
        QCOMPARE(file, inConfig ? this->config() : hooksJson());
        // What the user wrote after our block since stays after it.
        const QByteArray after = inConfig ? QByteArray("\n[profiles.deep]\nmodel = \"o3-pro\"\n") : QByteArray();
        const QByteArray current = bytesOf(file) + after;
        // As the version before wrote them: SessionEnd's is the only timeout of 3 here.
        QByteArray older = current;
        older.replace(inConfig ? "timeout = 3\n" : "\"timeout\": 3\n", inConfig ? "timeout = 5\n" : "\"timeout\": 5\n");
        QVERIFY(older != current);
        QVERIFY(AtomicFile::write(file, older));
        QVERIFY(HookInstaller::codexHooksInstalled());
        QVERIFY(HookInstaller::codexHooksNeedUpdate());

        QVERIFY(HookInstaller::installCodex(false));
        QVERIFY(!HookInstaller::codexHooksNeedUpdate());
        QCOMPARE(bytesOf(file), current);
        QCOMPARE(bytesOf(ConfigFile::backupPath(file)), older);
        QCOMPARE(oursAreLast(pythonHooks(file), userStop), QString());

        QVERIFY(HookInstaller::installCodex(false)); // up to date: nothing is written
        QCOMPARE(bytesOf(file), current);
    }

    void chainScriptText()
    {
        const QByteArray expected = "#!/bin/zsh\n"
                                    "# Written by Halvane. Codex allows one notify command, so this runs yours, then Halvane's.\n"
                                    "# Codex passes the event JSON as the last argument.\n"
                                    "json=\"${@[-1]}\"\n"
                                    "'/usr/bin/notify' 'it'\\''s' \"$json\"\n"
                                    "rc=$?\n"
                                    "'"
            + Paths::hook().toUtf8() + "' codex \"$json\"\n"
                                       "exit $rc\n";
        QCOMPARE(HookInstaller::chainScript({"/usr/bin/notify", "it's"}), expected);
    }

    void unreadableCommandsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("message"); // %1 stands for the file's path
        const QString notToml = "Couldn't read line 2 of %1 as TOML, so it wasn't changed.";
        QTest::newRow("empty list") << QByteArray("notify = []") << "Can't read the command in `notify = []` in %1.";
        QTest::newRow("a string") << QByteArray("notify = \"notify-send\"")
                                  << "Can't read the command in `notify = \"notify-send\"` in %1.";
        QTest::newRow("a number in the list") << QByteArray("notify = [\"a\", 1]")
                                              << "Can't read the command in `notify = [\"a\", 1]` in %1.";
        QTest::newRow("a dotted key") << QByteArray("notify.x = [\"a\"]") << "Can't read the command in `notify.x = [\"a\"]` in %1.";
        QTest::newRow("no equals sign") << QByteArray("notify") << notToml;
        QTest::newRow("unclosed list") << QByteArray("notify = [\"a\",\n") << notToml;
        QTest::newRow("unclosed string") << QByteArray("notify = [\"a]") << notToml;
        QTest::newRow("unclosed multi-line string") << QByteArray("notify = ['''a]\n") << notToml;
        QTest::newRow("a bad escape") << QByteArray("notify = [\"\\q\"]") << notToml;
        QTest::newRow("two values on a line") << QByteArray("notify = [\"a\"] [\"b\"]") << notToml;
        QTest::newRow("a lone carriage return") << QByteArray("notify = [\"a\"]\r[b]") << notToml;
    }

    void unreadableCommandsAreRefused()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, message);
        message = message.arg(config());
        const QByteArray original = "a = 1\n" + line + "\n";
        put(config(), original);
        const auto result = HookInstaller::installCodex(true);
        QVERIFY(!result);
        QCOMPARE(result.error().message, message);
        QCOMPARE(bytesOf(config()), original);
        QVERIFY(!QFile::exists(HookInstaller::chainScriptPath()));
        QVERIFY(!QFile::exists(ConfigFile::backupPath(config())));
        // What can't be read as TOML isn't taken apart by uninstalling either.
        if (message.startsWith("Couldn't read")) {
            const auto removed = HookInstaller::uninstallCodex();
            QVERIFY(!removed);
            QCOMPARE(removed.error().message, message);
            QCOMPARE(bytesOf(config()), original);
        }
    }
    void statusText_data()
    {
        QTest::addColumn<CodexStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("installed") << CodexStatus::installed() << "installed";
        QTest::newRow("not installed") << CodexStatus::notInstalled() << "notInstalled";
        QTest::newRow("conflict") << CodexStatus::conflict("notify = [\"a\\b\", \"c\"]")
                                  << "conflict(\"notify = [\\\"a\\\\b\\\", \\\"c\\\"]\")";
    }

    void statusText()
    {
        QFETCH(CodexStatus, status);
        QTEST(status.description(), "text");
    }

    // A file that can't be read is never replaced by our lines alone.
    void unreadableFileIsLeftAlone()
    {
        HALVANE_AS_UNPRIVILEGED_USER();
        put(config(), "model = \"x\"\n");
        ::chmod(QFile::encodeName(config()).constData(), 0);
        QVERIFY(!QFile(config()).open(QIODevice::ReadOnly));
        QVERIFY(!HookInstaller::installCodex(false));
        ::chmod(QFile::encodeName(config()).constData(), 0644);
        QCOMPARE(bytesOf(config()), QByteArray("model = \"x\"\n"));
    }

    void notUtf8IsLeftAlone()
    {
        put(config(), "model = \"\xff\"\n");
        const auto result = HookInstaller::installCodex(false);
        QVERIFY(!result);
        QCOMPARE(bytesOf(config()), QByteArray("model = \"\xff\"\n"));
    }
};

HALVANE_TEST_MAIN(TestCodexInstaller)
#include "tst_codexinstaller.moc"
