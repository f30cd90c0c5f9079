/*
 * Runs the Paths functions against real files, permissions, links and environment variables under
 * the home folder that TestHome supplies. The slots share that home and one process, and Qt runs
 * them in the order they are declared, which matters here: the check for folders that must not
 * exist yet comes before the slots that bring them about, and the shim installed by one slot is
 * the starting point of the next. Environment variables are set per row from a table. Results are
 * read back from disk through small helpers instead of relying on return values alone.
 */
#include "Support/AtomicFile.h"
#include "Support/Paths.h"
#include "TestHome.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the permission bits alone, without file type, setuid or sticky bits. A failed stat gives
// -1, which can't equal a real mode, so a missing file fails the comparison.
int modeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

QByteArray bytesOf(const QString& path) { return AtomicFile::read(path).value_or("<missing>"); }

// A null variant removes the variable and an empty string sets it to nothing. The tables use
// QVariant columns because the two cases give different paths.
void setEnv(const char* name, const QVariant& value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value.toString().toUtf8());
}

// Bare digits with no line feed, the exact contents the pid file must have.
const QByteArray ownPid = QByteArray::number(::getpid());

} // namespace

class TestAppPaths : public QObject {
    Q_OBJECT

    QString home() const { return TestHome::path(); }
    QString linkFolder() const { return home() + "/.local/bin"; }
    QString link() const { return linkFolder() + "/brask"; }

private slots:
    // Qt runs this before the other slots and skips them all if it fails, so nothing else is
    // written unless Paths points into the test's home.
    void initTestCase()
    {
        QCOMPARE(Paths::home(), home());
        QCOMPARE(Paths::root(), home() + "/.halvane");
        Paths::ensureDirectories();
    }

    void ensureDirectoriesMakesAPrivateDataFolder()
    {
        QCOMPARE(modeOf(Paths::root()), 0700);
        for (const QString& folder : {Paths::events(), Paths::bin(), Paths::widgets(), Paths::widgetState()})
            QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        // These folders are made on demand and not up front. Later slots bring them into being, so
        // this check can't move below those.
        for (const QString& notYet : {Paths::answers(), QFileInfo(Paths::skillFile()).path(), Paths::root() + "/tmp"})
            QVERIFY2(!QFileInfo::exists(notYet), qPrintable(notYet));
    }

    void agentPaths_data()
    {
        QTest::addColumn<QVariant>("claudeSettingsEnv");
        QTest::addColumn<QVariant>("codexHomeEnv");
        QTest::addColumn<QVariant>("codexConfigEnv");
        QTest::addColumn<QString>("claudeSettings");
        QTest::addColumn<QString>("codexHome");
        QTest::addColumn<QString>("codexConfig");
        const QString h = TestHome::path();
        QTest::newRow("unset") << QVariant() << QVariant() << QVariant() << h + "/.claude/settings.json"
                               << h + "/.codex" << h + "/.codex/config.toml";
        // The two HALVANE variables are taken as they are, so an empty one gives an empty path. An
        // empty CODEX_HOME falls back to .codex in the home folder, as if unset.
        QTest::newRow("empty overrides count as set, empty CODEX_HOME doesn't")
            << QVariant("") << QVariant("") << QVariant("") << "" << h + "/.codex"
            << "";
        // With no override of its own, the config file follows CODEX_HOME.
        QTest::newRow("set") << QVariant("/c/settings.json") << QVariant("/x/codex") << QVariant()
                             << "/c/settings.json"
                             << "/x/codex"
                             << "/x/codex/config.toml";
        QTest::newRow("config override wins") << QVariant() << QVariant("/x/codex") << QVariant("/y/config.toml")
                                              << h + "/.claude/settings.json"
                                              << "/x/codex"
                                              << "/y/config.toml";
    }
    void agentPaths()
    {
        QFETCH(QVariant, claudeSettingsEnv);
        QFETCH(QVariant, codexHomeEnv);
        QFETCH(QVariant, codexConfigEnv);
        // All three are set or removed for each row, so nothing carries over from the row before.
        setEnv("HALVANE_CLAUDE_SETTINGS", claudeSettingsEnv);
        setEnv("CODEX_HOME", codexHomeEnv);
        setEnv("HALVANE_CODEX_CONFIG", codexConfigEnv);
        QTEST(Paths::claudeSettings(), "claudeSettings");
        QTEST(Paths::codexHome(), "codexHome");
        QTEST(Paths::codexConfig(), "codexConfig");
    }

