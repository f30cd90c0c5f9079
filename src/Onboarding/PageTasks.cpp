/*
 * Watches for the user doing what a welcome page asks, and marks it done once. TryTasks follows
 * the notch model's mode, and SearchTasks follows the command bar and the answers reported to it.
 * Both keep the last state seen, so only a move from closed to open counts. A finished task sets
 * its flag, emits its signals and plays a sound.
 */
#include "Onboarding/PageTasks.h"

#include "Command/CommandStore.h"
#include "Notch/NotchModel.h"
#include "Onboarding/OnboardingSession.h"
#include "Platform/Media/SystemSound.h"

namespace {

void playTick() { SystemSound::play(QStringLiteral("Glass")); }

} // namespace

TryTasks::TryTasks(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(kPointerMs);
    connect(&m_timer, &QTimer::timeout, this, &TryTasks::flipPointer);
}

void TryTasks::setSession(OnboardingSession* session)
{
    if (m_session == session)
        return;
    // Dropped first, so the previous session's model can't report into the new baseline.
    disconnect(m_watch);
    m_session = session;
    if (session) {
        // The mode found on arrival is the baseline, not a change.
        m_expanded = session->model().expanded();
        m_watch = connect(&session->model(), &NotchModel::modeChanged, this, &TryTasks::modeChanged);
    }
    emit sessionChanged();
}

void TryTasks::setRunning(bool on)
{
    if (on == running())
        return;
    on ? m_timer.start() : m_timer.stop();
    emit runningChanged();
}

void TryTasks::flipPointer()
{
    // The pointer rests where it is once the notch has been opened, even if the timer runs on.
    if (m_opened)
        return;
    m_pointer = !m_pointer;
    emit pointerChanged();
}

void TryTasks::modeChanged()
{
    const bool expanded = m_session && m_session->model().expanded();
    // A mode change that leaves the notch expanded, or leaves it closed, is no news.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    if (!expanded || m_opened)
        return;
    m_opened = true;
    emit openedChanged();
    emit ticked();
    playTick();
}

SearchTasks::SearchTasks(QObject* parent)
    : QObject(parent)
{
}

void SearchTasks::setSession(OnboardingSession* session)
{
    if (m_session == session)
        return;
    disconnect(m_watch);
    m_session = session;
    // The command bar is looked up here to connect to it, so the session needs it set beforehand.
    if (CommandStore* command = session ? session->command() : nullptr) {
        // A bar already open on arrival doesn't count; it has to close and open again.
        m_barOpen = command->isOpen();
        m_watch = connect(command, &CommandStore::isOpenChanged, this, &SearchTasks::openChanged);
    }
    emit sessionChanged();
}

void SearchTasks::openChanged()
{
    CommandStore* command = m_session ? m_session->command() : nullptr;
    const bool open = command && command->isOpen();
    if (open == m_barOpen)
        return;
    m_barOpen = open;
    if (!open || m_opened)
        return;
    m_opened = true;
    emit changed();
    emit ticked();
    playTick();
}

void SearchTasks::answerShown(const QString& title)
{
    // An empty title or the "…" placeholder is no answer yet: "…" followed by "36" completes the
    // task at "36".
    if (title.isEmpty() || title == QStringLiteral("…") || m_answered)
        return;
    m_answered = true;
    emit changed();
    emit ticked();
    playTick();
}
