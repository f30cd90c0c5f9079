/*
 * Runs the `brask` command line as a child process with TestHome's folder as its current folder,
 * and checks exit status, standard output, standard error and the files left on disk. Most tests
 * build their widgets with `brask new` or straight on disk through writeScript(), run a command
 * through brask(), and compare the Outcome it returns. The expected statuses follow one scheme: 0
 * for success, 2 for a wrongly written command, 1 for one that was understood but failed. init()
 * empties the widget data and the Trash first, so a test starts with no widgets; within a test the
 * steps build on each other and their order matters.
 */
#include "Custom/CustomWidgetStore.h"
#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

// moc reads only this declaration; the bodies below hold raw JSON strings.
class WidgetCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void newValidateRunRemove();
    void newRefusals_data();
    void newRefusals();
    void titleWithLineBreakStaysInTheComment();
    void listShapes();
    void runFailuresAndActions();
    void validateReportsFaults();
    void rmNeverLeavesTheWidgetsFolder_data();
    void rmNeverLeavesTheWidgetsFolder();
    void rmMakesTheTrashOfANewAccount_data();
    void rmMakesTheTrashOfANewAccount();
    void rmThatCantTrashMovesNothing();
    void newIsWholeOrAbsent_data();
    void newIsWholeOrAbsent();
    void newRemovesWhatKilledRunsLeft_data();
    void newRemovesWhatKilledRunsLeft();
    void skillInstall();
};

