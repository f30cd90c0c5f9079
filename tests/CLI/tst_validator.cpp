/*
 * Feeds widget manifests and script outputs to the Validator and compares its complete list of
 * findings with the expected text. The manifest tests write a real widget folder in the test home,
 * because the checks look at the script file too; the output tests pass plain strings. Both go
 * through show(), which turns the findings into lines, so their order counts as much as their
 * wording. The icon rows rely on the symbol lookup that initTestCase() installs before any other
 * test runs. Smaller tests cover number formatting, the JSON form of a finding and very deep
 * nesting.
 */
#include "CLI/WidgetValidator.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>

// moc reads only this declaration; the bodies below hold raw JSON strings.
class ValidatorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void manifest_data();
    void manifest();
    void missingFolder();
    void output_data();
    void output();
    void numbers_data();
    void numbers();
    void issueJson();
    void nestedStacksAreBounded();
};

namespace {

// "E at: problem" / "W at: problem", one line per finding.
QString show(const QList<Issue>& issues)
{
    QStringList lines;
    for (const Issue& issue : issues)
        lines << QStringLiteral("%1 %2: %3").arg(issue.severity == Issue::Severity::error ? "E" : "W", issue.at, issue.problem);
    return lines.join(u'\n');
}

// Creates the folder with widget.json and run.sh and returns its path. The script is always called
// run.sh, whatever `entry` the manifest names, which is how a row can point to a script that
// doesn't exist. Existing files are overwritten.
QString widget(const QString& name, const QByteArray& manifest, const QByteArray& script = "#!/bin/sh\necho hi\n",
               bool executable = true)
{
    const QString dir = TestHome::path() + QStringLiteral("/widgets/") + name;
    QDir().mkpath(dir);
    QFile json(dir + QStringLiteral("/widget.json"));
    json.open(QIODevice::WriteOnly);
    json.write(manifest);
    json.close();
    QFile run(dir + QStringLiteral("/run.sh"));
    run.open(QIODevice::WriteOnly);
    run.write(script);
    run.close();
    // Qt's permission flags use one hex digit each for owner, user, group and others. 0x7700 lets
    // owner and user read, write and run the file; 0x6600 takes away the right to run it.
    run.setPermissions(executable ? QFile::Permissions(0x7700) : QFile::Permissions(0x6600));
    return dir;
}

// The members stand without braces so that a row can add more before closing the object, as in "{"
// + ok + R"(,"timeout":60})".
const QByteArray ok = R"("title":"CPU","entry":"run.sh","refresh":"30s")";

} // namespace

void ValidatorTest::initTestCase()
{
    // Every symbol name exists except "no.such.symbol", so the icon rows give the same result on
    // any computer.
    Validator::setSymbolLookup([](const QString& name) { return name != QLatin1String("no.such.symbol"); });
}

