// The launched app whose settings folder (~/.config/halvane) is a file: it runs on the defaults,
// and its log says once why settings can't be saved, however often it tries again.

#include "Widgets/PrivateBus.h"
#include "CLI/RunBinary.h"
#include "Support/AtomicFile.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QScopeGuard>

#include <csignal>

class TestSettingsFolder : public QObject {
    Q_OBJECT

    PrivateBus m_bus; // the app's own bus: other tests' apps take the app's name on the shared one

private slots:
    void initTestCase() { QVERIFY2(m_bus.ok(), "no private session bus: dbus-daemon"); }

    // Each file put on the shelf writes the shelf's setting, and each write fails: the log says
    // why once, naming the file in the folder's place, and never that the settings file couldn't
    // be kept aside (there is no such file: it can't be there).
    void settingsFolderThatIsAFile()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.path() + "/.config"));
        QFile blocker(home.path() + "/.config/halvane");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
        blocker.close();

        const QString probe = home.path() + "/probe";
        QProcessEnvironment env = binaryEnvironment(home.path());
        env.insert(QStringLiteral("HALVANE_TEST_PROBE"), probe);
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(TestPaths::binary(), {});
        const auto stop = qScopeGuard([&] {
            app.kill();
            app.waitForFinished();
        });
        QLocalSocket link;
        QTRY_VERIFY_WITH_TIMEOUT((link.abort(), link.connectToServer(probe), link.waitForConnected(200)), 30000);
        const auto ask = [&](const QByteArray& request) {
            link.write(request + '\n');
            while (!link.canReadLine())
                if (!link.waitForReadyRead(30000))
                    return QJsonObject();
            return QJsonDocument::fromJson(link.readLine()).object();
        };

        QTRY_VERIFY_WITH_TIMEOUT(ask("stores").contains("sizes"), 30000); // launched
        for (int i = 1; i <= 4; ++i) {
            const QString file = home.path() + QStringLiteral("/shelved-%1.txt").arg(i);
            QFile shelved(file);
            QVERIFY(shelved.open(QIODevice::WriteOnly));
            shelved.close();
            QVERIFY(ask("shelve " + file.toUtf8()).value("ok").toBool());
            // Read back through the store: the write that follows the shelf's change was made.
            QTRY_COMPARE_WITH_TIMEOUT(ask("stores").value("sizes").toObject().value("shelf").toInt(), i, 10000);
        }
        link.abort();
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(10000));

        const QString settings = home.path() + "/.config/halvane/settings.json";
        QStringList told;
        for (const QString& line : QString::fromUtf8(app.readAllStandardError()).split('\n'))
            if (line.contains(settings) || line.contains("kept aside"))
                told << line;
        QCOMPARE(told, QStringList{"Halvane: Settings can't be saved: " + home.path() + "/.config/halvane is a file, not a folder. (" + settings + ")"});
        QCOMPARE(*AtomicFile::read(home.path() + "/.config/halvane"), QByteArray("not a folder"));
    }
};

HALVANE_TEST_MAIN(TestSettingsFolder)
#include "tst_settingsfolder.moc"