namespace {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// Starts the program without a shell and blocks until it ends, for at most 60 seconds. The two
// output streams stay separate, so a test can require that one is empty while it compares the
// other.
Outcome run(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProgram(program);
    // Arguments go over as a list, so an empty value or a title with a line break reaches the
    // program exactly as written, with no quoting.
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    // Anything a command writes relative to its current folder lands in the test home, where
    // rmMakesTheTrashOfANewAccount() and rmThatCantTrashMovesNothing() look for stray folders.
    process.setWorkingDirectory(TestHome::path());
    process.start();
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Puts the word `brask` before the given words, since the binary is called with it as first
// argument; the shell lines in the later tests spell out the same form.
Outcome brask(const QStringList& words, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    return run(TestPaths::binary(), QStringList{QStringLiteral("brask")} + words, environment);
}

QString widgets() { return TestHome::path() + QStringLiteral("/.halvane/widgets"); }

// Makes a widget folder by hand, bypassing `brask new`, so that a test can also produce manifests
// with faults. manifestExtra is spliced in before the closing brace and must therefore start with
// a comma: `,"timeout":"x"` gives `{"title":"T","entry":"run.sh","refresh":"1m","timeout":"x"}`. A
// second call with the same name replaces both files. The function has to stay void, because
// QVERIFY returns without a value.
void writeScript(const QString& name, const QByteArray& body, const QByteArray& manifestExtra = {})
{
    const QString dir = widgets() + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    QFile manifest(dir + QStringLiteral("/widget.json"));
    QVERIFY(manifest.open(QIODevice::WriteOnly));
    manifest.write(R"({"title":"T","entry":"run.sh","refresh":"1m")" + manifestExtra + "}");
    // Closing flushes the buffered bytes; the child process reads the file from disk.
    manifest.close();
    QFile script(dir + QStringLiteral("/run.sh"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body);
    script.close();
    // Read, write and execute for the owner, nothing for group or others. Without the execute bit
    // the script couldn't be started directly.
    script.setPermissions(QFile::Permissions(0x7700));
}

// Text that isn't a JSON object gives an empty object, so a bad report shows up as a failed
// comparison in the caller and not as a crash.
QJsonObject json(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

} // namespace

// Qt Test calls this before each test function and again before each data row. Other folders that
// tests make in the home, such as .codex, fresh or not-a-folder, are not cleared here, so a test
// that minds them must remove them itself.
void WidgetCommandsTest::init()
{
    QDir(TestHome::path() + QStringLiteral("/.halvane")).removeRecursively();
    QDir(TestHome::path() + QStringLiteral("/.local/share/Trash")).removeRecursively();
}

// Takes one widget through its whole life. Each command relies on what the one before left behind,
// so the blocks can't be reordered.
void WidgetCommandsTest::newValidateRunRemove()
{
    auto created = brask({QStringLiteral("new"), QStringLiteral("cpu-temp")});
    QCOMPARE(created.status, 0);
    QVERIFY(created.out.startsWith(QStringLiteral("Created ") + widgets() + QStringLiteral("/cpu-temp\n")));
    // With no options given, the title comes from the folder name: `cpu-temp` becomes "Cpu Temp".
    QVERIFY(created.out.contains(QStringLiteral("  widget.json   title \"Cpu Temp\", icon puzzlepiece.extension, refresh 1m\n")));
    QFile run(widgets() + QStringLiteral("/cpu-temp/run.sh"));
    QVERIFY(run.permissions() & QFile::ExeOwner);

    auto valid = brask({QStringLiteral("validate"), QStringLiteral("cpu-temp")});
    QCOMPARE(valid.status, 0);
    // Just the closing verdict is fixed, so lines printed before it may change without breaking
    // the test.
    QVERIFY2(valid.out.endsWith(QStringLiteral("✓ valid\n")), qPrintable(valid.out));

    auto ran = brask({QStringLiteral("run"), QStringLiteral("cpu-temp"), QStringLiteral("--json")});
    QCOMPARE(ran.status, 0);
    const QJsonObject report = json(ran.out);
    // The starter script prints plain text, not JSON, and the report still carries a view object
    // of type stat beside the raw output.
    QCOMPARE(report.value(QStringLiteral("output")).toString(), QStringLiteral("Hello from cpu-temp\n"));
    QCOMPARE(report.value(QStringLiteral("view")).toObject().value(QStringLiteral("type")).toString(), QStringLiteral("stat"));
    // The key must be present with an explicit null: a missing key would give an undefined value,
    // for which isNull() is false.
    QVERIFY(report.value(QStringLiteral("liveActivity")).isNull());
    QVERIFY(report.contains(QStringLiteral("durationMs")));

    // Made by hand so that there is a state folder for `rm` to delete along with the widget.
    QDir().mkpath(TestHome::path() + QStringLiteral("/.halvane/state/cpu-temp"));
    auto removed = brask({QStringLiteral("rm"), QStringLiteral("cpu-temp")});
    QCOMPARE(removed.status, 0);
    QCOMPARE(removed.out, QStringLiteral("✓ moved cpu-temp to the Trash. Its tab disappears from the notch within a few seconds.\n"));
    QVERIFY(!QFile::exists(widgets() + QStringLiteral("/cpu-temp")));
    QVERIFY(!QFile::exists(TestHome::path() + QStringLiteral("/.halvane/state/cpu-temp")));
    QCOMPARE(brask({QStringLiteral("list")}).out, QStringLiteral("No widgets yet. Create one: brask new <name>\n"));
}

// Each row is a full command, its exit status and its exact error text. A badly formed name or
// interval counts as wrong usage (2), while a well-formed but unknown icon is a failure (1).
void WidgetCommandsTest::newRefusals_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    const QString kebab = QStringLiteral("brask: Use a kebab-case folder name, e.g. gitlab-mrs.\n");
    // Whatever is wrong with it, the refusal says what is right, the shortest included.
    const QString refresh = QStringLiteral("brask: --refresh: use 2s or more, e.g. 30s, 5m, 1h\n");
    QTest::newRow("no name") << QStringList{"new"} << 2 << QStringLiteral("brask: Usage: brask new <name>\n");
    // An option takes the next word as its value, so `cpu` belongs to --force here and no name is
    // left.
    QTest::newRow("value taken by --force") << QStringList{"new", "--force", "cpu"} << 2 << QStringLiteral("brask: Usage: brask new <name>\n");
    QTest::newRow("capitals") << QStringList{"new", "My-Widget"} << 2 << kebab;
    // The word is judged as a name and gets the naming hint, not a complaint about an unknown
    // option.
    QTest::newRow("leading hyphen") << QStringList{"new", "-x"} << 2 << kebab;
    QTest::newRow("underscore") << QStringList{"new", "a_b"} << 2 << kebab;
    // As a path this would mean the parent of the widgets folder.
    QTest::newRow("dot dot") << QStringList{"new", ".."} << 2 << kebab;
    QTest::newRow("unknown icon") << QStringList{"new", "x", "--icon", "no.such"} << 1
                                  << QStringLiteral("brask: \"no.such\" isn't an SF Symbol. Try cpu, chart.bar, list.bullet, bolt, bell…\n");
    // An empty value is not the same as a missing option: it is refused, and the default icon is
    // not used in its place.
    QTest::newRow("empty icon") << QStringList{"new", "x", "--icon="} << 1
                                << QStringLiteral("brask: \"\" isn't an SF Symbol. Try cpu, chart.bar, list.bullet, bolt, bell…\n");
    QTest::newRow("1d") << QStringList{"new", "x", "--refresh", "1d"} << 2 << refresh;
    QTest::newRow("inf") << QStringList{"new", "x", "--refresh", "inf"} << 2 << refresh;
    QTest::newRow("empty refresh") << QStringList{"new", "x", "--refresh="} << 2 << refresh;
    // Written as typed, a negative or zero interval would be listed as such and run every 2 s.
    QTest::newRow("negative refresh") << QStringList{"new", "x", "--refresh", "-5m"} << 2 << refresh;
    QTest::newRow("zero refresh") << QStringList{"new", "x", "--refresh", "0s"} << 2 << refresh;
    // The same below the 2-second floor, and in a number's exponent form, however large.
    QTest::newRow("one second") << QStringList{"new", "x", "--refresh", "1s"} << 2 << refresh;
    QTest::newRow("a thousandth") << QStringList{"new", "x", "--refresh", "0.001s"} << 2 << refresh;
    QTest::newRow("tiny exponent") << QStringList{"new", "x", "--refresh", "1e-9"} << 2 << refresh;
    // 1e3s would be 1000 seconds, well inside the range, so it is the notation itself that is
    // refused.
    QTest::newRow("exponent") << QStringList{"new", "x", "--refresh", "1e3s"} << 2 << refresh;
    // Past a year the milliseconds the scheduler waits would overflow.
    QTest::newRow("20 digits") << QStringList{"new", "x", "--refresh", "99999999999999999999s"} << 2 << refresh;
    // A year of 365 days has 8760 hours, so this is the first whole hour beyond it.
    QTest::newRow("past a year") << QStringList{"new", "x", "--refresh", "8761h"} << 2 << refresh;
}

void WidgetCommandsTest::newRefusals()
{
    QFETCH(QStringList, words);
    QFETCH(int, status);
    QFETCH(QString, err);
    const auto outcome = brask(words);
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.err, err);
    QCOMPARE(outcome.out, QString());
    // The icon and refresh rows use the valid name `x`; the missing folder shows that their
    // options are checked before anything is created.
    QVERIFY(!QFile::exists(widgets() + QStringLiteral("/x")));
}

// The title ends up in two places with different needs: a comment line in the shell script, where
// a line break would turn the rest into a command, and the JSON manifest, which can hold it
// unchanged.
void WidgetCommandsTest::titleWithLineBreakStaysInTheComment()
{
    const QString title = QStringLiteral("Evil\ntouch /tmp/pwned\rx");
    QCOMPARE(brask({QStringLiteral("new"), QStringLiteral("evil"), QStringLiteral("--title"), title, QStringLiteral("--refresh"), QStringLiteral("90s")}).status, 0);
    QFile script(widgets() + QStringLiteral("/evil/run.sh"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(script.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 6); // five lines and the final line end
    // The \n and the \r each became one space, which keeps the whole title on the comment line.
    QCOMPARE(lines[1], QStringLiteral("# Evil touch /tmp/pwned x: a Halvane widget. Whatever this prints becomes the UI:"));
    QFile manifest(widgets() + QStringLiteral("/evil/widget.json"));
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    const QByteArray bytes = manifest.readAll();
    QVERIFY(!bytes.endsWith('\n'));
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    QCOMPARE(object.value(QStringLiteral("title")).toString(), title);
    QCOMPARE(object.value(QStringLiteral("refresh")).toString(), QStringLiteral("90s"));
    // QJsonObject lists its keys sorted, so this compares the exact set of keys, not the order in
    // the file.
    QCOMPARE(object.keys(), (QStringList{"entry", "icon", "refresh", "title"}));

    const auto again = brask({QStringLiteral("new"), QStringLiteral("evil")});
    QCOMPARE(again.status, 1);
    QCOMPARE(again.err, QStringLiteral("brask: %1/evil already exists. Edit it, or pass --force to overwrite widget.json and run.sh.\n").arg(widgets()));
    // A file that `brask new` didn't make must outlive --force, which overwrites the manifest and
    // the script but doesn't clear the folder.
    QFile keep(widgets() + QStringLiteral("/evil/keep.txt"));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    QCOMPARE(brask({QStringLiteral("new"), QStringLiteral("evil"), QStringLiteral("--force")}).status, 0);
    QVERIFY(QFile::exists(keep.fileName()));
}

// Covers a long name, an uppercase name, a folder with a bad manifest and a hidden folder in one
// listing.
void WidgetCommandsTest::listShapes()
{
    writeScript(QStringLiteral("a-very-long-widget-name-indeed"), "echo 1\n", R"(,"secrets":["A","B"])");
    writeScript(QStringLiteral("B"), "echo 1\n");
    QDir().mkpath(widgets() + QStringLiteral("/broken"));
    QFile broken(widgets() + QStringLiteral("/broken/widget.json"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // There is no entry, which makes the manifest invalid. The folder is still listed, with the 1m
    // interval although the file gives none.
    broken.write(R"({"title":"x"})");
    broken.close();
    // Must not appear: both listings below have exactly three rows.
    QDir().mkpath(widgets() + QStringLiteral("/.hidden"));
    const auto text = brask({QStringLiteral("list")});
    QCOMPARE(text.status, 0);
    // Names are cut or padded to 22 characters, so `a-very-long-widget-name-indeed` ends at `nam`.
    // Uppercase sorts before lowercase, which puts B ahead of a.
    QCOMPARE(text.out, QStringLiteral("B                      T  · every 1m\n"
                                      "a-very-long-widget-nam T  · every 1m  · secrets: A, B\n"
                                      "broken                 (invalid widget.json)  · every 1m\n"));
    const auto asJson = brask({QStringLiteral("list"), QStringLiteral("--json")});
    const QJsonArray rows = json(asJson.out).value(QStringLiteral("widgets")).toArray();
    QCOMPARE(rows.size(), 3);
    // JSON carries the full name; the cut applies to the text table alone.
    QCOMPARE(rows[1].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("a-very-long-widget-name-indeed"));
    QCOMPARE(rows[2].toObject().value(QStringLiteral("entry")).toString(), QString());
    // With a further word after it, --json no longer selects JSON: the output begins with the
    // table's first row, B, and not with a brace.
    QCOMPARE(brask({QStringLiteral("list"), QStringLiteral("--json"), QStringLiteral("extra")}).out.left(1), QStringLiteral("B"));
}

void WidgetCommandsTest::runFailuresAndActions()
{
    writeScript(QStringLiteral("fails"), "echo 'no token' >&2\nexit 3\n");
    auto failed = brask({QStringLiteral("run"), QStringLiteral("fails")});
    QCOMPARE(failed.status, 1);
    // The script's message appears twice: once in the summary after the exit code, then in full
    // below `stderr:`.
    QCOMPARE(failed.err, QStringLiteral("brask: Exited 3: no token\nstderr:\nno token\n"));

    // One script serves both cases: with BRASK_ACTION set it answers the action and exits,
    // otherwise it prints the normal view with its live activity.
    writeScript(QStringLiteral("act"), R"(if [ -n "$BRASK_ACTION" ]; then echo "{\"toast\":\"did $BRASK_ACTION on $BRASK_ITEM\",\"refresh\":false}"; exit 0; fi
echo '{"type":"stat","value":1,"liveActivity":{"left":"bolt","right":"hot","status":"critical"}}'
)");
    auto clicked = brask({QStringLiteral("run"), QStringLiteral("act"), QStringLiteral("--action"), QStringLiteral("x"), QStringLiteral("--item"), QStringLiteral("7")});
    QCOMPARE(clicked.status, 0);
    const QStringList lines = clicked.out.split(QLatin1Char('\n'));
    // The time taken follows this prefix and varies, so the line isn't compared whole.
    QVERIFY2(lines[0].startsWith(QStringLiteral("✓ action x on 7 ran in ")), qPrintable(clicked.out));
    QCOMPARE(lines[1], QStringLiteral("  toast:   did x on 7"));
    QCOMPARE(lines[2], QStringLiteral("  refresh: no"));

    auto plain = brask({QStringLiteral("run"), QStringLiteral("act")});
    QVERIFY(plain.out.endsWith(QStringLiteral("── beside the notch ──\nbolt  hot  [critical]\n")));

    // Run with the key unset, this script would print an empty line and exit 0, so the failure
    // below comes from the declared secret being checked.
    writeScript(QStringLiteral("secret"), "echo $MY_KEY\n", R"(,"secrets":["MY_KEY"])");
    auto missing = brask({QStringLiteral("run"), QStringLiteral("secret")});
    QCOMPARE(missing.status, 1);
    QCOMPARE(missing.err, QStringLiteral("brask: Secret MY_KEY isn't set. Enter it where the widget asks for it, or run `brask "
                                         "secret set MY_KEY` in a terminal.\n"));
}

// Moves from a fault in the manifest, which keeps the script from running, to one that shows up in
// the script's output, and then to a folder that doesn't exist.
void WidgetCommandsTest::validateReportsFaults()
{
    writeScript(QStringLiteral("faulty"), R"(echo '{"type":"stat","value":1,"actions":[{"id":"go","title":"Go"}]}'
)",
                R"(,"timeout":"x")");
    auto notRun = brask({QStringLiteral("validate"), QStringLiteral("faulty"), QStringLiteral("--json")});
    QCOMPARE(notRun.status, 1);
    QJsonObject report = json(notRun.out);
    // For a widget that wasn't run, view is this string and not an object, and there is no
    // duration to report.
    QCOMPARE(report.value(QStringLiteral("view")).toString(), QStringLiteral("not run"));
    QVERIFY(!report.contains(QStringLiteral("durationMs")));
    QVERIFY(!report.value(QStringLiteral("ok")).toBool());

    // The same script with a sound manifest: now it runs, and its output can be held against its
    // source.
    writeScript(QStringLiteral("faulty"), R"(echo '{"type":"stat","value":1,"actions":[{"id":"go","title":"Go"}]}'
)");
    // `check` is accepted as another word for `validate`.
    auto text = brask({QStringLiteral("check"), QStringLiteral("faulty")});
    QCOMPARE(text.status, 1);
    QVERIFY2(text.out.contains(QStringLiteral("  ✗ error  run.sh: The output declares actions, but the script never reads $BRASK_ACTION")), qPrintable(text.out));
    QVERIFY(text.out.contains(QStringLiteral("\n             fix: At the top: if [[ -n $BRASK_ACTION ]]")));
    QVERIFY(text.out.endsWith(QStringLiteral("✗ 1 error, 0 warnings\n")));

    auto ghost = brask({QStringLiteral("validate"), QStringLiteral("ghost"), QStringLiteral("--json")});
    QCOMPARE(ghost.status, 1);
    report = json(ghost.out);
    QCOMPARE(report.value(QStringLiteral("view")).toString(), QStringLiteral("not run"));
    const QJsonObject issue = report.value(QStringLiteral("issues")).toArray().first().toObject();
    QCOMPARE(issue.value(QStringLiteral("problem")).toString(), QStringLiteral("No widget folder here."));
    QCOMPARE(brask({QStringLiteral("validate")}).status, 2);
}

// Each name must be refused with the same "No widget named" message, whether it points outside the
// folder or at something that isn't a widget.
void WidgetCommandsTest::rmNeverLeavesTheWidgetsFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("dot") << QStringLiteral(".");
    // Joined to the widgets folder this reaches .halvane/victim, which exists and has a manifest,
    // so looking for widget.json alone wouldn't refuse it.
    QTest::newRow("path") << QStringLiteral("../victim");
    // This folder is inside the widgets folder but has no widget.json, so it doesn't count as a
    // widget.
    QTest::newRow("no manifest") << QStringLiteral("victim");
}

void WidgetCommandsTest::rmNeverLeavesTheWidgetsFolder()
{
    QFETCH(QString, name);
    // A folder with a widget.json just outside the widgets folder must survive.
    QDir().mkpath(TestHome::path() + QStringLiteral("/.halvane/victim"));
    QFile outside(TestHome::path() + QStringLiteral("/.halvane/widget.json"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.close();
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(TestHome::path() + QStringLiteral("/.halvane/victim/widget.json")).open(QIODevice::WriteOnly);
    QDir().mkpath(widgets() + QStringLiteral("/victim"));
    const auto outcome = brask({QStringLiteral("rm"), name});
    QCOMPARE(outcome.status, 1);
    QCOMPARE(outcome.err, QStringLiteral("brask: No widget named %1.\n").arg(name));
    QVERIFY(QFile::exists(outside.fileName()));
    QVERIFY(QFile::exists(TestHome::path() + QStringLiteral("/.halvane/victim/widget.json")));
    QCOMPARE(brask({QStringLiteral("rm")}).status, 2);
}

// A new account has no ~/.local/share: the Trash is made where the desktop looks for it, never
// in the current folder, and the desktop's own tools list the widget and put it back as it was.
void WidgetCommandsTest::rmMakesTheTrashOfANewAccount_data()
{
    QTest::addColumn<QString>("dataHome"); // empty: XDG_DATA_HOME unset
    QTest::newRow("no ~/.local/share") << QString();
    QTest::newRow("XDG_DATA_HOME missing") << QStringLiteral("/fresh/data");
}

void WidgetCommandsTest::rmMakesTheTrashOfANewAccount()
{
    QFETCH(QString, dataHome);
    // init() removes just the Trash, so its parent folders have to go here for the account to look
    // new.
    QDir(TestHome::path() + QStringLiteral("/.local")).removeRecursively();
    QDir(TestHome::path() + QStringLiteral("/fresh")).removeRecursively();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The copy is changed, not this process's own environment, and it is handed to `rm` and gio
    // alone; the other commands run with the usual one.
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    if (!dataHome.isEmpty())
        environment.insert(QStringLiteral("XDG_DATA_HOME"), TestHome::path() + dataHome);
    // The XDG rule: ~/.local/share stands in when XDG_DATA_HOME is unset.
    const QString trash = TestHome::path() + (dataHome.isEmpty() ? QStringLiteral("/.local/share") : dataHome) + QStringLiteral("/Trash");

    QCOMPARE(brask({QStringLiteral("new"), QStringLiteral("gone")}).status, 0);
    const QString dir = widgets() + QStringLiteral("/gone");
    // Kept from before the removal, so the restored files can be compared byte for byte.
    const QByteArray manifest = *AtomicFile::read(dir + QStringLiteral("/widget.json"));
    const QByteArray script = *AtomicFile::read(dir + QStringLiteral("/run.sh"));
    QDir().mkpath(TestHome::path() + QStringLiteral("/.halvane/state/gone"));

    const auto removed = brask({QStringLiteral("rm"), QStringLiteral("gone")}, environment);
    QCOMPARE(removed.err, QString());
    QCOMPARE(removed.status, 0);
    QVERIFY(!QFileInfo::exists(dir));
    QVERIFY(!QFileInfo::exists(TestHome::path() + QStringLiteral("/.halvane/state/gone")));
    // A Trash consists of a files and an info folder. Finding them here would mean they were made
    // relative to the current folder.
    QVERIFY(!QFileInfo::exists(TestHome::path() + QStringLiteral("/files")));
    QVERIFY(!QFileInfo::exists(TestHome::path() + QStringLiteral("/info")));
    QVERIFY(QFileInfo::exists(trash + QStringLiteral("/files/gone/widget.json")));
    // The record beside the trashed item that holds its original path; without it the desktop
    // couldn't list or restore the widget.
    QVERIFY(QFileInfo::exists(trash + QStringLiteral("/info/gone.trashinfo")));

    if (QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty())
        HALVANE_CANT_RUN("gio (libglib2.0-bin) or dbus-run-session isn't installed");
    // The trash:// location needs the desktop's file system daemon, on a bus of its own here.
    const auto gio = [&](const QStringList& words) {
        return run(QStringLiteral("dbus-run-session"), QStringList{QStringLiteral("--"), QStringLiteral("gio"), QStringLiteral("trash")} + words,
                   environment);
    };
    const auto listed = gio({QStringLiteral("--list")});
    QCOMPARE(listed.status, 0);
    QString uri;
    for (const QString& line : listed.out.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\t') + dir))
            uri = line.section(QLatin1Char('\t'), 0, 0);
    }
    QVERIFY2(!uri.isEmpty(), qPrintable(listed.out + listed.err));
    QCOMPARE(gio({QStringLiteral("--restore"), uri}).status, 0);
    QCOMPARE(*AtomicFile::read(dir + QStringLiteral("/widget.json")), manifest);
    QCOMPARE(*AtomicFile::read(dir + QStringLiteral("/run.sh")), script);
    // The restored script must still be able to run, so the move has to preserve its permissions.
    QVERIFY(QFileInfo(dir + QStringLiteral("/run.sh")).isExecutable());
    QVERIFY(brask({QStringLiteral("list")}).out.startsWith(QStringLiteral("gone ")));
}

// Where the Trash can't be made, the widget stays where it is and the command says why.
void WidgetCommandsTest::rmThatCantTrashMovesNothing()
{
    writeScript(QStringLiteral("kept"), "echo hi\n");
    // A plain file where a parent folder is needed makes creating the data folder fail for any
    // user, root included, which removing write permission wouldn't do.
    const QString blocker = TestHome::path() + QStringLiteral("/not-a-folder");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), blocker + QStringLiteral("/data"));

    const auto removed = brask({QStringLiteral("rm"), QStringLiteral("kept")}, environment);
    QCOMPARE(removed.status, 1);
    QCOMPARE(removed.out, QString());
    QVERIFY2(removed.err.startsWith(QStringLiteral("brask: Couldn't move kept to the Trash: ")), qPrintable(removed.err));
    // Longer than the bare prefix and line end, so some reason follows; its wording depends on the
    // system and isn't fixed.
    QVERIFY(removed.err.size() > QStringLiteral("brask: Couldn't move kept to the Trash: \n").size());
    QVERIFY(QFileInfo::exists(widgets() + QStringLiteral("/kept/widget.json")));
    QVERIFY(QFileInfo::exists(widgets() + QStringLiteral("/kept/run.sh")));
    QVERIFY(!QFileInfo::exists(TestHome::path() + QStringLiteral("/files")));
    // It lies outside what init() clears.
    QFile::remove(blocker);
}

// `brask new` stopped by the file-size limit, as by a full disk: killed outright (the signal's
// default) or told that the write failed. Either way no half-made widget is left to block the
// next try, and what is left over is nothing the widget store or `brask list` shows.
void WidgetCommandsTest::newIsWholeOrAbsent_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<int>("status");
    // A limit of 0 makes the first write to a file raise SIGXFSZ, which kills the process by
    // default. `$0` is the binary passed after the script text, and exec puts it in the shell's
    // place, so QProcess sees how the binary itself ended. The -1 stands for that crash, as there
    // is no exit code to compare.
    QTest::newRow("killed midway") << QStringLiteral("ulimit -f 0; exec \"$0\" brask new half") << -1;
    // An ignored signal stays ignored across exec, so here the write returns an error and the
    // command can report it and exit with 1.
    QTest::newRow("disk full") << QStringLiteral("trap '' XFSZ; ulimit -f 0; exec \"$0\" brask new half") << 1;
}

void WidgetCommandsTest::newIsWholeOrAbsent()
{
    QFETCH(QString, shell);
    QFETCH(int, status);
    QProcess process;
    process.setWorkingDirectory(TestHome::path());
    // Started directly and not through run(), because an Outcome doesn't tell a crash from a
    // normal exit.
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), shell, TestPaths::binary()});
    QVERIFY(process.waitForFinished(60000));
    if (status < 0) {
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    } else {
        QCOMPARE(process.exitCode(), status);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QStringLiteral("brask: Couldn't write %1/half/widget.json.\n").arg(widgets()));
    }
    QVERIFY(!QFileInfo::exists(widgets() + QStringLiteral("/half")));
    QCOMPARE(brask({QStringLiteral("list")}).out, QStringLiteral("No widgets yet. Create one: brask new <name>\n"));
    // Reads the same folder from inside the test process, to check that the store as well as the
    // command overlooks any leftovers.
    CustomWidgetStore store{Defaults::shared()};
    store.scan();
    QCOMPARE(store.widgets().size(), 0);

    // The name must still be free: no --force is given.
    const auto again = brask({QStringLiteral("new"), QStringLiteral("half")});
    QCOMPARE(again.status, 0);
    QVERIFY(QFileInfo(widgets() + QStringLiteral("/half/run.sh")).isExecutable());
    QCOMPARE(brask({QStringLiteral("validate"), QStringLiteral("half")}).status, 0);
}

