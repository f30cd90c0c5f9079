/*
 * Runs `brask _render-shot` in a temporary home and checks the two pictures it writes, the export
 * and the editor window, along with its messages and exit status. `initTestCase` lays down the
 * saved style and the `in.png` that the later tests read, so it must succeed first. The full-disk
 * test places one of the two outputs on a small mounted disk and the other in the home, to tell
 * which write failed. Files are compared byte for byte where they must stay unchanged.
 */
#include "RunBinary.h"
#include "SmallDisk.h"
#include "TestHome.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

// `brask _render-shot` end to end: the sample edit exported and in the editor window, in a
// temporary HOME whose saved editor style must come through untouched.
class BraskRenderShotTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

    QString settingsPath() const { return m_home.filePath(QStringLiteral(".config/halvane/settings.json")); }

    static QByteArray read(const QString& path)
    {
        // A file that can't be opened reads as empty, so comparing it with known non-empty content
        // fails rather than passes.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
        // A saved style unlike the sample's, written as the app writes it.
        QFile settings(settingsPath());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // These bytes are compared as a whole later on, so even a rewrite with the same values in
        // another layout would count as a change.
        settings.write(R"({
    "shotStyle": {"bg": "solid:0.100,0.200,0.300", "customH": 700, "customW": 900, "padding": 0.02,
                  "placement": "Top", "preset": "square", "radius": 4, "scale": 0.8, "shadow": 0.1,
                  "tilt": -3, "windowFrame": false}
}
)");
        settings.close();
        QImage in(1200, 800, QImage::Format_RGB32);
        in.fill(QColor(230, 230, 240));
        QVERIFY(in.save(m_home.filePath(QStringLiteral("in.png"))));
    }

    void rendersTheExportAndTheWindow()
    {
        // Taken before either run, so a change made by the flat or the tilted rendering shows up
        // in the comparison at the end.
        const QByteArray before = read(settingsPath());
        QImage tilted;
        for (const bool tilt : {false, true}) {
            const QString out = m_home.filePath(tilt ? "tilted.png" : "flat.png");
            const QString win = m_home.filePath(tilt ? "tilted-win.png" : "flat-win.png");
            QStringList words{"brask", "_render-shot", m_home.filePath("in.png"), out, win};
            if (tilt)
                words << "--tilt";
            const BinaryRun run = runBinary(words, m_home.path());
            QCOMPARE(run.status, 0);
            QCOMPARE(QString::fromUtf8(run.out),
                     QStringLiteral("Wrote %1 (1600×900)\nWrote %2\n").arg(out, win));
            // The reader takes the size from the file's header, without decoding the whole
            // picture.
            QCOMPARE(QImageReader(out).size(), QSize(1600, 900));
            QCOMPARE(QImageReader(win).size(), QSize(2360, 1440));
            if (tilt)
                tilted = QImage(out);
        }
        // The tilt moves the framed shot: the two exports differ.
        QVERIFY(QImage(m_home.filePath("flat.png")).convertToFormat(QImage::Format_RGB32)
                != tilted.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(read(settingsPath()), before);
    }

    // On a full disk: nothing is said to be written, the reason is given, and the file that was
    // there stays byte for byte, for the export and the window picture alike.
    void aFullDiskKeepsTheFileThatWasThere_data()
    {
        QTest::addColumn<bool>("exportOnDisk");
        QTest::newRow("export") << true;
        QTest::newRow("window") << false;
    }

    void aFullDiskKeepsTheFileThatWasThere()
    {
        QFETCH(bool, exportOnDisk);
        // Mounting needs a namespace that some systems don't grant; there the row is skipped, not
        // failed.
        if (!SmallDisk::available())
            QSKIP("No mount namespace here for a small disk.");
        const QString disk = m_home.filePath("disk");
        QVERIFY(SmallDisk::mount(disk));
        const QString onDisk = disk + "/shot.png", elsewhere = m_home.filePath("elsewhere.png");
        // The line is 31 bytes long, so 170 repeats make 5270 bytes. A shortened or partly
        // overwritten file would differ from this.
        const QByteArray old = QByteArray("an earlier picture, kept whole\n").repeated(170);
        QFile earlier(onDisk);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write(old) == old.size());
        earlier.close();
        // The disk is filled after the old file is written and closed; done earlier, there would
        // be no room for the file the test wants to see kept.
        SmallDisk::fill(disk);

        // One output is on the full disk and the other in the home, swapped by the row, so each of
        // the two writes gets its turn to fail.
        const QString out = exportOnDisk ? onDisk : elsewhere, win = exportOnDisk ? elsewhere : onDisk;
        const BinaryRun run = runBinary({"brask", "_render-shot", m_home.filePath("in.png"), out, win}, m_home.path());
        // The file has to be read while the disk is mounted. The checks wait until after the
        // unmount, because a failing QCOMPARE returns at once and would leave the disk mounted.
        const QByteArray kept = read(onDisk);
        SmallDisk::unmount(disk);
        QCOMPARE(run.status, 1);
        // The export comes first: if it fails, nothing is printed, not even for the window. If the
        // window fails, the export's line has already been printed and stands.
        QCOMPARE(QString::fromUtf8(run.out), exportOnDisk ? QString() : QStringLiteral("Wrote %1 (1600×900)\n").arg(out));
        QVERIFY2(run.err.endsWith(QStringLiteral("brask: Couldn't write %1: the disk is full.\n").arg(onDisk).toUtf8()),
                 run.err.constData());
        QCOMPARE(kept, old);
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // Status 1 is for a well-formed command that fails, status 2 for wrong usage.
        QTest::newRow("unreadable IN") << QStringList{"nowhere.png", "o.png", "w.png"} << 1 << "brask: render failed\n";
        QTest::newRow("too few words") << QStringList{"in.png", "o.png"} << 2
                                       << "brask: Usage: brask _render-shot IN OUT-export OUT-window\n";
    }

    void failures()
    {
        QFETCH(QStringList, words);
        QFETCH(int, status);
        QFETCH(QString, error);
        QStringList args{"brask", "_render-shot"};
        // Each word becomes a path in the home. There `in.png` exists, so the second row fails for
        // its word count and not for its input, while `nowhere.png` doesn't.
        for (const QString& w : words)
            args << m_home.filePath(w);
        const BinaryRun run = runBinary(args, m_home.path());
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.endsWith(error.toUtf8()), run.err.constData());
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFile::exists(m_home.filePath("o.png")));
    }
};

HALVANE_SMALL_DISK_TEST_MAIN(BraskRenderShotTest, QCoreApplication)
#include "tst_brask_rendershot.moc"
