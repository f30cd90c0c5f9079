/*
 * Drives the making or editing of a widget by an agent, one run at a time, and keeps the state QML
 * shows. build() picks an instruction, records the widget folders' dates and launches the agent;
 * finished() compares the folders with that record, picks the resulting widget and publishes it or
 * a failure. The phase gates most of this: a run under way blocks another build and a reset by the
 * open methods. The target, result and session id decide whether the next prompt creates, edits or
 * continues. The host may be absent, so its uses are guarded, and secret lookups and saves run in
 * the background.
 */
#include "Custom/WidgetBuilder.h"

#include "Custom/CommandRunner.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetManifest.h"
#include "Custom/WidgetSecrets.h"
#include "Platform/Apps/TerminalLauncher.h"
#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Support/Settings/CustomWidgetSettings.h"
#include "Support/WorkPool.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace {

QString widgetFolder(const QString& name) { return Paths::widgets() + QLatin1Char('/') + name; }

// The name is checked before it is joined to a path, because a candidate may come from the agent's
// log.
bool hasManifest(const QString& name)
{
    return WidgetPaths::isPlainName(name) && QFileInfo(widgetFolder(name) + QStringLiteral("/widget.json")).isFile();
}

// Stands for "nothing dated inside": 1970 less 1000 years is the year 970, earlier than ordinary
// file times, so a real date replaces it.
QDateTime distantPast() { return QDateTime::fromSecsSinceEpoch(0, Qt::UTC).addYears(-1000); }

} // namespace

