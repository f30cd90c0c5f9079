// Terminal focus and the session jump: multiplexer plans run against fake cmux and Orca tools
// that record their arguments and environment, the socket password's trusted-tool rule, the
// 4-second limit, the debug log, and the jump's choice of window on a fake window list.
#include "Settle.h"
#include "Agents/AgentStore.h"
#include "Agents/FocusRunner.h"
#include "Platform/Apps/AppWindows.h"
#include "Platform/Secrets/Keychain.h"
#include "Support/Paths.h"
#include "TestHome.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include <pwd.h>
#include <unistd.h>

namespace {

// Stands in for the desktop: the tests fill `list` and read back what the store asked for. The
// overridden methods are const, so the records they append to must be mutable.
class FakeApps final : public AppWindows {
public:
    QList<Window> list;
    mutable QList<quint32> activated;
    mutable QList<QStringList> opened;
    bool brings = false; // the compositor brings a window forward by its process
    mutable QList<QList<qint32>> broughtFor;
    QList<Window> windows() const override { return list; }
    // One inner window, 0x11, has a parent, 0x10. A jump to 0x11 therefore has to climb to reach a
    // window that stands in the list.
    QList<quint32> parents(quint32 window) const override { return window == 0x11 ? QList<quint32>{0x10} : QList<quint32>{}; }
    void activate(quint32 window) const override { activated.append(window); }
    void bringForward(const QList<qint32>& pids, QObject*, std::function<void(bool)> done) const override
    {
        broughtFor.append(pids);
        // The callback runs before this method returns, so whatever the store does on hearing the
        // result has happened by then, and a test can compare right after the jump without an
        // event loop.
        done(brings);
    }
    bool openWith(const QString& bundleId, const QString& path) const override
    {
        // Refuses like a desktop without the application. The installed check isn't faked, so a
        // test decides the result by putting a .desktop file in the test home or leaving it out.
        if (!isInstalled(bundleId))
            return false;
        opened.append({bundleId, path});
        return true;
    }
};

void writeText(const QString& path, const QByteArray& text, QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed QVERIFY marks the test as failed but leaves this helper alone; the calling test
    // function carries on with the file missing.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    // Set after the write, because the mode a new file gets depends on the process's umask, and
    // the tests need exact bits for running the tool and for the rule on who may write to it.
    file.setPermissions(perms);
}

QString readText(const QString& path)
{
    QFile file(path);
    // A file that is missing reads like an empty one, so a tool that never ran gives an empty log
    // rather than an error.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Mode 0755: anyone may run the tool, its owner alone may write to it. The test of the password
// rule adds the group's write bit to this to get a tool that must be refused.
constexpr auto exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
    | QFile::ReadOther | QFile::ExeOther;

// A tool that appends its arguments to $HOME/<name>.log, keeps its environment, prints the
// tree for "tree", and fails with "Access denied" while $HOME/deny exists.
const QByteArray fakeTool = R"(#!/bin/sh
name=$(basename "$0")
echo "$*" >> "$HOME/$name.log"
env | sort > "$HOME/$name.env"
if [ -f "$HOME/deny" ]; then echo "Error: Access denied"; exit 1; fi
case "$1" in
  tree) if [ -f "$HOME/tree.json" ]; then echo "cmux 1.0"; cat "$HOME/tree.json"; else echo "error {"; exit 1; fi ;;
  slow) sleep 10 ;;
esac
exit 0
)";

} // namespace

class TestFocus : public QObject {
    Q_OBJECT

    QString m_tools; // a trusted place: the build tree, owned by us and writable by no one else
    QString m_cmux;
    QString m_orca;

    // One entry for each run of the tool, in order. The script joins its arguments with spaces, so
    // an entry doesn't show where one argument ends and the next begins.
    QStringList log(const char* tool) const
    {
        return readText(TestHome::path() + "/" + tool + ".log").split('\n', Qt::SkipEmptyParts);
    }

