/*
 * Runs a widget's script through CommandRunner, for a refresh or for a button, and turns the
 * answer into the state that views read. A refresh goes from run() through shown() to apply(),
 * which sets content, live activity and actions and ends in finishRun(). A button goes through
 * perform() to applyReply(), which shows a toast and by default starts a refresh. The setters
 * compare before they emit, so an unchanged value causes no signal. The counter m_runs tells a
 * late answer from the current one.
 */
#include "Custom/CustomWidget.h"

#include "Custom/CommandRunner.h"
#include "Custom/OutputParser.h"
#include "Custom/WidgetFit.h"
#include "Support/Defaults.h"
#include "Support/Fmt.h"
#include "Support/Settings/CustomWidgetSettings.h"
#include "Support/WorkPool.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// "ok" and "refresh" of an action reply: true and false, or the numbers 1 and 0.
std::optional<bool> replyFlag(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble() && (value.toDouble() == 1 || value.toDouble() == 0))
        return value.toDouble() == 1;
    return std::nullopt;
}

// Searches from the end, so trailing blank lines are passed over: the lines "Traceback", "bad key"
// and two blank ones give "bad key". The line keeps its own indentation, and a message of blank
// lines comes back whole.
QString lastNonEmptyLine(const QString& message)
{
    const QStringList lines = message.split(QLatin1Char('\n'));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (!it->trimmed().isEmpty())
            return *it;
    }
    return message;
}

CommandRunner::Request request(const CustomWidget& widget, double timeout, QMap<QString, QString> env)
{
    CommandRunner::Request r;
    r.dir = widget.dir();
    r.entry = widget.manifest().entry;
    r.timeout = timeout;
    r.widgetId = widget.id(); // the state folder is keyed by the folder name everywhere
    r.secrets = widget.manifest().secrets.value_or(QStringList());
    r.env = std::move(env);
    return r;
}

} // namespace

CustomWidget::CustomWidget(Defaults& defaults, const QString& id, const QString& dir, const WidgetManifest& manifest,
                           const QDateTime& modified, Clock clock, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_id(id)
    , m_dir(dir)
    , m_manifest(manifest)
    , m_interval(intervalOf(manifest))
    , m_manifestModified(modified)
    , m_clock(std::move(clock))
{
    m_liveDismissed = m_defaults.get(Settings::dismissedLive).contains(m_id);
    // Dismissed here or by any other writer.
    m_defaults.follow(Settings::dismissedLive, this, [this] { takeLiveDismissed(); });
}

void CustomWidget::takeLiveDismissed()
{
    const bool dismissed = m_defaults.get(Settings::dismissedLive).contains(m_id);
    if (dismissed == m_liveDismissed)
        return;
    m_liveDismissed = dismissed;
    emit liveDismissedChanged();
}

QDateTime CustomWidget::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

void CustomWidget::setManifest(const WidgetManifest& manifest, const QDateTime& modified)
{
    // Kept even when the manifest is equal: the store's rebuild() compares this time with the
    // folder's newest entry, and with an old one it would read and decode widget.json again on
    // each scan.
    m_manifestModified = modified;
    if (manifest == m_manifest)
        return;
    m_manifest = manifest;
    m_interval = intervalOf(manifest);
    emit manifestChanged();
}

void CustomWidget::setContent(const WidgetContent& content)
{
    m_shownOutput.reset(); // set from elsewhere: the next output is parsed again
    // Fitted before comparing, because m_content holds fitted content. Raw content that gets cut
    // would differ from it on each run and signal a change that isn't one.
    WidgetContent fitted = WidgetFit::content(content);
    if (fitted == m_content)
        return;
    m_content = std::move(fitted);
    emit contentChanged();
}

void CustomWidget::setLive(const std::optional<WidgetLive>& live)
{
    m_shownOutput.reset(); // set from elsewhere: the next output is parsed again
    const std::optional<WidgetLive> fitted = live ? std::optional(WidgetFit::live(*live)) : std::nullopt;
    if (fitted == m_live)
        return;
    m_live = fitted;
    emit liveChanged();
}

void CustomWidget::setLiveDismissed(bool dismissed)
{
    QStringList ids = m_defaults.get(Settings::dismissedLive);
    ids.removeAll(m_id);
    if (dismissed)
        ids << m_id;
    m_defaults.set(Settings::dismissedLive, ids);
    takeLiveDismissed();
}

// The scheduler works from this time: without one the store's next tick runs the widget, and one
// far ahead keeps that tick from running it.
void CustomWidget::setLastRun(const std::optional<QDateTime>& when)
{
    if (when == m_lastRun)
        return;
    m_lastRun = when;
    emit lastRunChanged();
}

void CustomWidget::setActions(const QList<WidgetAction>& actions)
{
    m_shownOutput.reset(); // set from elsewhere: the next output is parsed again
    QList<WidgetAction> fitted = WidgetFit::actions(actions);
    if (fitted == m_actions)
        return;
    m_actions = std::move(fitted);
    emit actionsChanged();
}

void CustomWidget::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    emit runningChanged();
}

