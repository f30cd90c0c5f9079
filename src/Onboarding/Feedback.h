#pragma once

#include "Onboarding/FeedbackState.h"

#include <QString>

#include <optional>

class MailComposer;

// A message from the feedback form on its way to the maker, by e-mail.
namespace Feedback {

inline constexpr QLatin1StringView supportAddress{"support@halvane.io"};
inline constexpr int linkBodyLength = 1500; // user-perceived characters of the body in a mail link
inline constexpr QLatin1StringView detailsFileName{"Halvane details.txt"};

// "Halvane <Kind>: " + the first non-empty line of the message, as typed, cut to 60 characters.
QString subject(FeedbackState::Kind kind, const QString& message);
// The trimmed message, then "\n\nReply to: " and the address as typed when that isn't empty.
QString body(const QString& message, const QString& email);

// The "mailto:" link to the support address: the subject and the body's first 1,500 characters,
// every byte but the unreserved ones percent-encoded, line breaks as CRLF. User text can never
// add a field of its own ("&cc=…").
QByteArray mailLink(const QString& subject, const QString& body);
// What goes on the clipboard: the body, then the details after a "---" line.
QString clipboardText(const QString& body, const std::optional<QString>& details);

// Hands the message to the compose service, the details attached; true when it took it.
// Otherwise the clipboard gets the message and the details, a mail link opens the user's mail
// app, and the result is false.
bool send(const QString& subject, const QString& body, const std::optional<QString>& details,
          MailComposer& composer);

} // namespace Feedback

// The hand-off where no app runs (renders, tests): the report has the machine's lines only.
class MachineHandOff final : public FeedbackHandOff {
public:
    QString report() override;
    bool send(const QString& subject, const QString& body, const std::optional<QString>& details) override;
};
