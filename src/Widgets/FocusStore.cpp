/*
 * Keeps time in two forms: whole seconds in m_remaining and m_elapsed while stopped, and a fixed
 * instant in m_end or m_startedAt while running. start() turns seconds into an instant, tick()
 * refreshes the seconds from it, and pause() stores the seconds and drops the instant. Phase
 * changes and resets build on pause(), so they begin from a stopped clock. Settings come in
 * through the setters or through followers of the stored defaults, and both end in the same reset
 * or noise update.
 */
#include "Widgets/FocusStore.h"

#include "Platform/Apps/ShortcutScripts.h"
#include "Platform/Media/SystemSound.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Support/Settings/FocusSettings.h"
#include "Widgets/NoiseGenerator.h"
#include "Widgets/NoiseOutput.h"
#include "Support/WorkPool.h"

#include <QPointer>

#include <cmath>

QDateTime FocusSystem::now() const { return QDateTime::currentDateTimeUtc(); }
QStringList FocusSystem::scripts() const { return ShortcutScripts::list(Paths::shortcuts()); }
void FocusSystem::runScript(const QString& name) { ShortcutScripts::run(Paths::shortcuts(), name); }
void FocusSystem::chime() { SystemSound::play(QStringLiteral("Glass")); }

namespace {

// Indexed by the value of Sound, so the order must match that enum; soundFromRaw casts the index
// back.
const QString soundWords[] = {QStringLiteral("Off"), QStringLiteral("White noise"), QStringLiteral("Pink noise"),
                              QStringLiteral("Brown noise")};

int secondsUntil(const QDateTime& end, const QDateTime& now)
{
    const qint64 ms = now.msecsTo(end);
    // Rounds up, so 1500 ms left shows as 2 seconds and zero appears only once the end is reached.
    // A passed end gives 0, not a negative count.
    return ms <= 0 ? 0 : int((ms + 999) / 1000);
}

// Rounds down: a stopwatch at 1999 ms has completed 1 second.
int secondsSince(const QDateTime& start, const QDateTime& now) { return int(start.msecsTo(now) / 1000); }

} // namespace

QString FocusStore::modeRaw(Mode mode)
{
    return mode == Mode::Stopwatch ? QStringLiteral("stopwatch") : QStringLiteral("timer");
}

QString FocusStore::soundRaw(Sound sound) { return soundWords[int(sound)]; }

FocusStore::Mode FocusStore::modeFromRaw(const QString& raw)
{
    return raw == QLatin1String("stopwatch") ? Mode::Stopwatch : Mode::Timer;
}

FocusStore::Sound FocusStore::soundFromRaw(const QString& raw)
{
    for (int i = 0; i < 4; ++i)
        if (raw == soundWords[i])
            return Sound(i);
    return Sound::Off;
}

FocusStore::FocusStore(Defaults& defaults, FocusSystem& system, NoiseOutput& output, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_system(system)
    , m_output(output)
{
    m_mode = modeFromRaw(defaults.get(Settings::focusMode));
    m_sound = soundFromRaw(defaults.get(Settings::focusSound));
    m_volume = defaults.get(Settings::focusVolume);
    m_startShortcut = defaults.get(Settings::focusStartShortcut);
    m_endShortcut = defaults.get(Settings::focusEndShortcut);
    m_output.setVolume(float(m_volume));
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &FocusStore::tick);
    // A choice another writer stored (a hand edit, another tool) is taken as if made here, and
    // not written back: a stored value the setting can't read stays in the file.
    m_defaults.follow(Settings::focusMode, this, [this] {
        const Mode mode = modeFromRaw(m_defaults.get(Settings::focusMode));
        // The setters update the member before they write the default, so a notice of the store's
        // own write finds nothing changed and stops here. Without this check such an echo would
        // reset the timer.
        if (mode == m_mode)
            return;
        m_mode = mode;
        emit settingsChanged();
        reset();
    });
    m_defaults.follow(Settings::focusSound, this, [this] {
        const Sound sound = soundFromRaw(m_defaults.get(Settings::focusSound));
        if (sound == m_sound)
            return;
        m_sound = sound;
        emit settingsChanged();
        updateNoise();
    });
    m_defaults.follow(Settings::focusVolume, this, [this] {
        const double volume = m_defaults.get(Settings::focusVolume);
        if (volume == m_volume)
            return;
        m_volume = volume;
        m_output.setVolume(float(volume));
        emit settingsChanged();
    });
    m_defaults.follow(Settings::focusStartShortcut, this, [this] {
        if (const QString name = m_defaults.get(Settings::focusStartShortcut); name != m_startShortcut) {
            m_startShortcut = name;
            emit settingsChanged();
        }
    });
    m_defaults.follow(Settings::focusEndShortcut, this, [this] {
        if (const QString name = m_defaults.get(Settings::focusEndShortcut); name != m_endShortcut) {
            m_endShortcut = name;
            emit settingsChanged();
        }
    });
}

