/*
 * Checks how the raw output of a widget script becomes content that can be shown. The table in
 * parse_data pairs script output with a compact text form of the expected result. parse builds the
 * same form from the real result through show and showLive, so one string comparison covers kind,
 * text, status and nested items together. The expected strings depend on the exact separators of
 * those two helpers, and a change there means changing the table. Action details and row identity
 * are not part of that form and have tests of their own. The last table feeds nested, binary and
 * very large input to the same parser.
 */
#include "Custom/OutputParser.h"
#include "TestHome.h"

using Content = WidgetContent;
using KV = WidgetContent::KV;
Q_DECLARE_METATYPE(WidgetContent)
Q_DECLARE_METATYPE(std::optional<WidgetLive>)

// moc reads only this declaration; the bodies below hold raw JSON strings.
class OutputParserTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void rootActions();
    void rowsAreNeverEqualAcrossParses();
    void hostileOutputNeverCrashes_data();
    void hostileOutputNeverCrashes();
};

namespace {

// A short readable form of parsed content, for the table and for failure messages.
QString show(const WidgetContent& c)
{
    // A missing optional prints as a dash, while a present but empty one prints as nothing, so the
    // table can tell "no label" from "empty label".
    auto opt = [](const auto& v) { return v ? QVariant(*v).toString() : QStringLiteral("-"); };
    auto st = [](std::optional<Status> s) { return s ? StatusTone::raw(*s) : QStringLiteral("-"); };
    switch (c.kind) {
    case Content::Kind::text:
        return QStringLiteral("text(%1)").arg(c.text);
    case Content::Kind::stat:
        return QStringLiteral("stat(%1,%2,%3)").arg(c.text, opt(c.label), st(c.status));
    case Content::Kind::progress:
        return QStringLiteral("progress(%1,%2,%3,%4)").arg(opt(c.label)).arg(c.value).arg(c.max).arg(st(c.status));
    case Content::Kind::stats: {
        QStringList tiles;
        // Label and value are plain strings here, so a tile that has neither still prints, as
        // "=/-".
        for (const auto& t : c.tiles)
            tiles << QStringLiteral("%1=%2/%3").arg(t.label, t.value, st(t.status));
        return QStringLiteral("stats(%1)").arg(tiles.join(u';'));
    }
    case Content::Kind::list: {
        QStringList rows;
        // Only the number of actions is printed. A row with one usable action ends in ":1"
        // whatever that action holds, so the table can't notice a wrong title or style.
        for (const auto& r : c.rows)
            rows << QStringLiteral("%1:%2:%3:%4")
                        .arg(opt(r.key), r.title, r.url ? r.url->toString() : QStringLiteral("-"))
                        .arg(r.actions.size());
        return QStringLiteral("list(%1)").arg(rows.join(u';'));
    }
    case Content::Kind::chart: {
        QStringList values;
        // Missing labels print as a dash further down, while empty labels stay visible as bare
        // commas: "5,b," means three labels, the last one empty.
        for (double v : c.chart.values)
            values << QString::number(v);
        return QStringLiteral("chart(%1|%2|%3|%4,%5)")
            .arg(values.join(u','), c.chart.labels ? c.chart.labels->join(u',') : QStringLiteral("-"),
                 Content::ChartSpec::rawStyle(c.chart.style), opt(c.chart.min), opt(c.chart.max));
    }
    case Content::Kind::stack: {
        QStringList items;
        // Recursion prints a nested stack inside its parent, and an item that failed to parse
        // appears as an error in its own place beside its siblings.
        for (const auto& i : c.items)
            items << show(i);
        return QStringLiteral("stack(%1%2)").arg(c.horizontal ? QStringLiteral("h:") : QString(), items.join(u';'));
    }
    case Content::Kind::error:
        return QStringLiteral("error(%1)").arg(c.text);
    case Content::Kind::empty:
        return QStringLiteral("empty");
    }
    // Reached only for a kind that no case handles. The switch has no default label, so the
    // compiler can warn when a new kind is added without a text form.
    return {};
}

// The word "none" means that there is no live activity at all. A present one prints icon, text and
// status, with a dash for a missing status.
QString showLive(const std::optional<WidgetLive>& live)
{
    if (!live)
        return QStringLiteral("none");
    return QStringLiteral("%1|%2|%3")
        .arg(live->icon, live->text, live->status ? StatusTone::raw(*live->status) : QStringLiteral("-"));
}

} // namespace

