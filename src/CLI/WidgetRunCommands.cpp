/*
 * Runs a widget's script from the command line and reports either what it renders as or what is
 * wrong with it. Both commands resolve the folder first, then check its manifest, and start the
 * script through timedRun only once there is a manifest to run it with. One shows the parsed
 * output, or the reply when an action is asked for; the other gathers the findings of the
 * manifest, the output and the timing in one Report and prints it. The exit code is 2 when no
 * folder is resolved, 1 when the manifest or the run fails, and otherwise 0.
 */
#include "CLI/WidgetCommands.h"

#include "CLI/WidgetValidator.h"
#include "Custom/OutputParser.h"
#include "Support/AtomicFile.h"
#include "Support/AtomicFileRead.h"
#include "Support/Fmt.h"
#include "Support/Status.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace BraskCLI {

namespace {

QString seconds(double value, int decimals) { return QString::asprintf("%.*f", decimals, value); }

// Cuts off the fraction instead of rounding: 1.2345 seconds gives 1234.
qint64 milliseconds(double duration) { return qint64(duration * 1000.0); }

// Takes line breaks off both ends and leaves spaces and tabs, so the indentation of the first line
// survives. A text of nothing but line breaks becomes empty.
QString stripNewlines(QString text)
{
    while (text.startsWith(QLatin1Char('\n')) || text.startsWith(QLatin1Char('\r')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// The manifest the notch would use; every finding goes to stderr when there is none.
std::optional<WidgetManifest> readManifest(const QString& dir)
{
    // Findings that still leave a usable manifest are not printed here, so a run goes ahead
    // without mentioning them; validate is the command that lists them.
    const auto check = Validator::manifest(dir);
    if (!check.manifest) {
        for (const Issue& issue : check.issues)
            BraskCLI::fail(issue.at + QStringLiteral(": ") + issue.problem);
    }
    return check.manifest;
}

// The script learns of the click only through the environment. Its output is read as a reply to
// the action and isn't parsed as a view.
int runAction(const QString& dir, const WidgetManifest& manifest, const Args& args, const QString& action)
{
    const auto item = args.option(QStringLiteral("item"));
    QMap<QString, QString> env{{QStringLiteral("BRASK_ACTION"), action}};
    if (item)
        env.insert(QStringLiteral("BRASK_ITEM"), *item);
    // An action gets at least 30 seconds: a refresh timeout of 10 is raised to 30, while one of 45
    // stays 45.
    const auto timed = timedRun(dir, manifest, std::max(30.0, manifest.refreshTimeout()), env);
    if (!timed.result.ok) {
        BraskCLI::fail(QStringLiteral("action %1 failed: %2").arg(action, timed.result.text));
        return 1;
    }
    // Output that isn't a JSON object is no failure. It leaves the object empty, so both lookups
    // below fall back to their defaults: no toast, and a refresh.
    const QJsonDocument reply = QJsonDocument::fromJson(timed.result.text.trimmed().toUtf8());
    const QJsonObject object = reply.isObject() ? reply.object() : QJsonObject();
    print(QStringLiteral("✓ action %1%2 ran in %3s").arg(action, item ? QStringLiteral(" on ") + *item : QString(), seconds(timed.duration, 2)));
    const QJsonValue toast = object.value(QStringLiteral("toast"));
    print(QStringLiteral("  toast:   ") + (toast.isString() ? toast.toString() : QStringLiteral("(none: the notch shows \"<title>: done\")")));
    const QJsonValue refresh = object.value(QStringLiteral("refresh"));
    // Only a literal JSON false turns the refresh off; a missing key, 0 or the string "false" all
    // count as yes.
    print(QStringLiteral("  refresh: ") + (refresh.isBool() && !refresh.toBool() ? QStringLiteral("no") : QStringLiteral("yes (the widget re-runs afterwards)")));
    return 0;
}

} // namespace

int run(const Args& args)
{
    const auto dir = resolve(args);
    if (!dir)
        return 2;
    const auto manifest = readManifest(*dir);
    if (!manifest)
        return 1;
    if (const auto action = args.option(QStringLiteral("action")))
        return runAction(*dir, *manifest, args, *action);

    const auto timed = timedRun(*dir, *manifest, manifest->refreshTimeout());
    // A failed run ends here with --json too, so the JSON below is printed only for a script that
    // succeeded.
    if (!timed.result.ok) {
        BraskCLI::fail(timed.result.text);
        if (!timed.stderrText.isEmpty())
            printError(QStringLiteral("stderr:\n") + timed.stderrText + QLatin1Char('\n'));
        return 1;
    }
    const auto [view, live] = OutputParser::parse(timed.result.text);
    if (args.flag(QStringLiteral("json"))) {
        printJSON(QJsonObject{{"output", timed.result.text},
                              {"view", describe(view)},
                              {"liveActivity", live ? QJsonValue(describeLive(*live)) : QJsonValue(QJsonValue::Null)},
                              {"durationMs", milliseconds(timed.duration)}});
        return 0;
    }
    print(QStringLiteral("── output (%1s) ──").arg(seconds(timed.duration, 2)));
    print(stripNewlines(timed.result.text));
    print(QStringLiteral("── renders as ──"));
    printJSON(describe(view));
    if (live) {
        // A missing status reads as neutral here, whereas the JSON form gives null.
        const QString status = live->status ? StatusTone::raw(*live->status) : QStringLiteral("neutral");
        print(QStringLiteral("── beside the notch ──\n%1  %2  [%3]").arg(live->icon, live->text, status));
    }
    return 0;
}

namespace {

// What validate has gathered so far. The duration stays unset until the script has run, and the
// printing code uses that to tell a widget that never ran from one that ran and failed.
struct Report {
    QString view = QStringLiteral("not run");
    std::optional<double> duration;
    QString stderrText;
    QList<Issue> issues;
};

// Expects a manifest without errors. Adds its findings to those already in the report and keeps
// their order.
void checkRun(const QString& dir, const WidgetManifest& manifest, Report& report)
{
    const double timeout = manifest.refreshTimeout();
    const auto timed = timedRun(dir, manifest, timeout);
    report.duration = timed.duration;
    report.stderrText = timed.stderrText;
    if (!timed.result.ok) {
        report.view = QStringLiteral("failed");
        std::optional<QString> fix;
        // The hint points to stderr if the script wrote any, which printReport puts above the
        // findings, and otherwise gives a command to try by hand. A failure text that starts with
        // "Secret " stands without a hint.
        if (!timed.result.text.startsWith(QLatin1String("Secret ")))
            fix = !timed.stderrText.isEmpty() ? QStringLiteral("stderr above shows why.")
                                              : QStringLiteral("Run the script yourself to debug: cd %1 && ./%2").arg(dir, manifest.entry);
        report.issues << Issue::error(QStringLiteral("run"), timed.result.text, fix);
        return;
    }
    const auto output = Validator::output(timed.result.text);
    report.view = output.kind;
    report.issues << output.issues;
    // A plain text search, not a parse: the quoted word anywhere in the output is enough to have
    // the script looked at. A script that can't be read adds no finding.
    if (timed.result.text.contains(QLatin1String("\"actions\""))) {
        // A script past the bound is no widget's script: not read, and not judged.
        constexpr qint64 scriptMaxBytes = 4LL * 1024 * 1024;
        const auto script = AtomicFile::read(QDir(dir).filePath(manifest.entry), scriptMaxBytes);
        if (script && !QString::fromUtf8(*script).contains(QLatin1String("BRASK_ACTION")))
            report.issues << Issue::error(
                QStringLiteral("run.sh"),
                QStringLiteral("The output declares actions, but the script never reads $BRASK_ACTION, so clicking does nothing but a refresh."),
                QStringLiteral("At the top: if [[ -n $BRASK_ACTION ]]; then case $BRASK_ACTION in …) esac; exit 0; fi  (test with "
                               "`brask run %1 --action <id> --item <id>`)")
                    .arg(QFileInfo(dir).fileName()));
    }
    // Over half the timeout is a warning, not an error: with a 20 second timeout, 11 seconds warns
    // and exactly 10 does not.
    if (timed.duration > timeout / 2)
        report.issues << Issue::warning(QStringLiteral("run"),
                                        QStringLiteral("Took %1s of a %2s timeout.").arg(seconds(timed.duration, 1), seconds(timeout, 0)),
                                        QStringLiteral("Cache slow results in $BRASK_STATE_DIR or raise \"timeout\"."));
}

// Adds an s for every count but one: "0 errors", "1 error", "2 errors".
QString plural(qsizetype n, const char* word) { return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(word)).arg(n == 1 ? "" : "s"); }

void printReport(const QString& dir, const Report& report, qsizetype errors, qsizetype warnings)
{
    print(QStringLiteral("Widget %1  (%2)").arg(QFileInfo(dir).fileName(), dir));
    // A failed run has no line of its own here, since its failure is listed among the findings.
    if (report.duration && report.view != QLatin1String("failed"))
        print(QStringLiteral("  ran in %1s → %2").arg(seconds(*report.duration, 2), report.view));
    const QString err = report.stderrText.trimmed();
    // At most 400 characters are shown, and the ten spaces line up later lines with the text after
    // "  stderr: ".
    if (report.duration && !err.isEmpty())
        print(QStringLiteral("  stderr: ") + Fmt::prefix(err, 400).replace(QLatin1Char('\n'), QStringLiteral("\n") + QString(10, u' ')));
    for (const Issue& issue : report.issues) {
        const QString tag = issue.severity == Issue::Severity::error ? QStringLiteral("✗ error") : QStringLiteral("! warning");
        print(QStringLiteral("  %1  %2: %3").arg(tag, issue.at, issue.problem));
        if (issue.fix)
            print(QString(13, u' ') + QStringLiteral("fix: ") + *issue.fix);
    }
    if (errors > 0)
        print(QStringLiteral("✗ %1, %2").arg(plural(errors, "error"), plural(warnings, "warning")));
    else
        print(QStringLiteral("✓ valid") + (warnings > 0 ? QStringLiteral(" (%1)").arg(plural(warnings, "warning")) : QString()));
}

} // namespace

int validate(const Args& args)
{
    const auto dir = resolve(args);
    if (!dir)
        return 2;
    Report report;
    const auto check = Validator::manifest(*dir);
    report.issues = check.issues;
    // One error in the manifest is enough to keep the script from being started; warnings let it
    // run.
    const bool blocked = std::any_of(check.issues.cbegin(), check.issues.cend(),
                                     [](const Issue& i) { return i.severity == Issue::Severity::error; });
    if (check.manifest && !blocked)
        checkRun(*dir, *check.manifest, report);

    // Counted after the run, so that its findings are included. Whatever isn't an error counts as
    // a warning: three findings with one error leave two warnings.
    const qsizetype errors = std::count_if(report.issues.cbegin(), report.issues.cend(),
                                           [](const Issue& i) { return i.severity == Issue::Severity::error; });
    const qsizetype warnings = report.issues.size() - errors;
    if (args.flag(QStringLiteral("json"))) {
        QJsonArray issues;
        for (const Issue& issue : report.issues)
            issues.append(issue.toJson());
        QJsonObject json{{"ok", errors == 0}, {"widget", *dir}, {"view", report.view}, {"issues", issues}};
        // Left out, not null, when the script was never started.
        if (report.duration)
            json.insert(QStringLiteral("durationMs"), milliseconds(*report.duration));
        printJSON(json);
    } else {
        printReport(*dir, report, errors, warnings);
    }
    // Warnings alone still exit with 0.
    return errors > 0 ? 1 : 0;
}

} // namespace BraskCLI
