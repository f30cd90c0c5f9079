// Stored settings read through their declarations: a file written by the current release, every
// key set, reads back the same; a value a setting can't read (another type, out of range, a word
// it doesn't know) reads as the default with one log line and stays in the file untouched.

#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Support/UserSettings.h"
#include "TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

namespace {

using Reader = std::function<QVariant(const Defaults&)>;

template <typename T>
std::pair<QString, Reader> reader(const Setting<T>& setting)
{
    return {setting.key.toString(), [&setting](const Defaults& d) { return QVariant::fromValue(d.get(setting)); }};
}

// Each setting's typed read, by key.
const QHash<QString, Reader>& readers()
{
    using namespace Settings;
    static const QHash<QString, Reader> table{
        reader(settingsPage),
        reader(onboarded),
        reader(packs),
        reader(notchDisplay),
        reader(hideInFullScreen),
        reader(openOnHover),
        reader(hoverDelay),
        reader(showMediaLive),
        reader(notchScale),
        reader(notchStyle),
        reader(hiddenTabs),
        reader(tabOrder),
        reader(approvalSound),
        reader(peekOnApproval),
        reader(answerFromNotch),
        reader(claudeLiveLimits),
        reader(clipCycleEnabled),
        reader(laterCloseTabs),
        reader(feedbackEmail),
        reader(screenshotsEnabled),
        reader(shotStyle),
        reader(commandUsage),
        reader(dismissedLive),
        reader(seededExampleWidgets),
        reader(studioAgent),
        reader(focusMode),
        reader(focusSound),
        reader(focusVolume),
        reader(focusStartShortcut),
        reader(focusEndShortcut),
        reader(pickedColors),
        reader(shelfFiles),
        reader(updateReminderForBuild),
    };
    return table;
}

QJsonObject fileObject(const QString& path)
{
    return QJsonDocument::fromJson(AtomicFile::read(path).value_or(QByteArray())).object();
}

// What this process writes to standard error while it lives.
class StderrCapture {
public:
    StderrCapture()
        : m_path(TestHome::path() + QStringLiteral("/stderr-%1.txt").arg(++s_serial))
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StderrCapture() { restore(); }
    QString text()
    {
        restore();
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    static inline int s_serial = 0;
    QString m_path;
    int m_saved = -1;
};

} // namespace

class TestUserSettings : public QObject {
    Q_OBJECT

    int serial = 0;
    QString freshPath() { return TestHome::path() + QStringLiteral("/cfg%1/halvane/settings.json").arg(++serial); }

private slots:
    void currentReleasesFileReadsTheSame_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        const auto row = [](const char* key, const QVariant& value) { QTest::newRow(key) << QString::fromLatin1(key) << value; };
        row("settingsPage", QStringLiteral("agents"));
        row("onboarded", true);
        row("packs", QStringList{"developer", "everyday"});
        row("notchDisplay", QStringLiteral("builtin"));
        row("hideInFullScreen", false);
        row("openOnHover", false);
        row("hoverDelay", 0.45);
        row("showMediaLive", false);
        row("notchScale", 1.15);
        row("notchStyle", QStringLiteral("plum"));
        row("hiddenTabs", QStringList{"media", "shelf"});
        row("tabOrder", QStringList{"clipboard", "agents", "usage"});
        row("approvalSound", false);
        row("peekOnApproval", false);
        row("answerFromNotch", false);
        row("claudeLiveLimits", true);
        row("clipCycleEnabled", false);
        row("laterCloseTabs", false);
        row("feedbackEmail", QStringLiteral("me@example.org"));
        row("screenshotsEnabled", true);
        row("shotStyle", QJsonObject{{"bg", "gradient:3"}, {"customH", 720}, {"customW", 1280}, {"padding", 48}, {"placement", "center"}, {"preset", "custom"}, {"radius", 12}, {"scale", 1}, {"shadow", 0.5}, {"tilt", 0}, {"windowFrame", true}});
        row("commandUsage", QJsonObject{{"app:settings", QJsonArray{3, 1765700000}}});
        row("dismissedLive", QStringList{"weather"});
        row("seededExampleWidgets", true);
        row("studioAgent", QStringLiteral("codex"));
        row("focusMode", QStringLiteral("stopwatch"));
        row("focusSound", QStringLiteral("Pink noise"));
        row("focusVolume", 0.7);
        row("focusStartShortcut", QStringLiteral("begin"));
        row("focusEndShortcut", QStringLiteral("end"));
        row("pickedColors", QStringList{"#FF8800", "#0044CC"});
        row("shelfFiles", QStringList{"/home/someone/notes.txt"});
        row("updateReminderForBuild", QStringLiteral("412"));
    }
    void currentReleasesFileReadsTheSame()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        const QString fixture = QStringLiteral(HALVANE_FIXTURES "/settings/every-key-set.json");
        // The fixture sets every key, and each away from its default.
        QCOMPARE(fileObject(fixture).keys().size(), readers().size());
        QVERIFY(readers().contains(key));
        const Defaults fresh(freshPath());
        QVERIFY(readers().value(key)(fresh) != expected);

