/*
 * Checks RunningApp::running against a temporary folder laid out like /proc. For each row, fakeExe
 * points an exe link under this process's own pid at the row's target, and rule passes the row's
 * pid text, a fixed app path and that folder to the call. The pid is real and alive, so only the
 * link has to be faked.
 */
#include "TestHome.h"

#include "Support/RunningApp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

// The "is Halvane running" rule, with a /proc of our own making where the real one can't be
// bent: the pid must be a live process whose executable is the recorded app path.
class RunningAppTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_proc;
    QString m_own = QString::number(::getpid());

    void fakeExe(const QString& target)
    {
        const QString dir = m_proc.filePath(m_own);
        QDir().mkpath(dir);
        // QFile::link won't replace an existing name, and the rows share one folder, so the last
        // row's link has to go first.
        QFile::remove(dir + QStringLiteral("/exe"));
        QVERIFY(QFile::link(target, dir + QStringLiteral("/exe")));
    }

private slots:
    // The made-up /proc has a self entry as the real one does; the folder in
    // withoutProcAliveIsEnough has none.
    void initTestCase() { QDir().mkpath(m_proc.filePath(QStringLiteral("self"))); }

    void rule_data()
    {
        QTest::addColumn<QString>("pidText");
        QTest::addColumn<QString>("exe"); // what /proc says the process runs
        QTest::addColumn<bool>("running");
        QTest::newRow("the app") << m_own << "/opt/halvane" << true;
        QTest::newRow("blanks around the pid") << " " + m_own + "\n"
                                               << "/opt/halvane" << true;
        QTest::newRow("rebuilt while running") << m_own << "/opt/halvane (deleted)" << true;
        QTest::newRow("another program") << m_own << "/usr/bin/vim" << false;
        QTest::newRow("not a number") << "abc"
                                      << "/opt/halvane" << false;
        QTest::newRow("empty") << ""
                               << "/opt/halvane" << false;
        QTest::newRow("zero, a process group") << "0"
                                               << "/opt/halvane" << false;
        QTest::newRow("negative") << "-1"
                                  << "/opt/halvane" << false;
        QTest::newRow("out of range") << "99999999999"
                                      << "/opt/halvane" << false;
        // The largest 32-bit int, so unlike 99999999999 it fits a pid, but no live process has it.
        QTest::newRow("gone") << "2147483647"
                              << "/opt/halvane" << false;
    }
    void rule()
    {
        QFETCH(QString, pidText);
        QFETCH(QString, exe);
        QFETCH(bool, running);
        fakeExe(exe);
        QCOMPARE(RunningApp::running(pidText, QStringLiteral("/opt/halvane"), m_proc.path()), running);
    }

    void withoutProcAliveIsEnough()
    {
        QTemporaryDir empty;
        QVERIFY(RunningApp::running(m_own, QStringLiteral("/opt/halvane"), empty.path()));
    }
};

HALVANE_TEST_MAIN(RunningAppTest)
#include "tst_runningapp.moc"
