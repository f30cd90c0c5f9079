// Claude's plan limits: the login file, the response reader and the request against a local
// server, with every failure text.
#include "TestHome.h"
#include "UsageServer.h"

#include "Support/Paths.h"
#include "Usage/ClaudeOAuth.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

namespace {

// A fixed clock for accessToken(), so the expiry rows give the same result whenever they run.
// Tests that go through fetchLimits() don't pass it and use logins whose expiry doesn't depend on
// the day.
const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC);

QString credentials() { return TestHome::path() + "/.claude/.credentials.json"; }

// Writes the login file and creates its folder first, since init() removes it. The file is closed
// when the helper returns, so the bytes are there for the code under test. A failed QVERIFY leaves
// only this helper: the test is marked as failed, but its body runs on.
void writeLogin(const QByteArray& bytes)
{
    QDir().mkpath(TestHome::path() + "/.claude");
    QFile file(credentials());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Builds a login file's text. Taking a QJsonValue lets a row pass a number, text or Undefined, and
// Undefined leaves the key out altogether, which differs from writing null.
QByteArray login(const QJsonValue& expiresAt)
{
    QJsonObject oauth{{"accessToken", "sk-test-token"}, {"refreshToken", "r"}};
    if (!expiresAt.isUndefined())
        oauth["expiresAt"] = expiresAt;
    return QJsonDocument(QJsonObject{{"claudeAiOauth", oauth}}).toJson();
}

} // namespace

// Checks the steps one by one (file path, token, response, endpoint), then whole requests through
// fetch() against a UsageServer. Each test writes the login it needs into the test home.
class TestClaudeOAuth : public QObject {
    Q_OBJECT

