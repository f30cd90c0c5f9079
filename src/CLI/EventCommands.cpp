/*
 * Hands messages and reminders to the running app as JSON files in its events folder. push and
 * remind check their arguments, make sure the app runs, build a payload and pass it to writeEvent,
 * which puts the file in place under its final name in one step. push ends there; remind then
 * polls a result file until it holds the answer to its own request or the wait is over.
 */
#include "CLI/EventCommands.h"

#include "CLI/WidgetValidator.h"
#include "Custom/WidgetManifest.h"
#include "Support/AtomicFile.h"
#include "Support/AtomicFileRead.h"
#include "Support/Fmt.h"
#include "Support/Paths.h"
#include "Support/RunningApp.h"
#include "Widgets/ReminderParse/ReminderParser.h"
#include "Widgets/RemindRequest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace BraskCLI {

namespace {

// With a look every 100 ms, a wait of 5000 ms comes to about fifty looks.
constexpr int RemindWaitMs = 5000;
constexpr int RemindPollMs = 100;

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Time of day named: the full date with the short time; a day only: the full date, all day.
QString dueText(const ReminderParsed& parsed)
{
    if (!parsed.date)
        return QStringLiteral("no date");
    if (parsed.hasTime)
        return Fmt::date(*parsed.date, Fmt::DateStyle::full, Fmt::DateStyle::shortStyle);
    return Fmt::date(*parsed.date, Fmt::DateStyle::full) + QStringLiteral(" (all day)");
}

// The app's answer, a line of JSON: a file far larger is no answer of the app's.
constexpr qint64 AnswerMaxBytes = 64 * 1024;

// The app's answer to request `id`, once it is there whole.
std::optional<QJsonObject> answerFor(const QString& id)
{
    // A missing file, one over the limit, broken JSON and an answer to another request all give
    // nothing, which remind takes as "not yet" and looks again.
    const auto bytes = AtomicFile::read(RemindRequest::resultPath(), AnswerMaxBytes);
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    // The comparison is exact, so the answer must carry the id letter for letter, in the upper
    // case remind sent it in.
    const QJsonValue answered = document.object().value(QLatin1String("id"));
    if (!answered.isString() || answered.toString() != id)
        return std::nullopt;
    return document.object();
}

// A run killed between writing its event and renaming it leaves the hidden temporary, which the
// app never reads: those of this tool's form, older than any live run's, go with the next event.
constexpr int leftTempSeconds = 60;

void removeLeftTemporaries()
{
    // Matches the temporary names writeEvent builds, such as ".1700000000000000-4242.tmp". The two
    // must change together, or leftovers stay and pile up.
    static const QRegularExpression ours(QStringLiteral("^\\.[0-9]+-[0-9]+\\.tmp$"));
    const QDir spool(Paths::events());
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-leftTempSeconds);
    // Hidden is needed here: the names begin with a dot, and the listing would leave them out.
    for (const QFileInfo& file : spool.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The age keeps a file that another run of the tool is writing right now from being
        // deleted under it; links are left alone.
        if (ours.match(file.fileName()).hasMatch() && !file.isSymLink() && file.lastModified().toUTC() < stale)
            QFile::remove(file.filePath());
    }
}

} // namespace

bool notchRunning() { return RunningApp::running(); }

bool writeEvent(const QJsonObject& event)
{
    if (!Paths::makePrivateFolder(Paths::events())) {
        BraskCLI::fail(QStringLiteral("Couldn't create ") + Paths::events() + QStringLiteral(": ") + systemError());
        return false;
    }
    removeLeftTemporaries();
    // The name carries the time (microseconds since 1970) the app dates the event by.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // The process id keeps two runs that start in the same microsecond from sharing a name.
    const QString stem = QString::number(qint64(micros.count())) + QLatin1Char('-') + QString::number(::getpid());
    // The temporary stands in the same folder as the final file, so the rename stays within one
    // file system and the ".json" name appears only with its content complete.
    const QString temp = Paths::events() + QStringLiteral("/.") + stem + QStringLiteral(".tmp");
    const QString final = Paths::events() + QLatin1Char('/') + stem + QStringLiteral(".json");
    if (!AtomicFile::writeVia(temp, final, QJsonDocument(event).toJson(QJsonDocument::Compact))) {
        BraskCLI::fail(QStringLiteral("Couldn't write the event file: ") + systemError());
        return false;
    }
    return true;
}