    // Claude Code reads its settings from the folder CLAUDE_CONFIG_DIR names, and then only there.
    void claudeSettingsFollowsClaudeConfigDir_data()
    {
        QTest::addColumn<QVariant>("configDir");
        QTest::addColumn<QVariant>("override");
        QTest::addColumn<QString>("expected");
        const QString h = TestHome::path();
        QTest::newRow("unset") << QVariant() << QVariant() << h + "/.claude/settings.json";
        QTest::newRow("empty") << QVariant("") << QVariant() << h + "/.claude/settings.json";
        QTest::newRow("one folder") << QVariant("/c/claude") << QVariant() << "/c/claude/settings.json";
        // Split at commas, the first piece is blank and gets skipped; the second, trimmed of its
        // tab and spaces, gives /a. The later /b plays no part in this path.
        QTest::newRow("first non-empty piece, trimmed") << QVariant(" , \t/a ,/b") << QVariant() << "/a/settings.json";
        QTest::newRow("override wins") << QVariant("/a") << QVariant("/o.json") << "/o.json";
        QTest::newRow("empty override wins too") << QVariant("/a") << QVariant("") << "";
    }
    void claudeSettingsFollowsClaudeConfigDir()
    {
        QFETCH(QVariant, configDir);
        QFETCH(QVariant, override);
        setEnv("CLAUDE_CONFIG_DIR", configDir);
        setEnv("HALVANE_CLAUDE_SETTINGS", override);
        QTEST(Paths::claudeSettings(), "expected");
        // Cleared so that the following slots don't inherit the last row's folder.
        qunsetenv("CLAUDE_CONFIG_DIR");
        qunsetenv("HALVANE_CLAUDE_SETTINGS");
    }

    // Folders from the variable come first, in their order, followed by the two defaults under the
    // home folder.
    void claudeDirs_data()
    {
        QTest::addColumn<QVariant>("env");
        QTest::addColumn<QStringList>("expected");
        const QString h = TestHome::path();
        const QString claude = h + "/.claude", config = h + "/.config/claude";
        QTest::newRow("unset") << QVariant() << QStringList{claude, config};
        QTest::newRow("empty adds nothing") << QVariant("") << QStringList{claude, config};
        QTest::newRow("split, trimmed, de-duplicated") << QVariant("/a, /b,,/a") << QStringList{"/a", "/b", claude, config};
        QTest::newRow("tabs trimmed") << QVariant("\t/a\t,  /b  ") << QStringList{"/a", "/b", claude, config};
        // A default that the variable already names keeps the earlier place and isn't repeated at
        // the end.
        QTest::newRow("home's folder in the piece's place") << QVariant("/a," + claude) << QStringList{"/a", claude, config};
        // Duplicates are found by the folder meant, not by spelling: both pieces mean /a. The
        // first spelling is kept as written, with its slash.
        QTest::newRow("same folder spelled differently") << QVariant("/a/,/a/./") << QStringList{"/a/", claude, config};
    }
    void claudeDirs()
    {
        QFETCH(QVariant, env);
        setEnv("CLAUDE_CONFIG_DIR", env);
        QTEST(Paths::claudeDirs(), "expected");
        qunsetenv("CLAUDE_CONFIG_DIR");
    }

