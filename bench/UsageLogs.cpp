/*
 * Builds fake session logs as lines of JSON text and writes them to disk, one file at a time. Each
 * write call makes one seeded Source and shares it with all its sessions, so every draw depends on
 * the ones before it, and adding or removing one changes everything that follows. A session object
 * turns draws into log lines and keeps a clock that moves forward with each line it stamps. The
 * fill template asks the session for turns until the file is big enough, damaging a few on the
 * way, and the write functions save the bytes and add up the totals.
 */
#include "UsageLogs.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace UsageLogs {

namespace {

// This is 777,600 seconds, and it applies where fileStart is given no span, as in writeCodex. The
// header's default for writeClaude spells out the same product, so change the two together.
constexpr qint64 spanSeconds = 9 * 86400;

// Random pieces of log text; everything it returns is already escaped for a JSON string.
class Source {
public:
    explicit Source(quint32 seed)
        : m_random(seed)
    {
    }

    // Gives 0 to n - 1. The cast would turn a negative n into a huge bound, so callers must pass a
    // positive one.
    int below(int n) { return int(m_random.bounded(quint32(n))); }
    // Both ends can come up: between(20, 150) takes below(131), which is 0 to 130, and adds 20.
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }

    // Prose and code with the escapes real transcripts carry: quotes, backslashes, new lines,
    // tabs, accented letters both raw and as \u escapes.
    QByteArray text(int size)
    {
        // The doubled backslashes leave one level of escaping in the output, so "\\n" becomes a
        // backslash and an n, not a real line break. A new piece must be valid by itself inside a
        // JSON string and hold no raw line break, as that would split the log line.
        static const char* const pieces[] = {
            "the build passes now, ",
            "let me check src/main.cpp ",
            "and run the tests again with ninja ",
            "\\n",
            "\\\"quoted\\\" ",
            "C:\\\\path\\\\to ",
            "\\tindent ",
            "caf\xc3\xa9 ",
            "na\\u00efve ",
            "{\\\"key\\\": [1, 2]} ",
            "if (x < 0) return; ",
            "usage of the API ",
            "tokens ",
            "--> ok ",
        };
        QByteArray out;
        // The loop stops at the first piece that reaches `size`. The longest piece has 35 bytes,
        // so the text ends at most 34 bytes over and fits without growing again.
        out.reserve(size + 40);
        // Pieces go in whole, so `size` is a minimum. Trimming to the exact size could cut an
        // escape or the two-byte accented letter in half.
        while (out.size() < size)
            out += pieces[below(int(std::size(pieces)))];
        return out;
    }

    // Something like base64, as Codex stores its encrypted reasoning.
    QByteArray opaque(int size)
    {
        // The array has 65 bytes with its closing null; drawing below 64 keeps that null out of
        // the result.
        static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        QByteArray out(size, Qt::Uninitialized);
        for (char& c : out)
            c = alphabet[below(64)];
        return out;
    }

    // The fixed 4 and 8 mark a random (version 4) UUID of the standard variant. Padding with zeros
    // keeps the group widths when a draw is small, so 0x2f becomes 0000002f, and the mask cuts the
    // last draw to 48 bits, which is 12 hex digits.
    QByteArray uuid()
    {
        return QByteArray::number(m_random.generate(), 16).rightJustified(8, '0') + "-"
            + QByteArray::number(m_random.bounded(0x10000u), 16).rightJustified(4, '0') + "-4"
            + QByteArray::number(m_random.bounded(0x1000u), 16).rightJustified(3, '0') + "-8"
            + QByteArray::number(m_random.bounded(0x1000u), 16).rightJustified(3, '0') + "-"
            + QByteArray::number(m_random.generate64() & 0xffffffffffffull, 16).rightJustified(12, '0');
    }

    // Swapping the two symbols one for one leaves only letters and digits and keeps the length.
    QByteArray token(int size) { return opaque(size).replace('+', 'x').replace('/', 'y'); }

