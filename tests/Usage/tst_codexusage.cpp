// Codex token totals and its newest rate-limit snapshot from fixture session logs.
#include "UsageFixture.h"

#include "Usage/UsageWorker.h"

using namespace UsageFixture;

namespace {

QJsonObject window(double used, const QJsonValue& minutes, const QJsonValue& resetsAt = QJsonValue::Undefined,
                   const QJsonValue& resetsIn = QJsonValue::Undefined)
{
    QJsonObject w{{"used_percent", used}};
    if (!minutes.isUndefined())
        w["window_minutes"] = minutes;
    if (!resetsAt.isUndefined())
        w["resets_at"] = resetsAt;
    if (!resetsIn.isUndefined())
        w["resets_in_seconds"] = resetsIn;
    return w;
}

QByteArray tokenCount(const QJsonValue& timestamp, qint64 tokens, const QJsonValue& rateLimits = QJsonValue::Undefined)
{
    // The session's running total grows with every request.
    static qint64 running = 999999;
    QJsonObject payload{{"type", "token_count"}};
    if (tokens >= 0)
        payload["info"] = QJsonObject{{"last_token_usage", QJsonObject{{"total_tokens", tokens}}},
                                      {"total_token_usage", QJsonObject{{"total_tokens", running += tokens + 1}}}};
    if (!rateLimits.isUndefined())
        payload["rate_limits"] = rateLimits;
    QJsonObject line{{"type", "event_msg"}, {"payload", payload}};
    if (!timestamp.isUndefined())
        line["timestamp"] = timestamp;
    return json(line);
}

// A usage object: input (cached among them), output (reasoning among them) and the total, -1
// leaving the total out.
QJsonObject usage(qint64 input, qint64 cached, qint64 output, qint64 reasoning, qint64 total)
{
    QJsonObject u{{"input_tokens", input}, {"cached_input_tokens", cached}, {"output_tokens", output}, {"reasoning_output_tokens", reasoning}};
    if (total >= 0)
        u["total_tokens"] = total;
    return u;
}

// A "token_count" event with its last request and the session's running total (either may be
// left out as an empty object).
QByteArray tokenEvent(const QDateTime& at, const QJsonObject& last, const QJsonObject& total)
{
    QJsonObject info;
    if (!last.isEmpty())
        info["last_token_usage"] = last;
    if (!total.isEmpty())
        info["total_token_usage"] = total;
    return json(QJsonObject{{"timestamp", iso(at)}, {"type", "event_msg"}, {"payload", QJsonObject{{"type", "token_count"}, {"info", info}, {"rate_limits", QJsonValue::Null}}}});
}

// The record of one model request, as newer Codex writes it when the request ends.
QByteArray record(const QDateTime& at, const QJsonObject& usage)
{
    return json(QJsonObject{{"timestamp", iso(at)}, {"type", "token_usage_record"}, {"payload", QJsonObject{{"thread_id", "t"}, {"response_id", "resp"}, {"usage", usage}}}});
}

} // namespace

class TestCodexUsage : public QObject {
    Q_OBJECT

    QTimeZone m_zone{"Europe/Berlin"};
    QDateTime m_now = QDateTime(QDate(2026, 3, 10), QTime(10, 0), m_zone);

    std::unique_ptr<UsageWorker> worker()
    {
        return std::make_unique<UsageWorker>([this] { return m_now; }, m_zone);
    }
    QString log(const QString& name = "rollout-a.jsonl") const { return codexSessions() + "/2026/03/10/" + name; }

private slots:
    void init() { reset(); }

    void windowLabel_data()
    {
        QTest::addColumn<qint64>("minutes"); // -1: absent
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("300") << qint64(300) << "primary"
                             << "5-hour";
        QTest::newRow("30") << qint64(30) << "primary"
                            << "1-hour";
        QTest::newRow("20") << qint64(20) << "primary"
                            << "0-hour";
        QTest::newRow("90 rounds half away from zero") << qint64(90) << "primary"
                                                       << "2-hour";
        QTest::newRow("360") << qint64(360) << "primary"
                             << "6-hour";
        QTest::newRow("420") << qint64(420) << "secondary"
                             << "7h";
        QTest::newRow("1440") << qint64(1440) << "secondary"
                              << "24h";
        QTest::newRow("8999") << qint64(8999) << "secondary"
                              << "149h";
        QTest::newRow("9000") << qint64(9000) << "primary"
                              << "Weekly";
        QTest::newRow("10080") << qint64(10080) << "secondary"
                               << "Weekly";
        QTest::newRow("absent primary") << qint64(-1) << "primary"
                                        << "Session";
        QTest::newRow("absent secondary") << qint64(-1) << "secondary"
                                          << "Weekly";
    }

