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
// A day of the month in words ("on the fourteenth", "the first of may"), which the recogniser
// doesn't read.
thread_local const QRegularExpression dayInWords(
    QStringLiteral("\\b(?:on\\s+the\\s+(?:twenty-|thirty-)?%1|(?:twenty-|thirty-)?%1\\s+of\\s+"
                   "(?:jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec))")
        .arg(QStringLiteral("(?:first|second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth|eleventh|twelfth|"
                            "thirteenth|fourteenth|fifteenth|sixteenth|seventeenth|eighteenth|nineteenth|"
                            "twentieth|thirtieth)")),
    QRegularExpression::CaseInsensitiveOption);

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

// Words that name a date the recogniser only partly read: saving what it did read would be a
// wrong date ("on the 14th … at 7pm" read as today at 7pm), so the date is left off.
bool halfUnderstood(const QString& text, const QList<DateRecogniser::Match>& matches)
{
    const DateRecogniser::Match& last = matches.last();
    for (const DateRecogniser::Match& m : matches) {
        if (!m.date.isValid())
            return true; // "feb 30" earlier in the sentence
        // A day and, apart from it, a time: the time alone would land on the wrong day.
        if (&m != &last && m.namesDay && !last.namesDay && !last.relativeTime)
            return true;
    }
    QString rest = text;
    for (const DateRecogniser::Match& m : matches)
        rest.replace(m.start, m.length, QString(m.length, u' '));
    return dayInWords.match(rest).hasMatch();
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
    if (halfUnderstood(text, matches))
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