FocusStore::~FocusStore() = default;

QStringList FocusStore::soundNames() const { return {std::begin(soundWords), std::end(soundWords)}; }

void FocusStore::setMode(Mode mode)
{
    const bool changed = mode != m_mode;
    // Changing the mode before reset() is fine because pause() looks at which instant is set, not
    // at the mode.
    m_mode = mode;
    m_defaults.set(Settings::focusMode, modeRaw(mode));
    if (changed)
        emit settingsChanged();
    reset();
}

void FocusStore::setFocusMinutes(int minutes)
{
    const bool changed = minutes != m_focusMinutes;
    m_focusMinutes = minutes;
    if (changed)
        emit settingsChanged();
    // A stopped focus phase starts over at the new length, even when paused halfway. A running one
    // keeps its end time, and only the total changes.
    if (!m_running && m_phase == Phase::Focus) {
        m_remaining = minutes * 60;
        m_bonus = 0;
    }
    emit stateChanged(); // total and progress follow the length in every case
}

void FocusStore::setSound(Sound sound)
{
    const bool changed = sound != m_sound;
    m_sound = sound;
    m_defaults.set(Settings::focusSound, soundRaw(sound));
    if (changed)
        emit settingsChanged();
    // Lets a new choice be heard at once during a running focus phase, and silences the output
    // when the choice is off.
    updateNoise();
}

void FocusStore::setVolume(double volume)
{
    const bool changed = volume != m_volume;
    m_volume = volume;
    m_defaults.set(Settings::focusVolume, volume);
    m_output.setVolume(float(volume));
    if (changed)
        emit settingsChanged();
}

void FocusStore::setStartShortcut(const QString& name)
{
    const bool changed = name != m_startShortcut;
    m_startShortcut = name;
    m_defaults.set(Settings::focusStartShortcut, name);
    if (changed)
        emit settingsChanged();
}

void FocusStore::setEndShortcut(const QString& name)
{
    const bool changed = name != m_endShortcut;
    m_endShortcut = name;
    m_defaults.set(Settings::focusEndShortcut, name);
    if (changed)
        emit settingsChanged();
}

// Counts completed focus phases, so advance() must raise the count before it asks for the length:
// after the 4th or 8th the break is 15 minutes, otherwise 5. The test for zero keeps 0 % 4 from
// counting as a long break.
int FocusStore::restSeconds() const { return m_completed > 0 && m_completed % 4 == 0 ? 900 : 300; }

int FocusStore::total() const { return m_phase == Phase::Rest ? restSeconds() : (m_focusMinutes + m_bonus) * 60; }

double FocusStore::progress() const
{
    // The dial goes round once an hour: 5400 seconds leave 1800, which is 0.5.
    if (m_mode == Mode::Stopwatch)
        return double(m_elapsed % 3600) / 3600.0;
    // At least 1 as divisor, so a length of zero minutes doesn't divide by zero.
    return 1.0 - double(m_remaining) / double(std::max(total(), 1));
}

void FocusStore::start()
{
    const QDateTime now = m_system.now();
    // Backdates the start by the time already counted: resuming at 90 seconds puts it 90 seconds
    // ago, so tick() needs no separate sum of earlier runs.
    if (m_mode == Mode::Stopwatch)
        m_startedAt = now.addSecs(-m_elapsed);
    else
        m_end = now.addSecs(m_remaining);
    m_running = true;
    // The flag outlives a pause, so resuming the same focus phase doesn't run the start script
    // again.
    if (m_phase == Phase::Focus && !m_sessionStarted) {
        m_sessionStarted = true;
        runShortcut(m_startShortcut);
    }
    m_timer.start();
    updateNoise();
    emit stateChanged();
}

