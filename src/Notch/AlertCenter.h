#pragma once

#include "Support/VisibleText.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

// One button of a banner. Two actions are the same when their id and title are.
struct AlertAction {
    QString id;
    QString title;
    bool prominent = false;
    std::function<void()> run;
    bool operator==(const AlertAction& other) const { return id == other.id && title == other.title; }
};

// One banner under the closed notch.
struct Alert {
    QString id;
    QString icon;
    QColor tint;
    QString title;
    QString subtitle;
    QList<AlertAction> actions;
    std::optional<QDateTime> expires; // none: never
    bool operator==(const Alert&) const = default;
};

// One button of the shown banner as the view reads it.
struct AlertButton {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT FINAL)
    Q_PROPERTY(QString title MEMBER title CONSTANT FINAL)
    Q_PROPERTY(bool prominent MEMBER prominent CONSTANT FINAL)

public:
    QString id;
    QString title;
    bool prominent = false;
    bool operator==(const AlertButton&) const = default;
};

// The first alert of the queue as its banner shows it: the close button shows when no action
// dismisses it, and `more` counts the alerts queued behind it. Its title and subtitle come from
// outside (a script's push, a calendar), so the views read them with their hidden characters
// marked (VisibleText).
struct AlertBannerItem {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT FINAL)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT FINAL)
    Q_PROPERTY(QColor tint MEMBER tint CONSTANT FINAL)
    Q_PROPERTY(QString title READ shownTitle CONSTANT FINAL)
    Q_PROPERTY(QString subtitle READ shownSubtitle CONSTANT FINAL)
    Q_PROPERTY(QList<AlertButton> actions MEMBER actions CONSTANT FINAL)
    Q_PROPERTY(bool closeButton MEMBER closeButton CONSTANT FINAL)
    Q_PROPERTY(int more MEMBER more CONSTANT FINAL)

public:
    QString id;
    QString icon;
    QColor tint;
    QString title;
    QString subtitle;
    QList<AlertButton> actions;
    bool closeButton = false;
    int more = 0;
    bool operator==(const AlertBannerItem&) const = default;
    QString shownTitle() const { return VisibleText::shown(title); }
    QString shownSubtitle() const { return VisibleText::shown(subtitle); }
};

// A timed reminder as the alert center sees it, with what its buttons do.
struct AlertReminder {
    QString id;
    QString title;
    std::optional<QDateTime> due;
    bool hasTime = false;
    QString list;
    QColor color;
    std::function<void(int minutes)> snooze;
    std::function<void()> complete;
};

// A calendar event as the alert center sees it.
struct AlertMeeting {
    QString id;
    QString title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    QColor color;
    std::optional<QUrl> joinURL;
};

// What the alert center reads and does outside itself. The sources are read at each check and
// answer no value when their store is gone or not allowed; by default there are none, sounds are
// the system's and links open in the desktop's handler.
class AlertHost {
public:
    virtual ~AlertHost() = default;
    virtual std::optional<QList<AlertReminder>> reminders() { return std::nullopt; }
    virtual std::optional<QList<AlertMeeting>> meetings() { return std::nullopt; }
    virtual void playSound(const QString& name);
    virtual void openUrl(const QUrl& url);
};

// The queue of banner alerts: reminders that just fell due and meetings about to start. Each
// alert is raised at most once per run; it leaves the queue when the user acts on it or when it
// expires. The first alert of the queue is the one shown: `current` while `hasCurrent` (a blank
// item when the queue is empty).
class AlertCenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY queueChanged FINAL)
    Q_PROPERTY(AlertBannerItem current READ currentItem NOTIFY queueChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY queueChanged FINAL)

public:
    static constexpr int CheckMs = 10000;
    static constexpr int FirstCheckMs = 3000;

    // `host` outlives the center; without one the center has no sources.
    explicit AlertCenter(AlertHost& host, QObject* parent = nullptr);
    explicit AlertCenter(QObject* parent = nullptr);

    // Checks every 10 s, the first time 3 s from now.
    void start();

    const QList<Alert>& queue() const { return m_queue; }
    const Alert* current() const { return m_queue.isEmpty() ? nullptr : &m_queue.first(); }
    bool hasCurrent() const { return !m_queue.isEmpty(); }
    int count() const { return int(m_queue.size()); }
    bool isHandled(const QString& id) const { return m_handled.contains(id); }

    void post(const Alert& alert);
    Q_INVOKABLE void dismiss(const QString& id);
    // A banner button: runs that action of the queued alert.
    Q_INVOKABLE void run(const QString& alertId, const QString& actionId);

    void check(const QDateTime& now = QDateTime::currentDateTime());

    Alert reminderAlert(const AlertReminder& item);
    Alert meetingAlert(const AlertMeeting& event, const QDateTime& now);
    // "Starts in 2 min", "Starting now", "Started 3 min ago", from the seconds until the start.
    static QString meetingStatus(qint64 secondsUntilStart);

signals:
    void queueChanged();

private:
    AlertBannerItem currentItem() const;

    AlertHost& m_host;
    QList<Alert> m_queue;
    QSet<QString> m_handled;
    QTimer m_timer;
};
