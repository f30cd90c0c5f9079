// The video-meeting link of an event.
#include "Widgets/CalendarStore.h"

#include <QRegularExpression>

namespace {

// Google Meet, Zoom, Microsoft Teams, Webex, Whereby and Around.
const QStringList meetingDomains = {
    QStringLiteral("meet.google.com"),
    QStringLiteral("zoom.us"),
    QStringLiteral("teams.microsoft.com"),
    QStringLiteral("webex.com"),
    QStringLiteral("whereby.com"),
    QStringLiteral("around.co"),
};

bool isMeetingHost(const QString& host)
{
    return std::any_of(meetingDomains.begin(), meetingDomains.end(), [&](const QString& domain) {
        return host == domain || host.endsWith(u'.' + domain);
    });
}

} // namespace

std::optional<QUrl> CalendarStore::joinURL(const QString& url, const QString& location, const QString& notes)
{
    QStringList parts;
    for (const QString& p : {url, location, notes})
        if (!p.isEmpty())
            parts << p;
    thread_local const QRegularExpression link(QStringLiteral("https://[^\\s<>\"]*"));
    // A link counts by the host it really goes to, not by a service's name anywhere in it.
    for (const auto& m : link.globalMatch(parts.join(u' '))) {
        const QUrl candidate(m.captured(), QUrl::StrictMode);
        if (candidate.isValid() && isMeetingHost(candidate.host()))
            return candidate;
    }
    return std::nullopt;
}
