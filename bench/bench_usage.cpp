// Usage meter figures on synthetic Claude Code transcripts of realistic shape (user prompts,
// assistant turns with usage logged once per content block, large tool results, attachment,
// system and queue lines): the first full computation over 1 GB in many files (goal 300 MB/s),
// a refresh after 1 MB was appended (goal under 20 ms), and peak memory above the baseline
// (goal under 100 MB). Runs in its own temporary HOME; the files are in the page cache, as
// they are for a meter that runs beside the agent writing them.
// Usage: bench_usage [megabytes=1024]
#include "Usage/UsageWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

qint64 statusKb(const char* field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return 0;
}

void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

class Transcript {
public:
    explicit Transcript(QDateTime start, qint64 firstMessage = 0)
        : m_at(std::move(start))
        , m_message(firstMessage)
    {
    }

    // One conversation turn: a prompt, the assistant's blocks and the tool results between them.
    QByteArray turn()
    {
        QByteArray out;
        const QByteArray session = "\"sessionId\":\"6f1c2d4e-0000-4000-8000-00000000000" + QByteArray::number(m_turn % 10) + "\"";
        out += line("user", session, "\"message\":{\"role\":\"user\",\"content\":\"" + filler(120 + rand(400)) + "\"}");
        if (rand(4) == 0)
            out += "{\"type\":\"attachment\",\"timestamp\":\"" + stamp() + "\",\"attachment\":{\"type\":\"file\",\"content\":\"" + filler(800) + "\"}}\n";
        const int steps = 1 + rand(6);
        for (int s = 0; s < steps; ++s) {
            const QByteArray id = "msg_01" + QByteArray::number(quint64(++m_message) * 2654435761u, 36) + "XyZ";
            const QByteArray request = "req_011C" + QByteArray::number(quint64(m_message) * 40503u, 36) + "Ab";
            const QByteArray usage = "\"usage\":{\"input_tokens\":" + QByteArray::number(4 + rand(50))
                + ",\"cache_creation_input_tokens\":" + QByteArray::number(rand(3000))
                + ",\"cache_read_input_tokens\":" + QByteArray::number(10000 + rand(90000))
                + ",\"output_tokens\":" + QByteArray::number(1 + rand(900))
                + ",\"service_tier\":\"standard\",\"server_tool_use\":{\"web_search_requests\":0}}";
            // One line per content block, each repeating the message's usage.
            const int blocks = 1 + rand(3);
            for (int b = 0; b < blocks; ++b) {
                const QByteArray content = b + 1 < blocks
                    ? "{\"type\":\"text\",\"text\":\"" + filler(200 + rand(1200)) + "\"}"
                    : "{\"type\":\"tool_use\",\"id\":\"toolu_01" + QByteArray::number(m_message) + "\",\"name\":\"Bash\",\"input\":{\"command\":\"" + filler(40 + rand(200)) + "\",\"description\":\"Run it\"}}";
                out += line("assistant", session,
                            "\"requestId\":\"" + request + "\",\"message\":{\"id\":\"" + id
                                + "\",\"type\":\"message\",\"role\":\"assistant\",\"model\":\"claude-opus-4-1-20250805\",\"content\":["
                                + content + "],\"stop_reason\":null," + usage + "}");
            }
            out += line("user", session,
                        "\"message\":{\"role\":\"user\",\"content\":[{\"tool_use_id\":\"toolu_01" + QByteArray::number(m_message)
                            + "\",\"type\":\"tool_result\",\"content\":\"" + filler(500 + rand(9000)) + "\",\"is_error\":false}]},\"toolUseResult\":{\"stdout\":\"" + filler(300 + rand(3000)) + "\"}");
        }
        if (rand(8) == 0)
            out += "{\"type\":\"system\",\"subtype\":\"api-request\",\"timestamp\":\"" + stamp() + "\",\"content\":\"retry\",\"level\":\"info\"}\n";
        if (rand(10) == 0)
            out += "{\"type\":\"queue-operation\",\"operation\":\"enqueue\",\"timestamp\":\"" + stamp() + "\",\"content\":\"" + filler(60) + "\"}\n";
        ++m_turn;
        return out;
    }

private:
    QByteArray line(const QByteArray& type, const QByteArray& session, const QByteArray& body)
    {
        m_at = m_at.addMSecs(500 + rand(20000));
        return "{\"parentUuid\":\"a1b2c3d4-0000-4000-8000-000000000000\",\"isSidechain\":false,\"userType\":\"external\",\"cwd\":\"/home/me/src/app\"," + session
            + ",\"version\":\"2.0.14\",\"gitBranch\":\"main\",\"type\":\"" + type + "\"," + body + ",\"uuid\":\"e5f6a7b8-0000-4000-8000-" + QByteArray::number(m_message, 16).rightJustified(12, '0') + "\",\"timestamp\":\"" + stamp() + "\"}\n";
    }
    QByteArray stamp() const { return m_at.toString(Qt::ISODateWithMs).toLatin1(); }
    int rand(int n) { return int(m_random.bounded(quint32(n))); }
    QByteArray filler(int n)
    {
        static const QByteArray words = "the build passes now lets check src main cpp and run the tests again with ninja ";
        QByteArray out;
        out.reserve(n);
        while (out.size() < n)
            out += words.mid(rand(40), 20 + rand(40));
        return out.left(n);
    }

