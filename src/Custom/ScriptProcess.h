#pragma once

#include "Custom/CommandRunner.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QTimer>

// One child process of a widget run: started in its own process group, its two output
// streams read as they arrive (each capped), stopped as a group at the deadline. It deletes
// itself once the result is delivered (a timed-out group first gets its SIGKILL).
class ScriptProcess final : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const CommandRunner::Timed&)>;

    ScriptProcess(QObject* context, QElapsedTimer started, Done done);
    ~ScriptProcess() override;

    // Starts `program` with `arguments`; the outcome arrives through `done`.
    void start(const QString& program, const QStringList& arguments, const QString& workingDir,
               const QProcessEnvironment& environment, double timeout);

    // Delivers a failure that happened before any process started.
    void failEarly(const QString& message);

private:
    void readOutput();
    void readError();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void onDeadline();
    void signalGroup(int signal);
    void deliver(const CommandRunner::Result& result, const QString& stderrText, std::optional<int> exitCode);

    QPointer<QObject> m_context;
    QElapsedTimer m_started;
    Done m_done;
    QProcess m_process;
    QTimer m_deadline;
    QByteArray m_out;
    QByteArray m_err;
    bool m_outCapped = false;
    bool m_errCapped = false;
    qint64 m_pid = 0;
    double m_timeout = 0;
    bool m_timedOut = false;
    bool m_killed = false;
    bool m_delivered = false;
};