    // A size in bytes for a tool's output: mostly small, now and then very large.
    int outputSize()
    {
        // One roll is checked against rising limits, so the shares are the differences between
        // them: 65, 27, 7 and 1 percent. Keep the limits in ascending order.
        const int roll = below(100);
        if (roll < 65)
            return between(20, 150);
        if (roll < 92)
            return between(150, 500);
        if (roll < 99)
            return between(600, 2500);
        return between(2500, 10000);
    }

private:
    QRandomGenerator m_random;
};

// Converting to UTC first makes the text end in Z, whatever time zone the caller's `now` is in.
QByteArray stamp(const QDateTime& at) { return at.toUTC().toString(Qt::ISODateWithMs).toLatin1(); }

QByteArray number(qint64 value) { return QByteArray::number(value); }

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // QFile doesn't create missing folders. If this step fails, the open below fails too, and the
    // caller gets false.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One Claude Code session file.
class ClaudeSession {
public:
    // Constructing a session already draws its id from the shared source. The source is held by
    // reference and must outlive the session.
    ClaudeSession(Source& source, QDateTime start, QByteArray project)
        : m_source(source)
        , m_at(std::move(start))
        , m_session(source.uuid())
        , m_cwd("/home/me/src/" + project)
    {
    }

    QByteArray summary()
    {
        return "{\"type\":\"summary\",\"summary\":\"" + m_source.text(m_source.between(20, 80))
            + "\",\"leafUuid\":\"" + m_source.uuid() + "\"}\n";
    }

    // A prompt, then assistant steps each followed by its tool's result; the usage records
    // written are counted in `records`.
    QByteArray turn(qint64& records)
    {
        QByteArray out;
        // The prompt is never marked as a side chain; the choice made below covers only the steps
        // that answer it.
        out += line("user", false, "\"message\":{\"role\":\"user\",\"content\":\"" + m_source.text(m_source.between(20, 300)) + "\"}");
        if (m_source.chance(10))
            out += "{\"type\":\"system\",\"subtype\":\"compact_boundary\",\"content\":\"Conversation compacted\",\"timestamp\":\""
                + stamp(m_at) + "\",\"uuid\":\"" + m_source.uuid() + "\",\"level\":\"info\"}\n";
        // Drawn once per turn, so the assistant lines and tool results of a turn agree with each
        // other.
        const bool sidechain = m_source.chance(8);
        const int steps = m_source.between(1, 5);
        for (int step = 0; step < steps; ++step) {
            const bool last = step + 1 == steps;
            // The last step gets no tool result. Three steps give assistant, result, assistant,
            // result, assistant.
            out += assistant(sidechain, last, records);
            if (!last)
                out += toolResult(sidechain);
        }
        if (m_source.chance(5))
            out += "{\"type\":\"file-history-snapshot\",\"messageId\":\"" + m_source.uuid()
                + "\",\"snapshot\":{\"trackedFileBackups\":{},\"timestamp\":\"" + stamp(m_at) + "\"}}\n";
        return out;
    }

private:
    QByteArray assistant(bool sidechain, bool last, qint64& records)
    {
        const QByteArray id = "msg_01" + m_source.token(22);
        // A synthetic message has zero tokens, a single block and no request id, and isn't counted
        // in `records`.
        const bool synthetic = m_source.chance(1);
        // Claude Code writes the API's request id beside every response it received; only its own
        // synthetic messages go without.
        const QByteArray request = synthetic ? QByteArray() : "req_011C" + m_source.token(18);
        const QByteArray model = synthetic ? "<synthetic>"
            : sidechain                    ? "claude-haiku-4-5-20251001"
            : m_source.chance(25)          ? "claude-sonnet-4-5-20250929"
                                           : "claude-opus-4-1-20250805";
        const qint64 input = synthetic ? 0 : m_source.between(3, 60);
        const qint64 creation = synthetic ? 0 : m_source.below(4000);
        const qint64 read = synthetic ? 0 : m_source.between(8000, 120000);
        const qint64 output = synthetic ? 0 : m_source.between(20, 1500);
        // Counted once per message, outside the block loop, because the lines of a two-block
        // message repeat one id and one request.
        if (!synthetic)
            ++records;
        const int blocks = synthetic || m_source.chance(75) ? 1 : 2;
        QByteArray out;
        for (int block = 0; block < blocks; ++block) {
            // Only the first of two blocks can be thinking. The final block is text when the turn
            // ends here and otherwise a tool call, which turn() follows with a tool result.
            QByteArray content;
            if (block == 0 && blocks > 1 && m_source.chance(50))
                content = "{\"type\":\"thinking\",\"thinking\":\"" + m_source.text(m_source.between(60, 500))
                    + "\",\"signature\":\"" + m_source.opaque(m_source.between(200, 500)) + "\"}";
            else if (block + 1 < blocks || last)
                content = "{\"type\":\"text\",\"text\":\"" + m_source.text(m_source.between(20, 300)) + "\"}";
            else
                content = "{\"type\":\"tool_use\",\"id\":\"toolu_01" + m_source.token(22)
                    + "\",\"name\":\"Bash\",\"input\":{\"command\":\"" + m_source.text(m_source.between(20, 200))
                    + "\",\"description\":\"Run the tests\"}}";
            // Lines before the last carry the output count streamed so far.
            const qint64 shown = block + 1 == blocks ? output : output * (block + 1) / (blocks + 1);
            // Input and cache counts are the same on each line of the message; only the output
            // count grows. With two blocks and an output of 900, the first line shows 900 * 1 / 3
            // = 300 and the second 900.
            const QByteArray usage = "\"usage\":{\"input_tokens\":" + number(input)
                + ",\"cache_creation_input_tokens\":" + number(creation) + ",\"cache_read_input_tokens\":" + number(read)
                + ",\"cache_creation\":{\"ephemeral_5m_input_tokens\":" + number(creation)
                + ",\"ephemeral_1h_input_tokens\":0},\"output_tokens\":" + number(shown)
                + ",\"service_tier\":\"standard\"}";
            QByteArray body = "\"message\":{\"id\":\"" + id + "\",\"type\":\"message\",\"role\":\"assistant\",\"model\":\""
                + model + "\",\"content\":[" + content + "],\"stop_reason\":null,\"stop_sequence\":null," + usage + "}";
            // The request id belongs beside the message object, not inside it, so it is added
            // after the closing brace.
            if (!request.isEmpty())
                body += ",\"requestId\":\"" + request + "\"";
            out += line("assistant", sidechain, body);
        }
        return out;
    }