void OutputParserTest::parse_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("live");
    const QString none = QStringLiteral("none");
    // A null live argument stands for "no live activity expected", so rows can leave it out. The
    // test is isNull and not isEmpty, which keeps an explicitly empty expectation possible.
    auto row = [&](const char* name, const QString& out, const char* content, QString live = QString()) {
        QTest::newRow(name) << out << QString::fromUtf8(content) << (live.isNull() ? none : live);
    };
    // plain text
    row("empty", QString(), "text((no output))");
    // Lines made of blanks and tabs don't count as output, so the placeholder is the same as for
    // an empty string.
    row("blank lines only", QStringLiteral("\n  \n\t\n"), "text((no output))");
    row("one line", QStringLiteral("62%\n"), "stat(62%,-,-)");
    // A single line stays one stat even when it has a colon. The split into label and value starts
    // with two lines, as the next row shows.
    row("one line with colon", QStringLiteral("CPU: 42°C"), "stat(CPU: 42°C,-,-)");
    // Both sides of the colon are trimmed: " Load : 1.2 " gives the label "Load" and the value
    // "1.2".
    row("two key lines", QStringLiteral("Up: 3 days\n Load : 1.2 "), "stats(Up=3 days/-;Load=1.2/-)");
    // The line is split at its first colon, so "10:30" stays whole. A value may be empty, but a
    // label may not, as the "empty label" row shows.
    row("clock after colon", QStringLiteral("Start: 10:30\nEnd:"), "stats(Start=10:30/-;End=/-)");
    // One line that doesn't fit the label and value form turns the whole output back into text,
    // including the lines that did fit.
    row("third line without colon", QStringLiteral("a: 1\nb: 2\nplain"), "text(a: 1\nb: 2\nplain)");
    row("41-char label", QStringLiteral("a: 1\n") + QString(41, u'k') + QStringLiteral(": 2"),
        qPrintable(QStringLiteral("text(a: 1\n") + QString(41, u'k') + QStringLiteral(": 2)")));
    row("empty label", QStringLiteral("a: 1\n: 2"), "text(a: 1\n: 2)");
    row("inner blank lines kept", QStringLiteral("one\n\n  two"), "text(one\n\n  two)");
    row("CR line ends", QStringLiteral("a: 1\r\nb: 2"), "stats(a=1/-;b=2/-)");
    // An array is valid JSON but not an object, so it is handled like plain text, and a single
    // line of plain text is a stat. Broken JSON in the next row takes the same path.
    row("json array is a stat", QStringLiteral("[1,2]"), "stat([1,2],-,-)");
    row("invalid json is text", QStringLiteral("{\"type\": }"), "stat({\"type\": },-,-)");
    // stat
    row("stat number", QStringLiteral(R"({"type":"stat","value":42,"label":"PRs","status":"Green"})"),
        "stat(42,PRs,ok)");
    row("stat fraction", QStringLiteral(R"({"type":"stat","value":3.5})"), "stat(3.5,-,-)");
    // A boolean is read as a number here, so true is shown as 1.
    row("stat bool", QStringLiteral(R"({"type":"stat","value":true})"), "stat(1,-,-)");
    // A value that is missing shows as an en dash, which is part of the content and not the plain
    // hyphen that show prints for "absent". The numeric label is dropped, not turned into text.
    row("stat no value", QStringLiteral(R"({"type":"stat","label":3})"), "stat(–,-,-)");
    row("type in capitals", QStringLiteral(R"({"type":"STATS","items":[{"label":"a","value":1}]})"), "stats(a=1/-)");
    // An unknown status word still counts as a status and becomes neutral. Only a missing status
    // prints as a dash.
    row("status unknown word", QStringLiteral(R"({"type":"stat","value":"x","status":"done"})"), "stat(x,-,neutral)");
    // progress
    row("progress", QStringLiteral(R"({"type":"gauge","value":150,"max":0,"label":"Disk"})"),
        "progress(Disk,150,100,-)");
    // A number inside a string is not converted: "62" gives 0, and the missing max becomes 100.
    row("progress string value", QStringLiteral(R"({"type":"progress","value":"62"})"), "progress(-,0,100,-)");
    // stats
    row("stats items", QStringLiteral(R"({"type":"stats","items":[{"label":"CPU","value":"31%","status":"warn"},{}]})"),
        "stats(CPU=31%/warning;=/-)");
    // list
    row("list",
        QStringLiteral(
            R"({"type":"list","items":[{"id":7,"title":"PR","url":"https://x.org/a","actions":[{"id":"m"},{"id":""}]}]})"),
        "list(7:PR:https://x.org/a:1)");
    // One element that isn't an object discards the whole list, including the good row before it.
    row("list bad element empties it", QStringLiteral(R"({"type":"list","items":[{"title":"a"},3]})"), "list()");
    // Only the link is dropped and the row stays. Of the three schemes in this row, mailto is the
    // one that comes through.
    row("list unsafe link dropped",
        QStringLiteral(
            R"({"type":"list","items":[{"title":"a","url":"file:///etc/passwd"},{"title":"b","url":"javascript:alert"},{"title":"c","url":"mailto:a@b.c"}]})"),
        "list(-:a:-:0;-:b:-:0;-:c:mailto:a@b.c:0)");
    // Row actions are not cut at four, unlike the root actions tested in rootActions.
    row("list five row actions kept",
        QStringLiteral(
            R"({"type":"list","items":[{"title":"a","actions":[{"id":"1"},{"id":"2"},{"id":"3"},{"id":"4"},{"id":"5"}]}]})"),
        "list(-:a:-:5)");
    // text
    row("markdown", QStringLiteral(R"({"type":"markdown","text":"**hi**"})"), "text(**hi**)");
    // A typed text without its field is empty content. The "(no output)" placeholder belongs to
    // plain output.
    row("text missing", QStringLiteral(R"({"type":"text"})"), "text()");
    // chart
    row("chart mixed values",
        QStringLiteral(
            R"({"type":"chart","values":[1,"2",3,true,null],"labels":[5,"b",null],"style":"BAR","min":0,"max":true})"),
        "chart(1,3|5,b,|bar|0,1)");
    // Values that aren't an array give an empty series, and an unknown style falls back to line.
    row("chart defaults", QStringLiteral(R"({"type":"chart","values":"x","style":"pie"})"), "chart(|-|line|-,-)");
    // stack
    row("stack of six",
        QStringLiteral(
            R"({"type":"stack","direction":"Horizontal","items":[{"type":"stat","value":1},{"type":"nope"},{"type":"text","text":"t"},{"type":"stack","items":[]},{"type":"stat","value":5},{"type":"stat","value":6}]})"),
        "stack(h:stat(1,-,-);error(Unknown type \"nope\". Use stat, progress, stats, list, chart, stack or "
        "text.);text(t);stack())");
    // errors
    row("no type", QStringLiteral(R"({"value":1})"),
        "error(Unknown type \"\". Use stat, progress, stats, list, chart, stack or text.)");
    // A type that isn't a string is read as an empty one, so it gets the same message as a missing
    // type.
    row("numeric type", QStringLiteral(R"({"type":3})"),
        "error(Unknown type \"\". Use stat, progress, stats, list, chart, stack or text.)");
    // live activity
    row("live right",
        QStringLiteral(
            R"({"type":"stat","value":1,"liveActivity":{"left":"bolt","right":"3 failing","status":"critical"}})"),
        "stat(1,-,-)", QStringLiteral("bolt|3 failing|critical"));
    row("live text only", QStringLiteral(R"({"type":"stat","value":1,"liveActivity":{"text":"hi"}})"), "stat(1,-,-)",
        QStringLiteral("circle.fill|hi|-"));
    // An empty "right" does not fall through to "text". It means that there is no live activity.
    row("live empty right", QStringLiteral(R"({"type":"stat","value":1,"liveActivity":{"right":"","text":"x"}})"),
        "stat(1,-,-)");
    row("live array", QStringLiteral(R"({"type":"stat","value":1,"liveActivity":["x"]})"), "stat(1,-,-)");
}

void OutputParserTest::parse()
{
    QFETCH(QString, output);
    QFETCH(QString, content);
    QFETCH(QString, live);
    const auto [parsed, parsedLive] = OutputParser::parse(output);
    QCOMPARE(show(parsed), content);
    QCOMPARE(showLive(parsedLive), live);
}

void OutputParserTest::rootActions()
{
    const QString six = QStringLiteral(
        R"({"type":"stat","value":1,"actions":[{"title":"no id"},{"id":"a","style":"destructive"},{"id":"b","style":"Destructive","title":"B","icon":"bolt","confirm":"Sure?"},{"id":"c"},{"id":"d"},{"id":"e"},{"id":"f"}]})");
    // Seven actions are given and the first has no id. It is skipped before the cut to four; if
    // the cut came first, only three would be left.
    const auto actions = OutputParser::rootActions(six);
    QCOMPARE(actions.size(), 4);
    // An action without a title shows its id instead, so "a" appears twice.
    QCOMPARE(actions[0], (WidgetAction{QStringLiteral("a"), QStringLiteral("a"), std::nullopt, std::nullopt, true}));
    // The style word must match in its exact case: "Destructive" leaves the last flag false,
    // although type and status words are accepted in capitals.
    QCOMPARE(actions[1],
             (WidgetAction{
                 QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("bolt"), QStringLiteral("Sure?"), false}));
    QVERIFY(OutputParser::rootActions(QStringLiteral("a: 1\nb: 2")).isEmpty());
    QVERIFY(OutputParser::rootActions(QStringLiteral(R"([{"id":"x"}])")).isEmpty());
}

void OutputParserTest::rowsAreNeverEqualAcrossParses()
{
    const QString out = QStringLiteral(R"({"type":"list","items":[{"title":"a"}]})");
    // Both parses read the same text and still give unequal content, so an equality check can't
    // tell that a list is unchanged. Code that compares contents will treat each new parse of a
    // list as a change.
    QVERIFY(OutputParser::parse(out).first != OutputParser::parse(out).first);
}

void OutputParserTest::hostileOutputNeverCrashes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each of the 500 stacks adds an object and an array, so the JSON is about 1000 levels deep.
    // It is closed just as often and therefore well formed, which takes the parser down into the
    // nesting instead of failing early.
    QByteArray nested;
    for (int i = 0; i < 500; ++i)
        nested += R"({"type":"stack","items":[)";
    nested += R"({"type":"stat","value":1})";
    for (int i = 0; i < 500; ++i)
        nested += "]}";
    QTest::newRow("deep stacks") << nested;
    // The length is passed because the first byte is zero: without it the array would end there
    // and be empty.
    QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe{\x00", 6);
    QTest::newRow("huge lines") << QByteArray(2'000'000, 'x').append("\nk: v\n");
    QByteArray rows = R"({"type":"list","items":[)";
    for (int i = 0; i < 20000; ++i)
        rows += R"({"title":"row"},)";
    // The last row has no comma after it, so the array of 20001 rows stays valid JSON.
    rows += R"({"title":"end"}]})";
    QTest::newRow("many rows") << rows;
}

void OutputParserTest::hostileOutputNeverCrashes()
{
    QFETCH(QByteArray, bytes);
    const auto [content, live] = OutputParser::parse(QString::fromUtf8(bytes));
    // Even unreadable input has to give something to show, so the empty kind is not accepted.
    // Beyond that, the test passes by returning from the parser at all.
    QVERIFY(content.kind != WidgetContent::Kind::empty);
    Q_UNUSED(live);
}

HALVANE_TEST_MAIN(OutputParserTest)
#include "tst_outputparser.moc"