void ValidatorTest::manifest_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("findings");
    // Tells whether a manifest object came out, which is separate from the findings. A missing
    // script is an error and still decodes, while a numeric `refresh` has no finding and doesn't
    // decode. Code that uses the result has to look at both.
    QTest::addColumn<bool>("decoded");
    const QByteArray sh = "#!/bin/sh\necho hi\n";
    // A null `script` stands for the ordinary one. QByteArray tells null from empty, so a row
    // could still ask for an empty script by passing "".
    auto row = [&](const char* name, const QByteArray& json, const char* findings, bool decoded, const QByteArray& script = {},
                   bool executable = true) {
        QTest::newRow(name) << json << (script.isNull() ? sh : script) << executable << QString::fromUtf8(findings) << decoded;
    };
    row("complete", "{" + ok + "}", "", true);
    row("empty file", "", "E widget.json: Invalid JSON: illegal value at offset 0", false);
    row("array", "[]", "E widget.json: Must be a JSON object.", false);
    // `interval` is an error, while the unknown `Title` in the next row is only a warning. In both
    // rows the unknown key is reported before the known fields.
    row("hinted key", R"({"title":"A","entry":"run.sh","interval":"5m"})",
        "E widget.json › interval: Unknown key.\nW widget.json › refresh: Not set; defaults to 1m.", true);
    row("capital Title", R"({"Title":"A","entry":"run.sh","refresh":"1m"})",
        "W widget.json › Title: Unknown key; ignored.\nE widget.json › title: Required and must be a non-empty string.", false);
    // 24 characters is the longest title without a warning; the next row adds one letter.
    row("24-char title", R"({"title":"abcdefghijklmnopqrstuvwx","entry":"run.sh","refresh":"1m"})", "", true);
    row("25-char title", R"({"title":"abcdefghijklmnopqrstuvwxy","entry":"run.sh","refresh":"1m"})",
        "W widget.json › title: 25 characters is long for a tab title.", true);
    // Length is counted in graphemes, the characters a reader sees. Each letter here carries a
    // combining accent, so counting UTF-16 units would give more than 25.
    row("25 graphemes, more code units", R"({"title":"é́é́é́é́é́é́é́é́é́é́é́é́é́é́é́é́é́é́é́é́é́é́é́é́é́","entry":"run.sh","refresh":"1m"})",
        "W widget.json › title: 25 characters is long for a tab title.", true);
    row("no entry", R"({"title":"A","refresh":"1m"})", "E widget.json › entry: Required: the script to run.", false);
    // DIR stands for the widget's folder, which isn't known until manifest() creates it.
    row("script missing", R"({"title":"A","entry":"nope.sh","refresh":"1m"})", "E widget.json › entry: \"nope.sh\" doesn't exist in DIR.", true);
    // A path that leaves the folder stops the decoding, unlike the missing file in the row above.
    row("entry escapes", R"({"title":"A","entry":"../x/run.sh","refresh":"1m"})",
        "E widget.json › entry: \"../x/run.sh\" is outside the widget folder.", false);
    // "E-skip" is a marker that manifest() replaces with the real sentence, which is a warning in
    // spite of the E.
    row("not executable", "{" + ok + "}", "E-skip", true, sh, false);
    // "#!" counts only as the very first two bytes of the script; one space before it is enough to
    // miss it.
    row("space before shebang", "{" + ok + "}", "W widget.json › entry: \"run.sh\" has no shebang (#!).", true, " #!/bin/sh\n");
    // The length is given because the data contains a zero byte, where a plain C string would end.
    // A file that isn't text gets no warning about its missing shebang.
    row("binary executable", "{" + ok + "}", "", true, QByteArray("\xff\xfe\x00\x01", 4));
    row("unknown icon", R"({"title":"A","entry":"run.sh","refresh":"1m","icon":"no.such.symbol"})",
        "E widget.json › icon: \"no.such.symbol\" isn't an SF Symbol on this computer.", true);
    row("numeric icon", R"({"title":"A","entry":"run.sh","refresh":"1m","icon":5})",
        "E widget.json › icon: Must be a string (an SF Symbol name).", false);
    // Only the lower-case "1s" is reported as too short; "1" and "1S" in the next rows pass
    // without a finding.
    row("1s", R"({"title":"A","entry":"run.sh","refresh":"1s"})", "W widget.json › refresh: Below the 2s minimum; it will run every 2s.", true);
    row("bare 1", R"({"title":"A","entry":"run.sh","refresh":"1"})", "", true);
    row("1S", R"({"title":"A","entry":"run.sh","refresh":"1S"})", "", true);
    row("5d", R"({"title":"A","entry":"run.sh","refresh":"5d"})", "E widget.json › refresh: \"5d\" isn't an interval.", true);
    // A null isn't treated as a missing key. Leaving `refresh` out gives the warning about the
    // default of 1m, but null is read as empty text and fails as an interval.
    row("null refresh", R"({"title":"A","entry":"run.sh","refresh":null})", "E widget.json › refresh: \"\" isn't an interval.", true);
    row("inf refresh", R"({"title":"A","entry":"run.sh","refresh":"inf"})", "E widget.json › refresh: \"inf\" isn't an interval.", true);
    row("numeric refresh", R"({"title":"A","entry":"run.sh","refresh":30})", "", false);
    row("timeout 60", "{" + ok + R"(,"timeout":60})", "", true);
    // The fraction is cut off, not rounded: 90.9 is shown as 90.
    row("timeout 90.9", "{" + ok + R"(,"timeout":90.9})", "W widget.json › timeout: 90s is long; the tab shows stale data meanwhile.", true);
    row("timeout text", "{" + ok + R"(,"timeout":"10"})", "E widget.json › timeout: Must be a number of seconds.", false);
    // The number printed is the exact value of the double nearest to 1e30. It is far beyond the
    // range of a 64-bit integer, so the text can't be made by converting to one first.
    row("timeout huge", "{" + ok + R"(,"timeout":1e30})",
        "W widget.json › timeout: 1000000000000000019884624838656s is long; the tab shows stale data meanwhile.", true);
    row("secrets empty", "{" + ok + R"(,"secrets":[]})", "", true);
    // Only the faulty name is reported; "OK_1" shows that digits and underscores are allowed. A
    // bad name still decodes, while the number in the next row doesn't.
    row("secret lower case", "{" + ok + R"(,"secrets":["OK_1","token"]})",
        "E widget.json › secrets: \"token\" isn't a valid environment variable name.", true);
    row("secret number", "{" + ok + R"(,"secrets":["A",1]})", "E widget.json › secrets: Must be an array of names.", false);
}

