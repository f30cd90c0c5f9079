#pragma once

#include "Settings/SettingsColor.h"

#include <QList>
#include <QObject>
#include <QString>

class AgentSetup;
class PathWatcher;
class QTimer;
class Defaults;
class PaneSecrets;

// One agent's connection row: its state as a pill and the one button for the next step.
struct AgentRow {
    Q_GADGET
    Q_PROPERTY(QString kind MEMBER kind CONSTANT FINAL)
    Q_PROPERTY(QString title MEMBER title CONSTANT FINAL)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT FINAL)
    Q_PROPERTY(QString status MEMBER status CONSTANT FINAL)
    // The pill takes the tone as the number of its SettingsColor::Tone.
    Q_PROPERTY(int tone READ toneNumber CONSTANT FINAL)
    Q_PROPERTY(QString button MEMBER button CONSTANT FINAL)
public:
    QString kind; // "claude", "codex", "opencode", "cursor": the agent icon's name too
    QString title;
    QString subtitle;
    QString status;
    SettingsColor::Tone tone = SettingsColor::Tone::Neutral;
    QString button;
    int toneNumber() const { return int(tone); }
    bool operator==(const AgentRow&) const = default;
};

// The Agents pane: connects and disconnects the four agents through their installers, reading
// each agent's state from its files when the pane is made, after each of its own actions and
// whenever another program (the command line's installer, an editor) changes them; the three settings of what happens when an agent needs the
// user; and the cmux password, read and saved off the main thread. Every result is a `toast`.
class AgentsPaneModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<AgentRow> rows READ rows NOTIFY rowsChanged FINAL)
    Q_PROPERTY(bool answerFromNotch READ answerFromNotch WRITE setAnswerFromNotch NOTIFY answerFromNotchChanged FINAL)
    Q_PROPERTY(QString cmuxPassword READ cmuxPassword NOTIFY cmuxPasswordChanged FINAL)
    // Whether cmux's command-line tool is on this machine (it ships for another system).
    Q_PROPERTY(bool cmuxFound READ cmuxFound CONSTANT FINAL)

public:
    AgentsPaneModel(AgentSetup& setup, Defaults& defaults, PaneSecrets& secrets, QObject* parent = nullptr);

    const QList<AgentRow>& rows() const { return m_rows; }
    bool answerFromNotch() const { return m_answerFromNotch; }
    void setAnswerFromNotch(bool on);
    QString cmuxPassword() const { return m_cmuxPassword; }
    bool cmuxFound() const;

    // The button of the agent's row.
    Q_INVOKABLE void act(const QString& kind);
    // Stores the text exactly as typed; an empty text removes the password.
    Q_INVOKABLE void saveCmux(const QString& password);

signals:
    void toast(const QString& text);
    void rowsChanged();
    void answerFromNotchChanged();
    void cmuxPasswordChanged();

private:
    void read();
    void watchFiles();
    // `chained`: Codex's notify ran the user's own command first before the action.
    QString connectedToast(const QString& kind, bool chained) const;

    AgentSetup& m_setup;
    Defaults& m_defaults;
    PaneSecrets& m_secrets;
    QList<AgentRow> m_rows;
    bool m_answerFromNotch = true;
    QString m_cmuxPassword;
    bool m_cmuxTouched = false;
    PathWatcher* m_watcher = nullptr;
    QTimer* m_reread = nullptr;
};
