/*
 * Edits one component of an iCalendar text as lines, without building a component tree. The text
 * is split into logical lines that also keep their raw, folded form; decisions are made on the
 * unfolded form and the raw one is written back. The blocks of the wanted kind are searched for
 * the UID, and the first match without a RECURRENCE-ID is copied out less its dropped lines and
 * with the added ones.
 */
#include "Platform/Calendar/ICalLines.h"

namespace ICalLines {
namespace {

struct Line {
    QByteArray raw; // physical lines, joined with the file's line ending
    QByteArray unfolded; // the logical line
};

QList<Line> logicalLines(const QByteArray& ics, const QByteArray& eol)
{
    QList<Line> lines;
    for (const QByteArray& physical : ics.split('\n')) {
        QByteArray p = physical;
        if (p.endsWith('\r'))
            p.chop(1);
        // Unfolding removes just the one leading space or tab: "SUMMARY:ab" followed by " cd"
        // becomes "SUMMARY:abcd", while `raw` keeps both physical lines.
        if (!lines.isEmpty() && (p.startsWith(' ') || p.startsWith('\t'))) {
            lines.last().raw += eol + p;
            lines.last().unfolded += p.mid(1);
        } else {
            lines << Line{p, p};
        }
    }
    if (!lines.isEmpty() && lines.last().raw.isEmpty())
        lines.removeLast(); // the text's final line ending
    return lines;
}

// Parameters are cut off and case is ignored: "dtstart;TZID=X:..." gives "DTSTART", which can be
// compared with the upper-case names in Swap::drop.
QByteArray nameOf(const QByteArray& line)
{
    qsizetype end = 0;
    while (end < line.size() && line[end] != ':' && line[end] != ';')
        ++end;
    return line.left(end).trimmed().toUpper();
}

QByteArray valueOf(const QByteArray& line)
{
    // The first ':' outside a quoted parameter value.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return line.mid(i + 1);
    }
    return {};
}

// [begin, end] of each top-level `kind` component (its BEGIN and END line indexes).
QList<std::pair<qsizetype, qsizetype>> blocks(const QList<Line>& lines, const QByteArray& kind)
{
    QList<std::pair<qsizetype, qsizetype>> out;
    qsizetype begin = -1;
    int depth = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray name = nameOf(lines[i].unfolded);
        const QByteArray value = valueOf(lines[i].unfolded).trimmed().toUpper();
        if (name == "BEGIN" && begin < 0 && value == kind) {
            begin = i;
            depth = 0;
        } else if (name == "BEGIN" && begin >= 0) {
            ++depth;
        } else if (name == "END" && begin >= 0) {
            if (depth == 0) {
                out.append({begin, i});
                begin = -1;
            } else {
                --depth;
            }
        }
    }
    return out;
}

} // namespace

QByteArray apply(const QByteArray& ics, const QString& uid, const Swap& swap)
{
    const QByteArray eol = ics.contains("\r\n") ? "\r\n" : "\n";
    const QList<Line> lines = logicalLines(ics, eol);
    for (const auto& [begin, end] : blocks(lines, swap.kind)) {
        bool match = false, override = false;
        int depth = 0;
        // The whole block is read before deciding, as RECURRENCE-ID may come after UID. Only depth
        // 0 counts, so a UID inside an alarm doesn't match.
        for (qsizetype i = begin + 1; i < end; ++i) {
            const QByteArray name = nameOf(lines[i].unfolded);
            depth += name == "BEGIN" ? 1 : name == "END" ? -1
                                                         : 0;
            if (depth == 0 && name == "UID" && QString::fromUtf8(valueOf(lines[i].unfolded)) == uid)
                match = true;
            if (depth == 0 && name == "RECURRENCE-ID")
                override = true;
        }
        if (!match || override)
            continue;
        QList<QByteArray> out;
        for (qsizetype i = 0; i < begin + 1; ++i)
            out << lines[i].raw;
        depth = 0;
        bool inAlarm = false;
        // The component's own properties come before its sub-components (its alarms): the
        // added lines go before the first one kept, or before END when none is.
        qsizetype insertAt = -1;
        for (qsizetype i = begin + 1; i < end; ++i) {
            const QByteArray name = nameOf(lines[i].unfolded);
            const bool opensAlarm = name == "BEGIN" && depth == 0
                && valueOf(lines[i].unfolded).trimmed().toUpper() == "VALARM";
            if (opensAlarm && swap.dropAlarms)
                inAlarm = true;
            // Both flags are taken before `depth` changes, so a sub-component's BEGIN is still
            // seen at depth 0 and its END at depth 1.
            const bool atTop = depth == 0 && name != "BEGIN";
            const bool opensPart = depth == 0 && name == "BEGIN";
            depth += name == "BEGIN" ? 1 : name == "END" ? -1
                                                         : 0;
            if (inAlarm) {
                // END:VALARM brings the depth to 0 and ends the skipping, but that line itself is
                // still left out by the `continue`.
                inAlarm = depth > 0;
                continue;
            }
            if (atTop && swap.drop.contains(name))
                continue;
            // An index into `out`, not `lines`, because dropped lines make the two differ. Dropped
            // alarms never get here, so they don't fix the place.
            if (opensPart && insertAt < 0)
                insertAt = out.size();
            out << lines[i].raw;
        }
        if (insertAt < 0)
            out << swap.add;
        else
            for (qsizetype k = 0; k < swap.add.size(); ++k)
                out.insert(insertAt + k, swap.add[k]);
        for (qsizetype i = end; i < lines.size(); ++i)
            out << lines[i].raw;
        return out.join(eol) + eol;
    }
    return {};
}

} // namespace ICalLines