    void pidFile()
    {
        Paths::prepare();
        QCOMPARE(bytesOf(Paths::pidFile()), ownPid);
        // The scratch folder of fixed-name files is private from its creation on.
        QCOMPARE(Paths::tmp(), Paths::root() + "/tmp");
        QCOMPARE(modeOf(Paths::tmp()), 0700);

        // A trailing line feed counts as different: rewritten by ensurePid, left by clearPid.
        QVERIFY(AtomicFile::write(Paths::pidFile(), ownPid + "\n"));
        // The file is deleted on an exact match with this process's pid, so the extra line feed is
        // enough to keep it.
        Paths::clearPid();
        QCOMPARE(bytesOf(Paths::pidFile()), ownPid + "\n");
        Paths::ensurePid();
        QCOMPARE(bytesOf(Paths::pidFile()), ownPid);

        // Another instance's file stays.
        QVERIFY(AtomicFile::write(Paths::pidFile(), "1"));
        Paths::clearPid();
        QCOMPARE(bytesOf(Paths::pidFile()), QByteArray("1"));

        // ensurePid takes the file over from the other pid, after which clearPid sees its own and
        // deletes it. The next call has to create the file anew.
        Paths::ensurePid();
        Paths::clearPid();
        QVERIFY(!QFileInfo::exists(Paths::pidFile()));
        Paths::ensurePid();
        QCOMPARE(bytesOf(Paths::pidFile()), ownPid);

        // Checked and found right, then replaced by a pid of the same length: still rewritten.
        Paths::ensurePid();
        Paths::ensurePid();
        // Changes the first digit alone, so 4321 becomes 9321 and 9321 becomes 8321. The size
        // stays the same, so a check by file size would miss the change.
        QByteArray other = ownPid;
        other[0] = other[0] == '9' ? '8' : '9';
        QVERIFY(AtomicFile::write(Paths::pidFile(), other));
        Paths::ensurePid();
        QCOMPARE(bytesOf(Paths::pidFile()), ownPid);
    }

    void skillIsNotRewrittenWhenUnchanged()
    {
        Paths::writeSkill("# skill\n");
        QCOMPARE(bytesOf(Paths::skillFile()), QByteArray("# skill\n"));
        // Dating the file a day back makes a rewrite visible at once, with no need to wait for the
        // clock to move on.
        const QDateTime old = QDateTime::currentDateTime().addDays(-1);
        QFile file(Paths::skillFile());
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(old, QFileDevice::FileModificationTime));
        file.close();
        Paths::writeSkill("# skill\n");
        QCOMPARE(QFileInfo(Paths::skillFile()).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        Paths::writeSkill("# skill v2\n");
        QCOMPARE(bytesOf(Paths::skillFile()), QByteArray("# skill v2\n"));
    }

    // A missing ~/.local/bin is neither an error nor created: the result is empty, yet the app
    // path and the shim are still written.
    void installBraskWithoutLinkFolder()
    {
        QVERIFY(!QFileInfo::exists(linkFolder()));
        QCOMPARE(Paths::installBrask(), std::nullopt);
        QVERIFY(!QFileInfo::exists(linkFolder()));
        QCOMPARE(bytesOf(Paths::appPathFile()), QFile::encodeName(Paths::executablePath()));
        QVERIFY(QFileInfo(Paths::executablePath()).isExecutable());
        // Linux adds this suffix to the target of /proc/self/exe once the running binary has been
        // removed or replaced; a recorded path ending in it couldn't be started.
        QVERIFY(!Paths::executablePath().endsWith(" (deleted)"));
        QCOMPARE(bytesOf(Paths::braskShim()), Paths::shimText());
        QCOMPARE(modeOf(Paths::braskShim()), 0755);
    }

