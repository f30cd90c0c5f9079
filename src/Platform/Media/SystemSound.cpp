/*
 * Maps a sound name to a file of the freedesktop theme and plays it through the player that was
 * set, else through a command-line player. Both ways share one static state, whose missingSince
 * decides whether play tries at all. A failed command stamps it; a success or outputsChanged
 * clears it. A command's result comes later through the event loop, so play returns before it is
 * known.
 */
#include "Platform/Media/SystemSound.h"

#include "Support/Log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <optional>

namespace SystemSound {

namespace {

// Where nothing tells of an output that appears (a sound server started later), a sound tries
// again after this long.
constexpr qint64 retryMs = 10 * 60 * 1000;

struct State {
    Player player;
    std::function<qint64()> clock;
    std::optional<qint64> missingSince; // when an output was last found missing
};

State& state()
{
    static State s;
    return s;
}

qint64 nowMs()
{
    if (state().clock)
        return state().clock();
    // Starts at the first call, so readings count from there; only differences between two
    // readings are used.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

void missing(const QString& why)
{
    // Each failure stamps anew, so the wait counts from the latest one.
    state().missingSince = nowMs();
    Log::once(QStringLiteral("sound-output"), why + QStringLiteral(": sounds stay silent until an audio output appears"));
}

// The sound server's own players decode the theme's Ogg files; the first one present plays.
// Its lines are its own: read, never passed to the log, and the first one says why it failed.
void playWithCommand(const QString& file)
{
    for (const char* name : {"pw-play", "paplay", "ogg123"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (program.isEmpty())
            continue;
        QStringList args{file};
        // ogg123 prints track details unless -q silences it, and the first line of output is
        // quoted on failure.
        if (QLatin1String(name) == QLatin1String("ogg123"))
            args.prepend(QStringLiteral("-q"));
        auto* process = new QProcess(QCoreApplication::instance());
        // Players complain on stderr; merged, readAll below gets that too.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardInputFile(QProcess::nullDevice());
        const QString player = QString::fromLatin1(name);
        QObject::connect(process, &QProcess::finished, process, [process, player](int code, QProcess::ExitStatus status) {
            const QString said = QString::fromLocal8Bit(process->readAll()).section(u'\n', 0, 0).trimmed();
            // If paplay exits with 1 after printing "Connection refused", the reason reads "paplay
            // could not play (Connection refused)".
            if (status != QProcess::NormalExit || code != 0)
                missing(player + QStringLiteral(" could not play") + (said.isEmpty() ? QString() : QStringLiteral(" (") + said + u')'));
            else
                state().missingSince.reset();
            process->deleteLater();
        });
        // QProcess emits no finished signal after FailedToStart, so the process is deleted here; a
        // crash does reach the handler above.
        QObject::connect(process, &QProcess::errorOccurred, process, [process, player](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            missing(player + QStringLiteral(" could not start"));
            process->deleteLater();
        });
        process->start(program, args);
        return;
    }
    missing(QStringLiteral("no sound player is installed (pw-play, paplay or ogg123)"));
}

} // namespace

void setPlayer(Player p) { state().player = std::move(p); }

void setClock(std::function<qint64()> clock) { state().clock = std::move(clock); }

void outputsChanged() { state().missingSince.reset(); }

bool outputMissing() { return state().missingSince.has_value(); }

QString themeFile(const QString& name)
{
    static const QString folder = QStringLiteral("/usr/share/sounds/freedesktop/stereo/");
    if (name == QLatin1String("Tink"))
        return folder + QStringLiteral("message.oga");
    if (name == QLatin1String("Glass"))
        return folder + QStringLiteral("complete.oga");
    return {};
}

void play(const QString& name)
{
    const QString file = themeFile(name);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    // With a stamp of 60000, sounds are skipped until the clock reads 660000, when the difference
    // is no longer below retryMs.
    if (const auto since = state().missingSince; since && nowMs() - *since < retryMs)
        return;
    // Outcomes noOutput and failed both go on to the command-line players.
    if (state().player && state().player(file) == Outcome::played) {
        state().missingSince.reset();
        return;
    }
    playWithCommand(file);
}

} // namespace SystemSound
