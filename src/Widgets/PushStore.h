#pragma once

#include "Widgets/Push.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>

// Messages pushed from scripts through the event spool, kept in memory until they expire.
class PushStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Push> pushes READ pushes NOTIFY pushesChanged)

public:
    using Push = ::Push;

    static constexpr double DefaultTtl = 3600;
    // A ttl is held to [0, 10 years]: a negative one means "already gone", a huge one "a long
    // time", never a date overflow.
    static constexpr double MaxTtl = 10.0 * 365 * 86400;

    explicit PushStore(QObject* parent = nullptr);

    const QList<Push>& pushes() const { return m_pushes; }

    // Starts the 1-second expiry, which runs only while a push waits to expire.
    void start();

    // One "push" payload, dated at its event's time.
    void apply(const QJsonObject& payload, const QDateTime& at,
               const QDateTime& now = QDateTime::currentDateTimeUtc());

    // The push the closed notch shows: critical first, then the newest.
    std::optional<Push> top() const;

    // Drops the pushes whose time has passed.
    void expire(const QDateTime& now = QDateTime::currentDateTimeUtc());

signals:
    void pushesChanged();

private:
    void setPushes(QList<Push> pushes);
    void scheduleExpiry();

    QList<Push> m_pushes;
    QTimer m_timer{this};
    bool m_started = false;
};