void FocusStore::pause()
{
    const QDateTime now = m_system.now();
    // The seconds must be saved before the instants are cleared below. With no instant set both
    // are left alone, so pausing twice loses nothing.
    if (m_end)
        m_remaining = secondsUntil(*m_end, now);
    if (m_startedAt)
        m_elapsed = secondsSince(*m_startedAt, now);
    m_running = false;
    m_timer.stop();
    m_end.reset();
    m_startedAt.reset();
    updateNoise();
    emit stateChanged();
}

void FocusStore::tick()
{
    const QDateTime now = m_system.now();
    if (m_mode == Mode::Stopwatch) {
        if (m_startedAt) {
            m_elapsed = secondsSince(*m_startedAt, now);
            emit stateChanged();
        }
        return;
    }
    if (!m_end)
        return;
    m_remaining = secondsUntil(*m_end, now);
    emit stateChanged();
    if (m_remaining == 0) {
        m_system.chime();
        // Must come before advance(): pause() works out m_remaining from m_end and would overwrite
        // the new phase's length with 0. It also stops the noise, and the next phase waits for
        // start().
        pause();
        advance();
    }
}

void FocusStore::advance()
{
    if (m_phase == Phase::Rest) {
        m_phase = Phase::Focus;
    } else {
        // Skipping a focus phase counts it as completed too, even one that was never started; only
        // the end script depends on a started session.
        ++m_completed;
        m_phase = Phase::Rest;
        if (m_sessionStarted)
            runShortcut(m_endShortcut);
        m_sessionStarted = false;
    }
    m_bonus = 0;
    m_remaining = total();
    emit stateChanged();
}

void FocusStore::reset()
{
    pause();
    // During a break the session has already ended in advance(), so the end script doesn't run
    // twice. The phase and the completed count stay as they are.
    if (m_sessionStarted && m_phase == Phase::Focus)
        runShortcut(m_endShortcut);
    m_sessionStarted = false;
    m_bonus = 0;
    m_elapsed = 0;
    // Read after the bonus is cleared, since total() includes it: 25 minutes with 5 added go back
    // to 1500 seconds, not 1800.
    m_remaining = total();
    emit stateChanged();
}

void FocusStore::addFive()
{
    if (m_mode == Mode::Stopwatch)
        return;
    m_bonus += 5;
    // While running, the end must move as well, or the next tick would take the 300 seconds back.
    if (m_end)
        m_end = m_end->addSecs(300);
    m_remaining += 300;
    emit stateChanged();
}

void FocusStore::systemWillSleep()
{
    // Freezes the countdown, which follows the wall clock and would otherwise run out during
    // sleep. Nothing here starts it again on waking.
    if (m_running)
        pause();
}

void FocusStore::loadShortcuts()
{
    // The background job gets only the system pointer and doesn't touch the store's members; the
    // list is stored by the second callback.
    FocusSystem* system = &m_system;
    WorkPool::inBackground(
        this, [system] { return system->scripts(); }, [this](const QStringList& list) { setShortcutList(list); });
}

void FocusStore::setShortcutList(const QStringList& names)
{
    m_shortcuts = names;
    emit shortcutsChanged();
}

void FocusStore::runShortcut(const QString& name)
{
    if (!name.isEmpty())
        m_system.runScript(name);
}

// Brings the output in line with the running flag, the phase and the sound, so it can be called
// after any change to them. The kind is set even while the noise plays, which switches it without
// a restart.
void FocusStore::updateNoise()
{
    if (m_running && m_phase == Phase::Focus && m_sound != Sound::Off) {
        m_output.setKind(m_sound == Sound::White      ? NoiseGenerator::white
                             : m_sound == Sound::Pink ? NoiseGenerator::pink
                                                      : NoiseGenerator::brown);
        if (!m_output.isRunning())
            m_output.start();
    } else if (m_output.isRunning()) {
        m_output.pause();
    }
}

QString FocusStore::clockText(int seconds)
{
    if (seconds < 3600)
        return QString::asprintf("%02d:%02d", seconds / 60, seconds % 60);
    // 3725 seconds give "1:02:05".
    return QString::asprintf("%d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

bool FocusStore::dotLit(int index, int completed)
{
    // After 6 phases 6 % 4 is 2, so dots 0 and 1 are lit. After 4 the remainder is 0, and the
    // second test lights all four instead of none.
    return index < completed % 4 || (completed >= 1 && completed % 4 == 0);
}
