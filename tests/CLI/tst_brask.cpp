// The `brask` mode of the executable, end to end: output, exit status and files.

#include "CLI/BraskCommands.h"
#include "CLI/RunBinary.h"
#include "TestHome.h"

#include <QFileInfo>

// The tests share one temporary HOME, so what one run creates there is still there for the next.
// Each test starts the executable anew and judges it by its status and output, and two of them
// also walk the command table compiled into this test, to hold the executable to it.
class TestBrask : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    BinaryRun brask(const QStringList& words, const QProcessEnvironment& extra = {})
    {
        return runBinary(QStringList{"brask"} + words, m_home.path(), extra);
    }

    static QStringList lines(const QByteArray& out)
    {
        // Output that ends in a line break splits into one string too many: "a\nb\n" gives a, b
        // and an empty string. Only that last one is dropped, so blank lines elsewhere stay
        // visible to the tests, and empty output gives an empty list.
        QStringList result = QString::fromUtf8(out).split(QLatin1Char('\n'));
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_home.isValid()); }

    void mainHelp_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::newRow("no words") << QStringList{};
        QTest::newRow("help") << QStringList{"help"};
        QTest::newRow("-h") << QStringList{"-h"};
        QTest::newRow("--help") << QStringList{"--help"};
        QTest::newRow("other topic") << QStringList{"help", "anything"};
        // Only the lower-case word opens the output topic; any other spelling falls back to the
        // main help, as an unknown topic does.
        QTest::newRow("topic is case-sensitive") << QStringList{"help", "OUTPUT"};
    }

    void mainHelp()
    {
        QFETCH(QStringList, words);
        const BinaryRun run = brask(words);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QByteArray());
        const QStringList help = lines(run.out);
        QCOMPARE(help.first(), QStringLiteral("brask: build widgets for the Halvane notch app"));
        // Lines are found by what they say, so a line added anywhere moves none of these checks.
        const QStringList headings{QStringLiteral("Widgets"),
                                   QStringLiteral("Secrets (keyring, injected as env vars listed in \"secrets\")"),
                                   QStringLiteral("Reminders (your iCalendar reminder lists)")};
        // indexOf() gives -1 for a heading that isn't there, so starting at -1 with a strict
        // comparison makes a missing heading fail just as one out of order does.
        qsizetype previous = -1;
        for (const QString& heading : headings) {
            const qsizetype at = help.indexOf(heading);
            QVERIFY2(at > previous, qPrintable(heading));
            QCOMPARE(help.count(heading), 1);
            // The first line was compared with the title above, so no heading stands at index 0
            // and at - 1 is a valid index.
            QVERIFY2(help.at(at - 1).isEmpty(), qPrintable(heading)); // each section stands apart
            previous = at;
        }
        QVERIFY(help.contains(QStringLiteral("  brask push --id ID --text \"…\" [--icon SF.Symbol] [--title T] "
                                             "[--status ok|warning|critical|running] [--ttl 10m]")));
        QCOMPARE(help.last(), QStringLiteral("`brask help output` explains the output format. "
                                             "<name> can also be a path to a widget folder."));
        // The description column: the 43rd character beside validate and run, the 44th beside
        // preview, rm, path and secret set.
        const auto lineOf = [&help](const QString& start) {
            for (const QString& line : help)
                if (line.startsWith(start))
                    return line;
            // The empty string is too short for the size check below, which then fails and names
            // the start that no line has.
            return QString();
        };
        for (const auto& [start, column] : {std::pair{"  brask validate ", 43}, {"  brask run ", 43}, {"  brask preview ", 44}, {"  brask rm ", 44}, {"  brask path ", 44}, {"  brask secret set ", 44}}) {
            const QString text = lineOf(QString::fromLatin1(start));
            QVERIFY2(text.size() > column, start);
            // Columns count from 1 and at() counts from 0. For column 43, index 41 must be a space
            // and index 42 the description's first character; the size check above keeps both in
            // range.
            QVERIFY2(text.at(column - 2) == u' ' && text.at(column - 1) != u' ', qPrintable(text));
        }
        // The version words work, as version() shows, but the help must not name them.
        QVERIFY(!run.out.contains("version"));
        QVERIFY(!run.out.contains("_render"));
    }

    // The help is made from the dispatch table: each row's lines stand once, in the table's
    // order, under its group's heading, and a row without lines is never named.
    void helpFollowsTheTable()
    {
        const BinaryRun run = brask({"help"});
        QCOMPARE(run.status, 0);
        const QStringList help = lines(run.out);
        const QString indent = QStringLiteral("  brask ");
        qsizetype previous = 0;
        for (const BraskCLI::Command& command : BraskCLI::commands()) {
            const QString word = command.words.first();
            QList<qsizetype> naming;
            for (qsizetype at = 0; at < help.size(); ++at) {
                // The word must end at a space or at the end of the line, so a longer command that
                // begins with the same letters isn't counted for this one.
                if (help.at(at) == indent + word || help.at(at).startsWith(indent + word + u' '))
                    naming << at;
            }
            // Equal sizes also make naming.at(i) and command.help.at(i) go together in the loop
            // below.
            QVERIFY2(naming.size() == command.help.size(), qPrintable(word));
            for (qsizetype i = 0; i < naming.size(); ++i) {
                const BraskCLI::HelpLine& line = command.help.at(i);
                const QString text = help.at(naming.at(i));
                QVERIFY2(naming.at(i) > previous, qPrintable(text));
                previous = naming.at(i);
                QVERIFY2(text.startsWith(indent + line.usage), qPrintable(text));
                const QString rest = text.mid(indent.size() + line.usage.size());
                // A line without a description must end right after its usage, with no trailing
                // spaces. Otherwise at least two spaces part the two; the exact width is left to
                // the column checks in mainHelp().
                if (line.description.isEmpty())
                    QCOMPARE(rest, QString());
                else
                    QVERIFY2(rest.startsWith(QStringLiteral("  ")) && rest.trimmed() == line.description, qPrintable(text));
                // Climbs over the indented lines to the nearest one that doesn't begin with a
                // space. An empty line stops the climb too, so a gap between a heading and its
                // rows fails the comparison. The title, which isn't indented, ends the climb at
                // the latest.
                qsizetype heading = naming.at(i);
                while (help.at(heading).startsWith(u' '))
                    --heading;
                QCOMPARE(help.at(heading), command.group);
                QCOMPARE(help.count(command.group), 1); // a group's rows stand together
            }
        }
    }

    // Every hidden command that draws has its handler in the UI module.
    void everyRenderingCommandIsAvailable()
    {
        for (const BraskCLI::Command& command : BraskCLI::commands()) {
            // A row with its own run function has its handler in the table already, so only the
            // drawing rows without one are tried.
            if (command.needs != BraskCLI::Needs::Rendering || command.run)
                continue;
            const QString word = command.words.first();
            if (word == QLatin1String("_test-command"))
                continue; // without words it runs its default queries rather than a usage line
            // Given no words, such a command must stop at its usage error with status 2. That
            // reaches the handler without giving it anything to draw.
            const BinaryRun run = brask({word});
            QVERIFY2(!run.err.contains("isn't available yet"), qPrintable(word + ": " + QString::fromUtf8(run.err)));
            QCOMPARE(run.status, 2);
        }
    }

    // On a HOME where nothing ran before, the guide the help points to is there to read.
    void outputHelp()
    {
        // Other tests have run the executable on m_home, so this case needs a folder of its own.
        QTemporaryDir home;
        const BinaryRun run = runBinary({"brask", "help", "output"}, home.path());
        QCOMPARE(run.status, 0);
        const QStringList help = lines(run.out);
        QCOMPARE(help.size(), 16);
        QCOMPARE(help.first(), QStringLiteral("What a widget script prints becomes the UI:"));
        QCOMPARE(help.at(1), QStringLiteral("  one line                → big stat"));
        const QString guide = home.path() + QStringLiteral("/.halvane/skill/SKILL.md");
        QCOMPARE(help.last(), QStringLiteral("Full guide: ") + guide);
        // lines() hides whether the last line was ended, so the line break is looked for in the
        // raw bytes.
        QVERIFY(run.out.endsWith("SKILL.md\n"));
        QFile file(guide);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("brask"));
    }

    void path()
    {
        const BinaryRun run = brask({"path"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, (m_home.path() + QStringLiteral("/.halvane/widgets\n")).toUtf8());
        // brask mode creates the data folders; the data folder is private.
        QFileInfo root(m_home.path() + QStringLiteral("/.halvane"));
        QVERIFY(root.isDir());
        // The mask picks the three permissions that must be off; if one of them is set, the result
        // is no longer empty. The owner's permissions don't matter here.
        QCOMPARE(root.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
        QVERIFY(QFileInfo(m_home.path() + QStringLiteral("/.halvane/events")).isDir());
        // A pid file is how brask recognises a running app, so a plain command must not leave one
        // behind.
        QVERIFY(!QFileInfo::exists(m_home.path() + QStringLiteral("/.halvane/app.pid")));
    }

    void version_data()
    {
        QTest::addColumn<QString>("word");
        QTest::newRow("version") << QStringLiteral("version");
        QTest::newRow("--version") << QStringLiteral("--version");
    }

    void version()
    {
        QFETCH(QString, word);
        const BinaryRun run = brask({word});
        QCOMPARE(run.status, 0);
        const QByteArray built = BUILT_VERSION;
        // A build with an empty version must print "brask (Halvane dev)".
        QCOMPARE(run.out, "brask (Halvane " + (built.isEmpty() ? QByteArray("dev") : built) + ")\n");
    }

    void unknownCommand_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("capitalised") << QStringLiteral("Help") << QStringLiteral("Help");
        QTest::newRow("option word") << QStringLiteral("--title") << QStringLiteral("--title");
        QTest::newRow("made up") << QStringLiteral("frobnicate") << QStringLiteral("frobnicate");
        // Exactly at the limit, the word is quoted whole and gets no ellipsis.
        QTest::newRow("60 characters") << QString(60, u'x') << QString(60, u'x');
        // A pasted page is quoted by its first 60 characters, counted as characters, not bytes.
        QTest::newRow("100 KB") << QString(100 * 1024, u'x') << QString(60, u'x') + u'…';
        // In UTF-8 é takes two bytes, so a cut after 60 bytes would keep only 30 of them.
        QTest::newRow("accented") << QString(61, u'é') << QString(60, u'é') + u'…';
        // A QString holds 🙂 as two UTF-16 units, so 60 of them are 120 units; a cut at 60 units
        // would keep 30.
        QTest::newRow("emoji") << QStringLiteral("🙂").repeated(70) << QStringLiteral("🙂").repeated(60) + u'…';
    }

    void unknownCommand()
    {
        QFETCH(QString, word);
        QFETCH(QString, quoted);
        // The second word must not show up in the error, which quotes the first alone.
        const BinaryRun run = brask({word, "more"});
        QCOMPARE(run.status, 2);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, "brask: Unknown command '" + quoted.toUtf8() + "'. Run `brask help`.\n");
    }

    // `brask` starts fast because the executable maps no graphics library; commands that need
    // one run in the UI module (see UiCommands.cpp).
    void executableStaysLight()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizers' checks reach the type information of every class they see, Qt Gui's too");