WidgetBuilder::WidgetBuilder(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_stepList(new BuilderStepList(this))
    , m_defaults(defaults)
    , m_openTerminal(&TerminalLauncher::open)
{
}

WidgetBuilder::WidgetBuilder(Defaults& defaults, Host& host, QObject* parent)
    : WidgetBuilder(defaults, parent)
{
    m_host = &host;
}

WidgetBuilder::~WidgetBuilder()
{
    // The app is quitting with a run going: the agent's whole group goes with it.
    if (m_process)
        stopGroup(m_process);
}

// MARK: setters that publish only real changes

void WidgetBuilder::setIsOpen(bool open)
{
    if (m_isOpen == open)
        return;
    m_isOpen = open;
    emit isOpenChanged();
}

void WidgetBuilder::setShowGallery(bool on)
{
    if (m_showGallery == on)
        return;
    m_showGallery = on;
    emit showGalleryChanged();
}

void WidgetBuilder::setPhase(const Phase& phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

void WidgetBuilder::setPrompt(const QString& text)
{
    if (m_prompt == text)
        return;
    m_prompt = text;
    emit promptChanged();
}

void WidgetBuilder::setAgent(const std::optional<Agent>& agent)
{
    if (m_agent == agent)
        return;
    m_agent = agent;
    emit agentChanged();
}

void WidgetBuilder::chooseAgent(const QString& command)
{
    // A command that matches no known agent leaves the current choice as it was.
    for (const Agent& agent : std::as_const(m_agents)) {
        if (agent.command == command)
            setAgent(agent);
    }
}

void WidgetBuilder::setSteps(const QList<Step>& steps)
{
    // No comparison here, unlike the other setters: the whole new list is handed to the step list
    // object.
    m_stepList->show(steps);
}

void WidgetBuilder::setSummary(const std::optional<QString>& summary)
{
    if (m_summary == summary)
        return;
    m_summary = summary;
    emit summaryChanged();
}

void WidgetBuilder::setStarted(const std::optional<QDateTime>& started)
{
    if (m_started == started)
        return;
    m_started = started;
    emit startedChanged();
}

void WidgetBuilder::setLog(const QStringList& log)
{
    if (m_log == log)
        return;
    m_log = log;
    emit logChanged();
}

void WidgetBuilder::setTarget(const std::optional<QString>& name)
{
    if (m_target == name)
        return;
    m_target = name;
    emit targetChanged();
}

void WidgetBuilder::setTargetText(const QString& name)
{
    // QML passes plain strings, so an empty one stands for no target.
    setTarget(name.isEmpty() ? std::nullopt : std::optional<QString>(name));
}

void WidgetBuilder::setResult(const std::optional<QString>& result)
{
    if (m_result != result) {
        m_result = result;
        emit resultChanged();
    }
    // A follow-up run ends on the same widget but may have declared new secrets.
    refreshMissingSecrets();
}

void WidgetBuilder::setUnseen(bool unseen)
{
    if (m_unseen == unseen)
        return;
    m_unseen = unseen;
    emit unseenChanged();
}

// A refused id leaves an earlier accepted one in place; reset() is what clears it.
void WidgetBuilder::setSessionId(const QString& id)
{
    // Only a plain token can later reach an agent's command line or the hand-off script.
    if (isSafeSessionId(id))
        m_sessionId = id;
}

void WidgetBuilder::setMissingSecrets(const QStringList& names)
{
    if (m_missingSecrets == names)
        return;
    m_missingSecrets = names;
    emit missingSecretsChanged();
}

// MARK: opening and resetting

void WidgetBuilder::openNew()
{
    // A run still going, or an ended one whose outcome wasn't seen yet, is shown again instead of
    // a blank form. This has to be worked out before the flag is cleared below.
    const bool keep = m_phase.kind == Phase::Kind::running
        || ((m_phase.kind == Phase::Kind::finished || m_phase.kind == Phase::Kind::failed) && m_unseen);
    if (!keep) {
        reset();
        setTarget(std::nullopt);
    }
    setIsOpen(true);
    setUnseen(false);
    refreshAgents();
}

void WidgetBuilder::openGallery()
{
    // Unlike openNew(), this leaves the unseen flag set, so opening the gallery doesn't count as
    // having looked at an outcome.
    if (m_phase.kind != Phase::Kind::running && !m_unseen) {
        reset();
        setTarget(std::nullopt);
    }
    setShowGallery(true);
    setIsOpen(true);
    refreshAgents();
}

void WidgetBuilder::openEdit(const CustomWidget& widget)
{
    openEditNamed(QFileInfo(widget.dir()).fileName());
}

void WidgetBuilder::openEditNamed(const QString& folderName)
{
    setShowGallery(false);
    // During a run the target must stay: builtWidget() takes it as a candidate, so swapping it
    // here could credit the run to another widget.
    if (m_phase.kind != Phase::Kind::running) {
        reset();
        setTarget(folderName);
    }
    setIsOpen(true);
    refreshAgents();
}

// Clears the conversation but not the target, which the callers set afterwards. They call it with
// no run going. Clearing the result also empties the missing secrets and outdates a lookup still
// under way. Without the session id, the next build starts a fresh session.
void WidgetBuilder::reset()
{
    setPhase({});
    setPrompt({});
    setSteps({});
    setLog({});
    setSummary(std::nullopt);
    setResult(std::nullopt);
    m_sessionId.reset();
    setStarted(std::nullopt);
}

void WidgetBuilder::markSeen()
{
    // While a run is going the flag is left alone, since finished() sets it from what is on screen
    // at the end.
    if (m_isOpen && m_phase.kind != Phase::Kind::running)
        setUnseen(false);
}

// MARK: a run

std::optional<QString> WidgetBuilder::widgetName() const { return m_target ? m_target : m_result; }

void WidgetBuilder::build()
{
    const QString text = m_prompt.trimmed();
    if (text.isEmpty() || !m_agent || m_phase.kind == Phase::Kind::running)
        return;
    const Agent agent = *m_agent;
    m_defaults.set(Settings::studioAgent, agent.command);

    // Continuing needs both an ended run and a session id from it. A run that failed before giving
    // an id is started afresh, as an edit if a widget name is known.
    const bool continued
        = (m_phase.kind == Phase::Kind::finished || m_phase.kind == Phase::Kind::failed) && m_sessionId.has_value();
    const std::optional<QString> name = widgetName();
    // The session is tested first: a follow-up gets the refine text even when no widget name is
    // known, as after a first run that created nothing.
    QString instruction;
    if (continued)
        instruction = refinePrompt(text, name);
    else if (name)
        instruction = editPrompt(text, *name);
    else
        instruction = newPrompt(text);

    if (m_host)
        m_host->prepareTools();
    else
        Paths::installBrask();
    // Must be taken before the launch, or files the agent writes early would look as if they had
    // been there already.
    m_before = widgetDates();

    // A continued session keeps its earlier steps and adds to them. The prompt is entered as done,
    // while the "Starting" step stays open until it is marked done later.
    QList<Step> steps = continued ? this->steps() : QList<Step>();
    steps << Step{QUuid::createUuid(), QStringLiteral("text.bubble"), text, true};
    steps << Step{QUuid::createUuid(), QStringLiteral("sparkles"),
                  QStringLiteral("Starting ") + displayName(agent.kind) + QStringLiteral("…"), false};
    setSteps(steps);
    setSummary(std::nullopt);
    setPrompt({});
    setStarted(QDateTime::currentDateTimeUtc());
    // Set before the launch, because finished() ignores an end reported in another phase.
    setPhase({Phase::Kind::running, {}});

    // With a known widget the agent works inside that widget's folder, otherwise in the folder
    // that holds them.
    const QString cwd = name ? widgetFolder(*name) : Paths::widgets();
    Paths::makePrivateFolder(cwd);
    launch(agent, instruction, cwd, continued ? m_sessionId : std::nullopt);
}

void WidgetBuilder::cancel()
{
    if (m_process) {
        QProcess* process = m_process;
        m_process = nullptr;
        // Its late output and end belong to no run any more.
        process->disconnect(this);
        stopGroup(process);
    }
    // The session id and target are kept, so the next prompt can resume the stopped session.
    setPhase(Phase::failed(QStringLiteral("Stopped.")));
}

// Finds the widget a run worked on by comparing folder dates with those build() recorded. With
// clock at 10:00 and mail at 09:00 before, then clock at 10:00, mail at 10:05 and a new rain at
// 10:07, the changed one is rain.
std::optional<QString> WidgetBuilder::builtWidget() const
{
    std::optional<QString> changed;
    QDateTime newest;
    const auto after = widgetDates();
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const auto before = m_before.constFind(it.key());
        // A folder missing from the record counts as changed whatever its date; a known one needs
        // a strictly later date.
        if (before != m_before.constEnd() && !(it.value() > before.value()))
            continue;
        // Equal dates go to the name that sorts first, since a QHash has no fixed order and the
        // pick would otherwise vary.
        if (!changed || it.value() > newest || (it.value() == newest && it.key() < *changed)) {
            changed = it.key();
            newest = it.value();
        }
    }
    // Order of trust: the name marked in the log, then the target, then the newest change. A
    // candidate without a manifest is passed over for the next.
    for (const std::optional<QString>& candidate : {marker(m_log), m_target, changed}) {
        if (candidate && hasManifest(*candidate))
            return candidate;
    }
    return std::nullopt;
}

void WidgetBuilder::finished(int code)
{
    // An end reported after cancel() is dropped here, so "Stopped." stays.
    if (m_phase.kind != Phase::Kind::running)
        return;
    QList<Step> steps = this->steps();
    for (Step& step : steps)
        step.done = true;
    setSteps(steps);
    // The scan comes before the result is set: the secrets check and the run below look the widget
    // up in the store, which may not list a new one yet.
    CustomWidgetStore* store = m_host ? m_host->store() : nullptr;
    if (store)
        store->scan();

    // A widget that was found outweighs the exit code: an agent that ends with 1 but leaves a
    // manifest still counts as finished.
    if (const auto built = builtWidget()) {
        setResult(built);
        setPhase({Phase::Kind::finished, {}});
        if (store) {
            if (CustomWidget* widget = store->widget(*built))
                widget->run();
        }
        if (m_host)
            m_host->flash(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Widget"), QStringLiteral("Ready"), 3);
    } else if (code != 0) {
        setPhase(Phase::failed(QStringLiteral("The agent stopped (exit %1).").arg(code)));
    } else {
        // A normal exit without a widget shows the agent's own summary, if there is one, as it may
        // say why.
        setPhase(Phase::failed(m_summary.value_or(QStringLiteral("The agent finished without creating a widget."))));
    }
    // Without a host, or with the notch collapsed, nobody is taken to have seen the outcome.
    const bool watching = m_host && m_isOpen && m_host->notchExpanded();
    setUnseen(!watching);
}

// Maps each entry to the newest modification time of what lies directly inside it: widget.json at
// 10:00 and a script at 10:05 give 10:05. Deeper files aren't looked at, and a plain file or an
// empty folder keeps the distant past.
QHash<QString, QDateTime> WidgetBuilder::widgetDates()
{
    QHash<QString, QDateTime> dates;
    const auto flags = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList names = QDir(Paths::widgets()).entryList(flags);
    for (const QString& name : names) {
        QDateTime newest = distantPast();
        const QFileInfo entry(widgetFolder(name));
        if (entry.isDir()) {
            for (const QFileInfo& inside : QDir(entry.filePath()).entryInfoList(flags)) {
                const QDateTime modified = inside.lastModified();
                if (modified.isValid() && modified > newest)
                    newest = modified;
            }
        }
        dates.insert(name, newest);
    }
    return dates;
}

// MARK: missing secrets

void WidgetBuilder::refreshMissingSecrets()
{
    // Counted up before the early return too, so a newer refresh outdates an older lookup. If
    // lookups 5 and 6 overlap and 5 ends last, it finds 6 here and its list is dropped.
    const int generation = ++m_secretsGeneration;
    QStringList declared;
    if (m_result && m_host && m_host->store()) {
        if (const CustomWidget* widget = m_host->store()->widget(*m_result))
            declared = widget->manifest().secrets.value_or(QStringList());
    }
    if (declared.isEmpty()) {
        setMissingSecrets({});
        return;
    }
    // The background part works on its own copy of the names and touches no member; the list is
    // set in the second function.
    WorkPool::inBackground(
        this,
        [declared] {
            QStringList missing;
            for (const QString& name : declared) {
                if (!CommandRunner::secret(name))
                    missing << name;
            }
            return missing;
        },
        [this, generation](const QStringList& missing) {
            if (generation == m_secretsGeneration)
                setMissingSecrets(missing);
        });
}

void WidgetBuilder::saveSecrets(const QStringList& names, const QVariantMap& typed)
{
    // The names decide what is saved: one with nothing typed maps to an empty string, and typed
    // entries outside the list are ignored.
    QMap<QString, QString> values;
    for (const QString& name : names)
        values.insert(name, typed.value(name).toString());
    WorkPool::inBackground(
        this, [names, values] { return WidgetSecrets::saveTyped(names, values); },
        [this](bool ok) {
            // The lookup is repeated after a failed save as well, so the list reflects what can be
            // read back.
            emit secretsSaved(ok);
            refreshMissingSecrets();
        });
}

void WidgetBuilder::keepNotchOpen()
{
    if (m_host)
        m_host->keepNotchOpen();
}

// MARK: the terminal hand-off

QString WidgetBuilder::handOffScript(const QString& folder, const QString& command)
{
    // Inside single quotes a shell reads everything literally but the quote itself, so each one
    // closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    QString quoted = folder;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    // Runs as an interactive login shell, so the user's own zsh set-up applies. The command is
    // inserted as shell text without quoting, so it must already be fit for a shell.
    return QStringLiteral("#!/bin/zsh -il\n"
                          "export PATH=\"$HOME/.halvane/bin:$PATH\"\n"
                          "cd '")
        + quoted + QStringLiteral("'\nclear\n") + command + QLatin1Char('\n');
}

void WidgetBuilder::openInTerminal()
{
    if (!m_agent)
        return;
    const auto name = widgetName();
    const QString folder = name ? widgetFolder(*name) : Paths::widgets();
    QString command = m_agent->command;
    // The id is checked again here, as it becomes part of a shell command. Agents of another kind
    // keep their plain command and don't resume.
    const bool resumable = m_sessionId && isSafeSessionId(*m_sessionId);
    if (m_agent->kind == AgentKind::claude)
        command = resumable ? QStringLiteral("claude --resume ") + *m_sessionId : QStringLiteral("claude");
    else if (m_agent->kind == AgentKind::codex)
        command = resumable ? QStringLiteral("codex resume ") + *m_sessionId : QStringLiteral("codex");

    const QString tmp = Paths::root() + QStringLiteral("/tmp");
    Paths::makePrivateFolder(tmp);
    const QString file = tmp + QStringLiteral("/studio-%1.command").arg(QDateTime::currentSecsSinceEpoch());
    // Written with the execute bits, since the terminal is given this file's path to run.
    AtomicFile::write(file, handOffScript(folder, command).toUtf8(), 0755);
    openTerminal(file);
    if (m_host)
        m_host->collapseNotch();
}

void WidgetBuilder::openTerminal(const QString& script)
{
    if (m_openTerminal)
        m_openTerminal(script);
}

// MARK: what QML reads

namespace {

BuilderAgent shownAgent(const WidgetBuilder::Agent& agent)
{
    return {raw(agent.kind), agent.command, WidgetBuilder::displayName(agent.kind)};
}

} // namespace

// With no agent chosen QML gets a default-built item rather than a null.
BuilderAgent WidgetBuilder::agentItem() const { return m_agent ? shownAgent(*m_agent) : BuilderAgent(); }

QList<BuilderAgent> WidgetBuilder::agentItems() const
{
    QList<BuilderAgent> list;
    list.reserve(m_agents.size());
    for (const Agent& agent : m_agents)
        list << shownAgent(agent);
    return list;
}