    ClaudeOAuth::Limits fetch(UsageServer& server, int timeoutMs = 5000)
    {
        // The manager and the context live only for this call, so every fetch starts with a new
        // connection and no state from an earlier one.
        QNetworkAccessManager network;
        QObject context;
        std::optional<ClaudeOAuth::Limits> result;
        ClaudeOAuth::fetchLimits(network, {server.url(), timeoutMs, {}}, &context,
                                 [&](const ClaudeOAuth::Limits& r) { result = r; });
        // On failure QTRY_VERIFY returns without a value, which wouldn't compile in a function
        // that returns Limits, hence the lambda. While it waits it runs the event loop, which the
        // request needs to make progress. Its 10 seconds exceed the default 5 second timeout, so
        // the request can report its own timeout first.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000); }();
        // With no result in time the caller gets a failed Limits, and its own checks then fail
        // with "no result".
        return result.value_or(fail("no result"));
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so a login
    // written by one row can't satisfy the "no file" row after it.
    void init()
    {
        QDir(TestHome::path() + "/.claude").removeRecursively();
        // The variable belongs to the whole process. Left set by
        // credentialsFollowTheConfigFolder(), it would send later tests to /tmp/one.
        qunsetenv("CLAUDE_CONFIG_DIR");
    }

    void credentialsFollowTheConfigFolder()
    {
        QCOMPARE(ClaudeOAuth::credentialsFile(), credentials());
        // The value is a comma-separated list: the first entry wins, and the spaces around it are
        // trimmed.
        qputenv("CLAUDE_CONFIG_DIR", " /tmp/one , /tmp/two");
        QCOMPARE(ClaudeOAuth::credentialsFile(), QStringLiteral("/tmp/one/.credentials.json"));
    }

    void accessToken_data()
    {
        QTest::addColumn<QByteArray>("file"); // "-": no file, "dir": a folder in its place
        QTest::addColumn<QString>("result"); // the token, or the failure text
        const QString notFound = "Claude Code login not found in ~/.claude/.credentials.json. Run `claude` and log in.";
        const QString unreadable = "Couldn't read the Claude Code login.";
        QTest::newRow("no file") << QByteArray("-") << notFound;
        // accessToken() makes a folder with the file's own name for this row, so the path exists
        // but can't be read as a file.
        QTest::newRow("a folder") << QByteArray("dir") << "Access to ~/.claude/.credentials.json denied (21).";
        // An empty file is reported as denied access, not as an unreadable login like the broken
        // JSON below.
        QTest::newRow("empty") << QByteArray("") << "Access to ~/.claude/.credentials.json denied (0).";
        QTest::newRow("not JSON") << QByteArray("{nope") << unreadable;
        QTest::newRow("no oauth") << QByteArray(R"({"other":{}})") << unreadable;
        QTest::newRow("token not text") << QByteArray(R"({"claudeAiOauth":{"accessToken":5}})") << unreadable;
        // The expiry is in milliseconds since the epoch. As a double it stays exact, since such
        // values are far below 2^53. One second before `now` is already expired.
        QTest::newRow("expired") << login(double(now.addSecs(-1).toMSecsSinceEpoch()))
                                 << "Claude login expired. Open Claude Code once to refresh it.";
        QTest::newRow("valid") << login(double(now.addSecs(60).toMSecsSinceEpoch())) << "sk-test-token";
        // Without an expiry, or with one that isn't a number, the token is taken as still valid.
        QTest::newRow("no expiry") << login(QJsonValue::Undefined) << "sk-test-token";
        QTest::newRow("expiry not a number") << login("tomorrow") << "sk-test-token";
    }

    void accessToken()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, result);
        if (file == "dir")
            QDir().mkpath(credentials());
        else if (file != "-")
            writeLogin(file);
        const Result<QString> token = ClaudeOAuth::accessToken(credentials(), now);
        // One column serves both outcomes: the token on success, the message on failure. A row
        // that expects a token therefore shows the failure text if it goes wrong.
        QCOMPARE(token ? *token : token.error().message, result);
    }

    void parseLimits_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("labels"); // or the one failure text
        // The keys come in the reverse of the expected order, so the labels must follow a fixed
        // order and not the response's.
        QTest::newRow("all four, any key order")
            << QByteArray(R"({"seven_day_sonnet":{"utilization":1},"seven_day_opus":{"utilization":2},)"
                          R"("seven_day":{"utilization":3},"five_hour":{"utilization":4}})")
            << QStringList{"5-hour", "Weekly", "Weekly · Opus", "Weekly · Sonnet"};
        // A null window and one whose utilization is text are left out without failing the
        // response; only the five-hour window remains.
        QTest::newRow("null and text rows skipped")
            << QByteArray(R"({"five_hour":{"utilization":12.5},"seven_day_opus":null,"seven_day":{"utilization":"9"}})")
            << QStringList{"5-hour"};
        QTest::newRow("array") << QByteArray("[1,2]") << QStringList{"Unexpected usage response."};
        // Valid JSON without a single window is a failure, not an empty list.
        QTest::newRow("empty object") << QByteArray("{}") << QStringList{"No limits in the usage response."};
        // The text in brackets is Qt's own description of the JSON parse error, so this row
        // depends on Qt's wording.
        QTest::newRow("not JSON") << QByteArray("<html>")
                                  << QStringList{"The usage response isn't valid JSON (illegal value)."};
    }

    void parseLimits()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, labels);
        const ClaudeOAuth::Limits limits = ClaudeOAuth::parseLimits(body);
        QStringList got;
        if (limits)
            for (const LimitWindow& w : *limits)
                got << w.label;
        else
            got << limits.error().message;
        QCOMPARE(got, labels);
    }

    void resetTimes()
    {
        const ClaudeOAuth::Limits limits = ClaudeOAuth::parseLimits(
            R"({"five_hour":{"utilization":40,"resets_at":"2026-03-10T12:00:00.512+00:00"},)"
            R"("seven_day":{"utilization":104.5,"resets_at":"2026-03-14T08:00:00Z"},)"
            R"("seven_day_opus":{"utilization":0,"resets_at":1773000000}})");
        QVERIFY(limits);
        QCOMPARE(limits->size(), 3);
        QCOMPARE((*limits)[0].resetsAt, QDateTime(QDate(2026, 3, 10), QTime(12, 0, 0, 512), Qt::UTC));
        QCOMPARE((*limits)[1].usedPercent, 104.5); // never clamped
        QCOMPARE((*limits)[1].resetsAt, QDateTime(QDate(2026, 3, 14), QTime(8, 0), Qt::UTC));
        QVERIFY(!(*limits)[2].resetsAt); // a number is no reset time, the window stays
    }

    void endpointAllowed_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://usage.example.test/api/oauth/usage" << true;
        QTest::newRow("http elsewhere") << "http://example.test/api" << false;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8080/x" << true;
        QTest::newRow("http localhost") << "http://localhost:8080/x" << true;
        QTest::newRow("http lan") << "http://192.168.1.5/x" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
    }

    void endpointAllowed()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(ClaudeOAuth::endpointAllowed(QUrl(url)), allowed);
    }

    void request()
    {
        writeLogin(login(QJsonValue::Undefined));
        UsageServer server;
        server.body = R"({"five_hour":{"utilization":61.2,"resets_at":"2026-03-10T12:00:00Z"},"extra":1})";
        const ClaudeOAuth::Limits limits = fetch(server);
        QVERIFY2(limits, qPrintable(limits ? QString() : limits.error().message));
        QCOMPARE(*limits, (QList<LimitWindow>{{"5-hour", 61.2, QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC)}}));
        QCOMPARE(server.requests.size(), 1);
        const QByteArray sent = server.requests.first();
        QVERIFY(sent.startsWith("GET /api/oauth/usage HTTP/1.1\r\n"));
        QVERIFY(sent.contains("\r\nAuthorization: Bearer sk-test-token"));
        QVERIFY(sent.contains("\r\nanthropic-beta: oauth-2025-04-20"));
        QVERIFY(sent.contains("\r\nAccept: application/json"));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("loginFile"); // empty: none
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("stall");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("error");
        const QByteArray good = login(QJsonValue::Undefined);
        QTest::newRow("no credentials file")
            << QByteArray() << 200 << QByteArray() << QByteArray("{}") << false << 0
            << "Claude Code login not found in ~/.claude/.credentials.json. Run `claude` and log in.";
        QTest::newRow("expired login, nothing sent")
            << login(1000.0) << 200 << QByteArray() << QByteArray("{}") << false << 0
            << "Claude login expired. Open Claude Code once to refresh it.";
        QTest::newRow("401") << good << 401 << QByteArray() << QByteArray(R"({"error":"x"})") << false << 1
                             << "Usage request failed (HTTP 401).";
        QTest::newRow("204") << good << 204 << QByteArray() << QByteArray() << false << 1
                             << "Usage request failed (HTTP 204).";
        QTest::newRow("redirect is not followed")
            << good << 302 << QByteArray("Location: http://127.0.0.1:9/steal\r\n") << QByteArray() << false << 1
            << "Usage request failed (HTTP 302).";
        QTest::newRow("malformed") << good << 200 << QByteArray() << QByteArray("{\"five_hour\":") << false << 1
                                   << "The usage response isn't valid JSON (unterminated object).";
        QTest::newRow("array") << good << 200 << QByteArray() << QByteArray("[]") << false << 1
                               << "Unexpected usage response.";
        QTest::newRow("timeout") << good << 200 << QByteArray() << QByteArray() << true << 1 << "The request timed out.";
    }

    void failures()
    {
        QFETCH(QByteArray, loginFile);
        QFETCH(int, status);
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, body);
        QFETCH(bool, stall);
        QFETCH(int, requests);
        QFETCH(QString, error);
        if (!loginFile.isEmpty())
            writeLogin(loginFile);
        UsageServer server;
        server.status = status;
        server.headers = headers;
        server.body = body;
        server.stall = stall;
        const ClaudeOAuth::Limits limits = fetch(server, 400);
        QVERIFY(!limits);
        QCOMPARE(limits.error().message, error);
        QCOMPARE(server.requests.size(), requests);
    }

    void refusedEndpointSendsNothing()
    {
        writeLogin(login(QJsonValue::Undefined));
        QNetworkAccessManager network;
        QObject context;
        std::optional<ClaudeOAuth::Limits> result;
        ClaudeOAuth::fetchLimits(network, {QUrl("http://example.test/usage"), 1000, {}}, &context,
                                 [&](const ClaudeOAuth::Limits& r) { result = r; });
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->error().message, QStringLiteral("The usage endpoint must use https."));
    }
};

HALVANE_TEST_MAIN(TestClaudeOAuth)
#include "tst_claudeoauth.moc"