    // A new folder under one that only root or this user can write to, and nothing above it
    // writable by others: the runtime folder, /run as root, or the home folder the account names.
    static std::unique_ptr<QTemporaryDir> trustedFolder()
    {
        QStringList parents{qEnvironmentVariable("XDG_RUNTIME_DIR"), QString("/run")};
        // Asks the account database rather than HOME, which a test run can point at another
        // folder.
        if (const passwd* account = ::getpwuid(::getuid()))
            parents << QFile::decodeName(account->pw_dir);
        for (const QString& parent : parents) {
            if (parent.isEmpty() || !QFileInfo(parent).isDir())
                continue;
            // The folder is deleted with its QTemporaryDir: one that fails the checks below goes
            // as the loop moves on, and the caller must hold the returned pointer for as long as
            // it uses the tool inside.
            auto dir = std::make_unique<QTemporaryDir>(parent + "/halvane-trusted-XXXXXX");
            if (!dir->isValid())
                continue;
            QFile probe(dir->filePath("probe"));
            // Puts a probe file to the very rule under test instead of repeating that rule here. A
            // parent that exists but has a folder above it that others can write to is passed over
            // for the next one.
            if (probe.open(QIODevice::WriteOnly) && probe.setPermissions(exec) && FocusRunner::isTrustedTool(probe.fileName()))
                return dir;
        }
        return nullptr;
    }

    // The workspace is fixed as "ws-env", so a step that names it shows that the plan used the
    // environment's ids and not the tool's tree.
    static FocusTarget cmux(const QString& cli, std::optional<QString> surface, std::optional<QString> tty)
    {
        return FocusTarget{FocusTarget::Cmux{cli, "ws-env", surface, tty}};
    }

private slots:
    void initTestCase()
    {
        m_tools = QCoreApplication::applicationDirPath() + "/focus-tools";
        m_cmux = m_tools + "/cmux";
        m_orca = m_tools + "/orca";
        // The file names matter: one script serves as both tools and takes the name of its log
        // from the name it was started under.
        writeText(m_cmux, fakeTool, exec);
        writeText(m_orca, fakeTool, exec);
    }

    void init()
    {
        // The logs are appended to, so lines of an earlier test would show up in the next
        // comparison, and a "deny" file left behind would make each later tool run fail.
        for (const char* f : {"cmux.log", "orca.log", "cmux.env", "deny", "tree.json"})
            QFile::remove(TestHome::path() + "/" + f);
        QFile::remove(Paths::root() + "/debug-agents");
        QFile::remove(Paths::root() + "/debug-focus.txt");
    }

