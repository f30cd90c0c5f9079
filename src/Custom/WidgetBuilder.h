#pragma once

#include "Support/AgentKind.h"
#include "Custom/BuilderItems.h"
#include "Custom/BuilderPhase.h"
#include "Custom/BuilderStepList.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class CustomWidget;
class CustomWidgetStore;
class Defaults;
class QProcess;

// The Widget Studio's engine: whether the Studio is shown, the chosen coding agent, the request
// being typed, the live timeline of the current run and its outcome. It drives one agent run at
// a time that creates or changes a widget folder, then finds the folder that was built, has the
// widget store rescan and run it, and announces it in the notch. Main thread only.
//
// The agent never sees user text through a shell: the login shell runs a fixed script that
// reads the instruction, the working folder and the conversation id from environment variables.
class WidgetBuilder final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen WRITE setIsOpen NOTIFY isOpenChanged)
    Q_PROPERTY(bool showGallery READ showGallery WRITE setShowGallery NOTIFY showGalleryChanged)
    Q_PROPERTY(BuilderPhases::BuilderPhase phase READ phaseKind NOTIFY phaseChanged)
    Q_PROPERTY(QString failure READ failureText NOTIFY phaseChanged)
    Q_PROPERTY(QString prompt READ prompt WRITE setPrompt NOTIFY promptChanged)
    // The chosen agent; an empty one while hasAgent is false.
    Q_PROPERTY(BuilderAgent agent READ agentItem NOTIFY agentChanged)
    Q_PROPERTY(bool hasAgent READ hasAgent NOTIFY agentChanged)
    Q_PROPERTY(QList<BuilderAgent> agents READ agentItems NOTIFY agentsChanged)
    Q_PROPERTY(BuilderStepList* steps READ stepList CONSTANT)
    Q_PROPERTY(QVariant summary READ summaryVariant NOTIFY summaryChanged)
    Q_PROPERTY(QDateTime started READ startedDate NOTIFY startedChanged)
    Q_PROPERTY(QStringList log READ log NOTIFY logChanged)
    Q_PROPERTY(QString target READ targetText WRITE setTargetText NOTIFY targetChanged)
    Q_PROPERTY(QString result READ resultText NOTIFY resultChanged)
    Q_PROPERTY(bool unseen READ unseen NOTIFY unseenChanged)
    Q_PROPERTY(QStringList missingSecrets READ missingSecrets NOTIFY missingSecretsChanged)
    Q_PROPERTY(QList<GalleryEntry> gallery READ galleryEntries CONSTANT)
    Q_PROPERTY(QStringList galleryCategories READ galleryCategories CONSTANT)

public:
    struct Phase {
        using Kind = BuilderPhase;
        Kind kind = Kind::composing;
        QString message; // failed only
        static Phase failed(const QString& message) { return {Kind::failed, message}; }
        bool operator==(const Phase&) const = default;
    };

    struct Agent {
        AgentKind kind = AgentKind::other;
        QString command;
        bool operator==(const Agent&) const = default;
    };

    using Step = BuilderTimelineStep;

    // What the running application lends the engine; absent in the command-line tool, where
    // the rescan, the run, the flash, the notch and the missing secrets are skipped. Each call
    // does nothing by default.
    class Host {
    public:
        virtual ~Host() = default;
        virtual CustomWidgetStore* store() { return nullptr; }
        virtual void flash(const QString& icon, const QString& text, const QString& detail, double seconds)
        {
            Q_UNUSED(icon)
            Q_UNUSED(text)
            Q_UNUSED(detail)
            Q_UNUSED(seconds)
        }
        virtual bool notchExpanded() { return false; }
        virtual void collapseNotch() { }
        virtual void prepareTools() { } // the skill document and the `brask` shim
        virtual void unhideTab(const QString& tabKey) { Q_UNUSED(tabKey) }
        virtual void selectTab(const QString& tabKey) { Q_UNUSED(tabKey) }
        // The Studio's text field has the keyboard: the open notch stays open under a pointer
        // that is elsewhere.
        virtual void keepNotchOpen() { }
    };

    // Opens a hand-off script in a terminal; true when a terminal was started.
    using TerminalOpener = std::function<bool(const QString& script)>;

    static constexpr int LogLimit = 400;
    static constexpr int StepLimit = 60;

    // On the settings it reads and writes (the agent last chosen).
    explicit WidgetBuilder(Defaults& defaults, QObject* parent = nullptr);
    // `host` outlives the builder.
    WidgetBuilder(Defaults& defaults, Host& host, QObject* parent = nullptr);
    ~WidgetBuilder() override;

    void setTerminalOpener(TerminalOpener opener) { m_openTerminal = std::move(opener); }

    bool isOpen() const { return m_isOpen; }
    void setIsOpen(bool open);
    bool showGallery() const { return m_showGallery; }
    void setShowGallery(bool on);
    const Phase& phase() const { return m_phase; }
    const QString& prompt() const { return m_prompt; }
    void setPrompt(const QString& text);
    const std::optional<Agent>& agent() const { return m_agent; }
    void setAgent(const std::optional<Agent>& agent);
    const QList<Agent>& agents() const { return m_agents; }
    const QList<Step>& steps() const { return m_stepList->rows(); }
    BuilderStepList* stepList() const { return m_stepList; }
    const std::optional<QString>& summary() const { return m_summary; }
    const std::optional<QDateTime>& started() const { return m_started; }
    const QStringList& log() const { return m_log; }
    const std::optional<QString>& target() const { return m_target; }
    void setTarget(const std::optional<QString>& name);
    const std::optional<QString>& result() const { return m_result; }
    bool unseen() const { return m_unseen; }
    const std::optional<QString>& sessionId() const { return m_sessionId; }
    bool hasProcess() const { return m_process != nullptr; }

    // The secret names the built widget declares that have no value yet, as last computed off
    // the main thread (after a run finishes and after a save), so a redraw never asks the keyring.
    const QStringList& missingSecrets() const { return m_missingSecrets; }
    Q_INVOKABLE void refreshMissingSecrets();
    // Stores the typed values in the keyring off the main thread (trimmed; empty ones skipped),
    // then answers with secretsSaved and recomputes the missing secrets.
    Q_INVOKABLE void saveSecrets(const QStringList& names, const QVariantMap& typed);
    Q_INVOKABLE void keepNotchOpen();

    Q_INVOKABLE void openNew();
    Q_INVOKABLE void openGallery();
    void openEdit(const CustomWidget& widget);
    Q_INVOKABLE void openEditNamed(const QString& folderName);
    Q_INVOKABLE void reset();
    Q_INVOKABLE void markSeen();
    Q_INVOKABLE void build();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void openInTerminal();
    Q_INVOKABLE void chooseAgent(const QString& command);

    // Adds a ready-made widget: installs it, has the store rescan and run it, shows its tab,
    // closes the Studio, selects the tab 0.15 s later and flashes "Added". Returns the error
    // text of a failed install (nothing else happens then), else an empty text.
    Q_INVOKABLE QString addFromGallery(const QString& id, const QVariantMap& values);

    // The end of a run, with the agent's exit status.
    void finished(int code);

    // Every entry of the widgets folder with the newest modification inside it.
    static QHash<QString, QDateTime> widgetDates();

    static QString newPrompt(const QString& text);
    static QString editPrompt(const QString& text, const QString& name);
    static QString refinePrompt(const QString& text, const std::optional<QString>& name);

    // Agent runs.
    static QList<Agent> findAgents();
    void refreshAgents();
    void launch(const Agent& agent, const QString& prompt, const QString& cwd, const std::optional<QString>& resume);
    void consume(const QByteArray& data);
    void handle(const QString& line);
    void addStep(const std::pair<QString, QString>& step);
    static std::pair<QString, QString> describe(const QString& tool, const QJsonObject& input);

    // The agent's message without its `WIDGET:` lines and emphasis marks.
    static QString cleaned(const QString& text);
    // The folder named by the newest `WIDGET:` line of the log ("." and ".." are no names).
    static std::optional<QString> marker(const QStringList& log);
    // The text without spaces and tabs at either end (line breaks stay).
    static QString trimmedBlanks(const QString& text);
    // An agent's conversation id is used only when it is a plain token.
    static bool isSafeSessionId(const QString& id);
    static QString displayName(AgentKind kind);
    // The shell that looks agents up and starts them: $SHELL as a login shell, else /bin/sh.
    static QString loginShell();
    // The text of the terminal hand-off script for a folder and command.
    static QString handOffScript(const QString& folder, const QString& command);

