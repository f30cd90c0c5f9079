#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>

class CalendarWatcher;

// The coming events of the user's calendars (Platform/Calendar/Calendars.h): from an hour ago to noon
// tomorrow, at most 12 that haven't ended, each with its video-meeting join link. Read only.
// Lives on the main thread; files are read off it and the newest load wins.
class CalendarStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool authorized READ authorized NOTIFY authorizedChanged)
    Q_PROPERTY(bool denied READ denied NOTIFY authorizedChanged)

public:
    struct Event {
        QString id; // the event's UID and this occurrence's start
        QString title;
        QDateTime start;
        QDateTime end;
        bool allDay = false;
        QColor color;
        std::optional<QUrl> joinURL;
        bool operator==(const Event&) const = default;
    };

    static constexpr int maxEvents = 12;

    explicit CalendarStore(QString root, QObject* parent = nullptr);
    CalendarStore();
    ~CalendarStore() override;

    const QList<Event>& events() const { return m_events; }
    bool authorized() const { return m_authorized; }
    bool denied() const { return false; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void requestAccess();
    void load(const QDateTime& now = QDateTime::currentDateTime());

    // The first meeting link in the event's URL, then its location, then its notes.
    static std::optional<QUrl> joinURL(const QString& url, const QString& location, const QString& notes);

    // The events of every collection under `root` in the window around `now` (what load() publishes).
    static QList<Event> read(const QString& root, const QDateTime& now);

signals:
    void eventsChanged();
    void authorizedChanged();

private:
    QString m_root;
    QList<Event> m_events;
    bool m_authorized = false;
    quint64 m_generation = 0;
    QTimer m_timer;
    std::unique_ptr<CalendarWatcher> m_watcher;
};
