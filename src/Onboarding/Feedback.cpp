/*
 * Composes the parts of a feedback message and delivers them by one of two routes. send() offers
 * the message to the compose service first, with the details as a file; if the service is
 * unavailable or declines, the text goes to the clipboard and a mail link is opened. The link's
 * body is cut short and has no details, which is why the clipboard gets the full text.
 */
#include "Onboarding/Feedback.h"

#include "Onboarding/Diagnostics.h"
#include "Onboarding/MailComposer.h"
#include "Support/AtomicFile.h"
#include "Support/Fmt.h"
#include "Support/Log.h"
#include "Support/Paths.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>

namespace Feedback {

namespace {

// Plain ASCII ranges, independent of the locale. The bytes of a multi-byte UTF-8 character are all
// 0x80 or above, so they fail every test and get escaped.
bool unreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

// Built by hand: a query builder leaves "&", "=" and "+" alone in a value, which would let the
// text end its own field and start another.
QByteArray encoded(const QString& text)
{
    // CRLF is first reduced to LF so that the second replacement can't double the CR: both "a\nb"
    // and "a\r\nb" end up as "a%0D%0Ab".
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : lines.toUtf8()) {
        if (unreserved(c)) {
            out += c;
        } else {
            // Where char is signed, bytes from 0x80 up are negative and would index outside the
            // table. "é" is C3 A9 in UTF-8 and becomes "%C3%A9".
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

// The details file exists only for a compose service to attach: 0600 in our own scratch folder,
// where no one else can plant a link. Nothing when it couldn't be written.
std::optional<QString> writeDetails(const QString& details)
{
    Paths::ensureTmp();
    const QString path = QDir(Paths::tmp()).filePath(QString(detailsFileName));
    if (!AtomicFile::write(path, details.toUtf8(), 0600))
        return std::nullopt;
    return path;
}

} // namespace

QString subject(FeedbackState::Kind kind, const QString& message)
{
    // Stays empty when the message has no non-empty line, and the subject then ends after the
    // colon. For a Bug, "\nCrash on start" gives "Halvane Bug: Crash on start".
    QString first;
    for (const QString& line : message.split(QLatin1Char('\n')))
        if (!line.isEmpty()) {
            first = line;
            break;
        }
    return QStringLiteral("Halvane ") + FeedbackState::raw(kind) + QStringLiteral(": ") + Fmt::prefix(first, 60);
}

QString body(const QString& message, const QString& email)
{
    QString out = message.trimmed();
    if (!email.isEmpty())
        out += QStringLiteral("\n\nReply to: ") + email;
    return out;
}

QByteArray mailLink(const QString& subject, const QString& body)
{
    // The body is cut before it is encoded, so the cut can't split a percent escape; the encoded
    // text may be much longer than linkBodyLength.
    return QByteArray("mailto:") + QString(supportAddress).toUtf8() + "?subject=" + encoded(subject) + "&body="
        + encoded(Fmt::prefix(body, linkBodyLength));
}

QString clipboardText(const QString& body, const std::optional<QString>& details)
{
    return details ? body + QStringLiteral("\n\n---\n") + *details : body;
}

bool send(const QString& subject, const QString& body, const std::optional<QString>& details, MailComposer& composer)
{
    if (composer.available()) {
        // When the file can't be written, the message is still offered, without an attachment.
        const std::optional<QString> file = details ? writeDetails(*details) : std::nullopt;
        if (composer.compose(QString(supportAddress), subject, body, file))
            return true;
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->clipboard()->setText(clipboardText(body, details), QClipboard::Clipboard);
    // The link is already percent-encoded, so it is parsed as encoded bytes. Strict mode makes a
    // malformed link invalid instead of mending it.
    const QUrl link = QUrl::fromEncoded(mailLink(subject, body), QUrl::StrictMode);
    if (!link.isValid() || !QDesktopServices::openUrl(link))
        Log::line(QStringLiteral("couldn't open a mail link for the feedback; the message is on the clipboard"));
    // False even when the mail link opened: the result tells whether the compose service took the
    // message, and FeedbackForm::send() picks its result line by it.
    return false;
}

} // namespace Feedback

QString MachineHandOff::report()
{
    // If nothing called launchedAt() before, this call fixes the launch time and the report says 0
    // min.
    return Diagnostics::report(SystemInfo::current(), std::nullopt, Diagnostics::launchedAt(),
                               QDateTime::currentDateTime());
}

bool MachineHandOff::send(const QString& subject, const QString& body, const std::optional<QString>& details)
{
    return Feedback::send(subject, body, details, MailComposer::desktop());
}