signals:
    void isOpenChanged();
    void showGalleryChanged();
    void phaseChanged();
    void promptChanged();
    void agentChanged();
    void agentsChanged();
    void summaryChanged();
    void startedChanged();
    void logChanged();
    void targetChanged();
    void resultChanged();
    void unseenChanged();
    void missingSecretsChanged();
    void secretsSaved(bool ok);

private:
    void setPhase(const Phase& phase);
    void setSteps(const QList<Step>& steps);
    void setSummary(const std::optional<QString>& summary);
    void setStarted(const std::optional<QDateTime>& started);
    void setLog(const QStringList& log);
    void setResult(const std::optional<QString>& result);
    void setUnseen(bool unseen);
    void setSessionId(const QString& id);
    void setMissingSecrets(const QStringList& names);
    void appendLog(const QStringList& lines);
    void applyAgents(const QList<Agent>& found);
    void readOutput(QProcess* process);
    void readError(QProcess* process);
    void processEnded(QProcess* process, int code);
    void stopGroup(QProcess* process);
    std::optional<QString> builtWidget() const;
    std::optional<QString> widgetName() const; // target, else result
    void handleClaude(const QString& type, const QJsonObject& event);
    void handleCodex(const QString& type, const QJsonObject& event);
    void openTerminal(const QString& script);

    BuilderPhase phaseKind() const { return m_phase.kind; }
    QString failureText() const { return VisibleText::shown(m_phase.message); } // as shown
    BuilderAgent agentItem() const;
    bool hasAgent() const { return m_agent.has_value(); }
    QList<BuilderAgent> agentItems() const;
    QVariant summaryVariant() const { return m_summary ? QVariant(*m_summary) : QVariant(); }
    QDateTime startedDate() const { return m_started.value_or(QDateTime()); }
    QString targetText() const { return m_target.value_or(QString()); }
    void setTargetText(const QString& name);
    QString resultText() const { return m_result.value_or(QString()); }
    QList<GalleryEntry> galleryEntries() const;
    QStringList galleryCategories() const;

    bool m_isOpen = false;
    bool m_showGallery = true;
    Phase m_phase;
    QString m_prompt;
    std::optional<Agent> m_agent;
    QList<Agent> m_agents;
    BuilderStepList* m_stepList = nullptr;
    std::optional<QString> m_summary;
    std::optional<QDateTime> m_started;
    QStringList m_log;
    std::optional<QString> m_target;
    std::optional<QString> m_result;
    bool m_unseen = false;
    QStringList m_missingSecrets;

    QProcess* m_process = nullptr;
    std::optional<QString> m_sessionId;
    QHash<QString, QDateTime> m_before;
    QByteArray m_buffer;
    int m_agentsGeneration = 0;
    int m_secretsGeneration = 0;

    Defaults& m_defaults;
    Host* m_host = nullptr;
    TerminalOpener m_openTerminal;
};
