// The executable's hook-install mode, run as a user runs it: status lines, errors, exit status.
#include "CLI/RunBinary.h"
#include "TestHome.h"

#include <QFile>
#include <QRegularExpression>

#include <utility>

namespace {

using Files = QMap<QString, QByteArray>; // path under HOME -> contents; "<dir>" for a folder

const QByteArray otherNotify = "notify = [\"notify-send\", \"Codex\"]\n";

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The executable's run under strace: its fsync and rename calls, one a line, with the paths of
// the descriptors synced. Empty where strace can't run here.
QStringList diskCalls(const QStringList& arguments, const QString& home)
{
    const QString trace = home + "/strace.out";
    QProcess strace;
    strace.setProcessEnvironment(binaryEnvironment(home));
    strace.start("strace", QStringList{"-f", "-qq", "-y", "-o", trace, "-e", "trace=fsync,fdatasync,rename,renameat,renameat2", TestPaths::binary()} + arguments);
    if (!strace.waitForFinished(60000) || strace.exitStatus() != QProcess::NormalExit || strace.exitCode() != 0)
        return {};
    return QString::fromUtf8(bytesOf(trace)).split(u'\n', Qt::SkipEmptyParts);
}

const QRegularExpression kRenamed(R"re(rename\w*\(.*"([^"]*)",.*"([^"]*)")re");
const QRegularExpression kSynced(R"re(f(?:data)?sync\(\d+<([^>]*)>)re");

// The call that last renamed a file to `name`, with its index among the calls (-1 when none): its
// first capture is the file renamed, its second the new path.
std::pair<qsizetype, QRegularExpressionMatch> lastRenameTo(const QStringList& calls, const QString& name)
{
    for (qsizetype i = calls.size() - 1; i >= 0; --i) {
        const QRegularExpressionMatch r = kRenamed.match(calls[i]);
        if (r.hasMatch() && QFileInfo(r.captured(2)).fileName() == name)
            return {i, r};
    }
    return {-1, {}};
}

// Whether the file last renamed to `name` was synced to the disk before that rename: after a
// power cut the name then never points at bytes that never reached the disk.
bool flushedBeforeNamed(const QStringList& calls, const QString& name)
{
    const auto [at, renamed] = lastRenameTo(calls, name);
    for (qsizetype j = 0; j < at; ++j) {
        const QRegularExpressionMatch s = kSynced.match(calls[j]);
        if (s.hasMatch() && s.captured(1) == renamed.captured(1))
            return true;
    }
    return false;
}

// Whether the folder of the file last renamed to `name` was synced after that rename: the new
// name itself is on the disk too, not just the bytes it points at.
bool folderFlushedAfterNamed(const QStringList& calls, const QString& name)
{
    const auto [at, renamed] = lastRenameTo(calls, name);
    if (at < 0)
        return false;
    const QString folder = QFileInfo(renamed.captured(2)).absolutePath();
    for (qsizetype j = at + 1; j < calls.size(); ++j) {
        const QRegularExpressionMatch s = kSynced.match(calls[j]);
        if (s.hasMatch() && s.captured(1) == folder)
            return true;
    }
    return false;
}

} // namespace

class TestHookInstallMode : public QObject {
    Q_OBJECT

private slots:
    void statusLinesAndExitStatus_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Files>("files"); // %h in a file's text stands for HOME
        QTest::addColumn<QString>("out"); // %h stands for HOME
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("status");