// A run killed midway leaves its hidden staging folder; a later `brask new` removes those of
// runs that have ended, and leaves the one a run still at work is filling.
void WidgetCommandsTest::newRemovesWhatKilledRunsLeft_data()
{
    // Names the situation to set up, and the second column says whether the staging folder should
    // be gone after the next `brask new`.
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a killed run's") << QStringLiteral("killed") << true;
    QTest::newRow("a live run's") << QStringLiteral("held") << false;
    // No lock is held on it, so its recent time is all that tells it from an abandoned one.
    QTest::newRow("one a run has just made") << QStringLiteral("new") << false;
}

void WidgetCommandsTest::newRemovesWhatKilledRunsLeft()
{
    QFETCH(QString, left);
    QFETCH(bool, removed);
    QString staging;
    int held = -1;
    if (left == QLatin1String("killed")) {
        QProcess process;
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ulimit -f 0; exec \"$0\" brask new half"), TestPaths::binary()});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        // The name starts with a dot, so entryList() needs QDir::Hidden to return it.
        const QStringList found = QDir(widgets()).entryList({QStringLiteral(".half.new-*")}, QDir::Dirs | QDir::Hidden);
        QCOMPARE(found.size(), 1);
        staging = widgets() + QLatin1Char('/') + found.first();
    } else {
        staging = widgets() + QStringLiteral("/.half.new-abc123");
        QVERIFY(QDir().mkpath(staging));
        QVERIFY(AtomicFile::write(staging + QStringLiteral("/widget.json"), "{}"));
        if (left == QLatin1String("held")) {
            // This process plays the live run by holding an exclusive lock on the folder itself
            // while the command works. The lock lasts as long as the descriptor stays open.
            held = ::open(QFile::encodeName(staging).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
        }
    }
    // Releases the lock even when a failed check returns early. held is captured by value, so the
    // guard has to come after the lock is taken.
    const auto letGo = qScopeGuard([held] {
        if (held >= 0)
            ::close(held);
    });
    // Left an hour ago, but for the one just made.
    if (left != QLatin1String("new")) {
        const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
        const struct timeval times[2] = {{hourAgo.toSecsSinceEpoch(), 0}, {hourAgo.toSecsSinceEpoch(), 0}};
        QVERIFY(::utimes(QFile::encodeName(staging).constData(), times) == 0);
    }

    // A different name from the leftover's, so the clean-up isn't limited to the widget being
    // made.
    const auto made = brask({QStringLiteral("new"), QStringLiteral("other")});
    QCOMPARE(made.status, 0);
    QCOMPARE(QFileInfo::exists(staging), !removed);
    QVERIFY(QFileInfo(widgets() + QStringLiteral("/other/run.sh")).isExecutable());
    QDir(staging).removeRecursively();
}

