#include "Usage/IncrementalJSONL.h"

#include <QFile>

namespace {

// Hands out every non-empty line of `taken` (which ends with a newline).
void deliverLines(QByteArrayView taken, const IncrementalJSONL::LineHandler& handler)
{
    qsizetype start = 0;
    while (start < taken.size()) {
        const qsizetype end = taken.indexOf('\n', start);
        if (end > start)
            handler(taken.sliced(start, end - start));
        start = end + 1;
    }
}

} // namespace

void IncrementalJSONL::readNewLines(const QString& path, const LineHandler& handler)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    const qint64 size = file.size();
    if (size < 0)
        return;
    quint64 start = m_offsets.value(path, 0);
    if (start > quint64(size))
        start = 0; // truncated or replaced by a shorter file: read it again from the start
    if (start == quint64(size))
        return;
    file.seek(qint64(start));

    QByteArray pending;
    quint64 consumed = start;
    for (;;) {
        const QByteArray chunk = file.read(readSize);
        if (chunk.isEmpty())
            break;
        // Only the new bytes can hold the last newline; search them backwards.
        const qsizetype newlineInChunk = chunk.lastIndexOf('\n');
        pending.append(chunk);
        if (newlineInChunk < 0)
            continue; // a line longer than one read keeps accumulating
        const qsizetype takenSize = pending.size() - chunk.size() + newlineInChunk + 1;
        deliverLines(QByteArrayView(pending).first(takenSize), handler);
        consumed += quint64(takenSize);
        pending.remove(0, takenSize);
    }
    m_offsets.insert(path, consumed);
}