#endif
        QProcess readelf;
        // The dynamic section names the libraries the executable links directly. Those that come
        // in through another library aren't listed, and the executable itself isn't started.
        readelf.start(QStringLiteral("readelf"), {"-d", TestPaths::binary()});
        if (!readelf.waitForFinished() || readelf.exitCode() != 0)
            HALVANE_CANT_RUN("readelf isn't available");
        const QByteArray needed = readelf.readAllStandardOutput();
        // Without this check, output in an unexpected form would contain none of the names below
        // and the test would pass having checked nothing.
        QVERIFY(needed.contains("libQt6Core"));
        // The names are matched as parts of the output, so libav covers libavcodec, libavformat
        // and the like.
        for (const char* heavy : {"libQt6Gui", "libQt6Quick", "libQt6Qml", "libQt6Widgets", "libQt6Svg", "libav",
                                  "libtesseract", "libqpdf", "libopencv"}) {
            const QByteArray why = QByteArray("the executable links ") + heavy + ": a plain brask command reaches an object file that uses it. Keep the graphics "
                                                                                 "code in a source file of its own, or run the command in the UI module "
                                                                                 "(Needs::Rendering, src/CLI/UiCommands.cpp).";
            QVERIFY2(!needed.contains(heavy), why.constData());
        }
    }

    // The plain commands never touch a display: they work with a window system that can't start.
    void noWindowSystem()
    {
        QProcessEnvironment env;
        // Replaces the offscreen platform that binaryEnvironment() sets. A command that opened a
        // window system would fail on this display, and its status or error output would show it.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":nonexistent"));
        const BinaryRun run = brask({"help"}, env);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QByteArray());
    }
};

HALVANE_TEST_MAIN(TestBrask)
#include "tst_brask.moc"