// Goes through printing the skill's path, installing, a failed install and uninstalling; the
// .codex folder made midway changes what the later commands find.
void WidgetCommandsTest::skillInstall()
{
    auto path = brask({QStringLiteral("skill")});
    QCOMPARE(path.out, TestHome::path() + QStringLiteral("/.halvane/skill/SKILL.md\n"));
    QVERIFY(QFile::exists(TestHome::path() + QStringLiteral("/.halvane/skill/SKILL.md")));

    // Asked for while the test has made no agent folder, and refused as a failure, not as wrong
    // usage.
    QCOMPARE(brask({QStringLiteral("skill"), QStringLiteral("install"), QStringLiteral("--agent"), QStringLiteral("cursor")}).status, 1);

    // The existence of this folder is enough for an install without --agent to pick Codex, the
    // sole agent in the output.
    QDir().mkpath(TestHome::path() + QStringLiteral("/.codex"));
    auto installed = brask({QStringLiteral("skill"), QStringLiteral("install")});
    QCOMPARE(installed.status, 0);
    const QString codexSkill = TestHome::path() + QStringLiteral("/.codex/skills/halvane-widgets/SKILL.md");
    QCOMPARE(installed.out, QStringLiteral("✓ Codex: %1\n").arg(codexSkill));

    const QString blocked = TestHome::path() + QStringLiteral("/blocked");
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly)); // a file where the folder should go
    file.close();
    auto failed = brask({QStringLiteral("skill"), QStringLiteral("install"), QStringLiteral("--dir"), blocked});
    QCOMPARE(failed.status, 1);
    // A target given with --dir is reported under the name `custom`.
    QVERIFY(failed.err.startsWith(QStringLiteral("brask: custom: ")));

    auto removed = brask({QStringLiteral("skill"), QStringLiteral("uninstall")});
    QCOMPARE(removed.status, 0);
    // Uninstalling reports the skill's whole folder, where installing reported the SKILL.md inside
    // it.
    QCOMPARE(removed.out, QStringLiteral("removed Codex: %1\n").arg(TestHome::path() + QStringLiteral("/.codex/skills/halvane-widgets")));
    // With nothing left to remove, a repeat prints nothing.
    QCOMPARE(brask({QStringLiteral("skill"), QStringLiteral("uninstall")}).out, QString());
    QCOMPARE(brask({QStringLiteral("skill"), QStringLiteral("nope")}).status, 2);
}

HALVANE_TEST_MAIN(WidgetCommandsTest)
#include "tst_widget_commands.moc"
