// The executable's hook-install mode, run as a user runs it: status lines, errors, exit status.
#include "CLI/RunBinary.h"
#include "TestHome.h"

#include <QFile>

namespace {

using Files = QMap<QString, QByteArray>; // path under HOME -> contents; "<dir>" for a folder

const QByteArray otherNotify = "notify = [\"notify-send\", \"Codex\"]\n";

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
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
        QTest::newRow("Codex removed: the user's line is a conflict again")
            << QStringList{"--uninstall-hooks", "codex"}
            << Files{{".codex/config.toml", "# Added by Halvane: x\n# halvane-original: " + otherNotify + "notify = [\"%h/.halvane/bin/codex-notify-chain\"]\n"}}
            << "Codex: conflict(\"notify = [\\\"notify-send\\\", \\\"Codex\\\"]\") (%h/.codex/config.toml)\n"
               "Codex hooks: not installed (%h/.codex/hooks.json)\n"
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
                 QByteArray("Claude Code: not installed (%h/.claude/settings.json)\nCodex: notInstalled (%h/.codex/config.toml)\n"
                            "Codex hooks: not installed (%h/.codex/hooks.json)\n"
                            "OpenCode: not installed (no ~/.config/opencode)\n")
                     .replace("%h", home.path().toUtf8()));
    }
};

HALVANE_TEST_MAIN(TestHookInstallMode)
#include "tst_hookinstallmode.moc"
