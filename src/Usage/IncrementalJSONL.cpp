#include "Usage/IncrementalJSONL.h"

#include <QFile>

#include <cstring>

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

    // Reads go straight into one buffer kept from call to call; only an unfinished last line
    // is moved to its front for the next read to complete.
    QByteArray& buffer = m_buffer;
    qsizetype kept = 0;
    quint64 consumed = start;
    for (;;) {
        if (buffer.size() < kept + readSize)
            buffer.resize(kept + readSize);
        const qint64 got = file.read(buffer.data() + kept, readSize);
        if (got <= 0)
            break;
        // Only the new bytes can hold the last newline; search them backwards.
        const qsizetype newlineInChunk = QByteArrayView(buffer.constData() + kept, got).lastIndexOf('\n');
        if (newlineInChunk < 0) {
            kept += got; // a line longer than one read keeps accumulating
            continue;
        }
        const qsizetype takenSize = kept + newlineInChunk + 1;
        deliverLines(QByteArrayView(buffer.constData(), takenSize), handler);
        consumed += quint64(takenSize);
        kept += got - takenSize;
        std::memmove(buffer.data(), buffer.constData() + takenSize, size_t(kept));
    }
    m_offsets.insert(path, consumed);
    if (buffer.size() > 2 * readSize)
        buffer = QByteArray(); // don't hold on to the room a very long line took
}
