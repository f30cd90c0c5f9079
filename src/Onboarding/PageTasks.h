#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "Onboarding/OnboardingSession.h"

// The Try page's tasks: ticked the first time the real notch opens while the page is shown,
// whatever opened it. Only changes count: a notch already open on arrival ticks nothing until it
// has closed and opened again. Also drives the drawn pointer's trip up to the miniature notch.
class TryTasks : public QObject {
    Q_OBJECT
    Q_PROPERTY(OnboardingSession* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool opened READ opened NOTIFY openedChanged)
    Q_PROPERTY(bool pointer READ pointer NOTIFY pointerChanged)
public:
    static constexpr int kPointerMs = 1600;

    explicit TryTasks(QObject* parent = nullptr);

    OnboardingSession* session() const { return m_session; }
    void setSession(OnboardingSession* session);
    bool running() const { return m_timer.isActive(); }
    void setRunning(bool on);
    bool opened() const { return m_opened; }
    bool pointer() const { return m_pointer; }

    Q_INVOKABLE void flipPointer();

signals:
    void sessionChanged();
    void runningChanged();
    void openedChanged();
    void pointerChanged();
    void ticked(); // a task turned done; "Glass" plays with it

private:
    void modeChanged();

    QPointer<OnboardingSession> m_session;
    QMetaObject::Connection m_watch;
    bool m_expanded = false;
    bool m_opened = false;
    bool m_pointer = false;
    QTimer m_timer;
};

// The Search page's tasks: the real command bar opened, and it showed an answer. Each turns done
// at most once, on a change seen while the page is shown; the "…" placeholder of an answer still
// being fetched is no answer.
class SearchTasks : public QObject {
    Q_OBJECT
    Q_PROPERTY(OnboardingSession* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool opened READ opened NOTIFY changed)
    Q_PROPERTY(bool answered READ answered NOTIFY changed)
    Q_PROPERTY(bool bothDone READ bothDone NOTIFY changed)
public:
    explicit SearchTasks(QObject* parent = nullptr);

    OnboardingSession* session() const { return m_session; }
    void setSession(OnboardingSession* session);
    bool opened() const { return m_opened; }
    bool answered() const { return m_answered; }
    bool bothDone() const { return m_opened && m_answered; }

    // The command bar's answer title changed (empty: no answer).
    Q_INVOKABLE void answerShown(const QString& title);

signals:
    void sessionChanged();
    void changed();
    void ticked();

private:
    void openChanged();

    QPointer<OnboardingSession> m_session;
    QMetaObject::Connection m_watch;
    bool m_barOpen = false;
    bool m_opened = false;
    bool m_answered = false;
};