void ValidatorTest::manifest()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, script);
    QFETCH(bool, executable);
    QFETCH(QString, findings);
    QFETCH(bool, decoded);
    // The row's name becomes the folder's name, so rows don't see each other's files. Where the
    // file system ignores case, "1s" and "1S" share a folder; that works because widget() writes
    // both files and the permissions anew.
    const QString dir = widget(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'), json, script, executable);
    const auto check = Validator::manifest(dir);
    if (findings == QLatin1String("E-skip"))
        findings = QStringLiteral("W widget.json › entry: \"run.sh\" isn't executable, so it will run with zsh.");
    QCOMPARE(show(check.issues), findings.replace(QLatin1String("DIR"), dir));
    QCOMPARE(check.manifest.has_value(), decoded);
}

void ValidatorTest::missingFolder()
{
    // This folder is never created. The suggested fix takes the widget's name from the last part
    // of the path.
    const QString dir = TestHome::path() + QStringLiteral("/widgets/ghost");
    const auto check = Validator::manifest(dir);
    QCOMPARE(show(check.issues), QStringLiteral("E %1: No widget folder here.").arg(dir));
    QCOMPARE(check.issues.first().fix, QStringLiteral("Create it with `brask new ghost`."));
    QVERIFY(!check.manifest);
    // The home folder does exist but holds no widget.json, so the finding is about the file and
    // not the folder.
    QCOMPARE(show(Validator::manifest(TestHome::path()).issues), QStringLiteral("E widget.json: Missing."));
}

