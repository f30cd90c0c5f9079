/*
 * Runs the built `brask` executable as a child process and checks what its render commands leave
 * behind: exit status, standard output, the end of standard error and the pixel size of the PNG.
 * Each test builds a word list, starts one run and compares the results. They share one temporary
 * folder as the home, so files from one test are still there for the next; init() removes only the
 * saved settings. A slot ending in _data() fills the table from which Qt Test runs the slot of the
 * same name, once per row.
 */
#include "RunBinary.h"
#include "TestHome.h"

#include <QImageReader>

// `brask _render-tab` end to end: the built executable in a temporary HOME.
class TestRenderTab : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    // Callers pass only the tab and what follows it. The other `_render-` commands have to go
    // through runBinary directly, with the same home folder.
    BinaryRun brask(const QStringList& words) { return runBinary(QStringList{"brask", "_render-tab"} + words, m_home.path()); }
    QString file(const QString& name) const { return m_home.filePath(name); }

    // For 1.2 the file holds {"notchScale": 1.2} and nothing else. It is flushed and closed when
    // `settings` goes out of scope, so a child started after this call reads the whole text.
    void saveScale(double scale)
    {
        QDir().mkpath(m_home.filePath(".config/halvane"));
        QFile settings(m_home.filePath(".config/halvane/settings.json"));
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(QStringLiteral("{\"notchScale\": %1}").arg(scale).toUtf8());
    }

