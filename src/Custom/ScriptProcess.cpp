#include "Custom/ScriptProcess.h"

#include "Support/Fmt.h"

#include <QStringDecoder>

#include <climits>
#include <cmath>
#include <csignal>
#include <unistd.h>

namespace {

// Appends at most what the cap still allows; the rest of the chunk is dropped.
void appendCapped(QByteArray& buffer, const QByteArray& chunk, bool& capped)
{
    const qsizetype room = CommandRunner::OutputCap - buffer.size();
    if (chunk.size() <= room) {
        buffer.append(chunk);
        return;
    }
    buffer.append(chunk.left(std::max<qsizetype>(room, 0)));
    capped = true;
}

// A cut at the cap may split a UTF-8 sequence; drop its incomplete tail.
void dropPartialSequence(QByteArray& bytes)
{
    for (qsizetype back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const auto c = uchar(bytes.at(bytes.size() - back));
        if ((c & 0xC0) == 0x80)
            continue; // continuation byte: look further back for the lead byte
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3
            : c >= 0xC0                                    ? 2
                                                           : 1;
        if (length > back)
            bytes.chop(back);
        return;
    }
}

// Output that isn't valid UTF-8 counts as empty, never as silently replaced text.
QString decodeStrict(QByteArray bytes, bool capped)
{
    if (capped)
        dropPartialSequence(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    return text;
}

int deadlineMs(double timeout)
{
    if (!(timeout > 0)) // zero, negative and not-a-number: at once
        return 0;
    const double ms = std::ceil(timeout * 1000.0);
    return ms >= double(INT_MAX) ? INT_MAX : int(ms);
}

} // namespace

ScriptProcess::ScriptProcess(QObject* context, QElapsedTimer started, Done done)
    : m_context(context)
    , m_started(started)
    , m_done(std::move(done))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &ScriptProcess::onDeadline);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ScriptProcess::readOutput);
    connect(&m_process, &QProcess::readyReadStandardError, this, &ScriptProcess::readError);
    connect(&m_process, &QProcess::finished, this, &ScriptProcess::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &ScriptProcess::onError);
}

ScriptProcess::~ScriptProcess()
{
    // Destroyed with a child still running (the app quits): end its whole group.
    if (m_process.state() != QProcess::NotRunning) {
        signalGroup(SIGKILL);
        m_process.waitForFinished(1000);
    }
}

void ScriptProcess::start(const QString& program, const QStringList& arguments, const QString& workingDir,
                          const QProcessEnvironment& environment, double timeout)
{
    m_timeout = timeout;
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.setWorkingDirectory(workingDir);
    m_process.setProcessEnvironment(environment);
    m_process.setStandardInputFile(QProcess::nullDevice());
    // Its own session and process group, so a time-out reaches everything it started.
    m_process.setChildProcessModifier([] { ::setsid(); });
    m_process.start(QIODevice::ReadOnly);
    m_pid = m_process.processId();
    if (m_pid > 0)
        m_deadline.start(deadlineMs(timeout));
}

void ScriptProcess::failEarly(const QString& message)
{
    // Results always arrive from the event loop, never inside the caller's own call.
    QMetaObject::invokeMethod(
        this, [this, message] { deliver(CommandRunner::Result::failure(message), {}, std::nullopt); },
        Qt::QueuedConnection);
}

void ScriptProcess::readOutput()
{
    appendCapped(m_out, m_process.readAllStandardOutput(), m_outCapped);
}

void ScriptProcess::readError()
{
    appendCapped(m_err, m_process.readAllStandardError(), m_errCapped);
}

void ScriptProcess::signalGroup(int signal)
{
    if (m_pid > 0)
        ::kill(pid_t(-m_pid), signal);
}

void ScriptProcess::onDeadline()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_timedOut = true;
    signalGroup(SIGTERM);
    // Whatever ignores the request is killed a second later, the leader included.
    QTimer::singleShot(1000, this, [this] {
        signalGroup(SIGKILL);
        m_killed = true;
        if (m_delivered)
            deleteLater();
    });
}

void ScriptProcess::onError(QProcess::ProcessError error)
{
    if (error == QProcess::FailedToStart)
        failEarly(QStringLiteral("Couldn't start: %1").arg(m_process.errorString()));
}

void ScriptProcess::onFinished(int exitCode, QProcess::ExitStatus status)
{
    m_deadline.stop();
    readOutput();
    readError();
    const QString err = decodeStrict(m_err, m_errCapped);
    if (m_timedOut) {
        deliver(CommandRunner::Result::failure(CommandRunner::timedOutMessage(m_timeout)), err, std::nullopt);
        return;
    }
    // A child ended by a signal reports the signal's number.
    const int code = exitCode;
    Q_UNUSED(status);
    if (code != 0) {
        const QString trimmed = err.trimmed();
        QString message = QStringLiteral("Exited %1").arg(code);
        if (!trimmed.isEmpty())
            message += QStringLiteral(": ") + Fmt::prefix(trimmed, 300);
        deliver(CommandRunner::Result::failure(message), trimmed, code);
        return;
    }
    deliver(CommandRunner::Result::success(decodeStrict(m_out, m_outCapped)), err, 0);
}

void ScriptProcess::deliver(const CommandRunner::Result& result, const QString& stderrText, std::optional<int> exitCode)
{
    if (m_delivered)
        return;
    m_delivered = true;
    CommandRunner::Timed timed{result, stderrText, double(m_started.nsecsElapsed()) / 1e9, exitCode};
    if (m_context && m_done)
        m_done(timed);
    if (!m_timedOut || m_killed)
        deleteLater(); // a timed-out run waits for its SIGKILL timer
}