    void cmuxPlanFromTheTree()
    {
        // The tty pts/7 is on the second surface of ws2. The search has to pass ws1 and the first
        // surface, both on pts/9, and "surfaces" being a string in the last pane must do no harm.
        // The script prints "cmux 1.0" ahead of this text, so the JSON doesn't start at the first
        // byte of the output.
        writeText(TestHome::path() + "/tree.json", R"({"windows":[{"ref":"w1","workspaces":[
            {"id":"ws1","panes":[{"surfaces":[{"tty":"pts/9"}]}]},
            {"ref":"ws2","panes":[{"surfaces":[{"tty":"pts/9"},{"id":"s3","tty":"pts/7"}]},{"surfaces":"bad"}]}]}]})");
        const QStringList lines = FocusRunner::perform(cmux(m_cmux, QString("env-surface"), QString("pts/7")));
        // Window w1, workspace ws2 and surface s3 come from the tree. They replace "ws-env" and
        // "env-surface", which appear in no step.
        QCOMPARE(log("cmux"), (QStringList{"tree --all --json", "focus-window --window w1", "workspace select --workspace ws2 --window w1", "focus-panel --panel s3 --workspace ws2 --window w1"}));
        // The target line and three steps. The tree query reached the tool, as its log shows, but
        // it isn't reported as a step.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.first().startsWith("target: cmux("));
        QCOMPARE(lines.at(1), QString("ok   cmux focus-window --window w1"));
    }

    void cmuxPlanFallsBackToTheEnvironment()
    {
        // No tree (the tool prints "{" only in its error and fails): the environment's ids.
        FocusRunner::perform(cmux(m_cmux, QString("s9"), QString("pts/7")));
        // The tty makes the plan ask for the tree first. When that fails no window is known, so
        // there is no focus-window step, and the other two steps carry no --window.
        QCOMPARE(log("cmux"), (QStringList{"tree --all --json", "workspace select --workspace ws-env", "focus-panel --panel s9 --workspace ws-env"}));
        // The log grows from run to run; without this the comparison below would also find the
        // three lines from above.
        QFile::remove(TestHome::path() + "/cmux.log");
        // Without a tty the tree isn't asked; without a surface there is one step.
        FocusRunner::perform(cmux(m_cmux, std::nullopt, std::nullopt));
        QCOMPARE(log("cmux"), QStringList{"workspace select --workspace ws-env"});
    }

    void cmuxPlaces_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("expected"); // window/workspace/surface, or empty for none
        // A window without an id still counts as a place, since its part is optional; the test
        // prints "-" for it. The row for a workspace without an id shows the opposite: there the
        // whole match is dropped.
        QTest::newRow("window without id") << R"({"windows":[{"workspaces":[{"id":"a","panes":[{"surfaces":[{"ref":"b","tty":"t"}]}]}]}]})"
                                           << "-/a/b";
        // With both names present "ref" is taken: a and b, not z and y. The x ahead of the brace
        // checks that text before the JSON is skipped.
        QTest::newRow("ref before id") << R"(x{"windows":[{"id":"w","workspaces":[{"ref":"a","id":"z","panes":[{"surfaces":[{"ref":"b","id":"y","tty":"t"}]}]}]}]})"
                                       << "w/a/b";
        QTest::newRow("workspace without id") << R"({"windows":[{"workspaces":[{"panes":[{"surfaces":[{"ref":"b","tty":"t"}]}]}]}]})"
                                              << "";
        QTest::newRow("other tty") << R"({"windows":[{"workspaces":[{"id":"a","panes":[{"surfaces":[{"ref":"b","tty":"u"}]}]}]}]})"
                                   << "";
        // No JSON at all and JSON that doesn't parse are separate ways to fail, and both must end
        // in no place.
        QTest::newRow("no brace") << "Error: no socket"
                                  << "";
        QTest::newRow("bad json") << "{ oops"
                                  << "";
    }

    void cmuxPlaces()
    {
        QFETCH(QString, output);
        QFETCH(QString, expected);
        const auto place = FocusRunner::cmuxPlace(output, "t");
        // Joins the three parts so that one comparison covers them. No place gives an empty
        // string, which can't be mistaken for a place because that has two slashes.
        const QString got = place ? place->window.value_or("-") + "/" + place->workspace + "/" + place->surface : QString();
        QCOMPARE(got, expected);
    }

    void accessDeniedStopsAndTellsOnlyForCmux()
    {
        int denied = 0;
        const auto onDenied = [&] { ++denied; };
        writeText(TestHome::path() + "/deny", "");
        // Without a tty no tree is asked for, so the plan has two steps, the workspace and the
        // panel, and the first denial falls on the workspace.
        FocusRunner::perform(cmux(m_cmux, QString("s1"), std::nullopt), onDenied);
        QCOMPARE(log("cmux").size(), 1); // the first step failed; the second never ran
        QTRY_COMPARE(denied, 1);
        // The same script prints the same "Access denied" and fails the same way, so the kind of
        // target is the one thing that can keep the callback from being called.
        const QStringList lines = FocusRunner::perform(FocusTarget{FocusTarget::Orca{m_orca, "h1"}}, onDenied);
        QCOMPARE(lines.last(), QString("FAIL orca terminal switch --terminal h1"));
        QVERIFY(Settle::drained()); // a denial is queued to this thread as the step fails
        QCOMPARE(denied, 1);
    }

    void debugLogWrittenOnlyWithTheMarker()
    {
        FocusRunner::perform(FocusTarget{FocusTarget::Orca{m_orca, "h2"}});
        QVERIFY(!QFile::exists(Paths::root() + "/debug-focus.txt"));
        // The marker is an empty file: that it exists is enough. The run before it is the
        // counterpart, with the same target and no log written.
        writeText(Paths::root() + "/debug-agents", "");
        FocusRunner::perform(FocusTarget{FocusTarget::Orca{m_orca, "h2"}});
        const QStringList lines = readText(Paths::root() + "/debug-focus.txt").split('\n');
        QVERIFY(lines.first().startsWith("target: orca("));
        QCOMPARE(lines.at(1), QString("ok   orca terminal switch --terminal h2"));
    }

    void runHasExactlyItsEnvironmentAndALimit()
    {
        const auto outcome = FocusRunner::run(m_cmux, {"hello"}, QString("pw"));
        QVERIFY(outcome.ok);
        QStringList env = readText(TestHome::path() + "/cmux.env").split('\n', Qt::SkipEmptyParts);
        // The shell that runs the script sets these three itself, so they say nothing about what
        // the runner passed on.
        env.removeIf([](const QString& line) { return line.startsWith("PWD=") || line.startsWith("SHLVL=") || line.startsWith("_="); });
        // The whole sorted list is compared, so a variable that leaks in from the test's own
        // environment fails here, as does a missing one.
        QCOMPARE(env, (QStringList{"CMUX_QUIET=1", "CMUX_SOCKET_PASSWORD=pw", "HOME=" + Paths::home(), "PATH=/usr/bin:/bin:/usr/sbin:/sbin"}));
        QVERIFY(!FocusRunner::run(m_tools + "/missing", {}, std::nullopt).ok);
        QElapsedTimer clock;
        clock.start();
        const auto slow = FocusRunner::run(m_cmux, {"slow"}, std::nullopt);
        QVERIFY(!slow.ok);
        QVERIFY(slow.output.isEmpty());
        // The script would sleep for 10 seconds. Ending in under 8 proves that the run was cut
        // off, and leaves a busy machine some seconds beyond the 4-second limit.
        QVERIFY(clock.elapsed() < 8000);
    }

    void passwordGoesOnlyToATrustedTool()
    {
        // The process id in the name keeps test runs that go on at the same time out of each
        // other's folder.
        const QString untrusted = QDir::tempPath() + "/halvane-cmux-" + QString::number(::getpid()) + "/cmux";
        writeText(untrusted, fakeTool, exec);
        QVERIFY(!FocusRunner::isTrustedTool(untrusted)); // /tmp is writable by everyone
        // A bare name is refused, as is a path with no file behind it.
        QVERIFY(!FocusRunner::isTrustedTool("cmux"));
        QVERIFY(!FocusRunner::isTrustedTool(m_tools + "/none"));
        const QString groupWritable = m_tools + "/gw";
        writeText(groupWritable, fakeTool, exec | QFile::WriteGroup);
        // The mode is 0775 here: the group's write bit alone is enough to refuse a tool in a
        // folder that is otherwise the same.
        QVERIFY(!FocusRunner::isTrustedTool(groupWritable));
        QVERIFY(FocusRunner::isTrustedTool("/bin/sh"));

        // The build folder may lie under one others can write to (every clone under /tmp does):
        // the trusted copy of the fake tool goes to a folder of this user's alone.
        const std::unique_ptr<QTemporaryDir> trustedDir = trustedFolder();
        QVERIFY2(trustedDir, "no folder here is this user's alone (neither the runtime folder, /run nor the home "
                             "folder) to hold a trusted tool");
        const QString trusted = trustedDir->filePath("cmux");
        writeText(trusted, fakeTool, exec);
        QVERIFY(FocusRunner::isTrustedTool(trusted));

        QVERIFY2(Keychain::set("cmux-socket-password", QString("s3cret")),
                 "no Secret Service in this session: run the tests through scripts/test");
        FocusRunner::perform(cmux(trusted, std::nullopt, std::nullopt));
        QVERIFY(readText(TestHome::path() + "/cmux.env").contains("CMUX_SOCKET_PASSWORD=s3cret"));
        FocusRunner::perform(cmux(untrusted, std::nullopt, std::nullopt));
        // The script writes its environment file anew on each run, so this reads the second run's
        // variables and not the password left from the first.
        QVERIFY(!readText(TestHome::path() + "/cmux.env").contains("CMUX_SOCKET_PASSWORD"));
        Keychain::set("cmux-socket-password", std::nullopt);
        QDir(QFileInfo(untrusted).path()).removeRecursively();
    }

    void jumpPicksTheWindow()
    {
        auto apps = std::make_shared<FakeApps>();
        AgentStore store;
        store.setAppWindows(apps);
        // A real child process gives the session a pid whose parent is this test, which the fake
        // list below names as the owner of window 0x20.
        QProcess child;
        child.start("sleep", {"30"});
        QVERIFY(child.waitForStarted());

        // The list runs from the bottom of the stack to the top, so of the two xterms 0x40 is in
        // front. The other windows have pid 0, so a search by ancestry can end at 0x20 alone.
        apps->list = {{0x10, 0, "xterm", "XTerm"}, {0x20, ::getpid(), "halvane", "Halvane"}, {0x30, 0, "com.mitchellh.ghostty", "com.mitchellh.ghostty"}, {0x40, 0, "xterm", "XTerm"}};
        AgentSession s = AgentSession::created(AgentKind::claude, "a", QDateTime::currentDateTimeUtc());

        s.bundleId = "x11:0x11"; // the hook's window: an inner window of 0x10
        store.jump(s);
        s.bundleId = "x11:99"; // gone: the terminal found by ancestry (this test owns window 0x20)
        s.pid = qint32(child.processId());
        store.jump(s);
        // Without the pid there are no ancestors to follow, and "x11:99" still names no window, so
        // the terminal's name has to decide: "ghostty" finds 0x30.
        s.pid.reset();
        s.term = "ghostty";
        store.jump(s);
        s.term.reset();
        s.bundleId.reset();
        // Takes out 0x30, the ghostty window. That leaves 0x10, 0x20 and 0x40, and with no hint
        // left in the session the last xterm, 0x40, is chosen.
        apps->list.removeAt(2);
        store.jump(s); // any terminal of the table: the topmost xterm
        QCOMPARE(apps->activated, (QList<quint32>{0x10, 0x20, 0x30, 0x40}));

        apps->list.clear();
        apps->activated.clear();
        // With no windows the jump must end quietly, with nothing activated.
        store.jump(s);
        QVERIFY(apps->activated.isEmpty());
        child.kill();
        child.waitForFinished();
    }

    // The compositor is asked first for the agent's ancestors; a window is activated only where
    // it brought none forward.
    void aCompositorBringsTheTerminalForwardFirst_data()
    {
        QTest::addColumn<bool>("brings");
        QTest::addColumn<QList<quint32>>("activated");
        QTest::newRow("brought forward") << true << QList<quint32>{};
        QTest::newRow("no compositor to ask") << false << QList<quint32>{0x20};
    }
    void aCompositorBringsTheTerminalForwardFirst()
    {
        QFETCH(bool, brings);
        QFETCH(QList<quint32>, activated);
        auto apps = std::make_shared<FakeApps>();
        apps->brings = brings;
        apps->list = {{0x10, 0, "xterm", "XTerm"}, {0x20, ::getpid(), "halvane", "Halvane"}};
        AgentStore store;
        store.setAppWindows(apps);
        QProcess child;
        child.start("sleep", {"30"});
        QVERIFY(child.waitForStarted());
        AgentSession s = AgentSession::created(AgentKind::claude, "a", QDateTime::currentDateTimeUtc());
        s.pid = qint32(child.processId());
        store.jump(s);
        QCOMPARE(apps->broughtFor.size(), 1);
        // The first process asked for is the agent's parent, this test, and not the agent itself.
        // value(0) gives 0 for an empty list, so that case fails the comparison instead of
        // stopping the program.
        QCOMPARE(apps->broughtFor.first().value(0), qint32(::getpid()));
        QCOMPARE(apps->activated, activated);
        child.kill();
        child.waitForFinished();
    }

    void cursorSessionsOpenTheirFolder()
    {
        auto apps = std::make_shared<FakeApps>();
        AgentStore store;
        store.setAppWindows(apps);
        apps->list = {{0x10, 0, "xterm", "XTerm"}};
        AgentSession s = AgentSession::created(AgentKind::cursor, "c", QDateTime::currentDateTimeUtc());
        s.cwd = "/home/dev/my app";
        store.jump(s); // Cursor isn't installed: handled like any session
        QCOMPARE(apps->activated, QList<quint32>{0x10});
        // Installed while the same store lives on: the next jump must notice it, so the earlier
        // answer that Cursor is absent can't be kept.
        writeText(TestHome::path() + "/.local/share/applications/cursor.desktop",
                  "[Desktop Entry]\nType=Application\nName=Cursor\nExec=/opt/Cursor/cursor --no-sandbox %F\n");
        store.jump(s);
        // The folder's name holds a space and must arrive as one path.
        QCOMPARE(apps->opened, (QList<QStringList>{{"com.todesktop.230313mzl4w4u92", "/home/dev/my app"}}));
        // Still the one activation from the first jump: opening the folder takes the place of
        // bringing a window forward.
        QCOMPARE(apps->activated.size(), 1);
        QFile::remove(TestHome::path() + "/.local/share/applications/cursor.desktop");
    }

    void hostOfAnAgentProcess()
    {
        auto apps = std::make_shared<FakeApps>();
        AgentStore store;
        store.setAppWindows(apps);
        apps->list = {{0x10, 0, "xterm", "XTerm"}, {0x20, 700, "konsole", "konsole"}};
        using Host = AgentStore::Host;
        // 16 is 0x10 in decimal, the xterm window. There are no ancestors here, so the hint alone
        // gives the answer, and the window's class serves as the name.
        QCOMPARE(store.host({}, QString("x11:16")), (Host{QString("x11:16"), QString("XTerm")}));
        // A hint of an application that isn't installed is ignored: the ancestors decide.
        QCOMPARE(store.host({600, 700}, QString("com.googlecode.iterm2")), (Host{QString("org.kde.konsole"), QString("Konsole")}));
        QCOMPARE(store.hostCacheSize(), 2);
        apps->list.clear();
        // No window is left to find, so the answer can only be the one remembered from the call
        // with the same ancestors, although that call came with a different hint.
        QCOMPARE(store.host({600, 700}, std::nullopt), (Host{QString("org.kde.konsole"), QString("Konsole")})); // cached
        QCOMPARE(store.host({800}, std::nullopt), Host{});
        writeText(TestHome::path() + "/.local/share/applications/org.kde.konsole.desktop",
                  "[Desktop Entry]\nType=Application\nName=Konsole\nExec=konsole\n");
        // Process 800 had no host a moment ago. That empty answer must not stand in the way once
        // the hint names an application that is installed.
        QCOMPARE(store.host({800}, QString("org.kde.konsole")), (Host{QString("org.kde.konsole"), QString("Konsole")}));
    }

    void x11WindowNames_data()
    {
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<std::optional<quint32>>("window");
        QTest::newRow("decimal") << "x11:4194317" << std::optional<quint32>(4194317);
        QTest::newRow("hex") << "x11:0x3a00007" << std::optional<quint32>(0x3a00007);
        // Zero is a valid number but never a window in X11, so it is treated like text that isn't
        // a number.
        QTest::newRow("zero") << "x11:0" << std::optional<quint32>();
        QTest::newRow("junk") << "x11:abc" << std::optional<quint32>();
        QTest::newRow("bundle id") << "com.mitchellh.ghostty" << std::optional<quint32>();
    }

    void x11WindowNames()
    {
        QFETCH(QString, bundle);
        QFETCH(std::optional<quint32>, window);
        QCOMPARE(AppWindows::x11Window(bundle), window);
    }
};

HALVANE_TEST_MAIN(TestFocus)
#include "tst_focus.moc"