    QByteArray toolResult(bool sidechain)
    {
        const QByteArray output = m_source.text(m_source.outputSize());
        return line("user", sidechain,
                    "\"message\":{\"role\":\"user\",\"content\":[{\"tool_use_id\":\"toolu_01" + m_source.token(22)
                        + "\",\"type\":\"tool_result\",\"content\":\"" + output
                        + "\",\"is_error\":false}]},\"toolUseResult\":{\"stdout\":\"" + output.left(output.size() / 4)
                        + "\",\"stderr\":\"\",\"interrupted\":false,\"isImage\":false}");
    }

    QByteArray line(const QByteArray& type, bool sidechain, const QByteArray& body)
    {
        // The clock moves before the line is stamped, so each line is 0.3 to 30 seconds later than
        // the one before. Whatever the caller stamped into `body` still has the earlier time.
        m_at = m_at.addMSecs(m_source.between(300, 30000));
        // `body` is pasted between two commas, so it must be one or more JSON members without
        // outer braces or a trailing comma.
        return "{\"parentUuid\":\"" + m_source.uuid() + "\",\"isSidechain\":" + (sidechain ? "true" : "false")
            + ",\"userType\":\"external\",\"cwd\":\"" + m_cwd + "\",\"sessionId\":\"" + m_session
            + "\",\"version\":\"2.0.14\",\"gitBranch\":\"main\"," + body + ",\"type\":\"" + type + "\",\"uuid\":\""
            + m_source.uuid() + "\",\"timestamp\":\"" + stamp(m_at) + "\"}\n";
    }

