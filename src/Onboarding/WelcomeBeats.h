#pragma once

#include "Onboarding/MiniNotchStages.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

// The Welcome page's looping demonstration: five beats, one every 2.3 s, the first 0.6 s after
// the page shows. Its delayed follow-ups run with this object as their context, so a page
// destroyed in the middle of a beat leaves nothing behind that could fire on freed state.
class WelcomeBeats : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(int beat READ beat NOTIFY changed)
    Q_PROPERTY(MiniNotchStages::Stage stage READ stage NOTIFY changed)
    Q_PROPERTY(bool fileLanded READ fileLanded NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)

public:
    static constexpr int kFirstMs = 600;
    static constexpr int kLoopMs = 2300;
    static constexpr int kLandMs = 50;
    static constexpr int kDropMs = 550;

    explicit WelcomeBeats(QObject* parent = nullptr);

    bool running() const { return m_running; }
    // Starting schedules the first beat; stopping halts the loop and any follow-up still due.
    void setRunning(bool on);
    int beat() const { return m_beat; }
    MiniNotchStages::Stage stage() const { return m_stage; }
    bool fileLanded() const { return m_fileLanded; }
    QString caption() const { return caption(m_stage); }
    static QString caption(MiniNotchStages::Stage stage);
    // The tabs both open beats show, as the tabs' records place them.
    static QStringList tabs();

    Q_INVOKABLE void advance();

signals:
    void runningChanged();
    void changed();

private:
    void set(MiniNotchStages::Stage stage, bool fileLanded);

    bool m_running = false;
    int m_beat = 0;
    MiniNotchStages::Stage m_stage = MiniNotchStages::Stage::Idle;
    bool m_fileLanded = true;
    QTimer m_loop;
    QTimer m_first;
    QTimer m_land;
    QTimer m_drop;
};
