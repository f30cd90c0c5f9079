// The autostart entry as login item: which files mean "starts at login", registering and
// unregistering for real in a temporary HOME, and executable paths that need the Desktop Entry
// quoting, read back by those rules and accepted by desktop-file-validate.

#include "Platform/Apps/DesktopEntryExec.h"
#include "Platform/Apps/LoginItem.h"
#include "TestHome.h"

#include <QProcess>

namespace {

// The executable the status rows are judged against, so a row is "ours" only when the program in
// its Exec comes out as this path.
const QString kExe = QStringLiteral("/opt/halvane/bin/halvane");

// `exec` goes in raw, without quoting, so a row can pass a broken value. `extra` lands right
// behind the Exec line: its keys belong to [Desktop Entry] until it opens a group itself, and it
// has to bring its own line ends.
QByteArray entry(const QByteArray& exec, const QByteArray& extra = {})
{
    return "[Desktop Entry]\nType=Application\nName=Halvane\nExec=" + exec + "\n" + extra;
}

} // namespace

// Lets the status travel through QVariant as a test data column; it has to stand at global scope,
// outside the namespace above.
Q_DECLARE_METATYPE(LoginItem::Status)

class TestLoginItem : public QObject {
    Q_OBJECT

private slots:
    void status_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<LoginItem::Status>("status");
        using S = LoginItem::Status;
        QTest::newRow("ours") << LoginItem::text(kExe) << S::enabled;
        // The second group has an Exec of its own, "other". If a later group's key overrode the
        // first one's, this row would come out as otherProgram.
        QTest::newRow("hand-written, comment and second group")
            << "# started by the desktop\n" + entry(kExe.toUtf8(), "\n[Desktop Action x]\nExec=other\n") << S::enabled;
        QTest::newRow("Exec with arguments") << entry(kExe.toUtf8() + " --quiet") << S::enabled;
        // Exec still names our program here, so the result must come from the Hidden key alone.
        QTest::newRow("hidden") << entry(kExe.toUtf8(), "Hidden=true\n") << S::disabled;
        QTest::newRow("switched off for GNOME") << entry(kExe.toUtf8(), "X-GNOME-Autostart-enabled=false\n") << S::disabled;
        QTest::newRow("switched on for GNOME") << entry(kExe.toUtf8(), "X-GNOME-Autostart-enabled=true\n") << S::enabled;
        QTest::newRow("another build") << entry("/home/me/src/halvane/build/halvane") << S::otherProgram;
        // The group is readable but names no program, which counts as somebody else's entry and
        // not as an unreadable file.
        QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nType=Application\n") << S::otherProgram;
        // With the stray quote simply dropped this would be our path; a value that breaks the
        // quoting must not match.
        QTest::newRow("unclosed quote") << entry("\"/opt/halvane/bin/halvane") << S::otherProgram;
        QTest::newRow("another group first") << "[Other]\nA=b\n" + entry(kExe.toUtf8()) << S::unreadable;
        QTest::newRow("not a desktop entry") << QByteArray("just text\n") << S::unreadable;
        QTest::newRow("empty") << QByteArray() << S::unreadable;
        // The bad bytes sit in a translated name that has no bearing on autostart, yet they make
        // the whole file unreadable.
        QTest::newRow("not UTF-8") << entry(kExe.toUtf8(), "Name[xx]=\xff\xfe\n") << S::unreadable;
    }

    void status()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(LoginItem::Status, status);
        QCOMPARE(LoginItem::status(bytes, kExe), status);
    }

    void registerAndUnregister()
    {
        // Comes before anything is written: if the path lay outside the temporary HOME, the case
        // would end here and leave the real autostart folder alone.
        QCOMPARE(LoginItem::path(), TestHome::path() + QStringLiteral("/.config/autostart/io.halvane.Halvane.desktop"));
        LoginItem item(kExe);
        QCOMPARE(item.status(), LoginItem::Status::notRegistered);
        QVERIFY(item.unregisterItem()); // nothing to remove is no failure
        QVERIFY(item.registerItem());
        QVERIFY(item.enabled());
        // The file exists at this point but names kExe, so an item for another executable must not
        // take it for its own.
        QVERIFY(!LoginItem(QStringLiteral("/usr/bin/other")).enabled());
        QVERIFY(item.unregisterItem());
        QVERIFY(!QFile::exists(LoginItem::path()));
        // The same object said enabled a moment ago, so its status has to follow the file and not
        // an earlier answer.
        QCOMPARE(item.status(), LoginItem::Status::notRegistered);
    }

    // A file where the autostart folder should be: no user, root included, can write there.
    void refusalIsOneSentence()
    {
        const QString folder = TestHome::path() + QStringLiteral("/blocked");
        QVERIFY(QDir().mkpath(folder));
        QFile blocker(folder + QStringLiteral("/autostart"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LoginItem item(kExe, folder + QStringLiteral("/autostart/io.halvane.Halvane.desktop"));
        const auto done = item.registerItem();
        QVERIFY(!done);
        // One full stop stands for one sentence. A message quoting the entry's file name would
        // fail, as io.halvane.Halvane.desktop has three dots itself.
        QCOMPARE(done.error().message.count(QLatin1Char('.')), 1);
        QVERIFY2(done.error().message.startsWith(QStringLiteral("Couldn't create ")), qPrintable(done.error().message));
        QVERIFY(!item.enabled());
    }

    // Paths the quoting must carry: the program read back is the path, the entry validates and
    // the login item counts it as this executable.
    void quotedExecutable_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << "bin";
        QTest::newRow("space, percent and quote") << "my \"100%\" apps";
        QTest::newRow("field code look-alike") << "%f%u";
        // After C++ unescaping the folder holds a single backslash: $HOME `x` a\b.
        QTest::newRow("dollar, backtick, backslash") << "$HOME `x` a\\b";
        QTest::newRow("tab") << "a\tb";
    }

    void quotedExecutable()
    {
        QFETCH(QString, folder);
        const QString exe = QStringLiteral("/opt/") + folder + QStringLiteral("/halvane");
        const QString value = DesktopEntryExec::quote(exe);
        QCOMPARE(DesktopEntryExec::program(value), exe);
        QCOMPARE(LoginItem::status(LoginItem::text(exe), exe), LoginItem::Status::enabled);

        const QString file = TestHome::path() + QStringLiteral("/check.desktop");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(LoginItem::text(exe));
        // Closing flushes the entry to disk before the other process reads it.
        out.close();
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(QStringLiteral("desktop-file-validate"), {file});
        // Also false when the tool can't be started, so a missing desktop-file-validate fails the
        // row.
        QVERIFY(validate.waitForFinished(15000));
        const QString verdict = QString::fromUtf8(validate.readAll());
        QVERIFY2(validate.exitCode() == 0 && !verdict.contains(QStringLiteral("error")), qPrintable(verdict + value));
    }
};

HALVANE_TEST_MAIN(TestLoginItem)
#include "tst_loginitem.moc"