void ValidatorTest::output_data()
{
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("findings");
    auto row = [](const char* name, const QString& out, const char* kind, const char* findings) {
        QTest::newRow(name) << out << QString::fromUtf8(kind) << QString::fromUtf8(findings);
    };
    auto o = [](const char* json) { return QString::fromUtf8(json); };
    row("blank", QStringLiteral(" \n\n "), "empty", "E output: The script printed nothing.");
    // 20000 is the last length without the size warning. The long single line is reported on
    // either side of that limit, after the size.
    row("20000 bytes", QString(20000, u'x'), "stat (one line)", "W output: A 20000-character single line renders as a big stat and will shrink.");
    row("20001 bytes", QString(20001, u'x'), "stat (one line)",
        "W output: 20 KB is a lot for the notch.\nW output: A 20001-character single line renders as a big stat and will shrink.");
    // A single line of 32 characters passes; with 33 it is said to shrink.
    row("32 chars", QString(32, u'x'), "stat (one line)", "");
    row("33 chars", QString(33, u'x'), "stat (one line)", "W output: A 33-character single line renders as a big stat and will shrink.");
    // Twelve `key: value` lines fit without a warning, and the thirteenth brings it.
    row("12 tiles", QStringLiteral("k: v\n").repeated(12), "stats grid (key: value lines)", "");
    row("13 tiles", QStringLiteral("k: v\n").repeated(13), "stats grid (key: value lines)", "W output: 13 stat tiles won't all fit.");
    // The colon after a link's scheme makes the line look like a key with a value, so a list of
    // links is shown as a stats grid.
    row("urls are key lines", QStringLiteral("https://a.org\nhttps://b.org"), "stats grid (key: value lines)", "");
    // A key of 41 characters no longer counts as one, and a single such line turns the whole
    // output into plain text.
    row("41-char key", QStringLiteral("a: 1\n") + QString(41, u'k') + QStringLiteral(": 2"), "text",
        "W output: Multi-line text that isn't all `key: value` renders as plain monospaced text.");
    row("array", o("[1]"), "invalid JSON", "E output: Top level must be a JSON object with a \"type\".");
    // The text is nine characters long, so offset 9 is the position just past its end.
    row("bad json", o("{\"type\":}"), "invalid JSON", "E output: Looks like JSON but doesn't parse: object is missing after a comma at offset 9.");
    row("empty object", o("{}"), "JSON", "E output › type: Missing.");
    // Without a type there is no way to tell which fields apply, so the check ends there and the
    // other two faults go unreported.
    row("no type hides other faults", o(R"({"value":[],"liveActivity":3})"), "JSON", "E output › type: Missing.");
    // Type names are case-sensitive. The kind repeats the word as the script wrote it, even when
    // it isn't a view type.
    row("capital Stat", o(R"({"type":"Stat","value":1})"), "Stat view", "E output › type: \"Stat\" isn't a view type.");
    // Status words are more lenient than types: "Green" with a capital passes.
    row("stat ok", o(R"({"type":"stat","value":42,"status":"Green"})"), "stat view", "");
    row("stat statuses", o(R"({"type":"stat","value":{},"status":5})"), "stat view",
        "E output › value: Required (string or number).\nW output › status: Unknown status 5; it renders grey.");
    row("stat great", o(R"({"type":"stat","value":"1","status":"great"})"), "stat view", "W output › status: Unknown status great; it renders grey.");
    // "ok" isn't reported as unknown; the finding is that a list has no use for a status at all.
    row("list ignores status", o(R"({"type":"list","items":[{"title":"a"}],"status":"ok"})"), "list view",
        "W output › status: Ignored by the list view.");
    // A number written as text isn't converted. The finding about `value` is the only one here,
    // although `max` is text too.
    row("progress text value", o(R"({"type":"progress","value":"62%","max":"x"})"), "progress view",
        "E output › value: Required and must be a number (not a string).");
    // Without a `max` the range ends at 100. The value and the upper bound are printed with a
    // decimal, in the form that numbers() checks.
    row("progress 150", o(R"({"type":"progress","value":150})"), "progress view", "W output › value: 150.0 is outside 0…100.0; the bar will clip.");
    // A bad `max` doesn't end the check: 5 is still compared with 0 and reported as outside the
    // range.
    row("progress max 0", o(R"({"type":"gauge","value":5,"max":0})"), "gauge view",
        "E output › max: Must be greater than 0.\nW output › value: 5.0 is outside 0…0.0; the bar will clip.");
    // A progress view takes true as a number, while a chart refuses it; see the row "chart bools".
    row("progress bool is a number", o(R"({"type":"progress","value":true})"), "progress view", "");
    row("stats empty", o(R"({"type":"stats","items":[]})"), "stats view", "E output › items: Required: a non-empty array of {label, value}.");
    // Positions count from 0. The first item has no fault, so every finding names items[1].
    row("stats item faults", o(R"({"type":"stats","items":[{"label":"a","value":1},{"value":[],"status":"x"}]})"), "stats view",
        "E output › items[1].label: Required.\nE output › items[1].value: Required (string or number).\n"
        "W output › items[1].status: Unknown status x; it renders grey.");
    // An empty list is only a warning, unlike empty stats above or a list without `items` below.
    row("list empty", o(R"({"type":"list","items":[]})"), "list view", "W output › items: Empty list renders as a blank tab.");
    row("list no items", o(R"({"type":"list"})"), "list view", "E output › items: Required: an array of rows.");
    // "docs" has no scheme and fails as a URL. The file link is well formed, so it gets the milder
    // warning that it won't open. The second row needs an id only because it has actions.
    row("list row faults", o(R"({"type":"list","items":[{"title":"","url":"docs"},{"title":"b","url":"file:///etc","actions":[{"id":"a","title":"A"}]}]})"),
        "list view",
        "E output › items[0].title: Required.\nE output › items[0].url: Not a valid URL.\n"
        "W output › items[1].url: Only http, https and mailto links open; this row won't.\n"
        "E output › items[1].id: Rows with actions need an id: it's passed to your script as $BRASK_ITEM.");
    row("text needs string", o(R"({"type":"markdown","text":5})"), "markdown view", "E output › text: Required string.");
    row("chart fine", o(R"({"type":"chart","values":[0,1,2],"labels":["a","b","c"]})"), "chart view", "");
    // One bad entry brings one finding for the whole array, without its position. The labels match
    // the values in number so that they add no finding of their own.
    row("chart strings", o(R"({"type":"chart","values":[1,"2"],"labels":["a","b"]})"), "chart view",
        "E output › values: Every value must be a number (no strings, nulls or units).");
    row("chart bools", o(R"({"type":"chart","values":[true,3],"labels":["a","b"]})"), "chart view",
        "E output › values: Every value must be a number (no strings, nulls or units).");
    row("chart one point", o(R"({"type":"chart","values":[1]})"), "chart view",
        "W output › values: 1 point: the chart shows \"Not enough data yet\".");
    // Null labels count as absent and aren't compared with the number of values.
    row("chart empty", o(R"({"type":"chart","values":[],"labels":null})"), "chart view",
        "W output › values: 0 points: the chart shows \"Not enough data yet\".");
    // Equal bounds are an error too, since `min` must be strictly below `max`. The findings come
    // in the order labels, style, min, value, which isn't the order of the keys in the JSON.
    row("chart min max style", o(R"({"type":"chart","values":[1,2],"labels":["a"],"min":10,"max":10,"style":"Pie","value":[]})"), "chart view",
        "W output › labels: 1 labels for 2 values: hovering shows the wrong names.\nE output › style: \"Pie\" isn't a chart style.\n"
        "E output › min: min (10.0) must be below max (10.0).\n"
        "E output › value: Must be a string or number (the current value shown top-right).");
    row("chart no values", o(R"({"type":"chart","style":"pie"})"), "chart view", "E output › values: Required: an array of numbers, oldest first.");
    // The list and the chart are the two tall views, and the stat is the one too many.
    row("stack tall", o(R"({"type":"stack","items":[{"type":"list","items":[{"title":"a"}]},{"type":"chart","values":[1,2],"labels":["a","b"]},{"type":"stat","value":1}]})"),
        "stack view", "W output › items: Two or more tall views (list/chart/text) plus another view won't all fit in ~200pt.");
    // Only the chart is tall here, so the rule of the row above doesn't apply. The estimated
    // heights are added up instead, and 226 is more than the 190 available.
    row("stack taller than the tab",
        o(R"({"type":"stack","items":[{"type":"stat","value":4,"label":"open"},{"type":"stats","items":[{"label":"CPU","value":"31%"}]},{"type":"progress","value":62,"label":"Disk"},{"type":"chart","values":[1,2],"labels":["a","b"],"label":"Load"}]})"),
        "stack view", "W output › items: These views need about 226pt of height; the tab shows about 190pt, so the last ones are cut off.");
    // Two tall views and a third one, but side by side, so their heights don't add up and nothing
    // is reported.
    row("stack horizontal", o(R"({"type":"stack","direction":"horizontal","items":[{"type":"text","text":"a"},{"type":"text","text":"b"},{"type":"stat","value":1}]})"),
        "stack view", "");
    // The same views again. "Vertical" with a capital gets neither the warning about tall views
    // nor a finding about the word itself.
    row("stack Vertical", o(R"({"type":"stack","direction":"Vertical","items":[{"type":"text","text":"a"},{"type":"text","text":"b"},{"type":"stat","value":1}]})"),
        "stack view", "");
    // Only the four views that are shown get checked: the last two lack a value, yet only items[1]
    // is reported for that. A `liveActivity` inside a stack is reported even when it is null, so
    // the key's presence is what counts.
    row("stack of six", o(R"({"type":"stack","items":[{"type":"stat","value":1},{"type":"stat","liveActivity":null},{"type":"stack","items":[{"type":"stat","value":2}]},{"type":"stat","value":1},{"type":"stat"},{"type":"stat"}]})"),
        "stack view",
        "W output › items: 6 views; only the first 4 are shown.\n"
        "W output › items[1].liveActivity: Ignored inside a stack.\nE output › items[1] › value: Required (string or number).\n"
        "W output › items[2]: Stacks inside stacks get cramped.");
    row("live ok", o(R"({"type":"stat","value":1,"liveActivity":{"text":"3 failing"}})"), "stat view", "");
    // "Deploy finished!" has 16 characters against the 12 or so that fit. The right side is
    // reported before the left, whatever the order in the JSON.
    row("live long", o(R"({"type":"stat","value":1,"liveActivity":{"left":"no.such.symbol","right":"Deploy finished!","status":"meh"}})"), "stat view",
        "W output › liveActivity.right: \"Deploy finished!\" is long; about 12 characters fit.\n"
        "E output › liveActivity.left: \"no.such.symbol\" isn't an SF Symbol.\n"
        "W output › liveActivity.status: Unknown status meh; it renders grey.");
    row("live array", o(R"({"type":"stat","value":1,"liveActivity":[]})"), "stat view", "E output › liveActivity: Must be an object or null.");
    // An icon on the left isn't enough. The row "live ok" has only `text` and passes, so either
    // `text` or `right` supplies the words.
    row("live no text", o(R"({"type":"stat","value":1,"liveActivity":{"left":"bolt"}})"), "stat view",
        "E output › liveActivity.right: Required: the short text shown beside the notch.");
    row("five actions", o(R"({"type":"stat","value":1,"actions":[{"id":"a","title":"A"},{"id":"b","title":"B"},{"id":"c","title":"C"},{"id":"d","title":"D"},{"id":"e","title":"E"}]})"),
        "stat view", "W output › actions: 5 actions; only the first 4 are shown.");
    // Unlike the views of a stack, actions beyond the fourth are still checked, as the finding for
    // actions[4] shows. A repeated id is reported at its second use, and "Destructive" fails
    // because of its capital.
    row("action faults", o(R"({"type":"stat","value":1,"actions":[{"id":"a","title":"A"},{"id":"a","title":"B","style":"Destructive"},{"id":"merge now"},{"title":"x"},{"id":"i","title":"I","icon":"no.such.symbol"}]})"),
        "stat view",
        "W output › actions: 5 actions; only the first 4 are shown.\n"
        "W output › actions[1].id: Duplicate id \"a\".\nW output › actions[1].style: Only \"destructive\" is supported.\n"
        "E output › actions[2].id: \"merge now\" should be a simple word (letters, digits, - _ .).\n"
        "E output › actions[2].title: Required: the button label.\n"
        "E output › actions[3].id: Required: your script receives it as $BRASK_ACTION.\n"
        "E output › actions[4].icon: \"no.such.symbol\" isn't an SF Symbol.");
    row("actions not array", o(R"({"type":"stat","value":1,"actions":{"id":"a"}})"), "stat view", "E output › actions: Must be an array of {id, title}.");
}

void ValidatorTest::output()
{
    QFETCH(QString, out);
    QFETCH(QString, kind);
    QFETCH(QString, findings);
    const auto check = Validator::output(out);
    // The kind is compared first, so an output that was taken for the wrong sort of view fails
    // with that and not with a list of odd findings.
    QCOMPARE(check.kind, kind);
    QCOMPARE(show(check.issues), findings);
}

// Whole numbers keep a ".0", and very large or small ones switch to an exponent of at least two
// digits. The last row needs all twelve digits, more than the six that printf's %g gives by
// default.
void ValidatorTest::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("150") << 150.0 << QStringLiteral("150.0");
    QTest::newRow("0.5") << 0.5 << QStringLiteral("0.5");
    QTest::newRow("1e16") << 1e16 << QStringLiteral("1e+16");
    QTest::newRow("1e-05") << 0.00001 << QStringLiteral("1e-05");
    QTest::newRow("negative") << -2.25 << QStringLiteral("-2.25");
    QTest::newRow("large fraction") << 12345678901.5 << QStringLiteral("12345678901.5");
}

