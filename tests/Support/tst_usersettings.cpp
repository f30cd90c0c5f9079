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

namespace {

// A declared setting's typed read, by key, through the list of every setting.
QVariant readTyped(const Defaults& d, const QString& key)
{
    // A key that isn't declared gives a marker text instead of stopping here, so the caller's
    // QCOMARE fails and prints it next to the expected value.
    const int index = UserSettings::indexOf(key);
    if (index < 0)
        return QStringLiteral("<undeclared>");
    // The list holds pointers to settings of different types, so the generic lambda is built once
    // for each type; get returns that setting's own type, and the QVariant only wraps it so that
    // one table can hold every expectation.
    return std::visit([&d](const auto* setting) { return QVariant::fromValue(d.get(*setting)); },
                      UserSettings::all().at(index));
}

// What the current release's file (every key set, each away from its default) reads as.
const QList<std::pair<const char*, QVariant>>& releaseValues()
{
    // Built on the first call and shared by the row maker and the key check. A key added to the
    // fixture needs a line here too, or currentReleasesFileSetsEveryKey fails.
    static const QList<std::pair<const char*, QVariant>> values{
        {"settingsPage", QStringLiteral("agents")},
        {"onboarded", true},
        {"packs", QStringList{"developer", "everyday"}},
        {"notchDisplay", QStringLiteral("builtin")},
        {"hideInFullScreen", false},
        {"openOnHover", false},
        {"hoverDelay", 0.45},
        {"showMediaLive", false},
        {"notchScale", 1.15},
        {"notchStyle", QStringLiteral("plum")},
        {"hiddenTabs", QStringList{"media", "shelf"}},
        {"tabOrder", QStringList{"clipboard", "agents", "usage"}},
        {"approvalSound", false},
        {"peekOnApproval", false},
        {"answerFromNotch", false},
        {"claudeLiveLimits", true},
        {"clipCycleEnabled", false},
        {"laterCloseTabs", false},
        {"feedbackEmail", QStringLiteral("me@example.org")},
        {"screenshotsEnabled", true},
        {"shotStyle", QJsonObject{{"bg", "gradient:3"}, {"customH", 720}, {"customW", 1280}, {"padding", 48}, {"placement", "center"}, {"preset", "custom"}, {"radius", 12}, {"scale", 1}, {"shadow", 0.5}, {"tilt", 0}, {"windowFrame", true}}},
        {"commandUsage", QJsonObject{{"app:settings", QJsonArray{3, 1765700000}}}},
        {"dismissedLive", QStringList{"weather"}},
        {"seededExampleWidgets", true},
        {"studioAgent", QStringLiteral("codex")},
        {"focusMode", QStringLiteral("stopwatch")},
        {"focusSound", QStringLiteral("Pink noise")},
        {"focusVolume", 0.7},
        {"focusStartShortcut", QStringLiteral("begin")},
        {"focusEndShortcut", QStringLiteral("end")},
        {"pickedColors", QStringList{"#FF8800", "#0044CC"}},
        {"shelfFiles", QStringList{"/home/someone/notes.txt"}},
        {"updateReminderForBuild", QStringLiteral("412")},
    };
    return values;
}

// Reads the file itself, past Defaults, so a test can see what is stored and not what a setting
// makes of it. A file that gives no bytes or no JSON object comes back as an empty object.
QJsonObject fileObject(const QString& path)
{
    return QJsonDocument::fromJson(AtomicFile::read(path).value_or(QByteArray())).object();
}

// What this process writes to standard error while it lives.
class StderrCapture {
public:
    // Points descriptor 2 at a new file in the test home and keeps a copy of the old one in
    // m_saved. The serial gives each capture its own file, so one never reads another's lines.
    StderrCapture()
        : m_path(TestHome::path() + QStringLiteral("/stderr-%1.txt").arg(++s_serial))
    {
        // Text buffered before the capture has to go out to the old target, or it would land in
        // the file and be counted as the test's.
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    // A failed QCOMPARE returns from the test early, perhaps before text() is called; the
    // destructor still gives standard error back.
    ~StderrCapture() { restore(); }
    QString text()
    {
        // Reading ends the capture: whatever is logged after the first text() goes to the real
        // standard error and isn't in the result. A second call reads the same file again.
        restore();
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    void restore()
    {
        // Negative means already restored, so the destructor does nothing after text() and the
        // saved descriptor isn't closed twice.
        if (m_saved < 0)
            return;
        // Flushed while descriptor 2 still leads to the file; after the dup2 the last buffered
        // lines would miss it.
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
    // Each call names a new folder, so no test or row sees another's file. Nothing is created: a
    // test that writes the file directly has to make the folder first. In a full run the first row
    // below takes cfg1 for the empty settings and cfg2 for the copied fixture.
    QString freshPath() { return TestHome::path() + QStringLiteral("/cfg%1/halvane/settings.json").arg(++serial); }

private slots:
    void currentReleasesFileReadsTheSame_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        for (const auto& [key, value] : releaseValues())
            QTest::newRow(key) << QString::fromLatin1(key) << value;
    }
    void currentReleasesFileReadsTheSame()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        const QString fixture = TestPaths::fixture("/settings/every-key-set.json");
        // The fixture sets every key, and each away from its default.
        QVERIFY(fileObject(fixture).contains(key));
        // No file exists at this path, so the read gives the default. It has to differ from the
        // expected value, or the comparison at the end would pass even if the stored value were
        // ignored.
        const Defaults fresh(freshPath());
        QVERIFY(readTyped(fresh, key) != expected);

        const QString path = freshPath();
        // Works on a copy, so the fixture itself is never opened by Defaults. QFile::copy doesn't
        // make folders, hence the mkpath first.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()) && QFile::copy(fixture, path));
        const Defaults d(path);
        QCOMPARE(readTyped(d, key), expected);
    }
    // The rows above check every key of the release's file, and each is a declared setting.
    void currentReleasesFileSetsEveryKey()
    {
        const QStringList stored = fileObject(TestPaths::fixture("/settings/every-key-set.json")).keys();
        QStringList checked;
        for (const auto& [key, value] : releaseValues())
            checked << QString::fromLatin1(key);
        // QJsonObject gives its keys in sorted order, so the list is sorted to match. Comparing
        // whole lists catches a key missing on either side and also one listed twice in
        // releaseValues.
        checked.sort();
        QCOMPARE(stored, checked);
        for (const QString& key : stored)
            QVERIFY2(UserSettings::indexOf(key) >= 0, qPrintable(key));
    }

    // The log line says what was done: the default stands in for a value the setting can't read,
    // and a list of the user's things keeps its good elements.
    void badValuesReadAsTheDefaultAndStay_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("said"); // the end of the log line; empty: no line
        const QString byDefault = QStringLiteral("; using its default");
        QTest::newRow("string for number") << QByteArray(R"({"hoverDelay":"fast"})") << "hoverDelay" << QVariant(0.15) << byDefault;
        // A zero isn't taken as false: the default here is true, so a quiet conversion would show
        // up as a wrong value.
        QTest::newRow("number for bool") << QByteArray(R"({"openOnHover":0})") << "openOnHover" << QVariant(true) << byDefault;
        QTest::newRow("text for a flag on by default") << QByteArray(R"({"approvalSound":"no"})") << "approvalSound"
                                                       << QVariant(true) << byDefault;
        QTest::newRow("scale out of range") << QByteArray(R"({"notchScale":7})") << "notchScale" << QVariant(1.0) << byDefault;
        QTest::newRow("volume below range") << QByteArray(R"({"focusVolume":-1})") << "focusVolume" << QVariant(0.4) << byDefault;
        QTest::newRow("unknown style") << QByteArray(R"({"notchStyle":"purple"})") << "notchStyle"
                                       << QVariant(QStringLiteral("black")) << byDefault;
        QTest::newRow("unknown focus mode") << QByteArray(R"({"focusMode":"lap"})") << "focusMode"
                                            << QVariant(QStringLiteral("timer")) << byDefault;
        // A choice is all or nothing: one bad element drops "everyday" too and the default, an
        // empty list, is read. Compare hiddenTabs below, which keeps its good element. The log
        // counts elements from one, so the 2 at index 1 is element 2.
        QTest::newRow("choice with a number in it") << QByteArray(R"({"packs":["everyday",2]})") << "packs"
                                                    << QVariant(QStringList()) << "element 2 isn't text; using its default";
        QTest::newRow("list keeps its text") << QByteArray(R"({"hiddenTabs":["later",5]})") << "hiddenTabs"
                                             << QVariant(QStringList{"later"})
                                             << "holds element 2 that isn't text: skipped it and kept the rest";
        // The number at index 0 and the dictionary at index 2 are reported as elements 1 and 3, in
        // one line with plural wording.
        QTest::newRow("list keeps its text, two skipped") << QByteArray(R"({"shelfFiles":[1,"/tmp/a",{}]})") << "shelfFiles"
                                                          << QVariant(QStringList{"/tmp/a"})
                                                          << "holds elements 1, 3 that aren't text: skipped them and kept the rest";
        QTest::newRow("list for a list of the user's things") << QByteArray(R"({"pickedColors":{"a":1}})") << "pickedColors"
                                                              << QVariant(QStringList()) << "holds a dictionary, not a list; using its default";
        QTest::newRow("list for dictionary") << QByteArray(R"({"commandUsage":[1]})") << "commandUsage"
                                             << QVariant(QJsonObject()) << "holds a list, not a dictionary; using its default";
        // The last two rows are the control: a readable value comes back as stored and logs
        // nothing.
        QTest::newRow("right type") << QByteArray(R"({"hoverDelay":0.45})") << "hoverDelay" << QVariant(0.45) << QString();
        QTest::newRow("any other display") << QByteArray(R"({"notchDisplay":"builtin"})") << "notchDisplay"
                                           << QVariant(QStringLiteral("builtin")) << QString();
    }
    void badValuesReadAsTheDefaultAndStay()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        QFETCH(QString, said);
        const QString path = freshPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(AtomicFile::write(path, stored));
        Defaults d(path);
        // Started after Defaults is built, so only lines from the reads are counted, and ended by
        // text() before the writes further down.
        StderrCapture log;
        QCOMPARE(readTyped(d, key), expected);
        QCOMPARE(readTyped(d, key), expected); // read again: no second line
        const QStringList lines = log.text().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(int(lines.count()), said.isEmpty() ? 0 : 1);
        if (!said.isEmpty()) {
            // The line has to name the key in quotes and end with the row's words; what stands
            // between them is left free.
            QVERIFY2(lines.first().contains(QStringLiteral("\"%1\"").arg(key)), qPrintable(lines.first()));
            QVERIFY2(lines.first().endsWith(said), qPrintable(lines.first()));
        }

