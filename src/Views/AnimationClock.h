#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// The step of the views that move on their own (spinner, pulse, equalizer, working shimmer).
// A QML Timer rides the animation driver, which wakes the event loop about 60 times a second
// whatever its interval; this clock wakes it only when a step is due. Every running clock of one
// interval shares one timer, so all of them step in the same wake and one frame draws them all,
// and that timer runs only while at least one of them runs.
// Not final: QML derives from it to register it.
class AnimationClock : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

public:
    explicit AnimationClock(QObject* parent = nullptr);
    ~AnimationClock() override;

    int interval() const { return m_interval; }
    void setInterval(int ms);
    bool running() const { return m_running; }
    void setRunning(bool running);

    // The intervals whose shared timer is running, in ascending order.
    static QList<int> tickingIntervals();

    void classBegin() override;
    void componentComplete() override;

signals:
    // Once on starting, so a view shows the right moment at once, then every interval.
    void step();
    void intervalChanged();
    void runningChanged();

private:
    void subscribe();
    void unsubscribe();

    int m_interval = 50;
    bool m_running = false;
    bool m_complete = true; // false only while QML still sets the initial properties
    QMetaObject::Connection m_subscription;
};
