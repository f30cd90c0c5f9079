// Taking the hooks out gives the user's files back byte for byte, whatever installs and upgrades
// came before: each agent's folder is compared whole before the first install and after the
// uninstall, with the user's own file and without one, the older versions' files included.
#include "Agents/Hooks/ConfigFile.h"
#include "Agents/Hooks/HookInstaller.h"
#include "Agents/Hooks/OpenCodePlugin.h"
#include "CLI/RunBinary.h"
#include "Support/Paths.h"
#include "TestHome.h"

#include <QDirIterator>

#include <functional>

namespace {

using Snapshot = QMap<QString, QByteArray>; // path under the agent's folder -> bytes, "<dir>" for a folder

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Everything in `folder`, the backups of the agents' files included: a round trip leaves none
// where there was none.
Snapshot snapshot(const QString& folder)
{
    Snapshot files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(folder.size()), it.fileInfo().isDir() ? QByteArray("<dir>") : bytesOf(path));
    }
    return files;
}

// Changes the bytes of a file as an older version wrote it.
void age(const QString& path, const QByteArray& from, const QByteArray& to)
{
    const QByteArray bytes = bytesOf(path);
    QVERIFY2(bytes.contains(from), bytes.constData());
    put(path, QByteArray(bytes).replace(from, to));
}

struct Agent {
    QString folder; // the agent's own folder, which the agent makes
    QString file; // the user's file there, or "" for none to give
    QByteArray own; // the user's own file, written unlike we would write it
    std::function<Result<void>()> install;
    std::function<Result<void>()> uninstall;
    // The files as an older version left them.
    std::function<void()> older;
    std::function<Result<void>()> upgrade;
};

Agent agent(const QString& name)
{
    const QString home = TestHome::path();
    if (name == "claude")
        return {home + "/.claude", Paths::claudeSettings(),
                "{\"model\":\"opus\",  \"hooks\":{\"Stop\":[ ]},\n\"env\":{\"A\":\"1\"}}",
                [] { return HookInstaller::installClaude(); }, [] { return HookInstaller::uninstallClaude(); },
                [] { age(Paths::claudeSettings(), "\"timeout\": 600", "\"timeout\": 30"); },
                [] { return HookInstaller::upgradeClaude(); }};
    if (name == "codex hooks.json")
        return {home + "/.codex", home + "/.codex/hooks.json",
                "{\"hooks\":{\"Stop\":[{\"hooks\":[{\"type\":\"command\",\"command\":\"say done\"}]}]}}",
                [] { return HookInstaller::installCodex(false); }, [] { return HookInstaller::uninstallCodex(); },
                [home] { age(home + "/.codex/hooks.json", "\"timeout\": 3\n", "\"timeout\": 5\n"); },
                [] { return HookInstaller::installCodex(false); }};
    if (name == "codex config.toml")
        return {home + "/.codex", Paths::codexConfig(), "model = \"o3\"\n# mine\r\n[tools]\nweb = true",
                [] { return HookInstaller::installCodex(false); }, [] { return HookInstaller::uninstallCodex(); },
                [home] { age(home + "/.codex/hooks.json", "\"timeout\": 3\n", "\"timeout\": 5\n"); },
                [] { return HookInstaller::installCodex(false); }};
    if (name == "codex chained")
        return {home + "/.codex", Paths::codexConfig(), "notify = [ 'notify-send', \"Codex\" ]  \nmodel = \"o3\"\n",
                [] { return HookInstaller::installCodex(true); }, [] { return HookInstaller::uninstallCodex(); },
                [home] { age(home + "/.codex/hooks.json", "\"timeout\": 3\n", "\"timeout\": 5\n"); },
                [] { return HookInstaller::installCodex(true); }};
    if (name == "cursor")
        return {home + "/.cursor", HookInstaller::cursorHooksPath(), "{\"version\":1,\"hooks\":{\"stop\":[{\"command\":\"say\"}]}}",
                [] { return HookInstaller::installCursor(); }, [] { return HookInstaller::uninstallCursor(); },
                [] { age(HookInstaller::cursorHooksPath(), "\"timeout\": 5", "\"timeout\": 10"); },
                [] { return HookInstaller::installCursor(); }};
    return {OpenCodePlugin::configDir(), OpenCodePlugin::configDir() + "/opencode.json", "{\"theme\":\"x\"}",
            [] { return OpenCodePlugin::install(); }, [] { return OpenCodePlugin::uninstall(); },
            [] { put(OpenCodePlugin::pluginFile(), "// an older plug-in\n"); }, [] { return OpenCodePlugin::install(); }};
}

} // namespace

class TestHookRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        for (const char* folder : {".claude", ".codex", ".cursor", ".config/opencode", ".halvane"})
            QDir(TestHome::path() + "/" + folder).removeRecursively();
    }

    void uninstallGivesTheFilesBack_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<bool>("own"); // the user's own file is there before the first install
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("backup"); // a backup from an earlier install is there too
        for (const char* name : {"claude", "codex hooks.json", "codex config.toml", "codex chained", "cursor", "opencode"}) {
            for (const bool own : {false, true}) {
                if (QString(name) == "codex chained" && !own)
                    continue; // a chain needs the user's notify command
                for (const char* steps : {"install", "install, install", "older version's install, upgrade",
                                          "older version's install, install, install"}) {
                    // The plug-in's folder an older version made can't be told from one of the user's.
                    if (QString(name) == "opencode" && QString(steps).startsWith("older"))
                        continue;
                    QTest::addRow("%s, %s, %s", name, own ? "the user's file" : "no file", steps) << name << own << steps << false;
                }
                // A backup of an earlier install stands beside the user's file, and stays as it was.
                if (own && QString(name) != "opencode")
                    QTest::addRow("%s, the user's file and a backup, install", name) << name << own << QString("install") << true;
            }
        }
    }

    void uninstallGivesTheFilesBack()
    {
        QFETCH(QString, agent);
        QFETCH(bool, own);
        QFETCH(QString, steps);
        QFETCH(bool, backup);
        const Agent a = ::agent(agent);
        QDir().mkpath(a.folder);
        if (own)
            put(a.file, a.own);
        if (backup)
            put(a.file + ".halvane-backup", "an earlier copy\n");
        const Snapshot before = snapshot(a.folder);

        QVERIFY(a.install());
        if (steps.startsWith("older")) {
            // An older version kept no record of what the files held before it.
            QFile::remove(Paths::root() + "/config-originals.json");
            a.older();
        }
        for (const QString& step : steps.split(", ").mid(1))
            QVERIFY(step == "upgrade" ? a.upgrade() : a.install());
        QVERIFY(bytesOf(a.file).contains("brask-hook") || bytesOf(a.file).contains("codex-notify-chain")
                || QFile::exists(OpenCodePlugin::pluginFile()));
        QVERIFY(a.uninstall());

        const Snapshot after = snapshot(a.folder);
        QCOMPARE(after.keys(), before.keys());
        for (const QString& path : before.keys())
            QCOMPARE(after.value(path), before.value(path));
    }

    // The exact road a user took: `--install-hooks codex`, an older version's SessionEnd wait,
    // the same install again to bring it up to date, `--uninstall-hooks codex`.
    void codexUpgradedThroughTheCommandLine_data()
    {
        QTest::addColumn<QByteArray>("hooks"); // the user's hooks.json; empty: none
        QTest::newRow("no hooks.json") << QByteArray();
        QTest::newRow("the user's hooks.json") << QByteArray("{ \"hooks\": { \"Stop\": [] } }\n");
    }

    void codexUpgradedThroughTheCommandLine()
    {
        QFETCH(QByteArray, hooks);
        QTemporaryDir home;
        const QString file = home.path() + "/.codex/hooks.json";
        QDir().mkpath(home.path() + "/.codex");
        if (!hooks.isEmpty())
            put(file, hooks);
        QCOMPARE(runBinary({"--install-hooks", "codex"}, home.path()).status, 0);
        QFile::remove(home.path() + "/.halvane/config-originals.json");
        age(file, "\"timeout\": 3\n", "\"timeout\": 5\n");
        QCOMPARE(runBinary({"--install-hooks", "codex"}, home.path()).status, 0);
        QVERIFY(bytesOf(file).contains("\"timeout\": 3\n"));
        QCOMPARE(runBinary({"--uninstall-hooks", "codex"}, home.path()).status, 0);
        QCOMPARE(bytesOf(file), hooks.isEmpty() ? QByteArray("<missing>") : hooks);
        QCOMPARE(bytesOf(home.path() + "/.codex/config.toml"), QByteArray("<missing>"));
    }

    // The record of what the agents' files held is read within its bound: one far too large, or
    // one that isn't a record at all, is kept aside as it was, never written over, and the
    // install records anew, so the uninstall still gives the user's file back.
    void recordThatCantBeReadIsKeptAside_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("far too large") << ConfigFile::RecordMaxBytes + 1 << QByteArray("{\"/a\": null}");
        QTest::newRow("not a record") << qint64(0) << QByteArray("[\"half-written");
    }

    void recordThatCantBeReadIsKeptAside()
    {
        QFETCH(qint64, size);
        QFETCH(QByteArray, start);
        const Agent a = ::agent("claude");
        QDir().mkpath(a.folder);
        put(a.file, a.own);
        const QString record = Paths::root() + "/config-originals.json";
        put(record, start);
        if (size > 0)
            QVERIFY(QFile::resize(record, size)); // sparse: no disk spent on it

        QVERIFY(a.install());
        const QStringList aside = QDir(Paths::root()).entryList({"config-originals.json.unreadable-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        const QString kept = Paths::root() + "/" + aside.first();
        QCOMPARE(QFileInfo(kept).size(), size > 0 ? size : start.size());
        QVERIFY(bytesOf(kept).startsWith(start));
        QVERIFY(QFileInfo(record).size() < 64 * 1024);
        QVERIFY(a.uninstall());
        QCOMPARE(bytesOf(a.file), a.own);
    }
};

HALVANE_TEST_MAIN(TestHookRoundTrip)

#include "tst_hookroundtrip.moc"