void CustomWidget::setBusyAction(const QString& key)
{
    if (key == m_busyAction)
        return;
    m_busyAction = key;
    emit busyActionChanged();
}

double CustomWidget::interval() const { return m_interval; }

double CustomWidget::intervalOf(const WidgetManifest& manifest)
{
    return WidgetManifest::parseInterval(manifest.refresh).value_or(60.0);
}

namespace {

// A run's output as the views take it: parsed, and cut to what they show.
struct Shown {
    WidgetContent content;
    std::optional<WidgetLive> live;
    QList<WidgetAction> actions;
};

// Also called on a worker thread, so it works from its argument alone and touches no widget.
Shown shown(const QString& output)
{
    const auto [content, live] = OutputParser::parse(output);
    return {WidgetFit::content(content), live ? std::optional(WidgetFit::live(*live)) : std::nullopt,
            WidgetFit::actions(OutputParser::rootActions(output))};
}

} // namespace

void CustomWidget::run()
{
    setRunning(true);
    // If run 2 starts while run 1 is still going, m_runs is 2 when run 1 answers with serial 1, so
    // that answer is dropped and the widget stays marked running until run 2 ends.
    const quint64 serial = ++m_runs;
    CommandRunner::runDetailed(request(*this, m_manifest.refreshTimeout(), {}), this,
                               [this, serial](const CommandRunner::Timed& timed) {
                                   if (!timed.result.ok) {
                                       if (serial != m_runs)
                                           return;
                                       setRunning(false);
                                       setLastRun(now());
                                       // This also forgets m_shownOutput, so a later success is
                                       // parsed and replaces the error even when it prints the
                                       // same as before the failure.
                                       setContent(WidgetContent::makeError(timed.result.text));
                                       setLive(std::nullopt);
                                       setActions({});
                                       return;
                                   }
                                   // A megabyte of output takes a while to parse: not on the UI thread. The
                                   // few lines most scripts print cost less here than a hand-over to a worker.
                                   const QString& output = timed.result.text;
                                   // The same output as the last one shown shows the same: nothing to parse.
                                   if (m_shownOutput && output == *m_shownOutput && serial == m_runs) {
                                       finishRun();
                                       return;
                                   }
                                   // The limit is inclusive: 16384 characters are parsed here,
                                   // 16385 on a worker. Until the worker is done the widget stays
                                   // marked running, so the store's tick doesn't start another
                                   // run.
                                   if (output.size() <= InlineParseLimit) {
                                       const Shown result = shown(output);
                                       // The output is remembered after apply(), because the
                                       // setters called there reset m_shownOutput. One that wasn't
                                       // applied isn't what shows, so it isn't remembered.
                                       if (apply(serial, result.content, result.live, result.actions))
                                           m_shownOutput = output;
                                       return;
                                   }
                                   // Both lambdas copy the output, since the reference points into
                                   // a result that needn't outlive this callback. apply() checks
                                   // the serial on arrival, as a new run may have started during
                                   // the parse.
                                   WorkPool::inBackground(
                                       this, [output] { return shown(output); },
                                       [this, serial, output](const Shown& result) {
                                           if (apply(serial, result.content, result.live, result.actions))
                                               m_shownOutput = output;
                                       });
                               });
}

bool CustomWidget::apply(quint64 serial, const WidgetContent& content, const std::optional<WidgetLive>& live,
                         const QList<WidgetAction>& actions)
{
    if (serial != m_runs) // a later run is under way; its output will follow
        return false;
    setContent(content);
    setLive(live);
    setActions(actions);
    finishRun();
    return true;
}