        const QString claude = "Claude Code: installed (%h/.claude/settings.json)\n";
        // Codex's hooks beside its notify command, with what Codex asks of the user before it runs them.
        const QString codex = "Codex: installed (%h/.codex/config.toml)\nCodex hooks: installed (%h/.codex/hooks.json)\n"
                              "  Codex runs the new hooks once you trust them in its “Hooks need review” screen.\n";
        const QString opencode = "OpenCode: installed (%h/.config/opencode/plugins/halvane.js)\n";
        QTest::newRow("flag alone: all agents, OpenCode said to be missing")
            << QStringList{"--install-hooks"} << Files{}
            << claude + codex + "OpenCode: not installed (no ~/.config/opencode)\n"
            << "" << 0;
        QTest::newRow("all, OpenCode set up")
            << QStringList{"--install-hooks", "all"} << Files{{".config/opencode", "<dir>"}} << claude + codex + opencode
            << "" << 0;
        QTest::newRow("codex with chain")
            << QStringList{"--install-hooks", "codex", "--chain"} << Files{{".codex/config.toml", otherNotify}} << codex
            << "" << 0;
        QTest::newRow("chain taken as the target: only the script")
            << QStringList{"--install-hooks", "--chain", "codex"} << Files{} << ""
            << "" << 0;
        QTest::newRow("unknown target") << QStringList{"--install-hooks", "Claude"} << Files{} << ""
                                        << "" << 0;
        QTest::newRow("second flag taken as the target")
            << QStringList{"--uninstall-hooks", "--install-hooks"} << Files{} << ""
            << "" << 0;
        QTest::newRow("OpenCode removed without its folder")
            << QStringList{"--uninstall-hooks", "opencode"} << Files{}
            << "OpenCode: not installed (%h/.config/opencode/plugins/halvane.js)\n"
            << "" << 0;
        QTest::newRow("Claude Code removed without settings")
            << QStringList{"--uninstall-hooks", "claude"} << Files{}
            << "Claude Code: not installed (%h/.claude/settings.json)\n"
            << "" << 0;
        // Removing says what went, in one line, and that the user's own notify command stays.
        QTest::newRow("Codex removed: the user's notify command is back")
            << QStringList{"--uninstall-hooks", "codex"}
            << Files{{".codex/config.toml", "# Added by Halvane: x\n# halvane-original: " + otherNotify + "notify = [\"%h/.halvane/bin/codex-notify-chain\"]\n"}}
            << "Codex: removed Halvane's notify command (%h/.codex/config.toml). A notify command that isn't Halvane's "
               "stays in place.\n"
            << "" << 0;
        QTest::newRow("Codex without anything of ours: the user's notify command stays")
            << QStringList{"--uninstall-hooks", "codex"} << Files{{".codex/config.toml", otherNotify}}
            << "Codex: not installed (%h/.codex/config.toml). A notify command that isn't Halvane's stays in place.\n"
            << "" << 0;
        QTest::newRow("Codex without a configuration")
            << QStringList{"--uninstall-hooks", "codex"} << Files{} << "Codex: not installed (%h/.codex/config.toml)\n"
            << "" << 0;
        QTest::newRow("another notify command without chain")
            << QStringList{"--install-hooks", "all"}
            << Files{{".codex/config.toml", otherNotify}, {".config/opencode", "<dir>"}} << claude
            << "error: Codex already has `notify = [\"notify-send\", \"Codex\"]`. Use “Chain with existing” to keep it "
               "and add Halvane.\n"
            << 1;
        QTest::newRow("broken Claude Code settings")
            << QStringList{"--install-hooks"} << Files{{".claude/settings.json", "{oops"}} << ""
            << "error: Couldn't parse %h/.claude/settings.json. Fix the JSON and try again.\n"
            << 1;
        QTest::newRow("brask wins") << QStringList{"brask", "--install-hooks"} << Files{} << ""
                                    << "" << 2;
    }

    void statusLinesAndExitStatus()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Files, files);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(int, status);

        QTemporaryDir home;
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QString path = home.path() + "/" + it.key();
            if (it.value() == "<dir>") {
                QDir().mkpath(path);
                continue;
            }
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(it.value()).replace("%h", home.path().toUtf8()));
        }
        const BinaryRun run = runBinary(arguments, home.path());
        QCOMPARE(run.status, status);
        if (arguments.first() == "brask")
            return; // the tool's own business
        QCOMPARE(QString::fromUtf8(run.out), QString(out).replace("%h", home.path()));
        QCOMPARE(QString::fromUtf8(run.err), QString(err).replace("%h", home.path()));
        // The hook script is written whatever the target.
        QVERIFY(bytesOf(home.path() + "/.halvane/bin/brask-hook").startsWith("#!/bin/zsh\n"));
        if (QTest::currentDataTag() == QByteArray("another notify command without chain")) {
            QCOMPARE(bytesOf(home.path() + "/.codex/config.toml"), otherNotify);
            QVERIFY(!QFile::exists(home.path() + "/.config/opencode/plugins/halvane.js"));
        }
    }

    // The files an installation writes beside the agents' own settings are on the disk before
    // their names point at them, as those settings are, and so are their names: a settings file
    // that names the hook script or the chain script must not outlive the script's bytes in a
    // power cut.
    void writtenFilesAreOnTheDiskBeforeTheyAreNamed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Files>("files");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Codex chained with the user's notify command")
            << QStringList{"--install-hooks", "codex", "--chain"} << Files{{".codex/config.toml", otherNotify}}
            << QStringList{"brask-hook", "config.toml", "codex-notify-chain"};
        QTest::newRow("Claude Code beside settings whose hooks stood empty")
            << QStringList{"--install-hooks", "claude"} << Files{{".claude/settings.json", "{\"model\":\"opus\",\"hooks\":{\"Stop\":[]}}"}}
            << QStringList{"brask-hook", "settings.json", "claude-empty-before.json"};
    }

    void writtenFilesAreOnTheDiskBeforeTheyAreNamed()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Files, files);
        QFETCH(QStringList, names);
        QTemporaryDir home;
        for (auto it = files.begin(); it != files.end(); ++it) {
            QDir().mkpath(QFileInfo(home.path() + "/" + it.key()).path());
            QFile file(home.path() + "/" + it.key());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(it.value());
        }
        const QStringList calls = diskCalls(arguments, home.path());
        if (calls.isEmpty())
            QSKIP("strace can't trace the executable here");
        for (const QString& name : names) {
            QVERIFY2(flushedBeforeNamed(calls, name), qPrintable(name + ":\n" + calls.join(u'\n')));
            QVERIFY2(folderFlushedAfterNamed(calls, name), qPrintable(name + "'s folder:\n" + calls.join(u'\n')));
        }
        // Still a script the agents can run.
        QCOMPARE(QFileInfo(home.path() + "/.halvane/bin/brask-hook").permissions() & 0x7777, QFileDevice::Permissions(0x7755));
    }

    void installedFilesAreRight()
    {
        QTemporaryDir home;
        const BinaryRun run = runBinary({"--install-hooks", "all"}, home.path());
        QCOMPARE(run.status, 0);
        const QByteArray hook = (home.path() + "/.halvane/bin/brask-hook").toUtf8();
        QVERIFY(bytesOf(home.path() + "/.claude/settings.json").contains("\"'" + hook + "' claude\""));
        QCOMPARE(bytesOf(home.path() + "/.codex/config.toml"),
                 "# Added by Halvane: tells the notch when Codex finishes a turn.\nnotify = [\"" + hook + "\", \"codex\"]\n\n");
        QVERIFY(bytesOf(home.path() + "/.codex/hooks.json").contains("\"'" + hook + "' codex\""));
        QCOMPARE(runBinary({"--uninstall-hooks"}, home.path()).out,
                 QByteArray("Claude Code: not installed (%h/.claude/settings.json)\n"
                            "Codex: removed Halvane's notify command and hooks (%h/.codex/config.toml, %h/.codex/hooks.json)\n"
                            "OpenCode: not installed (no ~/.config/opencode)\n")
                     .replace("%h", home.path().toUtf8()));
    }
};

HALVANE_TEST_MAIN(TestHookInstallMode)
#include "tst_hookinstallmode.moc"
