// The benches that run the app from outside, run as a developer runs them: `--help` says how to
// run them and starts nothing, and when their output's reader goes (`bench | head`), they end
// with everything they started (the display, the window manager, the compositor and the app).
// This process adopts whatever they leave behind, so it sees and ends it.
#include "TestHome.h"

#include <QDir>
#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

// This process's descendants that still run, by pid and name.
QStringList liveDescendants()
{
    QHash<qint64, qint64> parents;
    QHash<qint64, QString> names;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.value(0) == "Z")
            continue;
        parents.insert(pid, rest.value(1).toLongLong());
        names.insert(pid, QString::fromUtf8(line.mid(line.indexOf('(') + 1, line.lastIndexOf(')') - line.indexOf('(') - 1)));
    }
    QStringList out;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        for (qint64 up = it.value(); up > 1; up = parents.value(up, 0)) {
            if (up == ::getpid()) {
                out << QStringLiteral("%1 %2").arg(it.key()).arg(names.value(it.key()));
                break;
            }
        }
    }
    return out;
}

} // namespace

class TestBenchExits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // What a bench leaves behind becomes this process's, not init's.
        QVERIFY(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
    }

    void cleanup()
    {
        for (const QString& process : liveDescendants())
            ::kill(pid_t(process.section(u' ', 0, 0).toLongLong()), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(liveDescendants().isEmpty(), 10000);
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }

    void helpStartsNothing_data()
    {
        QTest::addColumn<QString>("bench");
        QTest::newRow("memory") << QStringLiteral(HALVANE_BENCH_MEMORY);
        QTest::newRow("monkey") << QStringLiteral(HALVANE_BENCH_MONKEY);
    }

    void helpStartsNothing()
    {
        QFETCH(QString, bench);
        QProcess run;
        run.start(bench, {"--help"});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        const QByteArray out = run.readAllStandardOutput();
        QVERIFY2(out.startsWith("Usage: " + QFileInfo(bench).fileName().toUtf8() + " ["), out.constData());
    }

    void endsWithItsReader_data() { helpStartsNothing_data(); }

    // The second line comes once the app runs; the reader goes after it.
    void endsWithItsReader()
    {
        QFETCH(QString, bench);
        QProcess pipeline;
        pipeline.start("sh", {"-c", "\"$0\" | head -n 2", bench});
        QVERIFY(pipeline.waitForFinished(120000));
        QCOMPARE(pipeline.readAllStandardOutput().count('\n'), 2);
        QTRY_VERIFY2_WITH_TIMEOUT(liveDescendants().isEmpty(), qPrintable(liveDescendants().join(", ")), 30000);
    }
};

HALVANE_TEST_MAIN(TestBenchExits)
#include "tst_benchexits.moc"
