/*
 * Tests two separate things: which entries of a folder count as scripts and how one is started,
 * and which sleep signals on a D-Bus connection are passed on. The script cases share one
 * temporary folder that initTestCase fills. Slots run in declaration order, and the case that
 * starts a script adds a file to that folder, so it has to come after the one comparing the whole
 * listing. The sleep case uses none of this and starts a message bus of its own, which it stops at
 * the end.
 */
#include "TestHome.h"

#include "Platform/Apps/ShortcutScripts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "Platform/System/SleepWatcher.h"

#include <unistd.h>

class TestShortcutScripts final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Not created with m_dir: initTestCase first needs it missing. The "climbs out" row spells out
    // the name "shortcuts", so the two must change together.
    QString folder() const { return m_dir.filePath("shortcuts"); }

    // Sets the exact mode after writing, so the result doesn't depend on the umask. A failed check
    // marks the test as failed but returns only from this helper.
    void write(const QString& name, const QByteArray& text, bool executable)
    {
        QFile file(folder() + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (executable)
            mode |= QFileDevice::ExeOwner;
        QVERIFY(file.setPermissions(mode));
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(ShortcutScripts::list(folder()), QStringList()); // no folder: empty
        // Makes the scripts folder and, inside it, a directory with a script's name. Directories
        // carry execute bits as well, so the permission alone can't tell them from scripts.
        QVERIFY(QDir().mkpath(folder() + "/folder.sh"));
        write("Zed", "#!/bin/sh\n", true);
        write("alpha", "#!/bin/sh\n", true);
        write("Beta", "#!/bin/sh\n", true);
        write("notes.txt", "no\n", false);
        write(".hidden", "#!/bin/sh\n", true);
        QFile::link(folder() + "/alpha", folder() + "/linked");
    }

    void listsExecutableFilesInOrder()
    {
        // Plain character order, capitals first: B, Z, a, l. Ignoring case would put alpha at the
        // front. The link counts through its target, while the text file, the hidden script and
        // the directory stay out.
        QCOMPARE(ShortcutScripts::list(folder()), QStringList({"Beta", "Zed", "alpha", "linked"}));
    }

    void runnable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("runnable");
        QTest::newRow("executable") << "alpha" << true;
        QTest::newRow("not executable") << "notes.txt" << false;
        QTest::newRow("missing") << "gone" << false;
        QTest::newRow("a folder") << "folder.sh" << false;
        // Leads back to alpha, which exists and is executable, so the refusal must come from the
        // form of the name. The same goes for "./alpha" below.
        QTest::newRow("climbs out") << "../shortcuts/alpha" << false;
        QTest::newRow("a path inside") << "./alpha" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("empty") << "" << false;
    }

    void runnable()
    {
        QFETCH(QString, name);
        QTEST(ShortcutScripts::runnable(folder(), name), "runnable");
        // run() has to refuse by itself and not count on its caller having asked runnable() first.
        if (!ShortcutScripts::runnable(folder(), name))
            QVERIFY(!ShortcutScripts::run(folder(), name));
    }

    void aScriptRunsDetachedInItsOwnGroup()
    {
        const QString marker = m_dir.filePath("marker");
        // Writes the argument count, the process group and the shell's own pid, for example "0
        // 4242 4242". tr strips the padding ps puts before the number, which would otherwise split
        // into extra fields.
        write("mark", "#!/bin/sh\necho \"$# $(ps -o pgid= -p $$ | tr -d ' ') $$\" > '" + marker.toUtf8() + "'\necho noise\n",
              true);
        QVERIFY(ShortcutScripts::run(folder(), "mark"));
        // run() doesn't wait for the script, and the shell creates the file before echo fills it,
        // so existence alone could be seen too early.
        QTRY_VERIFY(QFile::exists(marker) && QFileInfo(marker).size() > 0);
        QFile file(marker);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields[0], QByteArray("0")); // no arguments
        QVERIFY(fields[1].toLongLong() != ::getpgrp()); // a process group apart from ours
    }

    // A private bus stands in for the system bus: only logind's name counts.
    void sleepComesFromLogindOnly()
    {
        QProcess daemon;
        // A session configuration lets any client own any name, including logind's. --nofork keeps
        // the daemon our direct child, so the kill at the end reaches it.
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!daemon.waitForStarted())
            HALVANE_CANT_RUN("dbus-daemon isn't available");
        QVERIFY(daemon.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        {
            // Three separate connections, so the bus sees three senders. The block ends their use,
            // and the watcher's, before they are disconnected by name and the daemon is stopped.
            QDBusConnection watcherBus = QDBusConnection::connectToBus(address, "watcher");
            QDBusConnection logind = QDBusConnection::connectToBus(address, "logind");
            QDBusConnection impostor = QDBusConnection::connectToBus(address, "impostor");
            QVERIFY(watcherBus.isConnected() && logind.isConnected() && impostor.isConnected());
            QVERIFY(logind.registerService("org.freedesktop.login1"));

            SleepWatcher watcher(watcherBus);
            QSignalSpy spy(&watcher, &SleepWatcher::aboutToSleep);
            auto signal = [](bool start) {
                // Path, interface and member are the same for both senders; just the connection it
                // is sent on tells a real signal from a false one.
                QDBusMessage message = QDBusMessage::createSignal(
                    "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
                message << start;
                return message;
            };
            // A call's answer on a connection comes after the bus has passed on what that
            // connection sent before it, and what reached the watcher's is handed to the watcher
            // by events posted before a later one.
            const auto roundTrip = [](const QDBusConnection& bus) {
                return bus.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                               "org.freedesktop.DBus", "GetId"))
                           .type()
                    == QDBusMessage::ReplyMessage;
            };
            QVERIFY(impostor.send(signal(true)));
            QVERIFY(logind.send(signal(false))); // waking up isn't sleeping
            // What must not come: a sleep for either, by the time both have reached the watcher.
            QVERIFY(roundTrip(impostor) && roundTrip(logind) && roundTrip(watcherBus));
            bool delivered = false;
            // A queued call runs behind the events already posted to the watcher, so once it has
            // run, both signals have been dealt with and a count of 0 means they were turned down,
            // not late.
            QMetaObject::invokeMethod(
                &watcher, [&delivered] { delivered = true; }, Qt::QueuedConnection);
            QTRY_VERIFY(delivered);
            QCOMPARE(spy.count(), 0);
            // The counterpart: it shows the watcher was listening all along, so the zero above
            // wasn't silence.
            QVERIFY(logind.send(signal(true)));
            QTRY_COMPARE(spy.count(), 1);
        }
        QDBusConnection::disconnectFromBus("watcher");
        QDBusConnection::disconnectFromBus("logind");
        QDBusConnection::disconnectFromBus("impostor");
        daemon.kill();
        daemon.waitForFinished();
    }
};

HALVANE_TEST_MAIN(TestShortcutScripts)
#include "tst_shortcutscripts.moc"
