#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Support/UserSettings.h"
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
        UserSettings::registerDefaults(d);
        QCOMPARE(d.boolValue(SettingKey::onboarded, true), false);
        QCOMPARE(d.string(SettingKey::notchDisplay), QStringLiteral("follow"));
        QCOMPARE(d.boolValue(SettingKey::openOnHover), true);
        QCOMPARE(d.number(SettingKey::hoverDelay), 0.15);
        QCOMPARE(d.boolValue(SettingKey::hideInFullScreen), true);
        for (auto key : {SettingKey::approvalSound, SettingKey::peekOnApproval, SettingKey::showMediaLive,
                         SettingKey::clipCycleEnabled, SettingKey::answerFromNotch})
            QVERIFY2(d.boolValue(key, false), key.data());
        QCOMPARE(d.boolValue(SettingKey::claudeLiveLimits, true), false);
        QCOMPARE(d.boolValue(SettingKey::screenshotsEnabled, true), false);
        QCOMPARE(d.value(SettingKey::packs), QVariant()); // absent: no pack chosen yet
        QCOMPARE(d.stringList(SettingKey::hiddenTabs), QStringList());
        QVERIFY(!d.contains(SettingKey::openOnHover));
        QVERIFY2(!QFileInfo::exists(path), "registering defaults wrote the file");
    }

    void wrongTypeCountsAsAbsent_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("string for number") << QByteArray(R"({"hoverDelay":"fast"})") << "hoverDelay" << QVariant(0.15);
        QTest::newRow("number for bool") << QByteArray(R"({"openOnHover":0})") << "openOnHover" << QVariant(true);
        QTest::newRow("registered stands") << QByteArray(R"({"approvalSound":"no"})") << "approvalSound" << QVariant(true);
        QTest::newRow("mixed array") << QByteArray(R"({"hiddenTabs":["media",2]})") << "hiddenTabs" << QVariant(QVariantList());
        QTest::newRow("right type") << QByteArray(R"({"hoverDelay":0.45})") << "hoverDelay" << QVariant(0.45);
        QTest::newRow("any other display") << QByteArray(R"({"notchDisplay":"builtin"})") << "notchDisplay" << QVariant("builtin");
        QTest::newRow("not an object") << QByteArray("[1,2]") << "notchScale" << QVariant(1.0);
        QTest::newRow("broken json") << QByteArray("{\"notchScale\":") << "notchScale" << QVariant(1.0);
    }
    void wrongTypeCountsAsAbsent()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        const QString path = freshPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(AtomicFile::write(path, stored));
        Defaults d(path);
        UserSettings::registerDefaults(d);
        QCOMPARE(d.value(key), expected);
    }

    void writesWholeFileAtomicallyWithoutRegisteredValues()
    {
        const QString path = freshPath();
        Defaults d(path);
        UserSettings::registerDefaults(d);
        QSignalSpy spy(&d, &Defaults::changed);
        d.setValue(SettingKey::hoverDelay, 0.45);
        d.setValue(SettingKey::hoverDelay, 0.45); // unchanged: no write, no signal
        d.setValue(SettingKey::hiddenTabs, QStringList{"media", "shelf"});
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("hoverDelay"));

        const QJsonObject stored = fileObject(path);
        QCOMPARE(stored.keys(), (QStringList{"hiddenTabs", "hoverDelay"}));
        QCOMPARE(d.stringList(SettingKey::hiddenTabs), (QStringList{"media", "shelf"}));
        struct stat st { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);

        d.remove(SettingKey::hoverDelay);
        QCOMPARE(spy.count(), 3);
        QCOMPARE(d.number(SettingKey::hoverDelay), 0.15);
        QVERIFY(!fileObject(path).contains("hoverDelay"));
        d.setValue(SettingKey::hiddenTabs, QVariant());
        QVERIFY(!fileObject(path).contains("hiddenTabs"));
    }

    // Two processes share the file: a reader never keeps a stale copy, and a writer keeps what
    // the other one wrote.
    void readersSeeOtherWritersAtOnce()
    {
        const QString path = freshPath();
        Defaults app(path);
        Defaults tool(path);
        QCOMPARE(tool.boolValue(SettingKey::openOnHover), true);
        app.setValue(SettingKey::openOnHover, false);
        QCOMPARE(tool.boolValue(SettingKey::openOnHover), false);
        tool.setValue(SettingKey::notchStyle, "plum");
        QCOMPARE(app.string(SettingKey::notchStyle), QStringLiteral("plum"));
        QCOMPARE(app.boolValue(SettingKey::openOnHover), false);
        QVERIFY(AtomicFile::write(path, R"({"notchScale":1.15})"));
        QCOMPARE(app.number(SettingKey::notchScale), 1.15);
        QCOMPARE(app.boolValue(SettingKey::openOnHover), true);
    }

    void announcesChangesMadeByOthers()
    {
        const QString path = freshPath();
        Defaults app(path);
        app.setValue(SettingKey::focusMode, "stopwatch"); // creates the folder, so it is watched
        QSignalSpy spy(&app, &Defaults::changed);
        QCOMPARE(app.string(SettingKey::focusMode), QStringLiteral("stopwatch")); // a read must not swallow the signal
        QVERIFY(AtomicFile::write(path, R"({"focusMode":"timer","focusVolume":0.8})"));
        QTRY_COMPARE(spy.count(), 2);
        QStringList keys{spy.at(0).at(0).toString(), spy.at(1).at(0).toString()};
        keys.sort();
        QCOMPARE(keys, (QStringList{"focusMode", "focusVolume"}));

        // Another writer's change is still announced when this process writes first.
        spy.clear();
        Defaults tool(path);
        tool.setValue(SettingKey::notchStyle, "plum");
        app.setValue(SettingKey::openOnHover, false);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("notchStyle"));
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("openOnHover"));
        QTest::qWait(200); // the folder watch has nothing left to say
        QCOMPARE(spy.count(), 2);
    }
};

HALVANE_TEST_MAIN(TestDefaults)
#include "tst_defaults.moc"
