/*
 * Tests the gallery of ready-made widgets from its list of entries to the output of their scripts.
 * Installing an entry writes a folder under Paths::widgets() holding a manifest and a zsh script
 * with the chosen settings at its top, and returns the folder's name, which the tests use to find
 * the files. init() empties the root before each test and each data row, so folder names start
 * afresh. The last test runs every installed script through CommandRunner and hands its output to
 * OutputParser, so it needs zsh on the machine.
 */
#include "Custom/CommandRunner.h"
#include "Custom/Gallery.h"
#include "Custom/OutputParser.h"
#include "Support/Paths.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

class GalleryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void catalogue();
    void folderNamesCountUp();
    void titles_data();
    void titles();
    void manifestAndScriptFiles();
    void settingLinesReadBackUnchanged_data();
    void settingLinesReadBackUnchanged();
    void everyScriptRunsAndPrintsOneView_data();
    void everyScriptRunsAndPrintsOneView();
};

namespace {

// The id must be in the gallery: the assert that catches a wrong one is compiled only into debug
// builds.
const GalleryWidget& entry(const char* id)
{
    const GalleryWidget* found = Gallery::find(QString::fromLatin1(id));
    Q_ASSERT(found);
    return *found;
}

// A file that can't be opened reads as empty, so the failure shows up in the caller's comparison.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Removes everything under Paths::root(), which must therefore be a folder meant for tests.
void GalleryTest::init() { QDir(Paths::root()).removeRecursively(); }

void GalleryTest::catalogue()
{
    QStringList ids;
    for (const GalleryWidget& w : Gallery::all()) {
        ids << w.id;
        QStringList keys;
        for (const auto& p : w.params)
            keys << p.key;
        // A set drops duplicates, so the sizes differ if a key occurs twice. Each key becomes a
        // shell assignment in the script, where a second one would override the first.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
        QVERIFY(!w.script.endsWith(QLatin1Char('\n')));
    }
    QCOMPARE(ids, QStringList({"weather", "crypto", "stocks", "currency", "uptime", "sports", "hackernews", "clocks", "countdown", "battery", "disk", "github-repo"}));
    QCOMPARE(Gallery::categories(), QStringList({"All", "Computer", "Everyday", "Money", "Work"}));
}

void GalleryTest::folderNamesCountUp()
{
    const GalleryWidget& weather = entry("weather");
    QCOMPARE(weather.install({}).value(), QStringLiteral("weather"));
    QCOMPARE(weather.install({}).value(), QStringLiteral("weather-2"));
    QCOMPARE(weather.install({}).value(), QStringLiteral("weather-3"));

    // A plain file of that name also takes the name.
    QFile file(Paths::widgets() + QStringLiteral("/disk"));
    // Opening a file for writing doesn't create its parent folder; the installs above have already
    // made it.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(entry("disk").install({}).value(), QStringLiteral("disk-2"));
}

void GalleryTest::titles_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("title");
    const auto defaults = [](const char* id) {
        QVariantMap values;
        for (const auto& p : entry(id).params)
            values.insert(p.key, p.value);
        return values;
    };
    QTest::newRow("weather") << "weather" << defaults("weather") << "Weather · London";
    QTest::newRow("stocks") << "stocks" << defaults("stocks") << "Stocks · AAPL, MSFT, NVDA";
    QTest::newRow("sports") << "sports" << defaults("sports") << "Scores · Premier League";
    // "World clocks" is 12 characters, the separator 3 and "America/New_Y" 13, which makes 28; the
    // rest of the value is cut.
    QTest::newRow("clocks cut at 28") << "clocks" << defaults("clocks") << "World clocks · America/New_Y";
    QTest::newRow("countdown is the event") << "countdown" << defaults("countdown") << "New Year";
    QTest::newRow("crypto keeps its title") << "crypto" << defaults("crypto") << "Crypto";
    QTest::newRow("exchange rates keep theirs") << "currency" << defaults("currency") << "Exchange rates";
    // The title is built from the values passed in, so without a CITY the default London is not
    // added.
    QTest::newRow("no values") << "weather" << QVariantMap() << "Weather";
    QTest::newRow("empty first value") << "weather" << QVariantMap{{"CITY", ""}} << "Weather";
    QTest::newRow("no settings") << "hackernews" << QVariantMap{{"X", "y"}} << "Hacker News";
    // Each é takes two bytes in UTF-8, so a cut counted in bytes would leave 14 of them instead of
    // 28.
    QTest::newRow("graphemes") << "countdown" << QVariantMap{{"EVENT", QString(30, QChar(0x00E9))}}
                               << QString(28, QChar(0x00E9));
}

