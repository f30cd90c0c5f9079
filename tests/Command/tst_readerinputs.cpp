/*
 * Feeds broken and extreme input to the app's parsers and compares a short text summary of what
 * each makes of it. A table row names a reader, the raw bytes and the expected text; badInputs
 * passes the first two to read(), which picks the parser by that name and turns its result into
 * one string. Several branches say "none" when there is no result, so a refusal can be compared
 * like a value. The clipboard and later branches also encode what they decoded and decode it
 * again, since a date moved into range must still survive being saved.
 */
#include "TestHome.h"

#include "Command/CommandRanking.h"
#include "Editor/ShotDocument.h"
#include "Platform/Apps/DesktopEntries.h"
#include "Platform/Media/MprisPlayers.h"
#include "Support/Defaults.h"
#include "Support/Settings/ScreenshotSettings.h"
#include "Support/Settings/ShelfSettings.h"
#include "Widgets/Calc.h"
#include "Widgets/ClipItem.h"
#include "Widgets/LaterItem.h"
#include "Widgets/LaterTitle.h"
#include "Widgets/MediaStore.h"
#include "Widgets/ReminderParse/ReminderParser.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

const QDateTime latest(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
const QDateTime earliest(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);

// The date is spliced in as bare JSON, so the caller decides its type: 1e300 gives a number,
// "\"1\"" gives a text.
QByteArray clip(const QByteArray& date)
{
    return R"([{"id":"0B1C2D3E-0000-4000-8000-000000000001","text":"t","date":)" + date + "}]";
}

// Unlike clip(), this adds the quotes itself: the raw string ends in an opening quote and the tail
// closes it, so callers pass a bare timestamp.
QByteArray note(const QByteArray& created)
{
    return R"([{"id":"0B1C2D3E-0000-4000-8000-000000000001","kind":"note","title":"n","tags":[],"pinned":false,"created":")"
        + created + "\"}]";
}

// What each reader makes of the input, as text: the outcome a user would see.
QString read(const QString& reader, const QByteArray& input)
{
    if (reader == QLatin1String("settings")) {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("settings.json")));
        if (!f.open(QIODevice::WriteOnly))
            return QStringLiteral("no file");
        f.write(input);
        // Closing flushes the buffered bytes, so Defaults, which is given only the file's name,
        // finds the whole input.
        f.close();
        return Defaults(f.fileName()).get(Settings::shelfFiles).join(u',');
    }
    if (reader == QLatin1String("shot style")) {
        QTemporaryDir dir;
        Defaults defaults(dir.filePath(QStringLiteral("settings.json")));
        // The style must be stored before the document is built, as the constructor gets nothing
        // but the defaults to read from.
        defaults.set(Settings::shotStyle, QJsonDocument::fromJson(input).object());
        const ShotDocument doc(defaults);
        return QStringLiteral("%1 %2 %3 %4 %5").arg(doc.padding()).arg(doc.scale()).arg(doc.tilt()).arg(doc.radius()).arg(doc.shadow());
    }
    if (reader == QLatin1String("clipboard")) {
        const auto items = decodeClipItems(input, QStringLiteral("clipboard.json"));
        if (!items || items->size() != 1)
            return QStringLiteral("none");
        // What is read can be written and read back as it was.
        const auto again = decodeClipItems(encodeClipItems(*items), QStringLiteral("clipboard.json"));
        // The date is shown only if the second decoding succeeds and equals the first; otherwise
        // the outcome is "changed", which no row expects.
        return again && *again == *items ? items->first().date.toString(Qt::ISODateWithMs) : QStringLiteral("changed");
    }
    if (reader == QLatin1String("later")) {
        const auto items = decodeLaterItems(input, QStringLiteral("later.json"));
        if (!items || items->size() != 1)
            return QStringLiteral("none");
        const auto again = decodeLaterItems(encodeLaterItems(*items), QStringLiteral("later.json"));
        return again && *again == *items ? laterDateText(items->first().created) : QStringLiteral("changed");
    }
    if (reader == QLatin1String("mpris")) {
        const QJsonObject o = QJsonDocument::fromJson(input).object();
        // toVariant keeps the JSON type, so a length given as text reaches userInfo as text, just
        // as a player could send it over D-Bus.
        QVariantMap properties{{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")},
                               {QStringLiteral("Metadata"),
                                QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("t")},
                                            {QStringLiteral("mpris:length"), o.value("length").toVariant()}}},
                               {QStringLiteral("Position"), o.value("position").toVariant()}};
        const QVariantMap u = MprisPlayers::userInfo(properties);
        // The duration is divided by 1000 and the position is not, so the two keys must hold units
        // a thousand apart. A missing key converts to 0 and shows as 00:00.
        return MediaStore::timeText(u.value(MediaPlayers::durationKey).toDouble() / 1000.0) + u' '
            + MediaStore::timeText(u.value(MediaPlayers::positionKey).toDouble());
    }
    if (reader == QLatin1String("command query")) {
        CommandItem item;
        item.title = QStringLiteral("Settings");
        item.keywords = QStringLiteral("preferences");
        return QString::number(CommandRanking::score(QString::fromUtf8(input), item));
    }
    if (reader == QLatin1String("calculator"))
        return Calc::answer(QString::fromUtf8(input)).value_or(QStringLiteral("none"));
    if (reader == QLatin1String("reminder")) {
        const QDateTime now(QDate(2024, 5, 6), QTime(9, 0));
        const ReminderParsed parsed = ReminderParser::parse(QString::fromUtf8(input), now);
        // A QDateTime can be present and still invalid, so both checks are needed before the text
        // counts as dated.
        return parsed.date && parsed.date->isValid() ? QStringLiteral("dated") : QStringLiteral("undated");
    }
    if (reader == QLatin1String("page title"))
        return LaterTitle::extract(input).value_or(QStringLiteral("none"));
    if (reader == QLatin1String("exec"))
        return DesktopEntries::splitExec(QString::fromUtf8(input)).join(u'|');
    return QStringLiteral("unknown reader");
}

} // namespace

