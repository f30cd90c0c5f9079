// The skill document and `brask skill`, end to end with a temporary HOME.

#include "CLI/RunBinary.h"
#include "Support/SkillContent.h"
#include "TestHome.h"

#include <QRegularExpression>

// Each case runs the real command in a home of its own and compares its output, its exit status
// and the files on disk with `SkillContent::markdown()`, the one source for the document's text.
class TestBraskSkill : public QObject {
    Q_OBJECT

    QString m_home;
    // Holds the homes of all cases and deletes them together when the test object goes.
    QTemporaryDir m_dir;

    // Relies on `init` having set `m_home`. The optional environment lets a case set variables
    // that change where agents are looked for.
    BinaryRun skill(const QStringList& words, const QProcessEnvironment& env = {})
    {
        return runBinary(QStringList{"brask", "skill"} + words, m_home, env);
    }

    static QByteArray read(const QString& path)
    {
        // A missing file gives a marker text instead of nothing, so it can't be confused with an
        // empty file when a comparison fails.
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private Q_SLOTS:
    void init()
    {
        // A fresh home per case, so agent folders of one case don't leak into the next.
        static int n = 0;
        // The counter is static and goes on over all cases, giving home1, home2 and so on inside
        // the one temporary folder.
        m_home = m_dir.path() + QStringLiteral("/home") + QString::number(++n);
        QVERIFY(QDir().mkpath(m_home));
    }

    void documentShape()
    {
        const QString text = QString::fromUtf8(SkillContent::markdown());
        // The text must not end in a newline, because `show` is expected to print it with exactly
        // one added.
        QVERIFY(!text.endsWith(QLatin1Char('\n')));
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 5),
                 QStringList({"---", "name: halvane-widgets",
                              "description: Build, fix or change Halvane widgets, the custom tabs in the Linux notch "
                              "app Halvane. Use when the user asks for a notch widget, or to show something (a number, "
                              "list, status, API data, command output) in the notch or the notch panel at the top of "
                              "the screen, or mentions Halvane or `brask`.",
                              "---", ""}));
        QStringList headings;
        // Fences switch this on and off, so a `#` line inside a code block, such as a shell
        // comment, isn't taken for a heading.
        bool inCode = false;
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("```")))
                inCode = !inCode;
            else if (!inCode && line.startsWith(QLatin1Char('#')))
                headings << line;
        }
        QCOMPARE(headings, QStringList({"# Building Halvane widgets", "## The loop (always follow it)", "## widget.json", "## Output → UI", "### Combining views: `stack`", "### Actions: buttons that do something", "### Charts need history: keep it in `$BRASK_STATE_DIR`", "## Environment", "## Secrets", "## Rules", "## Recipes", "## Linux data sources", "## Live activity from anywhere: `brask push`", "## Done means"}));
        // Nothing in it may send an agent to tools this system doesn't have.
        for (const char* word : {"Keychain", "homebrew", "AppleScript", "osascript", "ioreg", "MacBook", "macOS"})
            QVERIFY2(!text.contains(QLatin1String(word)), word);
    }

    void pathRefreshesTheDataFolderCopy()
    {
        // With no further word the command writes the document into the data folder and prints its
        // path, so the printed path leads to a current copy.
        const BinaryRun run = skill({});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, (m_home + "/.halvane/skill/SKILL.md\n").toUtf8());
        QCOMPARE(read(m_home + "/.halvane/skill/SKILL.md"), SkillContent::markdown());
    }

    void show()
    {
        // `cat` works as another word for the `show` named in the usage line.
        const BinaryRun run = skill({"cat"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, SkillContent::markdown() + '\n');
    }

    void installIntoFolder()
    {
        // `--dir` wins over `--agent`: the result is reported as custom and nothing is said of
        // Codex. The tilde reaches the binary unexpanded, since no shell is involved.
        const BinaryRun run = skill({"install", "--dir", "~/notes", "--agent", "codex"});
        QCOMPARE(run.status, 0);
        const QString file = m_home + "/notes/halvane-widgets/SKILL.md";
        QCOMPARE(run.out, ("✓ custom: " + file + "\n").toUtf8());
        QCOMPARE(read(file), SkillContent::markdown());
    }

    void installForAgentsFound()
    {
        QVERIFY(QDir().mkpath(m_home + "/.codex"));
        QVERIFY(QDir().mkpath(m_home + "/second-claude"));
        QVERIFY(QDir().mkpath(m_home + "/.claude"));
        QProcessEnvironment env;
        // The variable holds a comma-separated list. Its first folder doesn't exist and is passed
        // over, the second is used, and the default `.claude` is left alone although it exists,
        // because the variable takes its place.
        env.insert("CLAUDE_CONFIG_DIR", m_home + "/missing-claude," + m_home + "/second-claude");
        // The second round installs over the first and must report the same, so repeating the
        // command is harmless.
        for (int round = 0; round < 2; ++round) {
            const BinaryRun run = skill({"install"}, env);
            QCOMPARE(run.status, 0);
            QCOMPARE(run.out, ("✓ Claude Code: " + m_home + "/second-claude/skills/halvane-widgets/SKILL.md\n" + "✓ Codex: " + m_home + "/.codex/skills/halvane-widgets/SKILL.md\n").toUtf8());
        }
        QVERIFY(!QFile::exists(m_home + "/.claude/skills"));
        // Hidden files are listed as well, so a temporary file left beside the document would be
        // noticed.
        QCOMPARE(QDir(m_home + "/.codex/skills/halvane-widgets").entryList(QDir::Files | QDir::Hidden),
                 QStringList{"SKILL.md"});
    }

    void installWithoutTargets()
    {
        // A Codex folder exists, but `--agent cursor` narrows the search to an agent without one,
        // so there is no target and the run fails.
        QVERIFY(QDir().mkpath(m_home + "/.codex"));
        const BinaryRun run = skill({"install", "--agent", "cursor"});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QByteArray("brask: No agent config folders found. Use --dir DIR to install somewhere specific.\n"));
    }

    void failedTargetFailsTheRun()
    {
        // A plain file stands where the target folder should be, so no folder can be made beneath
        // it. The run must end with 1 and print no success line.
        QFile blocker(m_home + "/blocker");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const BinaryRun run = skill({"install", "--dir", m_home + "/blocker"});
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.startsWith("brask: custom: couldn't "));
        QCOMPARE(run.out, QByteArray());
    }

    void uninstall()
    {
        const QString folder = m_home + "/.codex/skills/halvane-widgets";
        QVERIFY(QDir().mkpath(folder));
        // The folder holds a file that isn't the skill's own, and it goes too: uninstalling
        // removes the folder as a whole.
        QFile other(folder + "/notes.txt");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        BinaryRun run = skill({"uninstall"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, ("removed Codex: " + folder + "\n").toUtf8());
        QVERIFY(!QFile::exists(folder));

        // With nothing left to remove, the command still succeeds and stays silent.
        run = skill({"uninstall"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray());
    }

    // A linked skill folder: the link goes, the folder it points to and its files stay.
    void uninstallKeepsWhatALinkedFolderPointsTo()
    {
        const QString elsewhere = m_home + "/dotfiles/halvane-widgets";
        QVERIFY(QDir().mkpath(elsewhere));
        QFile kept(elsewhere + "/SKILL.md");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        QVERIFY(QDir().mkpath(m_home + "/.codex/skills"));
        const QString link = m_home + "/.codex/skills/halvane-widgets";
        QVERIFY(QFile::link(elsewhere, link));

        const BinaryRun run = skill({"uninstall"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, ("removed Codex: " + link + "\n").toUtf8());
        // The link itself is asked about, because an existence check follows links and would
        // answer for the folder behind it.
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(QFile::exists(elsewhere + "/SKILL.md"));
    }

    void unknownWord()
    {
        const BinaryRun run = skill({"frob"});
        QCOMPARE(run.status, 2);
        QCOMPARE(run.err, QByteArray("brask: Usage: brask skill path|show|install|uninstall\n"));
    }
};

HALVANE_TEST_MAIN(TestBraskSkill)
#include "tst_braskskill.moc"
