// `brask _test-fileops`, end to end on generated pictures: its lines, the files it makes (and
// never replaces), the pictures of the views, and its usage error.

#include "CLI/RunBinary.h"
#include "TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace {

// A file operation can take minutes on a slow machine (a video's frames, a PDF's pages).
BinaryRun fileops(const QStringList& words, const QString& home)
{
    return runBinary(QStringList{"brask", "_test-fileops"} + words, home, {}, 240000);
}

// Maps each file below `dir`, subfolders included, to its time of last change. Two such maps,
// taken before and after a run, show what was added and what was touched. A missing folder gives
// an empty map.
QMap<QString, QDateTime> files(const QString& dir)
{
    QMap<QString, QDateTime> out;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out.insert(it.filePath(), it.fileInfo().lastModified());
    }
    return out;
}

// A clip of `seconds` with a test picture and a tone, made by the ffmpeg tool.
bool clip(const QString& path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  QStringLiteral("testsrc2=size=320x240:rate=25:duration=%1").arg(seconds), "-f", "lavfi", "-i",
                  QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-c:v", "libx264", "-pix_fmt", "yuv420p",
                  "-c:a", "aac", "-shortest", path});
    // False when ffmpeg can't be started, runs longer than 60 seconds, crashes or reports an
    // error. The exit code means something only after a normal exit, so the exit status is tested
    // first.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

} // namespace

// The first test makes its own inputs, runs the tool over two pictures and a video, then runs it
// again over the pictures alone to see how existing results are treated. The second test covers
// the refusal. Both use the home folder from TestHome.
class TestTestFileOps : public QObject {
    Q_OBJECT

private slots:
    void runsEveryStepAndRendersTheViews()
    {
        const QString home = TestHome::path();
        const QString work = home + "/pics";
        const QString out = home + "/out";
        QDir().mkpath(work);
        QDir().mkpath(out);
        // The size is echoed in an expected line below: half of 900 × 260 is 450 × 130.
        QImage text(900, 260, QImage::Format_RGB32);
        text.fill(Qt::white);
        QPainter p(&text);
        QFont font = p.font();
        font.setPixelSize(64);
        p.setFont(font);
        p.drawText(40, 150, QStringLiteral("Hello notch"));
        // The painter must let go of the image before it is saved.
        p.end();
        QVERIFY(text.save(work + "/a.png"));
        // Wider than 1080, so the step with that limit has something to shrink. The height would
        // come to 900 × 1080 / 1600 = 607.5; the expected line stops after "1080×" and leaves the
        // rounding open.
        QImage second(1600, 900, QImage::Format_RGB32);
        second.fill(QColor(40, 120, 200));
        QVERIFY(second.save(work + "/b.png"));

        // Six seconds cover the latest times used below, the trim to 5 s and the frame at 4 s.
        QVERIFY(clip(work + "/clip.mp4", 6));

        const BinaryRun run = fileops({work + "/a.png", work + "/b.png", "--video", work + "/clip.mp4", "--render", out}, home);
        QCOMPARE(run.status, 0);
        const QString lines = QString::fromUtf8(run.out);
        // Each text must occur somewhere in the output; their order isn't checked. Page ranges
        // count from 1 and the printed results from 0, so "1-3, 5" of 6 pages gives 0, 1, 2 and 4.
        // Two pictures together lose the `edit` and `removeBackground` actions that a single one
        // has.
        for (const char* expected :
             {"in: a.png (", "✓ convert → JPG: a.jpg (", "✓ convert → HEIC: a.heic (", "✓ resize 50%: a (450×130).png (",
              "✓ resize max 1080: b (1080×", "✓ make PDF: Test combined.pdf (", "  pages: 2\n",
              "✓ extract 2: ", "✓ split: ", "pages(\"1-3, 5\", 6) = [0, 1, 2, 4]\n",
              "actions(png) = [\"edit\", \"convert\", \"resize\", \"compress\", \"ocr\", \"removeBackground\", \"makePDF\", \"shelf\"]\n",
              "actions(2 png) = [\"convert\", \"resize\", \"compress\", \"ocr\", \"makePDF\", \"shelf\"]\n",
              "actions(pdf) = [\"compressPDF\", \"extract\", \"rotate\", \"toImages\", \"pdfText\", \"shelf\"]\n",
              "rendered to "})
            QVERIFY2(lines.contains(QString::fromUtf8(expected)), expected);
        QVERIFY2(lines.contains("OCR: "), qPrintable(lines));
        // The video and audio steps, each of which made its file.
        for (const char* expected :
             {"video: clip.mp4 (", "actions(video) = [", "✓ compress balanced: ", "✓ to MP4: ", "✓ trim 2–5 s: ",
              "✓ GIF 0–3 s: clip.gif (", "✓ extract audio: ", "✓ mute: ", "✓ frame at 4 s: ", "actions(audio) = [",
              "✓ audio → WAV: ", "✓ audio → AIFF: ", "✓ audio → M4A: ", "✓ audio trim 1–4 s: "})
            QVERIFY2(lines.contains(QString::fromUtf8(expected)), expected);
        // Any fraction after "6." is accepted, so the encoded clip may run slightly over six
        // seconds.
        QVERIFY2(lines.contains(QRegularExpression("\n  duration 6\\.[0-9]+ s, audio true\n")), qPrintable(lines));
        QVERIFY2(lines.contains(QRegularExpression("\n  thumbnail: [0-9]+×[0-9]+\n")), qPrintable(lines));
        for (const char* name : {"grid.png", "panel.png", "done.png", "gif.png", "vgrid.png"}) {
            // A file that is missing or unreadable loads as a null image of size 0 × 0, so the
            // size check also proves that the picture was written.
            const QImage picture(out + '/' + name);
            QCOMPARE(picture.size(), QSize(1312, 444));
        }

        // Inputs under the temporary folder send their results to Downloads. A second run adds
        // numbered copies there and leaves every first-run file as it was.
        const QString results = home + "/Downloads";
        QVERIFY(QFile::exists(results + "/a.jpg"));
        const auto before = files(results);
        const BinaryRun again = fileops({work + "/a.png", work + "/b.png"}, home);
        QCOMPARE(again.status, 0);
        const auto after = files(results);
        // A file that has vanished gives an invalid date here, so deletion fails the test as well
        // as replacement.
        for (auto it = before.begin(); it != before.end(); ++it)
            QCOMPARE(after.value(it.key()), it.value());
        QVERIFY(after.size() > before.size());
        QVERIFY(QFile::exists(results + "/a (2).jpg"));
    }

    void onePathIsAUsageError()
    {
        const BinaryRun run = fileops({"a.png"}, TestHome::path());
        QCOMPARE(run.status, 2);
        // Only the end is compared, which leaves room for Qt's warnings before the usage line.
        // Standard output must stay empty.
        QVERIFY(run.err.endsWith("brask: Usage: brask _test-fileops A.png B.png\n"));
        QCOMPARE(run.out, QByteArray());
    }
};

// The test paints text itself, and fonts in Qt need a QGuiApplication.
HALVANE_TEST_GUI_MAIN(TestTestFileOps)
#include "tst_testfileops.moc"
