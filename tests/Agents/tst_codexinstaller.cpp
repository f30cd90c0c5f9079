// The Codex installer on real-world config.toml files, and the chain script run by zsh.
#include "Agents/Hooks/ConfigFile.h"
#include "Agents/Hooks/HookInstaller.h"
#include "HookFixture.h"
#include "SpoolFixture.h"
#include "TestHome.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

using HookInstaller::CodexStatus;
Q_DECLARE_METATYPE(HookInstaller::CodexStatus)

namespace {

QByteArray bytesOf(const QString& path) { return AtomicFile::read(path).value_or("<missing>"); }

void put(const QString& path, const QByteArray& bytes)
{
    QFile::remove(path);
    QFile::remove(ConfigFile::backupPath(path));
    QFile::remove(HookInstaller::chainScriptPath());
    if (bytes == "<missing>")
        return;
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY(AtomicFile::write(path, bytes));
}

QString ourLine() { return "notify = [\"" + Paths::hook() + "\", \"codex\"]"; }

} // namespace

class TestCodexInstaller : public QObject {
    Q_OBJECT

    QString config() const { return Paths::codexConfig(); }

private slots:
    void initTestCase() { HookFixture::pretendRunning(); }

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
    }

    void installsAndGivesBackTheFile()
    {
        QFETCH(QByteArray, original);
        put(config(), original);
        QCOMPARE(HookInstaller::codexStatus(), CodexStatus::notInstalled());

        QVERIFY(HookInstaller::installCodex(false));
        QCOMPARE(HookInstaller::codexStatus(), CodexStatus::installed());
        const QByteArray body = original == "<missing>" ? QByteArray() : original;
        QCOMPARE(bytesOf(config()), "# Added by Halvane: tells the notch when Codex finishes a turn.\n" + ourLine().toUtf8()
                                        + "\n\n" + body);
        QCOMPARE(bytesOf(ConfigFile::backupPath(config())), original);

        const QByteArray installed = bytesOf(config());
        QVERIFY(HookInstaller::installCodex(true)); // installed: nothing is written
        QCOMPARE(bytesOf(config()), installed);
        QCOMPARE(bytesOf(ConfigFile::backupPath(config())), original);

        QVERIFY(HookInstaller::uninstallCodex());
        QCOMPARE(bytesOf(config()), body); // byte for byte
        QCOMPARE(bytesOf(ConfigFile::backupPath(config())), installed);
        QCOMPARE(HookInstaller::codexStatus(), CodexStatus::notInstalled());
    }

    void chainsAnotherNotifyCommand_data()
    {
        QTest::addColumn<QByteArray>("line");       // the user's notify line, as it stands
        QTest::addColumn<QStringList>("arguments"); // as the chain script passes them
        QTest::newRow("two arguments") << QByteArray("notify = [\"%1/mine.sh\", \"--flag\", \"it's mine\"]")
                                       << QStringList{"--flag", "it's mine"};
        QTest::newRow("indented, single quotes, escapes")
            << QByteArray("  notify = ['%1/mine.sh', \"say \\\"hi\\\" \\\\o/\"]\t") << QStringList{"say \"hi\" \\o/"};
        QTest::newRow("quoted key") << QByteArray("\"notify\" = [\"%1/mine.sh\"]") << QStringList{};
        QTest::newRow("single-quoted key") << QByteArray("'notify' = ['%1/mine.sh']") << QStringList{};
    }

    void chainsAnotherNotifyCommand()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, arguments);
        line.replace("%1", TestHome::path().toUtf8());
        const QByteArray original = "model = \"o3\"\n" + line + "\n\n[tui]\n" + line + "\n";
        put(config(), original);
        // The user's command: writes its arguments, one a line, beside itself.
        const QString mine = TestHome::path() + "/mine.sh";
        QVERIFY(AtomicFile::write(mine, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/mine.out\"\nexit 3\n", 0755));

        const QString trimmed = QString::fromUtf8(line).trimmed();
        QCOMPARE(HookInstaller::codexStatus(), CodexStatus::conflict(trimmed));
        const auto refused = HookInstaller::installCodex(false);
        QVERIFY(!refused);
        QCOMPARE(refused.error().message,
                 "Codex already has `" + trimmed + "`. Use “Chain with existing” to keep it and add Halvane.");
        QCOMPARE(bytesOf(config()), original);

        QVERIFY(HookInstaller::installCodex(true));
        QCOMPARE(HookInstaller::codexStatus(), CodexStatus::installed());
        const QByteArray chained = "# Added by Halvane: runs your notify command, then tells the notch.\n# halvane-original: "
                                   + line + "\nnotify = [\"" + HookInstaller::chainScriptPath().toUtf8() + "\"]";
        // Only the top-level line: a table's own notify stays.
        QCOMPARE(bytesOf(config()), "model = \"o3\"\n" + chained + "\n\n[tui]\n" + line + "\n");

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

    void chainScriptText()
    {
        const QByteArray expected = "#!/bin/zsh\n"
                                    "# Written by Halvane. Codex allows one notify command, so this runs yours, then Halvane's.\n"
                                    "# Codex passes the event JSON as the last argument.\n"
                                    "json=\"${@[-1]}\"\n"
                                    "'/usr/bin/notify' 'it'\\''s' \"$json\"\n"
                                    "rc=$?\n"
                                    "'" + Paths::hook().toUtf8() + "' codex \"$json\"\n"
                                    "exit $rc\n";
        QCOMPARE(HookInstaller::chainScript({"/usr/bin/notify", "it's"}), expected);
    }

    void unreadableCommandsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty list") << QByteArray("notify = []") << "Can't read the command in `notify = []`.";
        QTest::newRow("no equals sign") << QByteArray("notify") << "Can't read `notify`.";
    }

    void unreadableCommandsAreRefused()
    {
        QFETCH(QByteArray, line);
        const QByteArray original = "a = 1\n" + line + "\n";
        put(config(), original);
        const auto result = HookInstaller::installCodex(true);
        QVERIFY(!result);
        QTEST(result.error().message, "message");
        QCOMPARE(bytesOf(config()), original);
        QVERIFY(!QFile::exists(HookInstaller::chainScriptPath()));
        QVERIFY(!QFile::exists(ConfigFile::backupPath(config())));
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
        put(config(), "model = \"x\"\n");
        ::chmod(QFile::encodeName(config()).constData(), 0);
        if (QFile(config()).open(QIODevice::ReadOnly))
            QSKIP("running as a user who reads any file");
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