    QDateTime m_at;
    qint64 m_message = 0;
    QRandomGenerator m_random { 42 };
    int m_turn = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/halvane-bench-usage-XXXXXX"));
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("CLAUDE_CONFIG_DIR");
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    const qint64 target = megabytes * 1024 * 1024;

    // 1 GB over 8 days: about 400 transcripts of 2.5 MB in 40 project folders.
    const QString projects = home.path() + QStringLiteral("/.claude/projects");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const int files = int(qMax<qint64>(4, target / (2560 * 1024)));
    qint64 written = 0;
    QString last;
    for (int f = 0; f < files; ++f) {
        const QString dir = projects + QStringLiteral("/-home-me-src-app%1").arg(f % 40);
        QDir().mkpath(dir);
        last = dir + QStringLiteral("/%1.jsonl").arg(f);
        QFile file(last);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        Transcript transcript(now.addSecs(-7 * 86400 + qint64(f) * 7 * 86400 / files), qint64(f) * 1000000);
        const qint64 size = target / files;
        qint64 fileBytes = 0;
        while (fileBytes < size)
            fileBytes += file.write(transcript.turn());
        written += fileBytes;
    }
    std::printf("generated %.0f MB in %d files\n", double(written) / 1048576.0, files);

    UsageWorker worker([] { return QDateTime::currentDateTimeUtc(); });
    const qint64 baseline = statusKb("VmRSS:");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    const ClaudeUsage first = worker.computeClaude();
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    const qint64 peak = statusKb("VmHWM:");
    std::printf("first full computation: %.0f ms, %.0f MB/s (goal 300 MB/s); week %lld tokens\n", firstMs,
                double(written) / 1048576.0 / (firstMs / 1000.0), qlonglong(first.weekTokens));
    std::printf("peak memory above baseline: %.1f MB (goal under 100 MB)\n", double(peak - baseline) / 1024.0);

    // 1 MB appended to the newest transcript, then a refresh.
    Transcript tail(now.addSecs(-600), qint64(files) * 1000000);
    QByteArray appended;
    while (appended.size() < 1024 * 1024)
        appended += tail.turn();
    QFile file(last);
    if (!file.open(QIODevice::Append))
        return 1;
    file.write(appended);
    file.close();
    timer.restart();
    const ClaudeUsage next = worker.computeClaude();
    const double refreshMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("refresh after %.1f MB appended: %.1f ms (goal under 20 ms); week %lld tokens\n",
                double(appended.size()) / 1048576.0, refreshMs, qlonglong(next.weekTokens));
    timer.restart();
    worker.computeClaude();
    std::printf("refresh with nothing new: %.1f ms\n", double(timer.nsecsElapsed()) / 1e6);
    return 0;
}