void CustomWidget::finishRun()
{
    setRunning(false);
    setLastRun(now());
    // A failed run clears the live activity without coming through here, so a dismissal outlasts a
    // passing error.
    if (!m_live && m_liveDismissed)
        setLiveDismissed(false); // the next live activity shows again
}

// Item "3" and action "done" give "3|done"; without an item it is "|done". The separator keeps the
// key from being empty, and perform() takes an empty m_busyAction as idle.
QString CustomWidget::busyKey(const QString& actionId, const std::optional<QString>& item)
{
    return item.value_or(QString()) + QLatin1Char('|') + actionId;
}

void CustomWidget::perform(const WidgetAction& action, const std::optional<QString>& item)
{
    if (!m_busyAction.isEmpty())
        return;
    setBusyAction(busyKey(action.id, item));
    QMap<QString, QString> env{{QStringLiteral("BRASK_ACTION"), action.id}};
    if (item)
        env.insert(QStringLiteral("BRASK_ITEM"), *item);
    const double timeout = std::max(m_manifest.refreshTimeout(), 30.0);
    CommandRunner::runDetailed(request(*this, timeout, env), this, [this, action](const CommandRunner::Timed& timed) {
        // Cleared on failure as well, or the widget would ignore later clicks.
        setBusyAction(QString());
        if (!timed.result.ok) {
            show(lastNonEmptyLine(timed.result.text), false);
            run();
            return;
        }
        applyReply(timed.result.text, action);
    });
}

void CustomWidget::perform(const QString& actionId, const QVariant& item)
{
    const std::optional<QString> key = item.isValid() && !item.isNull() ? std::optional(item.toString()) : std::nullopt;
    auto byId = [&](const WidgetAction& a) { return a.id == actionId; };
    if (!key) {
        const auto it = std::find_if(m_actions.cbegin(), m_actions.cend(), byId);
        if (it != m_actions.cend())
            perform(*it, std::nullopt);
        return;
    }
    // A row that has the key but lacks the action doesn't end the search, since a later row may
    // have the same key. An id found nowhere does nothing.
    for (const WidgetRow& row : m_content.rows) {
        if (row.key != key)
            continue;
        const auto it = std::find_if(row.actions.cbegin(), row.actions.cend(), byId);
        if (it != row.actions.cend())
            return perform(*it, key);
    }
}

void CustomWidget::performAction(const WidgetAction& action, const QVariant& item)
{
    if (action.id.isEmpty())
        return;
    const std::optional<QString> key = item.isValid() && !item.isNull() ? std::optional(item.toString()) : std::nullopt;
    perform(action, key);
}

void CustomWidget::applyReply(const QString& output, const WidgetAction& action)
{
    const QString done = action.title + QStringLiteral(": done");
    const QJsonDocument reply = QJsonDocument::fromJson(output.trimmed().toUtf8());
    // Plain text, no output and a JSON array all land here: the action counts as done and the
    // widget refreshes.
    if (!reply.isObject()) {
        show(done, true);
        run();
        return;
    }
    const QJsonObject object = reply.object();
    const QJsonValue toast = object.value(QStringLiteral("toast"));
    // A reply of {"toast": "Saved", "refresh": 0} shows "Saved" as a success and starts no run,
    // while {} shows the title with ": done" and refreshes.
    show(toast.isString() ? toast.toString() : done, replyFlag(object.value(QStringLiteral("ok"))).value_or(true));
    if (replyFlag(object.value(QStringLiteral("refresh"))).value_or(true))
        run();
}

void CustomWidget::show(const QString& text, bool ok)
{
    const QString cut = Fmt::prefix(text, ToastLength);
    const Toast toast{cut, ok};
    if (m_toast != toast) {
        m_toast = toast;
        emit toastChanged();
    }
    // The timer knows its toast by the cut text, which is what m_toast holds. With A shown at 0 ms
    // and B at 2000 ms, A's timer finds B at 3500 ms and leaves it; B goes at 5500 ms. Passing the
    // widget as context drops the timer when the widget is deleted.
    QTimer::singleShot(ToastMs, this, [this, cut] {
        if (m_toast && m_toast->text == cut) {
            m_toast.reset();
            emit toastChanged();
        }
    });
}
