/*
 * Holds one form's typed text and options, while the kind stays in the attached FeedbackState and
 * is read from there. send() builds the subject and body, passes them to the state's hand-off, and
 * lets the returned flag decide the result line and whether the window closes by itself.
 */
#include "Onboarding/FeedbackForm.h"

#include "Onboarding/Feedback.h"
#include "Support/Defaults.h"
#include "Support/Settings/OnboardingSettings.h"

#include <QTimer>

FeedbackForm::FeedbackForm(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_email(defaults.get(Settings::feedbackEmail))
{
}

void FeedbackForm::setState(FeedbackState* state)
{
    if (m_state == state)
        return;
    // Without this, a kind change in the former state would still clear this form's result line.
    if (m_state)
        disconnect(m_state, nullptr, this, nullptr);
    m_state = state;
    if (m_state)
        connect(m_state, &FeedbackState::kindChanged, this, [this] {
            // The result line belongs to the message sent under the previous kind, so it goes when
            // the kind changes.
            setSent({});
            emit kindChanged();
        });
    emit stateChanged();
    // The title, prompt, symbol and send title derive from the state's kind, so their bindings
    // must be read again with a new state.
    emit kindChanged();
}

FeedbackState::Kind FeedbackForm::kind() const { return m_state ? m_state->kind() : FeedbackState::Kind::Feedback; }

void FeedbackForm::setKind(FeedbackState::Kind kind)
{
    if (m_state)
        m_state->setKind(kind);
}

void FeedbackForm::setMessage(const QString& message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

void FeedbackForm::setEmail(const QString& email)
{
    if (m_email == email)
        return;
    m_email = email;
    emit emailChanged();
}

void FeedbackForm::setIncludeDetails(bool on)
{
    if (m_includeDetails == on)
        return;
    m_includeDetails = on;
    emit includeDetailsChanged();
}

void FeedbackForm::setShowDetails(bool on)
{
    if (m_showDetails == on)
        return;
    m_showDetails = on;
    emit showDetailsChanged();
}

void FeedbackForm::setSent(const QString& line)
{
    if (m_sent == line)
        return;
    m_sent = line;
    emit sentChanged();
}

QString FeedbackForm::report() const { return m_state ? m_state->handOff().report() : QString(); }

void FeedbackForm::send()
{
    // Views can call this directly, so the conditions are checked here as well; a message of
    // spaces alone is not sent.
    if (!m_state || !canSend())
        return;
    // Saved before the hand-off, so the address is kept whatever the outcome and the constructor
    // of the next form finds it.
    m_defaults.set(Settings::feedbackEmail, m_email);
    const std::optional<QString> details = m_includeDetails ? std::optional(report()) : std::nullopt;
    const bool composed = m_state->handOff().send(Feedback::subject(kind(), m_message),
                                                  Feedback::body(m_message, m_email), details);
    // The window stays open on this path, with the typed text still in it.
    if (!composed) {
        setSent(QStringLiteral("Report copied. Paste it into the email that just opened."));
        return;
    }
    setSent(QStringLiteral("Opened in your mail app. Press Send there."));
    // The form lives and dies with its window, so a window opened afresh meanwhile stays.
    QTimer::singleShot(closeDelayMs, this, [this] { emit closeRequested(); });
}
