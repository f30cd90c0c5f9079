#pragma once

#include "Support/Failure.h"
#include "Usage/LimitWindow.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QObject;

// Claude's plan limits from the vendor's usage endpoint, with the login Claude Code keeps in
// the `.credentials.json` file of its configuration folder. That file is only ever read; the
// token is sent to the endpoint's host alone, never after a redirect, and never logged.
namespace ClaudeOAuth {

using Limits = Result<QList<LimitWindow>>;

struct Options {
    QUrl endpoint; // empty: the vendor's endpoint
    int timeoutMs = 15000;
    QString credentialsPath; // empty: credentialsFile()
};

QUrl defaultEndpoint();

// An endpoint the token may be sent to: https, or plain http to a loopback address (a local
// test server). Nothing else, whatever asks for it.
bool endpointAllowed(const QUrl& url);

// `.credentials.json` in Claude Code's configuration folder: the first folder named by
// CLAUDE_CONFIG_DIR, else ~/.claude.
QString credentialsFile();

// The access token of the login in `path`, refused once it has expired.
Result<QString> accessToken(const QString& path, const QDateTime& now = QDateTime::currentDateTimeUtc());

// The windows of a usage response (an HTTP 200 body), in the fixed order of the four keys.
Limits parseLimits(const QByteArray& body);

// Sends one request and calls `done` on the main thread with the windows or the failure; not
// at all once `context` is gone. A missing or expired login fails at once, with nothing sent.
void fetchLimits(QNetworkAccessManager& network, const Options& options, QObject* context,
                 std::function<void(const Limits&)> done);

} // namespace ClaudeOAuth