void GalleryTest::titles()
{
    QFETCH(QString, id);
    QFETCH(QVariantMap, values);
    QFETCH(QString, title);
    // A type with a comma in it would split the arguments of the QFETCH macro, so the column holds
    // a QVariantMap and is copied here into the map that install() takes.
    QMap<QString, QString> map;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        map.insert(it.key(), it.value().toString());
    const QString name = Gallery::find(id)->install(map).value();
    const auto manifest = QJsonDocument::fromJson(read(Paths::widgets() + '/' + name + "/widget.json")).object();
    QCOMPARE(manifest.value("title").toString(), title);
}

void GalleryTest::manifestAndScriptFiles()
{
    const QString dir = Paths::widgets() + QStringLiteral("/hackernews");
    QVERIFY(entry("hackernews").install({}).has_value());
    const QByteArray manifest = read(dir + "/widget.json");
    const QJsonObject object = QJsonDocument::fromJson(manifest).object();
    QCOMPARE(object.keys(), QStringList({"entry", "icon", "refresh", "timeout", "title"}));
    QCOMPARE(object.value("timeout").toInt(), 20);
    QCOMPARE(object.value("entry").toString(), QStringLiteral("widget.sh"));
    QCOMPARE(object.value("icon").toString(), QStringLiteral("newspaper.fill"));
    QCOMPARE(object.value("refresh").toString(), QStringLiteral("15m"));
    // QJsonObject hands out its keys sorted whatever the file holds, so the order is checked in
    // the raw bytes.
    QVERIFY(manifest.indexOf("\"entry\"") < manifest.indexOf("\"title\"")); // written in sorted order

    QFile script(dir + "/widget.sh");
    // Qt uses one hex digit each for owner, current user, group and others, so 0x7755 is 0755 on
    // disk for a file owned by the user running the test.
    QCOMPARE(script.permissions() & 0x7777, QFile::Permissions(0x7755));
    QVERIFY(read(dir + "/widget.sh").startsWith("#!/bin/zsh\n# Hacker News from the Halvane gallery. Settings:\n\nwarn() {"));

    QVERIFY(entry("countdown").install({{"EVENT", "Launch"}}).has_value());
    const QByteArray countdown = read(Paths::widgets() + "/countdown/widget.sh");
    // DATE was not passed and gets its default. EVENT comes first although a QMap would sort it
    // after DATE, so the lines follow the entry's own order of settings.
    QVERIFY(countdown.startsWith("#!/bin/zsh\n# Countdown from the Halvane gallery. Settings:\n"
                                 "EVENT='Launch'\nDATE='2027-01-01'\nwarn() {"));
    QVERIFY(!countdown.endsWith('\n'));
}

void GalleryTest::settingLinesReadBackUnchanged_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "London";
    QTest::newRow("quote") << "It's";
    QTest::newRow("quotes and backslash") << "'a'\\'b'";
    QTest::newRow("shell words") << "$(touch /tmp/nope) `id` ${HOME} ; && |";
    QTest::newRow("empty") << "";
    QTest::newRow("newline") << "two\nlines";
}

void GalleryTest::settingLinesReadBackUnchanged()
{
    QFETCH(QString, value);
    QProcess zsh;
    // -f skips the user's startup files, which could print or change something. print -r leaves
    // backslashes alone, -n adds no newline and -- ends the options, so the output is exactly the
    // variable's value.
    zsh.start("zsh", {"-fc", Gallery::settingLine("CITY", value) + "\nprint -rn -- \"$CITY\""});
    QVERIFY(zsh.waitForFinished());
    QCOMPARE(QString::fromUtf8(zsh.readAllStandardOutput()), value);
}

void GalleryTest::everyScriptRunsAndPrintsOneView_data()
{
    QTest::addColumn<QString>("id");
    for (const GalleryWidget& w : Gallery::all())
        QTest::newRow(qPrintable(w.id)) << w.id;
}

// Works offline too: a script whose source can't be reached prints its warning stat and exits 0.
void GalleryTest::everyScriptRunsAndPrintsOneView()
{
    QFETCH(QString, id);
    const QString name = Gallery::find(id)->install({}).value();
    const auto timed = CommandRunner::runAndWait({Paths::widgets() + '/' + name, "widget.sh", 20, name, {}, {}});
    QVERIFY2(timed.result.ok, qPrintable(timed.result.text + timed.stderrText));
    const QString output = timed.result.text.trimmed();
    // The final newline is already trimmed, so one still present means the script printed more
    // than one line.
    QVERIFY2(!output.contains('\n'), qPrintable(output));
    const QJsonObject object = QJsonDocument::fromJson(output.toUtf8()).object();
    // Text that isn't a JSON object parses to an empty object, so it fails here as well.
    QVERIFY2(!object.value("type").toString().isEmpty(), qPrintable(output));
    QVERIFY2(OutputParser::parse(output).first.kind != WidgetContent::Kind::error, qPrintable(output));
    QVERIFY2(timed.stderrText.isEmpty(), qPrintable(timed.stderrText));
}

HALVANE_TEST_MAIN(GalleryTest)
#include "tst_gallery.moc"