    void windowLabel()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, key);
        QFETCH(QString, label);
        QCOMPARE(UsageWorker::windowLabel(minutes < 0 ? std::nullopt : std::optional(minutes), key), label);
    }

    void noSessionsFolder() { QCOMPARE(worker()->computeCodex(), CodexUsage{}); }

    void tokensTodayAndWeek()
    {
        appendLines(log(), {
                               tokenCount(iso(m_now.addSecs(-3600)), 100),
                               tokenCount(iso(m_now.addDays(-1)), 20),
                               tokenCount(iso(m_now.addDays(-7)), 3), // not later than now - 7 days
                               tokenCount(iso(m_now.addDays(-9)), 4000), // dropped
                               tokenCount(QJsonValue::Undefined, 5), // counts at the time of reading
                               tokenCount(iso(m_now), 0), // no tokens
                               R"({"type":"event_msg","payload":{"type":"agent_message","message":"token_count"}})",
                               R"({"type":"event_msg","payload":{"type":"token_count"}})", // no info: nothing
                               "token_count {broken",
                           });
        const CodexUsage usage = worker()->computeCodex();
        QVERIFY(usage.found);
        QCOMPARE(usage.todayTokens, 105);
        QCOMPARE(usage.weekTokens, 125);
        QVERIFY(usage.limits.isEmpty());
        QVERIFY(!usage.limitsUpdated);
    }

    // Each request counts once, as ccusage counts Codex's events (its figures for the rows of
    // events alone were checked against it): a repeated running total adds nothing, a total alone
    // adds what it grew by. Where a log has per-request records they count, and its later events
    // (which repeat them once an approval is answered) don't; a session waiting for its approval
    // has counted its tokens already.
    void requestsCountOnce_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<qint64>("today");
        const QDateTime at = m_now.addSecs(-600);
        const QJsonObject ten = usage(8, 2, 2, 1, 10), fifteen = usage(10, 4, 5, 2, 15);
        QTest::newRow("events") << QList<QByteArray>{tokenEvent(at, ten, ten), tokenEvent(at, fifteen, usage(18, 6, 7, 3, 25))}
                                << qint64(25);
        QTest::newRow("an event repeats the running total")
            << QList<QByteArray>{tokenEvent(at, ten, ten), tokenEvent(at.addSecs(1), ten, ten), tokenEvent(at.addSecs(2), fifteen, usage(18, 6, 7, 3, 25))}
            << qint64(25);
        QTest::newRow("the running total alone")
            << QList<QByteArray>{tokenEvent(at, {}, ten), tokenEvent(at, {}, usage(18, 6, 7, 3, 25)), tokenEvent(at, {}, usage(18, 6, 7, 3, 25))}
            << qint64(25);
        QTest::newRow("a request without its total") << QList<QByteArray>{tokenEvent(at, usage(10, 4, 5, 2, -1), {})} << qint64(15);
        QTest::newRow("waiting for approval: a record alone") << QList<QByteArray>{record(at, fifteen)} << qint64(15);
        QTest::newRow("records, then the events that repeat them")
            << QList<QByteArray>{record(at, ten), record(at.addSecs(1), fifteen), tokenEvent(at.addSecs(5), ten, ten),
                                 tokenEvent(at.addSecs(5), fifteen, usage(18, 6, 7, 3, 25))}
            << qint64(25);
        QTest::newRow("an event before the first record")
            << QList<QByteArray>{tokenEvent(at, ten, ten), record(at.addSecs(1), fifteen), tokenEvent(at.addSecs(5), fifteen, usage(18, 6, 7, 3, 25))}
            << qint64(25);
    }

    void requestsCountOnce()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(qint64, today);
        appendLines(log(), lines);
        // Another session's log is counted on its own: its running total starts anew.
        appendLines(log("rollout-b.jsonl"), {tokenEvent(m_now.addSecs(-60), usage(8, 2, 2, 1, 10), usage(8, 2, 2, 1, 10))});
        const auto reader = worker();
        QCOMPARE(reader->computeCodex().todayTokens, today + 10);
        // Read in two passes, line by line as Codex appends them: the same.
        reset();
        const auto twoPasses = worker();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            append(log(), lines.at(i));
            if (i == 0)
                twoPasses->computeCodex();
        }
        QCOMPARE(twoPasses->computeCodex().todayTokens, today);
    }

    void aForkCountsItsParentOnce()
    {
        // A forked session's log starts with a copy of its parent's lines.
        const QDateTime at = m_now.addSecs(-600);
        const QList<QByteArray> parent{tokenEvent(at, usage(8, 2, 2, 1, 10), usage(8, 2, 2, 1, 10)),
                                       tokenEvent(at.addSecs(1), usage(10, 4, 5, 2, 15), usage(18, 6, 7, 3, 25))};
        appendLines(log("rollout-parent.jsonl"), parent);
        appendLines(log("rollout-fork.jsonl"), parent + QList<QByteArray>{tokenEvent(at.addSecs(5), usage(3, 0, 2, 0, 5), usage(21, 6, 9, 3, 30))});
        QCOMPARE(worker()->computeCodex().todayTokens, 30);
    }

    void snapshot()
    {
        const QJsonObject older{{"plan_type", "free"}, {"primary", window(99, 300)}};
        const QJsonObject newest{
            {"plan_type", "plus"},
            {"primary", window(42.5, 300, QJsonValue::Null)}, // null reset: kept, no reset time
            {"secondary", window(12, 10080, iso(m_now.addDays(3)))},
        };
        // The newest snapshot by line time wins, whatever the order of lines and files.
        append(log("b.jsonl"), tokenCount(iso(m_now.addSecs(-60)), -1, newest));
        append(log("a.jsonl"), tokenCount(iso(m_now.addSecs(-600)), -1, older));
        const CodexUsage usage = worker()->computeCodex();
        QVERIFY(usage.found);
        QCOMPARE(usage.plan, QStringLiteral("plus"));
        QCOMPARE(usage.limitsUpdated, m_now.addSecs(-60));
        QCOMPARE(usage.limits.size(), 2);
        QCOMPARE(usage.limits[0], (LimitWindow{"5-hour", 42.5, std::nullopt}));
        QCOMPARE(usage.limits[1], (LimitWindow{"Weekly", 12, m_now.addDays(3)}));
        QCOMPARE(usage.todayTokens, 0); // no "info": the snapshot alone
    }

    void resetTimes_data()
    {
        QTest::addColumn<QJsonObject>("window");
        QTest::addColumn<qint64>("resetSeconds"); // after the line's time; 0: no reset time
        const QDateTime lineAt = m_now.addSecs(-600);
        QTest::newRow("seconds since 1970")
            << window(10, 300, double(lineAt.addSecs(7200).toSecsSinceEpoch())) << qint64(7200);
        QTest::newRow("text") << window(10, 300, iso(lineAt.addSecs(5400))) << qint64(5400);
        QTest::newRow("unreadable text, no fallback") << window(10, 300, "soon", 3600) << qint64(0);
        QTest::newRow("in seconds") << window(10, 300, QJsonValue::Undefined, 3600) << qint64(3600);
        QTest::newRow("null, in seconds") << window(10, 300, QJsonValue::Null, 3600) << qint64(3600);
        QTest::newRow("none") << window(10, 300) << qint64(0);
    }

    void resetTimes()
    {
        QFETCH(QJsonObject, window);
        QFETCH(qint64, resetSeconds);
        const QDateTime lineAt = m_now.addSecs(-600);
        append(log(), tokenCount(iso(lineAt), -1, QJsonObject{{"primary", window}}));
        const CodexUsage usage = worker()->computeCodex();
        QCOMPARE(usage.limits.size(), 1);
        QCOMPARE(usage.limits[0].resetsAt.has_value(), resetSeconds > 0);
        if (resetSeconds > 0)
            QCOMPARE(*usage.limits[0].resetsAt, lineAt.addSecs(resetSeconds));
    }

    void passedResetShowsZero()
    {
        const QJsonObject limits{
            {"primary", window(80, 300, iso(m_now.addSecs(-600)))},
            {"secondary", window(30, 10080, iso(m_now.addDays(2)))},
            {"tertiary", window(50, 60)}, // not a window the meter reads
        };
        append(log(), tokenCount(iso(m_now.addSecs(-5 * 3600)), 50, limits));
        const CodexUsage usage = worker()->computeCodex();
        QCOMPARE(usage.limits, (QList<LimitWindow>{{"5-hour", 0, std::nullopt}, {"Weekly", 30, m_now.addDays(2)}}));
        QCOMPARE(usage.todayTokens, 50);
        QVERIFY(!usage.plan);
    }

    void windowsWithoutPercentAreSkipped()
    {
        const QJsonObject limits{{"primary", QJsonObject{{"used_percent", "12"}}}, {"secondary", 5}};
        append(log(), tokenCount(iso(m_now), -1, limits));
        const CodexUsage usage = worker()->computeCodex();
        QVERIFY(usage.limits.isEmpty());
        QVERIFY(!usage.found);
    }
};

HALVANE_TEST_MAIN(TestCodexUsage)
#include "tst_codexusage.moc"
