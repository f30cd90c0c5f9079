#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <optional>

class Defaults;
class NoiseOutput;

// What the focus timer needs from the system: the wall clock, the user's scripts and the chime.
// The defaults are the real ones; tests override them.
class FocusSystem {
public:
    virtual ~FocusSystem() = default;
    virtual QDateTime now() const;
    // The names of the user's scripts; called off the main thread.
    virtual QStringList scripts() const;
    virtual void runScript(const QString& name);
    // "Glass", at the end of a phase.
    virtual void chime();
};

// The focus timer of the Focus tab: a countdown of focus phases and breaks (a long break after
// every fourth focus phase) or a stopwatch, background noise while a focus phase runs, and the
// user's scripts at the start and end of a focus session. Lives on the main thread. The shown
// values are always worked out from the wall clock, so the half-second tick only refreshes them.
//
// Assigning mode, focusMinutes, sound or volume runs its handler every time, also with the value
// already held (the tab relies on that: tapping the selected mode resets).
class FocusStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(int remaining READ remaining NOTIFY stateChanged)
    Q_PROPERTY(int elapsed READ elapsed NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(int completed READ completed NOTIFY stateChanged)
    Q_PROPERTY(int bonus READ bonus NOTIFY stateChanged)
    Q_PROPERTY(int total READ total NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY settingsChanged)
    Q_PROPERTY(int focusMinutes READ focusMinutes WRITE setFocusMinutes NOTIFY settingsChanged)
    Q_PROPERTY(Sound sound READ sound WRITE setSound NOTIFY settingsChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY settingsChanged)
    Q_PROPERTY(QString startShortcut READ startShortcut WRITE setStartShortcut NOTIFY settingsChanged)
    Q_PROPERTY(QString endShortcut READ endShortcut WRITE setEndShortcut NOTIFY settingsChanged)
    Q_PROPERTY(QStringList shortcuts READ shortcuts NOTIFY shortcutsChanged)
    Q_PROPERTY(QStringList soundNames READ soundNames CONSTANT)

public:
    enum class Mode { Timer,
                      Stopwatch };
    Q_ENUM(Mode)
    enum class Sound { Off,
                       White,
                       Pink,
                       Brown };
    Q_ENUM(Sound)
    enum class Phase { Focus,
                       Rest };
    Q_ENUM(Phase)

    // The persisted words: "timer"/"stopwatch"; "Off", "White noise", "Pink noise", "Brown noise".
    static QString modeRaw(Mode mode);
    static QString soundRaw(Sound sound);
    static Mode modeFromRaw(const QString& raw); // anything but "stopwatch": timer
    static Sound soundFromRaw(const QString& raw); // anything unknown: off

    // `system` and `output` outlive the store. Nothing runs until start().
    FocusStore(Defaults& defaults, FocusSystem& system, NoiseOutput& output, QObject* parent = nullptr);
    ~FocusStore() override;

    Phase phase() const { return m_phase; }
    int remaining() const { return m_remaining; }
    int elapsed() const { return m_elapsed; }
    bool running() const { return m_running; }
    int completed() const { return m_completed; }
    int bonus() const { return m_bonus; }
    Mode mode() const { return m_mode; }
    int focusMinutes() const { return m_focusMinutes; }
    Sound sound() const { return m_sound; }
    double volume() const { return m_volume; }
    QString startShortcut() const { return m_startShortcut; }
    QString endShortcut() const { return m_endShortcut; }
    QStringList shortcuts() const { return m_shortcuts; }
    QStringList soundNames() const;

    void setMode(Mode mode);
    void setFocusMinutes(int minutes);
    void setSound(Sound sound);
    void setVolume(double volume);
    void setStartShortcut(const QString& name);
    void setEndShortcut(const QString& name);

    // The length of the current phase, in seconds.
    int total() const;
    // How far the phase (or the stopwatch's hour) has gone; not clamped.
    double progress() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void addFive();
    // To the other phase, without starting it (the Skip button pauses first).
    Q_INVOKABLE void advance();
    // Fills `shortcuts` in the background.
    Q_INVOKABLE void loadShortcuts();
    // Refreshes the shown values from the clock; ends a countdown that reached zero.
    void tick();

    // The dial's text: "MM:SS" below an hour, "H:MM:SS" from an hour on.
    Q_INVOKABLE static QString clockText(int seconds);
    // Whether session dot `index` (0 to 3) is lit after `completed` focus phases.
    Q_INVOKABLE static bool dotLit(int index, int completed);

public slots:
    // The computer is about to sleep.
    void systemWillSleep();

signals:
    void stateChanged();
    void settingsChanged();
    void shortcutsChanged();

private:
    int restSeconds() const;
    void updateNoise();
    void runShortcut(const QString& name);
    void setShortcutList(const QStringList& names);

    Defaults& m_defaults;
    FocusSystem& m_system;
    NoiseOutput& m_output;
    QTimer m_timer;

    Phase m_phase = Phase::Focus;
    int m_remaining = 1500;
    int m_elapsed = 0;
    bool m_running = false;
    int m_completed = 0;
    int m_bonus = 0;
    Mode m_mode = Mode::Timer;
    int m_focusMinutes = 25;
    Sound m_sound = Sound::Off;
    double m_volume = 0.4;
    QString m_startShortcut;
    QString m_endShortcut;
    QStringList m_shortcuts;

    std::optional<QDateTime> m_end;
    std::optional<QDateTime> m_startedAt;
    bool m_sessionStarted = false;
};
