// Settings that can't be saved (a full disk, a settings file linked into a missing folder): the
// settings window says so and why, once; the changes hold in memory and reach the file as soon
// as the cause goes away.

#include "Platform/Apps/LoginItem.h"
#include "Settings/GeneralPaneModel.h"
#include "Settings/SettingsController.h"
#include "SettingsFakes.h"
#include "SmallDisk.h"
#include "Support/Defaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>

namespace {

QJsonObject fileOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

} // namespace

class TestSettingsSaveFailure : public QObject {
    Q_OBJECT

private slots:
    void windowTellsOnceAndTheChangesLandLater_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("toast");
        QTest::newRow("full disk") << "full"
                                   << "Settings can't be saved: the disk is full.";
        QTest::newRow("link into a missing folder") << "dangling link"
                                                    << "Settings can't be saved: the folder it goes in is missing.";
    }

    void windowTellsOnceAndTheChangesLandLater()
    {
        QFETCH(QString, cause);
        QFETCH(QString, toast);
        if (cause == "full" && !SmallDisk::available())
            QSKIP("No mount namespace here for a small disk.");
        QTemporaryDir home(TestHome::path() + "/settings-XXXXXX");
        const QString folder = home.filePath("halvane");
        QVERIFY(QDir().mkpath(folder));
        QString file = folder + "/settings.json"; // where the bytes land
        QString mounted;
        const auto unmount = qScopeGuard([&] { SmallDisk::unmount(mounted); });
        if (cause == "full") {
            QVERIFY(SmallDisk::mount(folder));
            mounted = folder;
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write(R"({"hoverDelay": 0.45})") > 0);
            old.close();
            SmallDisk::fill(folder);
        } else {
            file = home.filePath("synced/halvane/settings.json");
            QVERIFY(QFile::link(file, folder + "/settings.json"));
        }

        Defaults defaults(folder + "/settings.json");
        defaults.setRetryInterval(50);
        FakeProbe probe;
        FakeScheduler scheduler;
        SettingsController window(defaults, probe, scheduler);
        QSignalSpy toasts(&window, &SettingsController::toastChanged);

        // Two switches flipped in the General pane.
        LoginItem item(QStringLiteral("/opt/halvane/halvane"), home.filePath("autostart/io.halvane.Halvane.desktop"));
        GeneralPaneModel general(defaults, item, probe);
        general.setOpenOnHover(false);
        general.setHideInFullScreen(false);
        QCOMPARE(window.toast(), toast);
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(defaults.saveFailure(), toast);
        QVERIFY(!general.openOnHover() && !general.hideInFullScreen()); // held in memory meanwhile

        // The cause goes away: both changes reach the file, with what it held before.
        if (cause == "full")
            QVERIFY(QFile::remove(folder + "/filler"));
        else
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QTRY_COMPARE(defaults.saveFailure(), QString());
        const QJsonObject saved = fileOf(file);
        QCOMPARE(saved.value("openOnHover"), QJsonValue(false));
        QCOMPARE(saved.value("hideInFullScreen"), QJsonValue(false));
        if (cause == "full")
            QCOMPARE(saved.value("hoverDelay"), QJsonValue(0.45));
        // The window said it once, and says nothing more.
        scheduler.advance(4000);
        QCOMPARE(window.toast(), QString());
        QCOMPARE(toasts.count(), 2);
    }

    // A window opened while settings can't be saved says so as it opens.
    void windowOpenedLaterTellsAsItOpens()
    {
        QTemporaryDir home(TestHome::path() + "/settings-XXXXXX");
        QVERIFY(QFile::link(home.filePath("gone/settings.json"), home.filePath("settings.json")));
        Defaults defaults(home.filePath("settings.json"));
        defaults.setValue(QStringLiteral("openOnHover"), false);
        FakeProbe probe;
        FakeScheduler scheduler;
        SettingsController window(defaults, probe, scheduler);
        QCOMPARE(window.toast(), QStringLiteral("Settings can't be saved: the folder it goes in is missing."));
    }
};

HALVANE_SMALL_DISK_TEST_MAIN(TestSettingsSaveFailure, QGuiApplication)
#include "tst_settingssavefailure.moc"
