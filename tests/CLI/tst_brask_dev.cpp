// The hidden self-tests of `brask`, end to end with a temporary HOME: the command bar's ranking,
// the calculator and the gallery widgets.

#include "CLI/DevCommands.h"
#include "CLI/RunBinary.h"
#include "TestHome.h"

#include <QDirIterator>
#include <QElapsedTimer>

#include <signal.h>

// Most tests run the executable through runBinary(); galleryScriptEndsAtItsTimeOut() calls the
// gallery's script runner inside this process instead. HOME and TMPDIR are separate folders that
// the tests share, and some tests list one of them before and after a run to show that it left
// nothing there.
class TestBraskDev : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_tmp;

    BinaryRun brask(const QStringList& words)
    {
        QProcessEnvironment extra;
        extra.insert("TMPDIR", m_tmp.path());
        return runBinary(QStringList{"brask"} + words, m_home.path(), extra);
    }

    static QStringList lines(const QByteArray& out)
    {
        QStringList result = QString::fromUtf8(out).split(u'\n');
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }

    static QStringList filesUnder(const QString& dir)
    {
        // The paths are cut to what follows dir, include hidden entries and are sorted, since the
        // iterator promises no order. Two lists are therefore equal when the same entries exist;
        // changed contents don't show.
        QStringList out;
        QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next().mid(dir.size());
        out.sort();
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(m_home.isValid() && m_tmp.isValid()); }

    void commandRanking()
    {
        const BinaryRun run = brask({"_test-command", "weather", "gif", "compressimage"});
        QCOMPARE(run.status, 0);
        const QStringList out = lines(run.out);
        QCOMPARE(out.size(), 3);
        QVERIFY2(out[0].startsWith(QString("weather     \u2192 Add Weather widget [Add a widget]")), qPrintable(out[0]));
        QVERIFY2(out[1].startsWith(QString("gif         \u2192 Make GIF from video [Actions]")), qPrintable(out[1]));
        // The query column is 11 characters wide: weather is padded to it, and compressimage, with
        // 13, is cut to compressima.
        QVERIFY2(out[2].startsWith(QString("compressima \u2192 ")), qPrintable(out[2]));
    }

    // The default queries, over an application that is built and never launched: nothing of it
    // starts, so the user's files stay as they were.
    void commandDefaultsStartNothing()
    {
        const QStringList before = filesUnder(m_home.path());
        const BinaryRun run = brask({"_test-command"});
        QCOMPARE(run.status, 0);
        const QStringList out = lines(run.out);
        QCOMPARE(out.size(), 11);
        QVERIFY2(out[0].startsWith(QString("conv        \u2192 Convert image [Actions] \u00b7 ")), qPrintable(out[0]));
        QVERIFY2(out[9].startsWith(QString("15% of 240  \u2192 36 [Answer]")), qPrintable(out[9]));
        QCOMPARE(filesUnder(m_home.path()), before);
    }

    void calc()
    {
        // The words after the command have no effect: the same fixed list of 19 calculations is
        // printed.
        const BinaryRun run = brask({"_test-calc", "ignored", "words"});
        QCOMPARE(run.status, 0);
        const QStringList out = lines(run.out);
        QCOMPARE(out.size(), 19);
        QCOMPARE(out[2], QString("15% of 240             \u2192 36"));
        QCOMPARE(out[15], QString("hello                  \u2192 nil"));
        // A currency query shows what was understood, the amount and both currencies, and no
        // converted sum.
        QCOMPARE(out[18], QString("20 usd to inr          \u2192 currency 20.0 USD\u2192INR"));
    }

    void galleryUnknownIdLeavesNothing()
    {
        const QStringList before = filesUnder(m_tmp.path());
        const BinaryRun run = brask({"_test-gallery", "nosuchid"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(filesUnder(m_tmp.path()), before);
    }

    // Without network the countdown widget still computes its days locally.
    void galleryRunsAWidget()
    {
        if (!QFileInfo::exists("/bin/zsh"))
            HALVANE_CANT_RUN("zsh isn't installed");
        const QStringList before = filesUnder(m_tmp.path());
        const BinaryRun run = brask({"_test-gallery", "countdown"});
        QCOMPARE(run.status, 0);
        const QStringList out = lines(run.out);
        QVERIFY(!out.isEmpty());
        QVERIFY2(out[0].startsWith(QString("\u2713 countdown: ")), qPrintable(out[0]));
        QCOMPARE(filesUnder(m_tmp.path()), before);
    }

    // A script that outlasts its time-out is ended with everything it started, and gives no output.
    void galleryScriptEndsAtItsTimeOut()
    {
        if (!QFileInfo::exists("/bin/zsh"))
            HALVANE_CANT_RUN("zsh isn't installed");
        const QString pidFile = m_tmp.filePath("child.pid");
        const QString script = m_tmp.filePath("sleeper.sh");
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script leaves a background sleep behind its wait and records that child's pid from
        // $!, so the time-out has two processes to end. The early line checks that output printed
        // before the time-out is dropped too.
        f.write("echo early\nsleep 60 &\necho $! > " + pidFile.toUtf8() + "\nwait\n");
        f.close();
        QElapsedTimer clock;
        clock.start();
        const BraskCLI::ScriptOutput output = BraskCLI::runGalleryScript(script, m_tmp.path(), 0.5);
        // The limit is half of the 60 seconds the child sleeps: a runner that waited for the
        // script would exceed it, while a slow machine still has room.
        QVERIFY2(clock.elapsed() < 30'000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(output.out, QString());
        QFile child(pidFile);
        QVERIFY(child.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(child.readAll().trimmed().toLongLong());
        QVERIFY(pid > 0);
        // Signal 0 is never delivered; it only asks whether the pid exists. An ended process keeps
        // its pid until its parent collects it, so a zombie counts as ended.
        QTRY_VERIFY(::kill(pid, 0) != 0 || isZombie(pid));
        // The folder is shared, so the test takes its own files out again.
        QFile::remove(pidFile);
        QFile::remove(script);
    }

private:
    static bool isZombie(pid_t pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // The state letter follows the name in parentheses, as in "123 (sleep) Z 1". A process
        // already gone has no file to open and gives false; the kill() check covers that case.
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
    }
};

HALVANE_TEST_MAIN(TestBraskDev)
#include "tst_brask_dev.moc"
