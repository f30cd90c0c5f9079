#pragma once

#include <QObject>

class QSocketNotifier;

// Quits the application cleanly on SIGTERM and SIGINT: the handler only writes a byte to a
// pipe, and the event loop does the quitting, so the usual shutdown (pid file removal) runs.
// Until the event loop first turns (the start, while the stores load) nothing would read the byte
// before the start is done: the handler then removes the pid file itself and ends the process at
// once, with the clean quit's status.
class SignalQuit final : public QObject {
    Q_OBJECT

public:
    explicit SignalQuit(QObject* parent = nullptr);
    ~SignalQuit() override;

private:
    void onSignal();

    QSocketNotifier* m_notifier = nullptr;
};
