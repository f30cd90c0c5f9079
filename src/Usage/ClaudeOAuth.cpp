/*
 * Finds the Claude Code login on disk, asks the usage endpoint for the account's limits with its
 * token, and turns the answer into a list of windows. `fetchLimits` drives the rest: it checks the
 * endpoint, reads the token, sends the request and passes the body to `parseLimits`. Failures
 * travel as results with a message for the user, not as exceptions. The outcome reaches `done`
 * from the event loop, and not at all once `context` is gone.
 */
#include "Usage/ClaudeOAuth.h"

#include "Support/Paths.h"
#include "Usage/IsoDate.h"

#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <cerrno>
#include <variant>
#include <fcntl.h>
#include <unistd.h>

namespace ClaudeOAuth {

namespace {

// The slash keeps a sibling folder from matching: with /home/user as home, /home/user/x becomes
// ~/x, while /home/user2/x stays whole.
QString displayPath(const QString& path)
{
    const QString home = QDir::homePath();
    if (path == home || path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

// The whole file, or the errno of the failure (0 when it opened but held nothing).
std::variant<QByteArray, int> readFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    QByteArray data;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // Saved before `close`, which may set errno itself.
            const int error = errno;
            // A signal interrupted the read before any data came, so it is simply tried again.
            if (error == EINTR)
                continue;
            ::close(fd);
            return error;
        }
        if (n == 0)
            break;
        data.append(buffer, n);
        if (data.size() > 1024 * 1024)
            break; // a login is a few hundred bytes; anything this large isn't one
    }
    ::close(fd);
    if (data.isEmpty())
        return 0;
    return data;
}

struct Row {
    const char* key;
    const char* label;
};
// The order here is the order of the windows in the result, and a window whose key has no row
// isn't reported.
constexpr Row rows[] = {
    {"five_hour", "5-hour"},
    {"seven_day", "Weekly"},
    {"seven_day_opus", "Weekly \u00b7 Opus"},
    {"seven_day_sonnet", "Weekly \u00b7 Sonnet"},
};

// Qt reports a request stopped by its transfer timeout as cancelled, so both codes read as a
// timeout here.
QString transportError(const QNetworkReply& reply)
{
    if (reply.error() == QNetworkReply::OperationCanceledError || reply.error() == QNetworkReply::TimeoutError)
        return QStringLiteral("The request timed out.");
    return reply.errorString();
}

} // namespace

QUrl defaultEndpoint() { return QUrl(QStringLiteral("https://api.anthropic.com/api/oauth/usage")); }

bool endpointAllowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    // Parses a literal address and looks nothing up, so a host name gives a null address and is
    // refused, even one that would resolve to this machine. "localhost" is therefore matched by
    // name above.
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QString credentialsFile()
{
    // claudeDirs() begins with the folders of CLAUDE_CONFIG_DIR and then has ~/.claude.
    return QDir(Paths::claudeDirs().constFirst()).filePath(QStringLiteral(".credentials.json"));
}

Result<QString> accessToken(const QString& path, const QDateTime& now)
{
    const std::variant<QByteArray, int> read = readFile(path);
    if (const int* error = std::get_if<int>(&read)) {
        if (*error == ENOENT)
            return fail(QStringLiteral("Claude Code login not found in %1. Run `claude` and log in.")
                            .arg(displayPath(path)));
        // The number is the errno, or 0 for a file that was empty.
        return fail(QStringLiteral("Access to %1 denied (%2).").arg(displayPath(path)).arg(*error));
    }
    const QJsonDocument doc = QJsonDocument::fromJson(std::get<QByteArray>(read));
    const QJsonValue oauth = doc.object().value(QLatin1String("claudeAiOauth"));
    const QJsonValue token = oauth.toObject().value(QLatin1String("accessToken"));
    // Looking up a key in a missing or mistyped object gives an undefined value instead of
    // failing, so the whole chain can be read first and checked in one place.
    if (!doc.isObject() || !oauth.isObject() || !token.isString())
        return fail(QStringLiteral("Couldn't read the Claude Code login."));
    const QJsonValue expiresAt = oauth.toObject().value(QLatin1String("expiresAt"));
    // The expiry is optional: without a number there the token is taken as it is. It is stored in
    // milliseconds, and one equal to `now` still counts as valid.
    if (expiresAt.isDouble()) {
        const double expiry = expiresAt.toDouble() / 1000.0;
        if (expiry < double(now.toMSecsSinceEpoch()) / 1000.0)
            return fail(QStringLiteral("Claude login expired. Open Claude Code once to refresh it."));
    }
    return token.toString();
}