    // Permissions follow the text: with the shim's text unchanged, the user's 0700 stays. Once the
    // text differs, the file is written again and 0755 comes back with it.
    void unchangedShimKeepsItsPermissions()
    {
        QVERIFY(QFile::setPermissions(Paths::braskShim(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        Paths::installBrask();
        QCOMPARE(modeOf(Paths::braskShim()), 0700);
        QVERIFY(AtomicFile::write(Paths::braskShim(), "old text", 0600));
        Paths::installBrask();
        QCOMPARE(bytesOf(Paths::braskShim()), Paths::shimText());
        QCOMPARE(modeOf(Paths::braskShim()), 0755);
    }

    void localBinLink_data()
    {
        QTest::addColumn<QString>("existing"); // what is at ~/.local/bin/brask beforehand
        QTest::addColumn<bool>("returned");
        QTest::newRow("nothing: link made") << "" << true;
        QTest::newRow("link to the shim stays") << "shim-link" << true;
        QTest::newRow("regular file left alone") << "file" << false;
        QTest::newRow("link elsewhere left alone") << "other-link" << false;
        // An ordinary exists check follows links and reports a dangling one as absent, so the name
        // would wrongly seem free.
        QTest::newRow("dangling link left alone") << "dangling-link" << false;
    }
    void localBinLink()
    {
        QFETCH(QString, existing);
        QFETCH(bool, returned);
        // Each row starts from an empty folder, without the link or file that the row before left
        // there.
        QDir(linkFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(linkFolder()));
        const QByteArray linkPath = QFile::encodeName(link());
        if (existing == "shim-link")
            QCOMPARE(::symlink(QFile::encodeName(Paths::braskShim()).constData(), linkPath.constData()), 0);
        else if (existing == "file")
            QVERIFY(AtomicFile::write(link(), "mine"));
        else if (existing == "other-link")
            QCOMPARE(::symlink("/bin/true", linkPath.constData()), 0);
        else if (existing == "dangling-link")
            QCOMPARE(::symlink("/nowhere/brask", linkPath.constData()), 0);

        const auto result = Paths::installBrask();
        QCOMPARE(result.has_value(), returned);
        if (returned) {
            QCOMPARE(*result, link());
            QCOMPARE(QFile::symLinkTarget(link()), Paths::braskShim());
        } else if (existing == "file") {
            QCOMPARE(bytesOf(link()), QByteArray("mine"));
        } else {
            // Covers both foreign links. The target is read from the link itself, so this works
            // for the one that leads nowhere too.
            QVERIFY(QFile::symLinkTarget(link()) != Paths::braskShim());
        }
    }

    void shimRunsTheRecordedExecutable()
    {
        if (QStandardPaths::findExecutable("zsh").isEmpty())
            HALVANE_CANT_RUN("zsh is missing (scripts/deps installs it)");
        Paths::installBrask();
        const QString fake = home() + "/fake-app";
        // Stands in for the app and prints each argument followed by a bar, so the output shows
        // where one argument ends and the next begins.
        QVERIFY(AtomicFile::write(fake, "#!/bin/sh\nprintf '%s|' \"$@\"\n", 0755));
        const QByteArray realApp = bytesOf(Paths::appPathFile());
        QVERIFY(AtomicFile::write(Paths::appPathFile(), QFile::encodeName(fake)));

        QProcess shim;
        shim.start(Paths::braskShim(), {"list", "--json", "a b"});
        QVERIFY(shim.waitForFinished(10'000));
        // The shim puts brask in front of the caller's arguments and passes them on unsplit: "a b"
        // arrives as one argument, where word splitting would print a|b|.
        QCOMPARE(shim.readAllStandardOutput(), QByteArray("brask|list|--json|a b|"));

        // Without a recorded path the shim must fail with exit code 1 and a hint. The path saved
        // above is put back at the end.
        QFile::remove(Paths::appPathFile());
        shim.start(Paths::braskShim(), {"version"});
        QVERIFY(shim.waitForFinished(10'000));
        QCOMPARE(shim.exitCode(), 1);
        // zsh still names the missing app-path file before the shim's own sentence.
        QVERIFY(shim.readAllStandardError().endsWith("brask: Halvane not found. Open Halvane once, then retry.\n"));
        QVERIFY(AtomicFile::write(Paths::appPathFile(), realApp));
    }

    void answerFromNotchMarker()
    {
        Paths::setAnswerFromNotch(false); // no marker: nothing happens
        QVERIFY(!QFileInfo::exists(Paths::answerFlag()));
        // Old contents show that turning the setting on empties an existing marker instead of
        // leaving it as found.
        QVERIFY(AtomicFile::write(Paths::answerFlag(), "stale"));
        Paths::setAnswerFromNotch(true);
        QCOMPARE(bytesOf(Paths::answerFlag()), QByteArray());
        QVERIFY(QFileInfo(Paths::answers()).isDir());
        Paths::setAnswerFromNotch(false);
        QVERIFY(!QFileInfo::exists(Paths::answerFlag()));

        // A link at the marker's name is replaced, never written through.
        const QString precious = home() + "/precious.txt";
        QVERIFY(AtomicFile::write(precious, "keep me"));
        // If the marker were opened and truncated through this link, the user's file would lose
        // its contents. Afterwards the file must be intact and the name no longer a link.
        QCOMPARE(::symlink(QFile::encodeName(precious).constData(), QFile::encodeName(Paths::answerFlag()).constData()), 0);
        Paths::setAnswerFromNotch(true);
        QCOMPARE(bytesOf(precious), QByteArray("keep me"));
        QVERIFY(!QFileInfo(Paths::answerFlag()).isSymLink());
    }
};

// The class is defined in a .cpp file, so the code moc generates for it has to be included after
// it.
HALVANE_TEST_MAIN(TestAppPaths)
#include "tst_paths.moc"