private slots:
    // Qt Test calls init() before every test and every data row, so a scale saved by one row can't
    // change the picture size of the next. Removing a missing file just returns false, which is
    // ignored.
    void init() { QFile::remove(m_home.filePath(".config/halvane/settings.json")); }

    void drawsAtTheNotchScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("pixels");
        // 0.0 means that no scale is saved. The size is the frame of 680 × 300 points at two
        // pixels a point.
        QTest::newRow("default scale") << 0.0 << QSize(1360, 600);
        // The scale multiplies both sides: 1360 × 1.2 = 1632 and 600 × 1.2 = 720.
        QTest::newRow("saved scale 1.2") << 1.2 << QSize(1632, 720);
    }

    void drawsAtTheNotchScale()
    {
        QFETCH(double, scale);
        QFETCH(QSize, pixels);
        if (scale > 0)
            saveScale(scale);
        const QString out = file("s.png");
        const BinaryRun run = brask({"system", out});
        QCOMPARE(run.status, 0);
        // The whole output is compared here, so any extra line fails the test.
        QCOMPARE(run.out.trimmed(), ("Wrote " + out).toUtf8());
        // QImageReader takes the size from the PNG's header without decoding the picture, and
        // gives an invalid size when the file is missing. Both rows write s.png, but their sizes
        // differ, so a leftover picture can't pass for a new one.
        QCOMPARE(QImageReader(out).size(), pixels);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // The same word in lower case is accepted; agentsLeavesTheApplicationsFiles() renders it.
        QTest::newRow("tab words are case-sensitive") << QStringList{"Agents", "x.png"} << 2 << "brask: Unknown tab Agents";
        QTest::newRow("shelf can't be drawn") << QStringList{"shelf", "x.png"} << 2 << "brask: Unknown tab shelf";
        QTest::newRow("missing file") << QStringList{"system"} << 2 << "brask: Usage: brask _render-tab TAB FILE.png";
    }

    void refusals()
    {
        QFETCH(QStringList, words);
        QFETCH(int, status);
        QFETCH(QString, error);
        const BinaryRun run = brask(words);
        QCOMPARE(run.status, status);
        // Qt may warn about the runtime folder first; the tool's own line is the last.
        QCOMPARE(QString::fromUtf8(run.err).trimmed().split(u'\n').last(), error);
        QVERIFY(!QFile::exists(file("x.png")));
    }

    // Every render is drawn two pixels a point, the tabs in the open notch's frame of 680 × 300.
    void rendersOfTheirSizes_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("command bar") << QStringList{"_render-tab", "command", "c.png", "--q", "conv"} << QSize(1360, 600);
        QTest::newRow("clipboard") << QStringList{"_render-tab", "clipboard", "c.png"} << QSize(1360, 600);
        QTest::newRow("later tab") << QStringList{"_render-tab", "later", "c.png"} << QSize(1360, 600);
        QTest::newRow("media") << QStringList{"_render-tab", "media", "c.png"} << QSize(1360, 600);
        QTest::newRow("focus") << QStringList{"_render-tab", "focus", "c.png"} << QSize(1360, 600);
        QTest::newRow("tools") << QStringList{"_render-tab", "tools", "c.png", "--q", "2+3"} << QSize(1360, 600);
        // From here on the frames differ. In points they are 680 × 470, 680 × 250, 672 × 242 and
        // 760 × 140.
        QTest::newRow("approval") << QStringList{"_render-approval", "c.png"} << QSize(1360, 940);
        QTest::newRow("logos") << QStringList{"_render-logos", "c.png"} << QSize(1360, 500);
        QTest::newRow("later") << QStringList{"_render-later", "c.png"} << QSize(1344, 484);
        QTest::newRow("alert") << QStringList{"_render-alert", "c.png"} << QSize(1520, 280);
    }

    void rendersOfTheirSizes()
    {
        QFETCH(QStringList, words);
        QFETCH(QSize, pixels);
        const QString out = file("c.png");
        // The rows share one file name and many expect the same size, so a picture left by the row
        // before would hide a run that wrote nothing.
        QFile::remove(out);
        // "c.png" in the rows is a placeholder for the full path. Each row needs exactly that
        // word, because indexOf() would otherwise return -1, which is no valid index for
        // replace().
        words.replace(words.indexOf("c.png"), out);
        const BinaryRun run = runBinary(QStringList{"brask"} + words, m_home.path());
        QCOMPARE(run.status, 0);
        // Some commands print other lines first, as the approval does with its decisions, so only
        // the last line is compared.
        QCOMPARE(run.out.trimmed().split('\n').last(), ("Wrote " + out).toUtf8());
        QCOMPARE(QImageReader(out).size(), pixels);
    }

    void usageLines_data()
    {
        QTest::addColumn<QString>("word");
        QTest::newRow("later") << "_render-later";
        QTest::newRow("alert") << "_render-alert";
    }

    // Without a file name the command must exit with 2 and name itself in the usage line. As in
    // refusals(), Qt's own warnings may come before that line.
    void usageLines()
    {
        QFETCH(QString, word);
        const BinaryRun run = runBinary({"brask", word}, m_home.path());
        QCOMPARE(run.status, 2);
        QCOMPARE(QString::fromUtf8(run.err).trimmed().split(u'\n').last(),
                 "brask: Usage: brask " + word + " FILE.png");
    }

    // The approval sample prints its three decisions, then the picture.
    void approvalPrintsThreeDecisions()
    {
        const QString out = file("a.png");
        const BinaryRun run = runBinary({"brask", "_render-approval", out}, m_home.path());
        QCOMPARE(run.status, 0);
        const QStringList lines = QString::fromUtf8(run.out).trimmed().split(u'\n');
        // A failed QCOMPARE returns from the test, so the indexing below is reached only when all
        // four lines exist.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].startsWith("allow: {"));
        QVERIFY(lines[1].startsWith("always: {"));
        QVERIFY(lines[2].startsWith("deny: {"));
        QCOMPARE(lines[3], "Wrote " + out);
    }

    // Without the agents' desktop apps every kind falls back, and the rows still draw.
    void logosPrintEachKindAndStillWrite()
    {
        const QString out = file("l.png");
        const BinaryRun run = runBinary({"brask", "_render-logos", out}, m_home.path());
        QCOMPARE(run.status, 0);
        const QStringList lines = QString::fromUtf8(run.out).trimmed().split(u'\n');
        QCOMPARE(lines.size(), 4);
        // Only the kinds and their order are fixed; a failure prints the line that was found.
        QVERIFY2(lines[0].startsWith("claude: "), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith("codex: "), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith("opencode: "), qPrintable(lines[2]));
        QCOMPARE(lines[3], "Wrote " + out);
    }

    // The clipboard and command renders read the application's files and write none of them.
    void clipboardAndCommandLeaveTheApplicationsFiles_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::newRow("clipboard") << QStringList{"clipboard"};
        QTest::newRow("command") << QStringList{"command", "--q", "conv"};
    }

    void clipboardAndCommandLeaveTheApplicationsFiles()
    {
        QFETCH(QStringList, words);
        const QString root = m_home.filePath(".halvane");
        QVERIFY(QDir().mkpath(root + "/events"));
        // Keys are full paths and values the exact bytes, so one table serves both to write the
        // files and to check them after the run.
        const QHash<QString, QByteArray> files{
            {root + "/clipboard.json", R"([{"id":"0B1C2D3E-0000-4000-8000-000000000001","text":"kept","date":1}])"},
            {root + "/events/1-1.json", R"({"agent":"push","payload":{"title":"Build done"}})"},
            {root + "/app.pid", "1\n"},
        };
        for (auto it = files.begin(); it != files.end(); ++it) {
            QFile f(it.key());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(it.value());
        }
        const QString out = file("f.png");
        // The file name belongs right after the tab: {"command", "--q", "conv"} becomes
        // {"command", out, "--q", "conv"}.
        words.insert(1, out);
        const BinaryRun run = brask(words);
        QCOMPARE(run.status, 0);
        for (auto it = files.begin(); it != files.end(); ++it) {
            QFile f(it.key());
            // A deleted file fails here by name; a changed one fails the comparison below.
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(it.key()));
            QCOMPARE(f.readAll(), it.value());
        }
    }

    // Beside a running application the render takes nothing it relies on: the spool's waiting
    // events and the application's pid file stay as they were.
    void agentsLeavesTheApplicationsFiles()
    {
        const QString root = m_home.filePath(".halvane");
        QVERIFY(QDir().mkpath(root + "/events"));
        // The name is the current time in seconds with three zeros added, then "-1": 1700000000
        // gives 1700000000000-1.json. The event is therefore a fresh one.
        const QString event = root + "/events/" + QString::number(QDateTime::currentSecsSinceEpoch()) + "000-1.json";
        const QByteArray eventText = R"({"agent":"push","payload":{"title":"Build done"}})";
        QFile e(event);
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.write(eventText);
        // QFile buffers its writes, so the file must be closed before the child starts or it could
        // find it empty.
        e.close();
        QProcess other; // another live process stands for the application
        other.start("sleep", {"60"});
        // The process id is valid only once the process has started.
        QVERIFY(other.waitForStarted());
        const QByteArray pid = QByteArray::number(other.processId()) + "\n";
        QFile p(root + "/app.pid");
        // WriteOnly alone truncates, so a pid file left by an earlier test is replaced.
        QVERIFY(p.open(QIODevice::WriteOnly));
        p.write(pid);
        p.close();

        const BinaryRun run = brask({"agents", file("a.png")});
        // The helper process is ended before the checks, because a failing check leaves the
        // function at once.
        other.kill();
        other.waitForFinished();
        QCOMPARE(run.status, 0);
        QFile readEvent(event);
        QVERIFY(readEvent.open(QIODevice::ReadOnly));
        QCOMPARE(readEvent.readAll(), eventText);
        QFile readPid(root + "/app.pid");
        QVERIFY(readPid.open(QIODevice::ReadOnly));
        QCOMPARE(readPid.readAll(), pid);
    }
};

HALVANE_TEST_MAIN(TestRenderTab)
#include "tst_rendertab.moc"
