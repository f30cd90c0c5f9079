// Session titles from transcripts: a custom title, else a summary, else the first real prompt.
// Each transcript is read incrementally, so a long session is parsed once.
#include "Agents/AgentText.h"
#include "Agents/ProcessScanner.h"
#include "Agents/TranscriptLine.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Byte patterns that let a line be dropped before the costlier JSON parse. A false hit only costs
// a parse, but a line kind missing here never reaches the handlers below, so a new kind needs its
// pattern too.
const QByteArray claudeNeedles[] = {"\"custom-title\"", "\"summary\"", "\"user\""};
const QByteArray codexNeedles[] = {"\"user\"", "user_message", "thread_name"};

template <size_t N>
bool containsNeedle(QByteArrayView line, const QByteArray (&needles)[N])
{
    for (const QByteArray& needle : needles)
        if (line.contains(needle))
            return true;
    return false;
}

std::optional<QString> clean(const QString& text) { return AgentText::cleanCut(text, ProcessScanner::titleLength); }

// A string gives one entry, an array one for each object with a string "text", whatever the
// object's type; anything else gives an empty list.
QStringList texts(const QJsonValue& value)
{
    if (value.isString())
        return {value.toString()};
    QStringList out;
    if (value.isArray())
        for (const QJsonValue element : value.toArray())
            if (element.isObject() && element.toObject().value(QLatin1String("text")).isString())
                out.append(element.toObject().value(QLatin1String("text")).toString());
    return out;
}

} // namespace

// Keeps one state per path across calls and feeds it only the lines added since the last read, so
// the titles found earlier must stay in that state. The handlers only record what they find; the
// order of preference is applied here, and nothing is returned while all three are empty.
std::optional<QString> ProcessScanner::title(const QString& path, AgentKind kind)
{
    std::shared_ptr<TitleState>& state = m_titles[path];
    if (!state)
        state = std::make_shared<TitleState>();
    TitleState& s = *state;
    s.reader.readNewLines(path, [&](QByteArrayView line) {
        if (kind == AgentKind::claude)
            claudeTitleLine(line, s);
        else
            codexTitleLine(line, s);
    });
    if (s.custom)
        return s.custom;
    if (s.summary)
        return s.summary;
    return s.firstPrompt;
}

void ProcessScanner::claudeTitleLine(QByteArrayView line, TitleState& state)
{
    if (!containsNeedle(line, claudeNeedles))
        return;
    const auto object = TranscriptLine::object(line);
    if (!object)
        return;
    const QString type = object->value(QLatin1String("type")).toString();
    if (type == QLatin1String("custom-title")) {
        QJsonValue text = object->value(QLatin1String("customTitle"));
        if (!text.isString())
            text = object->value(QLatin1String("title"));
        // Later lines overwrite earlier ones, so the newest custom title wins; one that cleans to
        // nothing leaves the previous title in place. Summaries work the same way.
        if (const auto cleaned = clean(text.toString()))
            state.custom = cleaned;
    } else if (type == QLatin1String("summary")) {
        if (const auto cleaned = clean(object->value(QLatin1String("summary")).toString()))
            state.summary = cleaned;
    } else if (type == QLatin1String("user") && !state.firstPrompt
               && !object->value(QLatin1String("isMeta")).toBool()) {
        const QJsonValue message = object->value(QLatin1String("message"));
        if (!message.isObject())
            return;
        const QJsonValue content = message.toObject().value(QLatin1String("content"));
        QString candidate;
        if (content.isString()) {
            candidate = content.toString();
        } else if (content.isArray()) {
            bool found = false;
            // The loop runs on after the first text block because a tool result anywhere in the
            // message means the line is no prompt, even if text came before it.
            for (const QJsonValue block : content.toArray()) {
                const QJsonObject b = block.toObject();
                const QString blockType = b.value(QLatin1String("type")).toString();
                if (blockType == QLatin1String("tool_result"))
                    return;
                if (!found && blockType == QLatin1String("text")) {
                    candidate = b.value(QLatin1String("text")).toString();
                    found = true;
                }
            }
            if (!found)
                return;
        } else {
            return;
        }
        // If cleaning leaves nothing, the first prompt stays unset and a later line can still
        // supply it.
        if (isRealPrompt(candidate))
            state.firstPrompt = clean(candidate);
    }
}

void ProcessScanner::codexTitleLine(QByteArrayView line, TitleState& state)
{
    if (!containsNeedle(line, codexNeedles))
        return;
    const auto object = TranscriptLine::object(line);
    if (!object || !object->value(QLatin1String("payload")).isObject())
        return;
    const QJsonObject payload = object->value(QLatin1String("payload")).toObject();
    // Read from any payload type and before the early return below, so a thread renamed long after
    // its first prompt still gets the new name.
    if (const QJsonValue name = payload.value(QLatin1String("thread_name")); name.isString())
        if (const auto cleaned = clean(name.toString()))
            state.custom = cleaned;
    if (state.firstPrompt)
        return;
    const QString type = payload.value(QLatin1String("type")).toString();
    QStringList candidates;
    // The same prompt can come in two shapes: an event with the text in "message", or a message
    // item with the role "user" and its text in "content".
    if (type == QLatin1String("user_message"))
        candidates = texts(payload.value(QLatin1String("message")));
    else if (type == QLatin1String("message") && payload.value(QLatin1String("role")).toString() == QLatin1String("user"))
        candidates = texts(payload.value(QLatin1String("content")));
    // One message may hold several parts, with injected context ahead of the typed text: for
    // "<environment_context>…" followed by "Fix the build", the second becomes the title.
    for (const QString& candidate : candidates) {
        if (isRealPrompt(candidate)) {
            state.firstPrompt = clean(candidate);
            return;
        }
    }
}

// Rejects text that was put into the user's turn rather than typed as a request, so that it never
// becomes a title. Both agents' handlers rely on it.
bool ProcessScanner::isRealPrompt(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (const char* prefix : {"<", "Caveat:", "[Request interrupted", "# AGENTS.md", "<environment_context>",
                               "<user_instructions>"})
        if (t.startsWith(QLatin1String(prefix)))
            return false;
    // A slash command without a space says nothing about the work: "/clear" is rejected, while
    // "/review the parser" passes.
    return !(t.startsWith(u'/') && !t.contains(u' '));
}
