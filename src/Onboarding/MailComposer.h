#pragma once

#include <QString>

#include <optional>

// The desktop's service that opens a new mail, addressed and with a file attached, in the user's
// mail app.
class MailComposer {
public:
    virtual ~MailComposer() = default;
    // Whether a compose service can take a message on this desktop.
    virtual bool available() const = 0;
    // Opens the message; false when the service refused it.
    virtual bool compose(const QString& recipient, const QString& subject, const QString& body,
                         const std::optional<QString>& attachment)
        = 0;

    // This desktop's service. Linux has none that takes an attachment, so a message always goes
    // through the clipboard and a mail link instead.
    static MailComposer& desktop();
};
