/*
 * Drives the built binary from outside: a helper writes a widget folder into the test home,
 * `brask()` runs the command with that home, and the tests judge exit status, printed text and the
 * PNG read back from disk. The fixture's shell script decides what the widget shows, so a test
 * picks a good or a failing widget by the bytes it passes in. Tests share the one home, and
 * widgets and pictures from an earlier test can still be there, so each test writes the widget it
 * names as its fixture before running.
 */
#include "RunBinary.h"
#include "TestHome.h"

#include <QDir>
#include <QImage>

// `brask preview` end to end: the built binary runs a fixture widget and writes its picture.
class BraskPreviewTest : public QObject {
    Q_OBJECT

    static void write(const QString& path, const QByteArray& text, bool executable = false)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        // Qt's permission flags take one hex digit each for owner, user, group and other, so
        // 0x7755 is read, write and execute for the owner and read and execute for the rest.
        // Without the execute bits the script couldn't be started as the widget's entry.
        if (executable)
            file.setPermissions(QFile::Permissions(0x7755));
    }

    // A widget folder whose script prints `output` (or fails with status 3 when empty).
    void makeWidget(const QString& name, const QByteArray& output)
    {
        // The output travels through out.txt rather than inside the script, so its JSON quotes
        // need no shell escaping. The script finds the file through BRASK_WIDGET_DIR, which also
        // makes the test depend on that variable being set for it.
        const QString dir = TestHome::path() + QStringLiteral("/.halvane/widgets/") + name;
        write(dir + QStringLiteral("/widget.json"), R"({"title": "Fixture", "entry": "run.sh", "refresh": "5m"})");
        write(dir + QStringLiteral("/out.txt"), output);
        write(dir + QStringLiteral("/run.sh"),
              output.isEmpty() ? QByteArray("#!/bin/sh\necho 'boom' >&2\nexit 3\n")
                               : QByteArray("#!/bin/sh\ncat \"$BRASK_WIDGET_DIR/out.txt\"\n"),
              true);
    }

    BinaryRun brask(const QStringList& words) { return runBinary(QStringList{QStringLiteral("brask")} + words, TestHome::path()); }

private slots:
    void picturesAtTwiceTheSizeInPoints_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("height");
        // The height is in points, and the live activity in the second row adds 46 of them: 297
        // becomes 343.
        QTest::newRow("plain") << QByteArray(R"({"type": "stat", "value": "42", "label": "Answers"})") << 297;
        QTest::newRow("with a live activity")
            << QByteArray(R"({"type": "progress", "value": 3, "max": 4, "liveActivity": {"icon": "bolt.fill", "text": "75%", "status": "critical"}})")
            << 343;
    }
    void picturesAtTwiceTheSizeInPoints()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, height);
        makeWidget(QStringLiteral("fixture"), output);
        const QString png = TestHome::path() + QStringLiteral("/out/fixture.png");
        QDir().mkpath(QFileInfo(png).absolutePath());
        // Both rows write to the same path, so a picture left by the first row must go or it could
        // pass for the second row's.
        QFile::remove(png);
        const BinaryRun run = brask({QStringLiteral("preview"), QStringLiteral("fixture"), QStringLiteral("--png"), png});
        QCOMPARE(run.status, 0);
        QCOMPARE(QString::fromUtf8(run.out),
                 QStringLiteral("Wrote %1 (712×%2 pt). Open it and check it reads well.\n").arg(png).arg(height));
        const QImage image(png);
        // The message gives points and the file has two pixels for each: 712×297 pt is 1424×594
        // pixels, 712×343 pt is 1424×686.
        QCOMPARE(image.size(), QSize(712 * 2, height * 2));
        // The grey ground in the corner, the black panel in the middle.
        QCOMPARE(image.pixelColor(4, 4).red(), 41);
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 60), QColor(Qt::black));
    }

    void outAliasTildeAndAFailingScript()
    {
        // Empty output selects the script that exits with 3. The command still ends with 0,
        // because a picture of the error state was written.
        makeWidget(QStringLiteral("broken"), QByteArray());
        // The target already holds text, so the size check at the end passes only if that content
        // was replaced by a real picture.
        write(TestHome::path() + QStringLiteral("/old.png"), "not a picture");
        // No shell stands between the test and the binary, so `~/` arrives as typed and the
        // command has to expand it itself.
        const BinaryRun run = brask({QStringLiteral("preview"), QStringLiteral("broken"), QStringLiteral("--out"), QStringLiteral("~/old.png")});
        QCOMPARE(run.status, 0);
        const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("Wrote %1/old.png (712×297 pt). Open it and check it reads well.").arg(TestHome::path()));
        QVERIFY2(lines[1].startsWith(QStringLiteral("Note: the script failed (")) && lines[1].endsWith(QStringLiteral("); the preview shows the error state.")),
                 qPrintable(lines[1]));
        QCOMPARE(QImage(TestHome::path() + QStringLiteral("/old.png")).size(), QSize(1424, 594));
    }

    void refusals()
    {
        makeWidget(QStringLiteral("fixture"), R"({"type": "text", "text": "hi"})");
        // Without an output path the command is incomplete and ends with 2; the next two runs are
        // well formed but can't be carried out, and end with 1.
        BinaryRun run = brask({QStringLiteral("preview"), QStringLiteral("fixture")});
        QCOMPARE(run.status, 2);
        // (A session without XDG_RUNTIME_DIR adds Qt's own note before it.)
        QVERIFY(run.err.endsWith("brask: Usage: brask preview <name> --png /tmp/widget.png\n"));

        // The command doesn't create missing parent folders, which is why the picture test makes
        // its `out` folder beforehand.
        run = brask({QStringLiteral("preview"), QStringLiteral("fixture"), QStringLiteral("--png"),
                     TestHome::path() + QStringLiteral("/no/such/folder/x.png")});
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains("brask: Couldn't write "));

        run = brask({QStringLiteral("preview"), QStringLiteral("nothing-here"), QStringLiteral("--png"), QStringLiteral("/tmp/x.png")});
        QCOMPARE(run.status, 1);
        QVERIFY(run.err.contains("brask: "));

        run = brask({QStringLiteral("preview")});
        QCOMPARE(run.status, 2);
    }
};

HALVANE_TEST_MAIN(BraskPreviewTest)
#include "tst_brask_preview.moc"
