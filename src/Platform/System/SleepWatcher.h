#pragma once

#include <QDBusConnection>
#include <QObject>

// The moment before the computer sleeps: logind's PrepareForSleep(true) on the system bus. Only
// the signal of the bus name org.freedesktop.login1 counts; another sender's copy is ignored.
class SleepWatcher final : public QObject {
    Q_OBJECT
public:
    // On the system bus; a test hands a private bus standing in for it.
    explicit SleepWatcher(QObject* parent = nullptr);
    explicit SleepWatcher(const QDBusConnection& bus, QObject* parent = nullptr);

signals:
    void aboutToSleep();

private slots:
    void prepareForSleep(bool start);
};
