#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// The step of the views that move on their own (spinner, pulse, equalizer, working shimmer).
// A QML Timer rides the animation driver, which wakes the event loop about 60 times a second
// whatever its interval; this clock wakes it only when a step is due. All running clocks share
// one timer at the shortest interval among them, so they step in the same wake and one frame
// draws them all (two timers out of phase would each ask for their own frames); a clock with a
// longer interval steps on the tick nearest its own pace. The timer runs only while a clock runs.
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

    // The shared timer's interval while it runs, else 0.
    static int tickInterval();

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
    static void tick();

    int m_interval = 50;
    bool m_running = false;
    bool m_complete = true; // false only while QML still sets the initial properties
    bool m_subscribed = false;
    qint64 m_lastStepMs = 0;
};
