#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Support/Settings/AgentSettings.h"
#include "Support/Settings/ClipboardSettings.h"
#include "Support/Settings/FocusSettings.h"
#include "Support/Settings/NotchSettings.h"
#include "Support/Settings/OnboardingSettings.h"
#include "Support/Settings/ScreenshotSettings.h"
#include "TestHome.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <sys/stat.h>

class TestDefaults : public QObject {
    Q_OBJECT

    int serial = 0;
    QString freshPath() { return TestHome::path() + QStringLiteral("/cfg%1/halvane/settings.json").arg(++serial); }

    static QJsonObject fileObject(const QString& path)
    {
        return QJsonDocument::fromJson(AtomicFile::read(path).value_or(QByteArray())).object();
    }

private slots:
    void sharedFileIsInTheUsersConfigFolder()
    {
        QCOMPARE(Defaults::defaultFilePath(), TestHome::path() + "/.config/halvane/settings.json");
    }

    void freshInstallationReadsTheTable()
    {
        const QString path = freshPath();
        Defaults d(path);
        QCOMPARE(d.get(Settings::onboarded), false);
        QCOMPARE(d.get(Settings::notchDisplay), QStringLiteral("follow"));
        QCOMPARE(d.get(Settings::openOnHover), true);
        QCOMPARE(d.get(Settings::hoverDelay), 0.15);
        QCOMPARE(d.get(Settings::hideInFullScreen), true);
        for (const auto& setting : {Settings::approvalSound, Settings::peekOnApproval, Settings::showMediaLive,
                                    Settings::clipCycleEnabled, Settings::answerFromNotch})
            QVERIFY2(d.get(setting), qPrintable(setting.key.toString()));
        QCOMPARE(d.get(Settings::claudeLiveLimits), false);
        QCOMPARE(d.get(Settings::screenshotsEnabled), false);
        QVERIFY(!d.isSet(Settings::packs)); // absent: no pack chosen yet
        QCOMPARE(d.get(Settings::packs), QStringList());
        QCOMPARE(d.get(Settings::hiddenTabs), QStringList());
        QVERIFY(!d.isSet(Settings::openOnHover));
        QVERIFY2(!QFileInfo::exists(path), "reading defaults wrote the file");
    }

    void writesWholeFileAtomicallyWithoutDefaults()
    {
        const QString path = freshPath();
        Defaults d(path);
        QSignalSpy spy(&d, &Defaults::changed);
        d.set(Settings::hoverDelay, 0.45);
        d.set(Settings::hoverDelay, 0.45); // unchanged: no write, no signal
        d.set(Settings::hiddenTabs, QStringList{"media", "shelf"});
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("hoverDelay"));

        const QJsonObject stored = fileObject(path);
        QCOMPARE(stored.keys(), (QStringList{"hiddenTabs", "hoverDelay"}));
        QCOMPARE(d.get(Settings::hiddenTabs), (QStringList{"media", "shelf"}));
        struct stat st { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);

        d.reset(Settings::hoverDelay);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(d.get(Settings::hoverDelay), 0.15);
        QVERIFY(!fileObject(path).contains("hoverDelay"));
        d.setValue(QStringLiteral("hiddenTabs"), QVariant());
        QVERIFY(!fileObject(path).contains("hiddenTabs"));
    }

    // Two processes share the file: a reader never keeps a stale copy, and a writer keeps what
    // the other one wrote.
    void readersSeeOtherWritersAtOnce()
    {
        const QString path = freshPath();
        Defaults app(path);
        Defaults tool(path);
        QCOMPARE(tool.get(Settings::openOnHover), true);
        app.set(Settings::openOnHover, false);
        QCOMPARE(tool.get(Settings::openOnHover), false);
        tool.set(Settings::notchStyle, "plum");
        QCOMPARE(app.get(Settings::notchStyle), QStringLiteral("plum"));
        QCOMPARE(app.get(Settings::openOnHover), false);
        QVERIFY(AtomicFile::write(path, R"({"notchScale":1.15})"));
        QCOMPARE(app.get(Settings::notchScale), 1.15);
        QCOMPARE(app.get(Settings::openOnHover), true);
    }

    void announcesChangesMadeByOthers()
    {
        const QString path = freshPath();
        Defaults app(path);
        app.set(Settings::focusMode, "stopwatch"); // creates the folder, so it is watched
        QSignalSpy spy(&app, &Defaults::changed);
        QCOMPARE(app.get(Settings::focusMode), QStringLiteral("stopwatch")); // a read must not swallow the signal
        QVERIFY(AtomicFile::write(path, R"({"focusMode":"timer","focusVolume":0.8})"));
        QTRY_COMPARE(spy.count(), 2);
        QStringList keys{spy.at(0).at(0).toString(), spy.at(1).at(0).toString()};
        keys.sort();
        QCOMPARE(keys, (QStringList{"focusMode", "focusVolume"}));

        // Another writer's change is still announced when this process writes first.
        spy.clear();
        Defaults tool(path);
        tool.set(Settings::notchStyle, "plum");
        app.set(Settings::openOnHover, false);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("notchStyle"));
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("openOnHover"));
        QTest::qWait(200); // the folder watch has nothing left to say
        QCOMPARE(spy.count(), 2);
    }

    // Another program's write reaches a follower with no read of this process: a file replaced by
    // a rename or rewritten in place (an editor, `echo … >`), again and again, also where the
    // folder was made only after this process started.
    void followersHearEveryWriteOfTheFile_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<bool>("folderLater");
        QTest::newRow("replaced") << false << false;
        QTest::newRow("written in place") << true << false;
        QTest::newRow("folder made later, replaced") << false << true;
        QTest::newRow("folder made later, written in place") << true << true;
    }
    void followersHearEveryWriteOfTheFile()
    {
        QFETCH(bool, inPlace);
        QFETCH(bool, folderLater);
        const QString path = freshPath();
        const auto write = [&path, inPlace](const QByteArray& bytes) {
            if (!inPlace)
                return AtomicFile::write(path, bytes);
            QFile file(path);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
        };
        if (!folderLater)
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()) && write("{}"));
        Defaults app(path);
        QObject context;
        double heard = 0;
        app.follow(Settings::notchScale, &context, [&] { heard = app.get(Settings::notchScale); });
        if (folderLater)
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        for (const double scale : {1.15, 1.5, 0.9}) {
            QVERIFY(write(QByteArray("{\"notchScale\":") + QByteArray::number(scale) + "}"));
            QTRY_COMPARE(heard, scale);
        }
    }
};

HALVANE_TEST_MAIN(TestDefaults)
#include "tst_defaults.moc"
