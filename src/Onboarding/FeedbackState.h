#pragma once

#include <QObject>
#include <QString>

#include <optional>

class Defaults;
class FeedbackForm;

// What the feedback window hands a message to: the report it may carry, and the way out.
class FeedbackHandOff {
public:
    virtual ~FeedbackHandOff() = default;
    virtual QString report() = 0;
    // True when a compose service took the message (see Feedback::send).
    virtual bool send(const QString& subject, const QString& body, const std::optional<QString>& details) = 0;
};

// Which form the one feedback window shows. Whoever opens the window sets the kind first; the
// form's switcher sets it too. Not stored: every launch starts on Feedback.
class FeedbackState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
public:
    // In the switcher's order.
    enum class Kind { Bug,
                      Feedback,
                      Idea };
    Q_ENUM(Kind)

    explicit FeedbackState(FeedbackHandOff& handOff, Defaults& defaults, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    FeedbackHandOff& handOff() { return m_handOff; }
    // A window's own form, owned by the item that asks.
    Q_INVOKABLE FeedbackForm* newForm(QObject* owner);

    // The word of the switcher and of the mail's subject ("Bug"); exactly those three words read back.
    static QString raw(Kind kind);
    static std::optional<Kind> fromRaw(const QString& raw);
    static QString symbol(Kind kind);
    static QString prompt(Kind kind);
    static QString title(Kind kind);
    static QString sendTitle(Kind kind);

    // The views' way into the window (the settings' About page): the running app opens it as
    // its other entries do; elsewhere nothing listens.
    Q_INVOKABLE void requestOpen(bool bug) { emit openRequested(bug); }

signals:
    void kindChanged();
    void openRequested(bool bug);

private:
    FeedbackHandOff& m_handOff;
    Defaults& m_defaults;
    Kind m_kind = Kind::Feedback;
};