    Source& m_source;
    QDateTime m_at;
    QByteArray m_session;
    QByteArray m_cwd;
};

// A line as a crashed writer leaves it: cut short, alone or with the next line run into it.
QByteArray broken(Source& source, const QByteArray& lines)
{
    QList<QByteArray> parts = lines.split('\n'); // the last part is the empty one after the end
    // Leaves out the empty last part: three lines split into four parts, and `at` is 0 to 2.
    const int at = source.below(int(parts.size()) - 1);
    // A line needs two bytes to lose some and still keep one; a shorter one leaves the turn as it
    // was.
    if (parts[at].size() < 2)
        return lines;
    parts[at].truncate(source.between(1, int(parts[at].size()) - 1));
    // The check makes sure a real line follows. With three lines, `at` = 1 can take in the third,
    // but `at` = 2 has only the empty part after it. Taking the next part out of the list also
    // drops the line break between the two.
    if (at + 2 < parts.size() && source.chance(50))
        parts[at] += parts.takeAt(at + 1);
    // The empty last part is still there, so the result ends in a line break and the next turn
    // starts on its own line.
    return parts.join('\n');
}

// One Codex rollout file.
class CodexSession {
public:
    CodexSession(Source& source, QDateTime start)
        : m_source(source)
        , m_at(std::move(start))
        , m_id(source.uuid())
    {
    }

    // Reads the session's clock, which each line moves on, so call it before start() if the name
    // is to carry the starting time.
    QString path(const QString& sessions) const
    {
        // This is UTC, so both the date folders and the time in the file name are too. The quoted
        // parts of the format are copied literally.
        const QDateTime local = m_at.toUTC();
        return sessions + local.toString(QStringLiteral("/yyyy/MM/dd/'rollout-'yyyy-MM-dd'T'hh-mm-ss-"))
            + QString::fromLatin1(m_id) + QStringLiteral(".jsonl");
    }

    QByteArray start()
    {
        // The token_count that follows has no info and so no usage, which is why start() adds
        // nothing to any record count.
        return line("session_meta",
                    "{\"id\":\"" + m_id + "\",\"timestamp\":\"" + stamp(m_at)
                        + "\",\"cwd\":\"/home/me/src/shop\",\"originator\":\"codex_cli_rs\",\"cli_version\":\"0.46.0\",\"instructions\":\""
                        + m_source.text(m_source.between(1500, 5000))
                        + "\",\"git\":{\"commit_hash\":\"" + m_source.token(40) + "\",\"branch\":\"main\"}}")
            + line("event_msg", "{\"type\":\"token_count\",\"info\":null,\"rate_limits\":" + rateLimits() + "}");
    }