// The smallest inputs that once crashed a reader, overflowed a number or lost a list, fed to each
// reader as the app feeds it: none may crash (the sanitizer build stops on undefined
// behaviour), and each gives the sound outcome.
class ReaderInputsTest : public QObject {
    Q_OBJECT

private slots:
    void badInputs_data()
    {
        QTest::addColumn<QString>("reader");
        // QtTest stores a bare literal as QString, which suits the other two columns. This one
        // needs an explicit QByteArray in each row, because a value must match its column's type.
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("outcome");

        QTest::newRow("settings: cut off") << "settings" << QByteArray("{\"shelfFiles\":[") << "";
        QTest::newRow("settings: a list") << "settings" << QByteArray("[1,2]") << "";
        // Only the elements that aren't text are dropped; the rest keep their order.
        QTest::newRow("settings: one element not text") << "settings" << QByteArray(R"({"shelfFiles":[1,"/a",null,"/b"]})") << "/a,/b";

        // 1e308 is still a finite double, so it gets past the JSON parser and has to be limited
        // afterwards: tilt stops at 20, and the fields not given show their defaults.
        QTest::newRow("shot style: tilt 1e308") << "shot style" << QByteArray(R"({"tilt":1e308})") << "0.09 1 20 22 0.6";
        QTest::newRow("shot style: all huge") << "shot style" << QByteArray(R"({"padding":1e308,"scale":-1e308,"tilt":-1e308})")
                                              << "0.25 0.5 -20 22 0.6";
        QTest::newRow("shot style: radius and shadow 1e308") << "shot style" << QByteArray(R"({"radius":1e308,"shadow":1e308})")
                                                             << "0.09 1 0 60 1";

        const QString last = latest.toString(Qt::ISODateWithMs), first = earliest.toString(Qt::ISODateWithMs);
        QTest::newRow("clipboard: 1e300") << "clipboard" << clip("1e300") << last;
        // Even times 1000 this fits a signed 64-bit integer, so unlike 1e300 it is a date too late
        // rather than a number too large.
        QTest::newRow("clipboard: 9223371500000000") << "clipboard" << clip("9223371500000000") << last;
        QTest::newRow("clipboard: -1e300") << "clipboard" << clip("-1e300") << first;
        QTest::newRow("clipboard: date as text") << "clipboard" << clip("\"1\"") << "none";

        // The offset pushes the moment over the limit: 23:30 at -01:00 is 00:30 UTC on 1 January
        // 10000, so it is pulled back to the last second of 9999. The next row does the same at
        // the other end.
        QTest::newRow("later: past year 9999") << "later" << note("9999-12-31T23:30:00-01:00") << "9999-12-31T23:59:59Z";
        QTest::newRow("later: before year 1") << "later" << note("0001-01-01T00:30:00+01:00") << "0001-01-01T00:00:00Z";
        QTest::newRow("later: year 10000") << "later" << note("10000-01-01T00:30:00Z") << "none";

        QTest::newRow("mpris: huge length, negative position")
            << "mpris" << QByteArray(R"({"length":1e300,"position":-9.2e18})") << "00:00 00:00";
        QTest::newRow("mpris: length as text") << "mpris" << QByteArray(R"({"length":"99","position":"x"})") << "00:00 00:00";

        QTest::newRow("command query: lone surrogate") << "command query" << QByteArray("\xed\xa0\x80") << "0";
        QTest::newRow("command query: long") << "command query" << QByteArray(20000, 's') << "0";

        QTest::newRow("calculator: overflow") << "calculator" << QByteArray("1e308*10") << "none";
        QTest::newRow("calculator: deep") << "calculator" << QByteArray(5000, '(') << "none";
        // 400 nines are about 1e400, past the largest double of about 1.8e308, so the number
        // overflows before anything is added.
        QTest::newRow("calculator: long number") << "calculator" << QByteArray(400, '9') + "+1"
                                                 << "none";

        // The count has 20 digits and exceeds the 64-bit limit of about 9.2e18.
        QTest::newRow("reminder: far future") << "reminder" << QByteArray("call mum in 99999999999999999999 days") << "undated";

        QTest::newRow("page title: unclosed") << "page title" << QByteArray("<title>") + QByteArray(100000, 'a') << "none";
        QTest::newRow("page title: empty") << "page title" << QByteArray("<title></title>") << "none";

        // With no closing quote the rest of the line, blank included, is one argument, so no bar
        // appears in the outcome.
        QTest::newRow("exec: unterminated quote") << "exec" << QByteArray("\"app --x") << "app --x";
        QTest::newRow("exec: lone backslash") << "exec" << QByteArray("app \\") << "app|\\";
    }
    void badInputs()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, input);
        QFETCH(QString, outcome);
        QCOMPARE(read(reader, input), outcome);
    }
};

HALVANE_TEST_GUI_MAIN(ReaderInputsTest)
#include "tst_readerinputs.moc"