        // Another setting's write leaves the value as it was.
        const QJsonValue before = QJsonDocument::fromJson(stored).object().value(key);
        // The other setting must not be the one under test, or the write would replace the very
        // value being watched. No row uses onboarded now; the choice keeps the check right if one
        // is added.
        d.set(key == QLatin1String("onboarded") ? Settings::seededExampleWidgets : Settings::onboarded, true);
        // Compared as JSON from the file: the 7 stored for notchScale has to be there still,
        // though it reads as 1.0.
        QCOMPARE(fileObject(path).value(key), before);
        // Writing the setting itself replaces it.
        d.setValue(key, expected);
        QCOMPARE(readTyped(d, key), expected);
    }

    // A write is checked against the setting as a read is: a value it couldn't read back is
    // refused with one log line and leaves the file as it was.
    void writesTheSettingCantReadAreRefused()
    {
        const QString path = freshPath();
        Defaults d(path);
        // Two good values go in first, so a refused write that replaced or dropped one would show
        // in the file. These writes come before the capture and aren't among the lines counted.
        QVERIFY(d.set(Settings::notchScale, 1.5));
        QVERIFY(d.set(Settings::focusMode, QStringLiteral("stopwatch")));
        const QJsonObject before = fileObject(path);
        StderrCapture log;
        QVERIFY(!d.set(Settings::notchScale, 7));
        // Just under the lower end of 0.5 to 2, where the 7 above is well past the upper one.
        QVERIFY(!d.set(Settings::notchScale, 0.49));
        QVERIFY(!d.set(Settings::focusVolume, -1));
        QVERIFY(!d.set(Settings::hoverDelay, 5.5));
        QVERIFY(!d.set(Settings::notchStyle, QStringLiteral("purple")));
        QVERIFY(!d.set(Settings::focusMode, QStringLiteral("lap")));
        QCOMPARE(fileObject(path), before);
        // The refused values mustn't linger in memory either: the read still gives the 1.5 written
        // at the start.
        QCOMPARE(d.get(Settings::notchScale), 1.5);
        const QString text = log.text();
        // One line for each of the six refusals above; a seventh refused write added there needs
        // this number raised.
        QCOMPARE(int(text.count(QStringLiteral("wasn't written"))), 6);
        QVERIFY2(text.contains(QStringLiteral("\"notchScale\" wasn't written: it would hold 7, outside 0.5 to 2")),
                 qPrintable(text));
    }

