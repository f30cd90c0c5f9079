// The launched app's test probe, where a test turns it on: whoever reaches its socket reads what
// the screen shows and can quit the app, so only the app's own user may, whatever the umask, and
// the socket never goes in a folder someone else could swap it in.

#include "Widgets/PrivateBus.h"
#include "CLI/RunBinary.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>

#include <csignal>
#include <sys/stat.h>

namespace {

// The permission bits of `path` itself (a link is not followed); -1 when there is nothing.
int modeOf(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestProbeSocket : public QObject {
    Q_OBJECT

    PrivateBus m_bus; // the app's own bus: other tests' apps take the app's name on the shared one

    // The app, launched in `home` as a user with `umask 000` would launch it, its probe on
    // `socket`.
    void launch(QProcess& app, const QString& home, const QString& socket)
    {
        QProcessEnvironment env = binaryEnvironment(home);
        env.insert(QStringLiteral("HALVANE_TEST_PROBE"), socket);
        // Qt's warnings on standard error, never in the journal.
        env.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
        app.setProcessEnvironment(env);
        app.setChildProcessModifier([] { ::umask(0); });
        app.start(TestPaths::binary(), {});
    }

    static int quit(QProcess& app)
    {
        ::kill(pid_t(app.processId()), SIGTERM);
        if (!app.waitForFinished(10000))
            return -1;
        return app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    }

private slots:
    void initTestCase() { QVERIFY2(m_bus.ok(), "no private session bus: dbus-daemon"); }

    // Under `umask 000` the folder the app makes for the socket is its user's alone, and the
    // socket is, in that folder or in one of the user's own that is there already.
    void ownerOnlyWhateverTheUmask_data()
    {
        QTest::addColumn<bool>("there");
        QTest::newRow("a folder the app makes") << false;
        QTest::newRow("the user's own folder") << true;
    }

    void ownerOnlyWhateverTheUmask()
    {
        QFETCH(bool, there);
        QTemporaryDir home;
        const QString folder = home.path() + QStringLiteral("/probe");
        const QString socket = folder + QStringLiteral("/socket");
        if (there)
            QVERIFY(QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcess app;
        launch(app, home.path(), socket);
        const auto stop = qScopeGuard([&] {
            app.kill();
            app.waitForFinished();
        });
        QLocalSocket link;
        QTRY_VERIFY_WITH_TIMEOUT((link.abort(), link.connectToServer(socket), link.waitForConnected(200)), 30000);
        link.write("ping\n");
        QTRY_VERIFY_WITH_TIMEOUT(link.canReadLine(), 30000);
        QCOMPARE(link.readLine(), QByteArray("{\"pong\":true}\n"));
        QCOMPARE(QString::number(modeOf(folder), 8), QStringLiteral("700"));
        QCOMPARE(QString::number(modeOf(socket), 8), QStringLiteral("600"));
        link.abort();
        QCOMPARE(quit(app), 0);
    }

    // A folder that isn't the user's own to hold the socket is refused, and the app runs on
    // without its probe.
    void unsafeFolderIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("a link to a folder") << "link"
                                            << "it is a link";
        QTest::newRow("others can write in it") << "open"
                                                << "others can write in it";
    }

    void unsafeFolderIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir home;
        const QString folder = home.path() + QStringLiteral("/probe");
        const QString elsewhere = home.path() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, folder));
        } else {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        }
        const QString socket = folder + QStringLiteral("/socket");
        QProcess app;
        launch(app, home.path(), socket);
        const auto stop = qScopeGuard([&] {
            app.kill();
            app.waitForFinished();
        });
        const QString refusal = QStringLiteral("the test probe won't listen on %1: its folder %2\n").arg(socket, why);
        QString err;
        QTRY_VERIFY2_WITH_TIMEOUT((err += QString::fromUtf8(app.readAllStandardError())).contains(refusal), qPrintable(err), 30000);
        // Said as the probe was set up, before the app started: nothing listens anywhere.
        QVERIFY(!QFileInfo::exists(socket));
        QVERIFY(QDir(elsewhere).isEmpty());
        QCOMPARE(quit(app), 0);
    }
};

HALVANE_TEST_MAIN(TestProbeSocket)
#include "tst_probesocket.moc"