    QByteArray turn(qint64& records)
    {
        QByteArray out;
        out += line("response_item",
                    "{\"type\":\"message\",\"role\":\"user\",\"content\":[{\"type\":\"input_text\",\"text\":\""
                        + m_source.text(m_source.between(20, 400)) + "\"}]}");
        out += line("event_msg", "{\"type\":\"user_message\",\"message\":\"" + m_source.text(m_source.between(20, 400)) + "\",\"images\":[]}");
        out += line("turn_context",
                    "{\"cwd\":\"/home/me/src/shop\",\"approval_policy\":\"on-request\",\"sandbox_policy\":{\"mode\":\"workspace-write\",\"network_access\":false},\"model\":\"gpt-5-codex\",\"effort\":\"medium\",\"summary\":\"auto\"}");
        const int steps = m_source.between(1, 6);
        // Each step ends with a token count, so a turn adds one to six records.
        for (int step = 0; step < steps; ++step) {
            out += line("response_item",
                        "{\"type\":\"reasoning\",\"summary\":[{\"type\":\"summary_text\",\"text\":\"**"
                            + m_source.text(m_source.between(20, 120)) + "**\"}],\"content\":null,\"encrypted_content\":\""
                            + m_source.opaque(m_source.between(400, 1600)) + "\"}");
            if (step + 1 < steps) {
                // The call and its output carry the same id, which ties the pair together.
                const QByteArray call = "call_" + m_source.token(24);
                // The arguments are JSON text held inside a JSON string, so their quotes need a
                // backslash in the file as well as in this source.
                out += line("response_item",
                            "{\"type\":\"function_call\",\"name\":\"shell\",\"arguments\":\"{\\\"command\\\":[\\\"bash\\\",\\\"-lc\\\",\\\"rg token_count src\\\"],\\\"workdir\\\":\\\"/home/me/src/shop\\\"}\",\"call_id\":\""
                                + call + "\"}");
                out += line("response_item",
                            "{\"type\":\"function_call_output\",\"call_id\":\"" + call + "\",\"output\":\"{\\\"output\\\":\\\""
                                + m_source.text(m_source.outputSize() / 2)
                                + "\\\",\\\"metadata\\\":{\\\"exit_code\\\":0,\\\"duration_seconds\\\":0.2}}\"}");
            } else {
                // Kept in a variable because the same answer is logged twice, as an event and as a
                // response item.
                const QByteArray answer = m_source.text(m_source.between(100, 1200));
                out += line("event_msg", "{\"type\":\"agent_message\",\"message\":\"" + answer + "\"}");
                out += line("response_item",
                            "{\"type\":\"message\",\"role\":\"assistant\",\"content\":[{\"type\":\"output_text\",\"text\":\"" + answer + "\"}]}");
            }
            out += tokenCount(records);
        }
        return out;
    }

private:
    QByteArray tokenCount(qint64& records)
    {
        const qint64 input = m_source.between(2000, 60000);
        // Cached tokens are a part of the input, and reasoning tokens a part of the output, so
        // each is drawn below its whole and left out of the total. Input 10,000 and output 500
        // make 10,500, however much was cached.
        const qint64 cached = m_source.below(int(input));
        const qint64 output = m_source.between(10, 3000);
        const qint64 reasoning = m_source.below(int(output));
        const qint64 total = input + output;
        // Adds up over the life of the session, while last_token_usage describes this step alone.
        m_total += total;
        ++records;
        auto usage = [](qint64 in, qint64 cache, qint64 out, qint64 think, qint64 all) {
            return "{\"input_tokens\":" + number(in) + ",\"cached_input_tokens\":" + number(cache) + ",\"output_tokens\":"
                + number(out) + ",\"reasoning_output_tokens\":" + number(think) + ",\"total_tokens\":" + number(all) + "}";
        };
        return line("event_msg",
                    "{\"type\":\"token_count\",\"info\":{\"total_token_usage\":" + usage(input * 3, cached * 3, output * 3, reasoning, m_total)
                        + ",\"last_token_usage\":" + usage(input, cached, output, reasoning, total)
                        + ",\"model_context_window\":272000},\"rate_limits\":" + rateLimits() + "}");
    }

    QByteArray rateLimits()
    {
        // Older writers give the seconds left, newer ones the reset time and the plan.
        const bool newer = m_source.chance(50);
        // The reset falls inside the window: 300 minutes gives 0 to 17,999 seconds from the
        // session's current time. The percentage has one decimal and runs from 0 to 99.9.
        auto window = [&](int minutes) {
            const QByteArray reset = newer
                ? ",\"resets_at\":" + number(m_at.addSecs(m_source.below(minutes * 60)).toSecsSinceEpoch())
                : ",\"resets_in_seconds\":" + number(m_source.below(minutes * 60));
            return "{\"used_percent\":" + QByteArray::number(m_source.below(1000) / 10.0) + ",\"window_minutes\":"
                + number(minutes) + reset + "}";
        };
        return "{\"primary\":" + window(300) + ",\"secondary\":" + window(10080)
            + (newer ? ",\"plan_type\":\"plus\"}" : "}");
    }

    QByteArray line(const QByteArray& type, const QByteArray& payload)
    {
        // Moves the clock 0.2 to 20 seconds before stamping. Here `payload` must be a complete
        // JSON value, unlike the bare members ClaudeSession::line takes.
        m_at = m_at.addMSecs(m_source.between(200, 20000));
        return "{\"timestamp\":\"" + stamp(m_at) + "\",\"type\":\"" + type + "\",\"payload\":" + payload + "}\n";
    }