// A window that is absent, null or without a numeric utilization is left out, while a utilization
// of 0 is kept. A reset time that is missing or isn't text leaves the window in place without one.
// If no window remains the result is a failure, so a successful one is never an empty list.
Limits parseLimits(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(QStringLiteral("The usage response isn't valid JSON (%1).").arg(error.errorString()));
    if (!doc.isObject())
        return fail(QStringLiteral("Unexpected usage response."));
    QList<LimitWindow> windows;
    for (const Row& row : rows) {
        const QJsonObject window = doc.object().value(QLatin1String(row.key)).toObject();
        const QJsonValue utilization = window.value(QLatin1String("utilization"));
        if (!utilization.isDouble())
            continue;
        const QJsonValue resets = window.value(QLatin1String("resets_at"));
        // The labels hold a middle dot beyond ASCII, so they are decoded as UTF-8.
        windows.append(LimitWindow{QString::fromUtf8(row.label), utilization.toDouble(),
                                   resets.isString() ? IsoDate::parse(resets.toString()) : std::nullopt});
    }
    if (windows.isEmpty())
        return fail(QStringLiteral("No limits in the usage response."));
    return windows;
}

void fetchLimits(QNetworkAccessManager& network, const Options& options, QObject* context,
                 std::function<void(const Limits&)> done)
{
    // Turns null when `context` is destroyed, which `finish` checks before each call to `done`.
    QPointer<QObject> guard(context);
    auto finish = [guard, done](const Limits& result) {
        if (guard)
            done(result);
    };
    const QUrl endpoint = options.endpoint.isEmpty() ? defaultEndpoint() : options.endpoint;
    // Comes before the login is read, so a refused endpoint never gets as far as the token.
    if (!endpointAllowed(endpoint)) {
        // Queued rather than called directly, so that `done` doesn't run before `fetchLimits` has
        // returned; callers see the same order as with a real reply.
        QMetaObject::invokeMethod(
            context, [finish] { finish(fail(QStringLiteral("The usage endpoint must use https."))); },
            Qt::QueuedConnection);
        return;
    }
    // Read from disk on each call, in the calling thread, so a login refreshed in the meantime is
    // picked up.
    const Result<QString> token
        = accessToken(options.credentialsPath.isEmpty() ? credentialsFile() : options.credentialsPath);
    if (!token) {
        // Copied out because the closure runs after `token` has gone.
        const Failure failure = token.error();
        QMetaObject::invokeMethod(
            context, [finish, failure] { finish(std::unexpected(failure)); },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(endpoint);
    request.setTransferTimeout(options.timeoutMs);
    // A redirect would carry the token to another place: it is reported as a failed request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    request.setRawHeader("anthropic-beta", "oauth-2025-04-20");
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = network.get(request);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, finish] {
        // Deletion waits for the event loop, so the reply can still be read below.
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without a status no HTTP answer arrived, which leaves the transport error to tell why.
        if (!status.isValid()) {
            finish(fail(reply->error() == QNetworkReply::NoError
                            ? QStringLiteral("Usage request failed (HTTP 0).")
                            : transportError(*reply)));
            return;
        }
        // Tested before `error()`, since Qt sets an error for 4xx and 5xx answers too and the
        // status says more. A redirect, which isn't followed, also ends here, for example as HTTP
        // 302.
        if (status.toInt() != 200) {
            finish(fail(QStringLiteral("Usage request failed (HTTP %1).").arg(status.toInt())));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            finish(fail(transportError(*reply))); // the body broke off
            return;
        }
        finish(parseLimits(reply->readAll()));
    });
}

} // namespace ClaudeOAuth