void ValidatorTest::numbers()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(Validator::numberText(value), text);
}

// A finding without a fix leaves the key out of the JSON altogether, where an empty string would
// look like advice to a reader of the output.
void ValidatorTest::issueJson()
{
    const QJsonObject withoutFix = Issue::warning(QStringLiteral("output"), QStringLiteral("P")).toJson();
    QVERIFY(!withoutFix.contains(QStringLiteral("fix")));
    QCOMPARE(withoutFix.value(QStringLiteral("severity")).toString(), QStringLiteral("warning"));
    QCOMPARE(Issue::error(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")).toJson().value(QStringLiteral("fix")).toString(),
             QStringLiteral("c"));
}

void ValidatorTest::nestedStacksAreBounded()
{
    QByteArray nested;
    // Each round opens an object and an array, which makes 800 open levels around the one stat in
    // the middle. The second loop closes them in pairs.
    for (int i = 0; i < 400; ++i)
        nested += R"({"type":"stack","items":[)";
    nested += R"({"type":"stat","value":1})";
    for (int i = 0; i < 400; ++i)
        nested += "]}";
    const auto check = Validator::output(QString::fromUtf8(nested));
    // This kind shows that the text was still parsed as JSON, so the finding below comes from the
    // validator's own limit and not from a parse error.
    QCOMPARE(check.kind, QStringLiteral("stack view"));
    // Searched for rather than compared in full, because stacks inside stacks bring other findings
    // as well.
    QVERIFY(show(check.issues).contains(QStringLiteral("Stacks are nested too deeply.")));
}

HALVANE_TEST_MAIN(ValidatorTest)
#include "tst_validator.moc"
