#pragma once

#include "Custom/CommandRunner.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <sys/types.h>

class QSocketNotifier;

// One child process of a widget run: started in its own session and process group, its two
// output streams read as they arrive (each capped), stopped as a group at the deadline. It
// deletes itself once the result is delivered (a timed-out group first gets its SIGKILL).
//
// The child is made as a vfork would: the app's page tables are never copied, so a start costs
// the same however large the app has grown. Its end is seen through a pidfd, its output through
// non-blocking pipes read at its end (or as they fill, once it has run for a moment), all on the
// event loop.
class ScriptProcess final : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const CommandRunner::Timed&)>;

    ScriptProcess(QObject* context, QElapsedTimer started, Done done);
    ~ScriptProcess() override;

    // Starts `program` (an absolute path, run as it stands: no shell, no PATH search) with
    // `arguments` and `environment` ("NAME=value" entries, nothing else); the outcome arrives
    // through `done`.
    void start(const QString& program, const QStringList& arguments, const QString& workingDir,
               QList<QByteArray> environment, double timeout);

    // The app's own environment as `start` takes it.
    static QList<QByteArray> inheritedEnvironment();

    // Delivers a failure that happened before any process started.
    void failEarly(const QString& message);

private:
    struct Stream {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        QByteArray bytes;
        bool capped = false;
    };

    // How long a run may go before its pipes are read as they fill rather than at its end: a
    // moment where the pipes hold no more than the system's default, a second where they hold
    // the whole output a run keeps.
    static constexpr int StreamWatchMs = 200;
    static constexpr int RoomyStreamWatchMs = 1000;

    void watchStream(Stream& stream);
    void readStream(Stream& stream);
    void closeStream(Stream& stream);
    bool reap(bool block);
    void onExited();
    void onDeadline();
    void signalGroup(int signal);
    void deliver(const CommandRunner::Result& result, const QString& stderrText, std::optional<int> exitCode);

    QPointer<QObject> m_context;
    QElapsedTimer m_started;
    Done m_done;
    QTimer m_deadline;
    QTimer m_streamWatch;
    QTimer m_exitPoll; // only where the kernel has no pidfd
    Stream m_out;
    Stream m_err;
    int m_pidfd = -1;
    QSocketNotifier* m_exitNotifier = nullptr;
    pid_t m_pid = 0;
    int m_status = 0;
    bool m_exited = false;
    double m_timeout = 0;
    bool m_timedOut = false;
    bool m_killed = false;
    bool m_delivered = false;
};
