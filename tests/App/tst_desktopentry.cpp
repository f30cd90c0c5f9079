// The desktop entry as desktop tools read it: desktop-file-validate accepts it whatever the
// executable's path holds, GLib's launcher (gio launch) starts exactly that executable, and the
// icon it names is installed beside it. GLib looks the program up before it turns "%%" into "%",
// so it refuses any entry whose program path holds a percent sign: those are only validated.

#include "App/DesktopEntry.h"
#include "Platform/Apps/DesktopEntryExec.h"
#include "TestHome.h"

#include <QImage>
#include <QProcess>

namespace {

QString run(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit)
        *exitCode = -1;
    else
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAll());
}

QString execLine(const QByteArray& entry)
{
    for (const QByteArray& line : entry.split('\n'))
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    return {};
}

} // namespace

class TestDesktopEntry : public QObject {
    Q_OBJECT

private slots:
    void validAndLaunchable_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("launchable");
        QTest::newRow("plain") << "bin" << false << true;
        QTest::newRow("equals sign") << "a=b" << false << true;
        QTest::newRow("space") << "My Apps" << true << true;
        QTest::newRow("percent") << "100%" << false << false;
        QTest::newRow("percent and space") << "100% off" << true << false;
        QTest::newRow("field code look-alike") << "%u%f" << false << false;
        QTest::newRow("double quote") << "say \"hi\"" << true << true;
        QTest::newRow("single quote") << "it's" << true << true;
        QTest::newRow("backslash") << "back\\slash" << true << true;
        QTest::newRow("dollar") << "$HOME" << true << true;
        QTest::newRow("backtick") << "`tick`" << true << true;
        QTest::newRow("semicolon and hash") << "a;b#c" << true << true;
    }

    void validAndLaunchable()
    {
        QFETCH(QString, folder);
        QFETCH(bool, quoted);
        QFETCH(bool, launchable);
        const QString dir = TestHome::path() + QStringLiteral("/apps/") + folder;
        QVERIFY(QDir().mkpath(dir));
        const QString exe = dir + QStringLiteral("/halvane");
        const QString ranFile = TestHome::path() + QStringLiteral("/ran-") + QString::number(qHash(folder));
        {
            // Writes the path it was started as, and its arguments.
            QFile script(exe);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nprintf '%s|%s' \"$0\" \"$*\" > '" + QFile::encodeName(ranFile) + "'\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QByteArray entry = DesktopEntry::text(exe);
        QCOMPARE(execLine(entry).startsWith(QLatin1Char('"')), quoted);
        QVERIFY(execLine(entry).endsWith(QStringLiteral(" %u")));
        // Read back by the Desktop Entry rules, the program is the executable again.
        QCOMPARE(DesktopEntryExec::program(execLine(entry)), exe);

        const QString file = TestHome::path() + QStringLiteral("/io.halvane.Halvane.desktop");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(entry);
        out.close();

        int status = 0;
        const QString verdict = run(QStringLiteral("desktop-file-validate"), {file}, &status);
        QVERIFY2(status == 0 && !verdict.contains(QStringLiteral("error")), qPrintable(verdict + execLine(entry)));

        if (!launchable)
            return;
        const QString launched = run(QStringLiteral("gio"), {QStringLiteral("launch"), file}, &status);
        QVERIFY2(status == 0, qPrintable(launched));
        const auto ran = [&ranFile] {
            QFile file(ranFile);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QTRY_COMPARE(ran(), exe + QLatin1Char('|'));
    }

    // The entry names an icon of the hicolor theme, and installing the entry installs it.
    void installsTheIconItNames()
    {
        QVERIFY(DesktopEntry::install(QStringLiteral("/usr/bin/halvane")));
        QVERIFY(QFile::exists(DesktopEntry::path()));
        QVERIFY(DesktopEntry::iconPath().startsWith(TestHome::path() + QStringLiteral("/.local/share/icons/hicolor/scalable/apps/")));
        QVERIFY(DesktopEntry::text(QStringLiteral("/usr/bin/halvane"))
                    .contains("\nIcon=" + QFileInfo(DesktopEntry::iconPath()).completeBaseName().toUtf8() + "\n"));
        const QImage icon(DesktopEntry::iconPath());
        QVERIFY(!icon.isNull());
        // The black notch in the middle, nothing in the corners.
        QCOMPARE(QColor(icon.pixel(icon.width() / 2, icon.height() / 2)), QColor(Qt::black));
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    }
};

HALVANE_TEST_GUI_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
