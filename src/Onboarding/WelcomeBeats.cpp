/*
 * Steps a counter through five beats and turns each into a stage and a file flag for the miniature
 * notch. The one-shot first timer and the repeating loop timer both call advance(), and beat 3
 * also starts two short follow-ups. Each change goes through set(), which stores stage and flag
 * before it signals.
 */
#include "Onboarding/WelcomeBeats.h"

#include "Notch/NotchTab.h"

#include <QMap>

using Stage = MiniNotchStages::Stage;

WelcomeBeats::WelcomeBeats(QObject* parent)
    : QObject(parent)
{
    m_loop.setInterval(kLoopMs);
    m_loop.setTimerType(Qt::PreciseTimer);
    connect(&m_loop, &QTimer::timeout, this, &WelcomeBeats::advance);
    // The delayed steps are timers this object owns: they die with it, and stop with it.
    for (auto [timer, ms] : {std::pair{&m_first, kFirstMs}, {&m_land, kLandMs}, {&m_drop, kDropMs}}) {
        timer->setSingleShot(true);
        timer->setInterval(ms);
    }
    connect(&m_first, &QTimer::timeout, this, &WelcomeBeats::advance);
    connect(&m_land, &QTimer::timeout, this, [this] { set(m_stage, true); });
    connect(&m_drop, &QTimer::timeout, this, [this] { set(Stage::Drop, m_fileLanded); });
}

void WelcomeBeats::setRunning(bool on)
{
    if (m_running == on)
        return;
    m_running = on;
    if (on) {
        // Both count from now: beats fall at 600, 2300 and 4600 ms, so the first gap is 1700 ms
        // and later ones 2300.
        m_first.start();
        m_loop.start();
    } else {
        for (QTimer* timer : {&m_loop, &m_first, &m_land, &m_drop})
            timer->stop();
    }
    emit runningChanged();
}

QString WelcomeBeats::caption(Stage stage)
{
    switch (stage) {
    case Stage::Idle:
        return QStringLiteral("Lives in your notch");
    case Stage::Music:
        return QStringLiteral("Shows what's playing");
    case Stage::Open:
    case Stage::Opened:
        return QStringLiteral("Opens when you point at it");
    case Stage::Drop:
        return QStringLiteral("Drop files to convert them");
    case Stage::Alert:
        return QStringLiteral("Taps you when it matters");
    }
    return {};
}

QStringList WelcomeBeats::tabs()
{
    // Each tab's record says whether the page shows it, and where.
    QMap<int, QString> placed;
    // The map sorts by place, so values() comes out in page order; a repeated place keeps the
    // later tab.
    for (const NotchTab& tab : NotchTab::builtIns())
        if (tab.record()->welcomePlace >= 0)
            placed.insert(tab.record()->welcomePlace, tab.key());
    return placed.values();
}

void WelcomeBeats::advance()
{
    // The counter starts at 0, so the first call shows beat 1; Idle, beat 0, comes round after
    // beat 4.
    m_beat = (m_beat + 1) % 5;
    switch (m_beat) {
    case 1:
        set(Stage::Music, m_fileLanded);
        break;
    case 2:
        set(Stage::Open, m_fileLanded);
        break;
    case 3:
        set(Stage::Open, false);
        // The flag has just been cleared; it is set again after 50 ms and the stage moves to Drop
        // after 550 ms, both before the loop's next beat.
        m_land.start();
        m_drop.start();
        break;
    case 4:
        set(Stage::Alert, m_fileLanded);
        break;
    default:
        set(Stage::Idle, m_fileLanded);
        break;
    }
}

void WelcomeBeats::set(Stage stage, bool fileLanded)
{
    m_stage = stage;
    m_fileLanded = fileLanded;
    emit changed();
}
