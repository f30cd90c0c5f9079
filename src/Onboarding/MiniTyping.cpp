/*
 * Plays a fixed script of queries as if typed by hand. The beat picks the script entry, and the
 * typed text is a growing prefix of its query. A single-shot timer calls step, which changes one
 * thing and returns the wait that restarts the timer.
 */
#include "Onboarding/MiniTyping.h"

namespace {

struct TypingRow {
    const char* symbol;
    const char* title;
    QColor tint;
};

struct Entry {
    QString query;
    QList<TypingRow> rows;
};

const QList<Entry>& script()
{
    const QColor teal(100, 210, 255), purple(191, 90, 242), orange(255, 159, 10), pink(255, 55, 95);
    static const QList<Entry> entries = {
        {QStringLiteral("conv"),
         {{"arrow.triangle.2.circlepath", "Convert image", teal},
          {"film", "Convert video to MP4", teal},
          {"waveform.badge.plus", "Convert audio", purple}}},
        {QStringLiteral("15% of 240"), {{"equal.circle.fill", "36", orange}}},
        {QStringLiteral("quick"),
         {{"wrench.and.screwdriver", "Quick Tools", Qt::white}, {"eyedropper.halffull", "Pick a colour", pink}}},
    };
    return entries;
}

// The beat may grow past the script: with three entries, beat 4 reads entry 1. It must not be
// negative, since the remainder would be too.
const Entry& entry(int beat) { return script()[beat % script().size()]; }

} // namespace

MiniTyping::MiniTyping(QObject* parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_timer.start(step()); });
}

void MiniTyping::setRunning(bool on)
{
    if (on == running())
        return;
    if (on) {
        // Every showing starts over from the first query.
        m_beat = 0;
        m_typed.clear();
        emit changed();
        m_timer.start(kStartMs);
    } else {
        m_timer.stop();
    }
    emit runningChanged();
}

QString MiniTyping::query() const { return entry(m_beat).query; }

QStringList MiniTyping::rowTitles() const
{
    QStringList list;
    // The rows follow the beat alone, however much of the query is typed.
    for (const TypingRow& row : entry(m_beat).rows)
        list << QString::fromUtf8(row.title);
    return list;
}

QStringList MiniTyping::rowSymbols() const
{
    QStringList list;
    for (const TypingRow& row : entry(m_beat).rows)
        list << QString::fromLatin1(row.symbol);
    return list;
}

QStringList MiniTyping::rowTints() const
{
    QStringList list;
    for (const TypingRow& row : entry(m_beat).rows)
        list << row.tint.name(QColor::HexArgb);
    return list;
}

void MiniTyping::settle(int beat)
{
    m_timer.stop();
    // The beat is set first because query() reads it.
    m_beat = beat;
    m_typed = query();
    emit changed();
}

int MiniTyping::step()
{
    const QString q = query();
    if (m_typed.size() < q.size()) {
        m_typed = q.left(m_typed.size() + 1);
        emit changed();
        // The last character adds the hold to its own wait. For "conv" the waits are 110, 110,
        // 110, then 2310 ms; the next step clears the text and returns 500.
        return m_typed.size() < q.size() ? kCharMs : kCharMs + kHoldMs;
    }
    ++m_beat;
    m_typed.clear();
    emit changed();
    return kStartMs;
}
