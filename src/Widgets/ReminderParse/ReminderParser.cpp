#include "Widgets/ReminderParse/ReminderParser.h"

#include "Widgets/ReminderParse/DateRecogniser.h"

#include <QRegularExpression>

namespace ReminderParser {
namespace {

thread_local const QRegularExpression timeOfDay(QStringLiteral(
    "\\d{1,2}(:\\d{2})?\\s*(am|pm|a\\.m\\.|p\\.m\\.)|\\b\\d{1,2}:\\d{2}\\b|\\bat\\s+\\d{1,2}\\b"
    "|\\b(noon|midnight|morning|afternoon|evening|tonight)\\b"));
thread_local const QRegularExpression trailingConnector(QStringLiteral("\\s+(at|on|by|due|for)\\s*$"),
                                                        QRegularExpression::CaseInsensitiveOption);
thread_local const QRegularExpression spaceRuns(QStringLiteral("\\s{2,}"));

bool isTrimmed(QChar c)
{
    return c.isSpace() || c == u',' || c == u'-' || c == u'–';
}

QString trimmedTitle(const QString& s)
{
    qsizetype start = 0, end = s.size();
    while (start < end && isTrimmed(s[start]))
        ++start;
    while (end > start && isTrimmed(s[end - 1]))
        --end;
    return s.mid(start, end - start);
}

} // namespace

ReminderParsed parse(const QString& input, const QDateTime& now)
{
    const QString text = input.trimmed();
    const QList<DateRecogniser::Match> matches = DateRecogniser::find(text, now);
    if (matches.isEmpty())
        return {text, std::nullopt, false};
    const DateRecogniser::Match& last = matches.last();
    if (!last.date.isValid())
        return {text, std::nullopt, false};

    const QString dateText = text.mid(last.start, last.length).toLower();
    // A relative moment ("in 2 hours") is as timed as a clock time, though it names no hour.
    const bool hasTime = last.relativeTime || timeOfDay.match(dateText).hasMatch();

    QString title = text;
    title.remove(last.start, last.length);
    title.remove(trailingConnector);
    title.replace(spaceRuns, QStringLiteral(" "));
    title = trimmedTitle(title);
    if (title.isEmpty())
        title = text;
    return {title, last.date, hasTime};
}

} // namespace ReminderParser
