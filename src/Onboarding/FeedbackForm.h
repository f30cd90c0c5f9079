#pragma once

#include "Onboarding/FeedbackState.h"

#include <QObject>
#include <QPointer>
#include <QString>

// The feedback window's form: what was typed, whether the report goes along, and the one result
// line after Send. Each window gets its own from the state, so a window opened afresh starts
// empty except for the reply address last sent with.
class FeedbackForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(FeedbackState* state READ state WRITE setState NOTIFY stateChanged FINAL)
    Q_PROPERTY(FeedbackState::Kind kind READ kind WRITE setKind NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString prompt READ prompt NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString symbol READ symbol NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY kindChanged FINAL)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged FINAL)
    Q_PROPERTY(bool canSend READ canSend NOTIFY messageChanged FINAL)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged FINAL)
    Q_PROPERTY(bool includeDetails READ includeDetails WRITE setIncludeDetails NOTIFY includeDetailsChanged FINAL)
    Q_PROPERTY(bool showDetails READ showDetails WRITE setShowDetails NOTIFY showDetailsChanged FINAL)
    Q_PROPERTY(QString sent READ sent NOTIFY sentChanged FINAL)

public:
    // How long the window stays after a compose service took the message.
    static constexpr int closeDelayMs = 1200;

    explicit FeedbackForm(Defaults& defaults, QObject* parent = nullptr);

    FeedbackState* state() const { return m_state; }
    void setState(FeedbackState* state);

    FeedbackState::Kind kind() const;
    void setKind(FeedbackState::Kind kind);
    QString title() const { return FeedbackState::title(kind()); }
    QString prompt() const { return FeedbackState::prompt(kind()); }
    QString symbol() const { return FeedbackState::symbol(kind()); }
    QString sendTitle() const { return FeedbackState::sendTitle(kind()); }
    // The switcher's segment texts and icons.
    Q_INVOKABLE QString rawOf(FeedbackState::Kind kind) const { return FeedbackState::raw(kind); }
    Q_INVOKABLE QString symbolOf(FeedbackState::Kind kind) const { return FeedbackState::symbol(kind); }

    QString message() const { return m_message; }
    void setMessage(const QString& message);
    bool canSend() const { return !m_message.trimmed().isEmpty(); }
    QString email() const { return m_email; }
    void setEmail(const QString& email);
    bool includeDetails() const { return m_includeDetails; }
    void setIncludeDetails(bool on);
    bool showDetails() const { return m_showDetails; }
    void setShowDetails(bool on);
    QString sent() const { return m_sent; }

    // The report as it would go along now.
    Q_INVOKABLE QString report() const;
    // Stores the reply address as typed, composes and hands the message over, and shows the line
    // that says what happened.
    Q_INVOKABLE void send();
    Q_INVOKABLE void cancel() { emit closeRequested(); }

signals:
    void stateChanged();
    void kindChanged();
    void messageChanged();
    void emailChanged();
    void includeDetailsChanged();
    void showDetailsChanged();
    void sentChanged();
    void closeRequested();

private:
    void setSent(const QString& line);

    Defaults& m_defaults;
    QPointer<FeedbackState> m_state;
    QString m_message;
    QString m_email;
    bool m_includeDetails = true;
    bool m_showDetails = false;
    QString m_sent;
};
