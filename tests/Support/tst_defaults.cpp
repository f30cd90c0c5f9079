#include "Settle.h"
#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Support/DefaultsFileReads.h"
#include "Support/FolderWatch.h"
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

    // However many values are read, the file is read once for each change of it, not once for
    // each value: a large file (a long list kept in it) costs one read and one parse per change,
    // whoever made it, and none while it stays as it is.
    void readsTheFileOncePerChange_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("replaced by another program") << "replaced";
        QTest::newRow("written in place") << "in place";
        QTest::newRow("written by another process's settings") << "other";
        QTest::newRow("written here") << "here";
    }
    void readsTheFileOncePerChange()
    {
        QFETCH(QString, writer);
        const QString path = freshPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QByteArray list;
        for (int i = 0; i < 20000; ++i)
            list += (i ? ",\"" : "\"") + QByteArray::number(i) + QByteArray(40, 'x') + '"';
        const QByteArray large = "{\"notchScale\":1.15,\"pickedColors\":[" + list + "]}";
        QVERIFY(AtomicFile::write(path, large));
        Defaults d(path);
        const auto readMany = [&d] {
            double sum = 0;
            for (int i = 0; i < 1000; ++i)
                sum += d.get(Settings::notchScale) + double(d.get(Settings::hiddenTabs).size());
            return sum / 1000;
        };
        QCOMPARE(readMany(), 1.15);
        QCOMPARE(fileReadsOf(d), qint64(1));

        QByteArray changed = large;
        changed.replace("1.15", "1.50");
        if (writer == QLatin1String("replaced")) {
            QVERIFY(AtomicFile::write(path, changed));
        } else if (writer == QLatin1String("in place")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(changed) == changed.size());
        } else if (writer == QLatin1String("other")) {
            Defaults other(path);
            QVERIFY(other.set(Settings::notchScale, 1.5));
        } else {
            QVERIFY(d.set(Settings::notchScale, 1.5));
        }
        const qint64 before = fileReadsOf(d);
        QCOMPARE(readMany(), 1.5);
        QVERIFY2(fileReadsOf(d) - before <= 1, qPrintable(QString::number(fileReadsOf(d) - before)));
        // Rewritten as it was, on one line: the file doesn't grow.
        if (writer != QLatin1String("replaced") && writer != QLatin1String("in place"))
            QVERIFY2(QFileInfo(path).size() <= large.size(), qPrintable(QString::number(QFileInfo(path).size())));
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
        // Every notice the kernel queued for those writes handed out, and delivered: the folder
        // watch has nothing left to say.
        FolderWatch::drain();
        QVERIFY(Settle::drained());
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