    // A count reads only a whole number in its range; anything else reads as its default, with a
    // log line, and is refused where it is written.
    void countsAreWholeNumbersInRange_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("logged");
        QTest::newRow("a count") << QByteArray("12") << 12 << false;
        // JSON has one number type, so what counts is the value and not how it is spelled: 12.0 is
        // whole and reads as 12, while 12.5 below isn't rounded but gives the default.
        QTest::newRow("written with a point") << QByteArray("12.0") << 12 << false;
        QTest::newRow("the ends of the range") << QByteArray("500") << 500 << false;
        QTest::newRow("a fraction") << QByteArray("12.5") << 50 << true;
        QTest::newRow("below the range") << QByteArray("0") << 50 << true;
        QTest::newRow("above the range") << QByteArray("501") << 50 << true;
        // Whole, but past what an int holds; it must be turned down by its range and not wrapped
        // into some other count.
        QTest::newRow("beyond any int") << QByteArray("1e12") << 50 << true;
        QTest::newRow("text") << QByteArray("\"12\"") << 50 << true;
    }
    void countsAreWholeNumbersInRange()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, expected);
        QFETCH(bool, logged);
        // Key, default, lowest and highest: a count from 1 to 500 that reads as 50 when the stored
        // value is no good. 500 itself is allowed, while 0 and 501 aren't.
        static constexpr Setting<int> kept{u"keptItems", 50, 1, 500};
        const QString path = freshPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(AtomicFile::write(path, "{\"keptItems\":" + stored + "}"));
        Defaults d(path);
        StderrCapture log;
        QCOMPARE(d.get(kept), expected);
        QCOMPARE(int(log.text().count(QStringLiteral("\"keptItems\""))), logged ? 1 : 0);
        // A bare number isn't taken as a JSON document by older Qt parsers, so it is wrapped in a
        // list and picked out again. The read must have left the file alone: 12.5 is still 12.5
        // there, though 50 was returned.
        QCOMPARE(fileObject(path).value(QStringLiteral("keptItems")), QJsonDocument::fromJson("[" + stored + "]").array().at(0));

        // The refusals log as well, but the capture has ended, so they don't disturb the count
        // above. The 7 is then accepted even where the stored value was unreadable.
        QVERIFY(!d.set(kept, 0));
        QVERIFY(!d.set(kept, 501));
        QVERIFY(d.set(kept, 7));
        QCOMPARE(d.get(kept), 7);
        QCOMPARE(fileObject(path).value(QStringLiteral("keptItems")), QJsonValue(7));
    }

    // Every declared setting takes its own default: no declaration's default is outside its range
    // or words.
    void everyDefaultIsGoodForItsSetting()
    {
        Defaults d(freshPath());
        for (const AnySetting& setting : UserSettings::all()) {
            // Writing is the check: set refuses a value the setting couldn't read back, so its
            // answer tells whether the default fits. Going through the whole list covers a new
            // declaration without a change here.
            const bool written = std::visit(
                [&d](const auto* s) { return d.set(*s, UserSettings::whenAbsent(*s)); }, setting);
            QVERIFY2(written, qPrintable(UserSettings::keyOf(setting).toString()));
        }
    }

    // `follow` calls back for its own setting, written here or in the file, and for no other.
    void followCallsBackForItsSettingOnly()
    {
        const QString path = freshPath();
        Defaults d(path);
        d.set(Settings::notchStyle, QStringLiteral("plum")); // makes the folder, so it is watched
        // The callbacks hold both counters by reference, so the counters are declared before
        // context and outlive it.
        int hover = 0;
        int style = 0;
        QObject context;
        d.follow(Settings::openOnHover, &context, [&hover] { ++hover; });
        d.follow(Settings::notchStyle, &context, [&style] { ++style; });
        d.set(Settings::openOnHover, false);
        d.set(Settings::hoverDelay, 1.0);
        // The key only begins like openOnHover; it has to be matched whole, or hover would reach 2
        // here.
        d.setValue(QStringLiteral("openOnHoverX"), true);
        QCOMPARE(hover, 1);
        QCOMPARE(style, 0);
        // A write from outside Defaults: the style changes, while openOnHover keeps the false set
        // above, so only the style callback is due.
        QVERIFY(AtomicFile::write(path, R"({"notchStyle":"midnight","openOnHover":false})"));
        // News of a changed file comes through the event loop, so the test waits for it. The
        // changes made through d are checked above with no wait.
        QTRY_COMPARE(style, 1);
        QCOMPARE(hover, 1);
    }

    void unreadableFileReadsEveryDefault_data()
    {
        QTest::addColumn<QByteArray>("stored");
        // Valid JSON of the wrong kind, where the next row isn't JSON at all; both have to end in
        // the defaults.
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
        // The broken row names notchScale but gives it no value, so nothing can be saved from it
        // and 1.0 is read.
        QCOMPARE(d.get(Settings::notchScale), 1.0);
        QCOMPARE(d.get(Settings::openOnHover), true);
    }
};

HALVANE_TEST_MAIN(TestUserSettings)
#include "tst_usersettings.moc"