    Source& m_source;
    QDateTime m_at;
    QByteArray m_id;
    qint64 m_total = 0;
};

constexpr qint64 fileBytes = 2560 * 1024; // a long session

int fileCount(qint64 bytes, int files)
{
    // A positive `files` wins. Otherwise 100 MiB gives 104,857,600 / 2,621,440 = 40 files, and
    // small totals still give four.
    return files > 0 ? files : int(qMax<qint64>(4, bytes / fileBytes));
}

QDateTime fileStart(const QDateTime& now, int file, int files, qint64 span = spanSeconds)
{
    // Spaces the starts evenly, from `now` - `span` up to one interval before `now`. Nine files
    // over nine days start 9, 8 and so on down to 1 day ago. Multiplying before dividing keeps the
    // rounding below a second; `files` must not be zero.
    return now.addSecs(-span + qint64(file) * span / files);
}

} // namespace

// Appends the session's turns to `out` until it holds `size` bytes; one turn in a hundred is
// broken as a crashed writer would leave it.
template <typename Session>
void fill(QByteArray& out, qint64 size, Source& source, Session& session, Written& written)
{
    // `size` covers what `out` already holds, such as a summary or a copied tail. Turns are added
    // whole, so the file can end up to one turn over it.
    while (out.size() < size) {
        // The session counts its records here, before any damage is done to the turn.
        QByteArray turn = session.turn(written.records);
        if (source.chance(1))
            turn = broken(source, turn);
        out += turn;
    }
}

Written writeClaude(const QString& root, qint64 bytes, const QDateTime& now, quint32 seed, qint64 span, int fileTotal)
{
    Source source(seed);
    Written written;
    const int files = fileCount(bytes, fileTotal);
    QHash<int, QByteArray> tails; // the last lines of each project's latest session
    for (int f = 0; f < files; ++f) {
        // Files go round 40 projects, so file 40 is the first to return to project 0. With 40
        // files or fewer, no session finds an earlier tail to resume.
        const int project = f % 40;
        ClaudeSession session(source, fileStart(now, f, files, span), "app" + number(project));
        QByteArray out;
        if (source.chance(30))
            out += session.summary();
        // A resumed session starts with the end of the one before it.
        if (tails.contains(project) && source.chance(15))
            out += tails.value(project);
        // Records in a copied tail were counted when first written; only new turns add to the
        // count, which keeps it distinct.
        fill(out, bytes / files, source, session, written);
        // Looks back from 8,000 bytes before the end for a line break, so the tail starts on a
        // whole line. In a 20,000-byte file with a break at 11,500, it starts at 11,501. A file of
        // 8,000 bytes or less finds none, and -1 + 1 takes it whole.
        const qsizetype tail = out.lastIndexOf('\n', out.size() - qMin<qsizetype>(out.size(), 8000));
        tails.insert(project, out.mid(tail + 1));
        // A failed write ends the run, leaving `files` lower than the number planned.
        if (!writeFile(root + QStringLiteral("/projects/-home-me-src-app%1/%2.jsonl").arg(project).arg(QString::fromLatin1(source.uuid())), out))
            return written;
        written.bytes += out.size();
        ++written.files;
    }
    return written;
}

Written writeCodex(const QString& root, qint64 bytes, const QDateTime& now, quint32 seed, int fileTotal)
{
    Source source(seed);
    Written written;
    const int files = fileCount(bytes, fileTotal);
    for (int f = 0; f < files; ++f) {
        CodexSession session(source, fileStart(now, f, files));
        // Taken before start() moves the clock, so the file name shows when the session began.
        const QString path = session.path(root + QStringLiteral("/sessions"));
        QByteArray out = session.start();
        fill(out, bytes / files, source, session, written);
        if (!writeFile(path, out))
            return written;
        written.bytes += out.size();
        ++written.files;
    }
    return written;
}

} // namespace UsageLogs