int push(const Args& args)
{
    const auto id = args.option(QStringLiteral("id"));
    if (!id || id->isEmpty()) {
        BraskCLI::fail(
            QStringLiteral("Usage: brask push --id ID --text \"…\" [--icon sym] [--status s] [--ttl 10m] | --clear"));
        return 2;
    }
    // Comes after the check of the id but before that of the text: with the app stopped, a push
    // without --text returns 1, not 2.
    if (!notchRunning()) {
        BraskCLI::fail(QStringLiteral("Halvane isn't running, so there's nothing to show it."));
        return 1;
    }
    QJsonObject payload{{QStringLiteral("id"), *id}};
    // --clear wins over the rest: the payload then holds just the id and the mark, and --text and
    // the other options aren't read.
    if (args.flag(QStringLiteral("clear"))) {
        payload.insert(QStringLiteral("clear"), true);
    } else {
        const auto text = args.option(QStringLiteral("text"));
        if (!text || text->isEmpty()) {
            BraskCLI::fail(QStringLiteral("--text is required (or --clear)."));
            return 2;
        }
        payload.insert(QStringLiteral("text"), *text);
        if (const auto icon = args.option(QStringLiteral("icon"))) {
            if (!Validator::symbolKnown(*icon)) {
                BraskCLI::fail(QStringLiteral("--icon \"") + *icon + QStringLiteral("\" isn't an SF Symbol."));
                return 2;
            }
            payload.insert(QStringLiteral("icon"), *icon);
        }
        // Title and status go into the payload as typed; only the icon and the ttl are checked
        // here.
        if (const auto title = args.option(QStringLiteral("title")))
            payload.insert(QStringLiteral("title"), *title);
        if (const auto status = args.option(QStringLiteral("status")))
            payload.insert(QStringLiteral("status"), *status);
        if (const auto ttlText = args.option(QStringLiteral("ttl"))) {
            // A ttl that can't be read stops the push before a file is written. Without --ttl the
            // key is left out of the payload.
            const auto ttl = WidgetManifest::parseInterval(ttlText);
            if (!ttl) {
                BraskCLI::fail(QStringLiteral("--ttl: use e.g. 10s, 5m, 1h"));
                return 2;
            }
            payload.insert(QStringLiteral("ttl"), *ttl);
        }
    }
    const QJsonObject event{{QStringLiteral("agent"), QStringLiteral("push")}, {QStringLiteral("payload"), payload}};
    return writeEvent(event) ? 0 : 1;
}

int remind(const Args& args)
{
    // The words are joined, so the quotes are optional. Options belong after the text: in `remind
    // --dry-run Review PR` the option takes "Review" as its value, the text is "PR" and the flag
    // reads as not given.
    const QString text = args.positional.join(QLatin1Char(' '));
    if (text.isEmpty()) {
        BraskCLI::fail(QStringLiteral("Usage: brask remind \"Review PR tomorrow 10am\" [--list Name] [--dry-run]"));
        return 2;
    }
    // Stands before the check for the app, so a dry run works without it; it only parses and
    // prints, and writes no event.
    if (args.flag(QStringLiteral("dry-run"))) {
        const ReminderParsed parsed = ReminderParser::parse(text);
        print(QStringLiteral("title: ") + parsed.title + QStringLiteral("\ndue:   ") + dueText(parsed));
        return 0;
    }
    if (!notchRunning()) {
        BraskCLI::fail(QStringLiteral("Halvane isn't running."));
        return 1;
    }
    // A fresh id for each request lets answerFor tell this answer from one meant for another run.
    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // An old answer must never be taken for this one.
    QFile::remove(RemindRequest::resultPath());
    QJsonObject payload{{QStringLiteral("text"), text}, {QStringLiteral("requestId"), requestId}};
    if (const auto list = args.option(QStringLiteral("list")))
        payload.insert(QStringLiteral("list"), *list);
    // The old answer has to be gone before the event is written. Removed afterwards, a quick
    // answer from the app could be deleted with it, and the wait would run its full length.
    if (!writeEvent({{QStringLiteral("agent"), QStringLiteral("remind")}, {QStringLiteral("payload"), payload}}))
        return 1;

    QElapsedTimer waited;
    waited.start();
    std::optional<QJsonObject> answer;
    // The file is looked at before the clock, so an answer that is already there costs no sleep,
    // and there is one more look after the last sleep before giving up.
    while (!(answer = answerFor(requestId))) {
        if (waited.elapsed() >= RemindWaitMs) {
            // The request is in the app's hands, and a busy app adds the reminder after this
            // wait: calling that a failure makes a script that tries again add it twice.
            print(QStringLiteral("… Handed to Halvane, not yet confirmed: the reminder is added when Halvane reads the "
                                 "request. Don't send it again; look in the notch's Reminders tab."));
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(RemindPollMs));
    }
    // Only a JSON true counts as done: a missing "ok", the string "true" or the number 1 is a
    // failure.
    const QJsonValue okValue = answer->value(QLatin1String("ok"));
    const bool ok = okValue.isBool() && okValue.toBool();
    const QJsonValue message = answer->value(QLatin1String("message"));
    // An answer without a message still gets a word of its own: "Added" or "Failed".
    const QString said = message.isString() ? message.toString()
        : ok                                ? QStringLiteral("Added")
                                            : QStringLiteral("Failed");
    // A refusal goes to standard output like a success, so scripts should tell the two apart by
    // the exit status.
    print((ok ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + said);
    return ok ? 0 : 1;
}

} // namespace BraskCLI