        const QString path = freshPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()) && QFile::copy(fixture, path));
        const Defaults d(path);
        QCOMPARE(readers().value(key)(d), expected);
    }

    void badValuesReadAsTheDefaultAndStay_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("logged");
        QTest::newRow("string for number") << QByteArray(R"({"hoverDelay":"fast"})") << "hoverDelay" << QVariant(0.15) << true;
        QTest::newRow("number for bool") << QByteArray(R"({"openOnHover":0})") << "openOnHover" << QVariant(true) << true;
        QTest::newRow("text for a flag on by default") << QByteArray(R"({"approvalSound":"no"})") << "approvalSound"
                                                       << QVariant(true) << true;
        QTest::newRow("scale out of range") << QByteArray(R"({"notchScale":7})") << "notchScale" << QVariant(1.0) << true;
        QTest::newRow("volume below range") << QByteArray(R"({"focusVolume":-1})") << "focusVolume" << QVariant(0.4) << true;
        QTest::newRow("unknown style") << QByteArray(R"({"notchStyle":"purple"})") << "notchStyle"
                                       << QVariant(QStringLiteral("black")) << true;
        QTest::newRow("unknown focus mode") << QByteArray(R"({"focusMode":"lap"})") << "focusMode"
                                            << QVariant(QStringLiteral("timer")) << true;
        QTest::newRow("choice with a number in it") << QByteArray(R"({"packs":["everyday",2]})") << "packs"
                                                    << QVariant(QStringList()) << true;
        QTest::newRow("list keeps its text") << QByteArray(R"({"hiddenTabs":["media",2]})") << "hiddenTabs"
                                             << QVariant(QStringList{"media"}) << true;
        QTest::newRow("list for dictionary") << QByteArray(R"({"commandUsage":[1]})") << "commandUsage"
                                             << QVariant(QJsonObject()) << true;
        QTest::newRow("right type") << QByteArray(R"({"hoverDelay":0.45})") << "hoverDelay" << QVariant(0.45) << false;
        QTest::newRow("any other display") << QByteArray(R"({"notchDisplay":"builtin"})") << "notchDisplay"
                                           << QVariant(QStringLiteral("builtin")) << false;
    }
    void badValuesReadAsTheDefaultAndStay()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        QFETCH(bool, logged);
        const QString path = freshPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(AtomicFile::write(path, stored));
        Defaults d(path);
        StderrCapture log;
        QCOMPARE(readers().value(key)(d), expected);
        QCOMPARE(readers().value(key)(d), expected); // read again: no second line
        QCOMPARE(int(log.text().count(QStringLiteral("\"%1\"").arg(key))), logged ? 1 : 0);

        // Another setting's write leaves the value as it was.
        const QJsonValue before = QJsonDocument::fromJson(stored).object().value(key);
        d.set(key == QLatin1String("onboarded") ? Settings::seededExampleWidgets : Settings::onboarded, true);
        QCOMPARE(fileObject(path).value(key), before);
        // Writing the setting itself replaces it.
        d.setValue(key, expected);
        QCOMPARE(readers().value(key)(d), expected);
    }

    void unreadableFileReadsEveryDefault_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("not an object") << QByteArray("[1,2]");
        QTest::newRow("broken json") << QByteArray("{\"notchScale\":");
    }
    void unreadableFileReadsEveryDefault()
    {
        QFETCH(QByteArray, stored);
        const QString path = freshPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(AtomicFile::write(path, stored));
        const Defaults d(path);
        QCOMPARE(d.get(Settings::notchScale), 1.0);
        QCOMPARE(d.get(Settings::openOnHover), true);
    }
};

HALVANE_TEST_MAIN(TestUserSettings)
#include "tst_usersettings.moc"
