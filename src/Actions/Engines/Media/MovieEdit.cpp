/*
 * Shortens the stated length of a finished movie file by overwriting numbers in its movie box.
 * limit() walks the top-level boxes to find that box, reads it whole, lets limitMovie() lower the
 * durations in memory and writes it back to the same place. Fields are changed without changing
 * their size, so box offsets found earlier stay valid, and nothing else in the file moves. boxes()
 * serves each nested level, and limitField() makes each change.
 */
#include "Actions/Engines/Media/MovieEdit.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace MovieEdit {

namespace {

// Positions count from the start of the array that was searched, not from the parent box, so they
// can be used directly at any depth.
struct Box {
    QByteArray type;
    qsizetype content = 0; // offset of the box's content (after its header)
    // One past the last byte of the box.
    qsizetype end = 0;
};

// The boxes that lie one after another in data[from, to); a malformed size ends the list.
std::vector<Box> boxes(const QByteArray& data, qsizetype from, qsizetype to)
{
    std::vector<Box> out;
    qsizetype at = from;
    while (at + 8 <= to) {
        const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
        quint64 size = qFromBigEndian<quint32>(p);
        qsizetype header = 8;
        // A size of 1 means the real size follows the type as 64 bits; 0 means the box reaches to
        // the end of the range.
        if (size == 1) {
            if (at + 16 > to)
                break;
            size = qFromBigEndian<quint64>(p + 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(to - at);
        }
        // A size smaller than the header could keep the loop from moving on, and one larger than
        // what is left would reach outside the range.
        if (size < quint64(header) || size > quint64(to - at))
            break;
        out.push_back({data.mid(at + 4, 4), at + header, at + qsizetype(size)});
        at += qsizetype(size);
    }
    return out;
}

// A duration field of 32 or 64 bits (by the box's version) at `at`, limited to `most`.
quint64 limitField(QByteArray& data, qsizetype at, bool wide, quint64 most)
{
    // Only ever lowers the value, and returns what the field now holds so that limitEdits() can
    // subtract it.
    auto* p = reinterpret_cast<uchar*>(data.data() + at);
    if (wide) {
        const quint64 value = std::min(qFromBigEndian<quint64>(p), most);
        qToBigEndian<quint64>(value, p);
        return value;
    }
    const quint64 value = std::min<quint64>(qFromBigEndian<quint32>(p), most);
    qToBigEndian<quint32>(quint32(value), p);
    return value;
}

// Every edit of the list, in order, keeps what is left of `most` after the edits before it.
void limitEdits(QByteArray& moov, const Box& elst, quint64 most)
{
    if (elst.end - elst.content < 8)
        return;
    const bool wide = moov[elst.content] == 1;
    const quint32 count = qFromBigEndian<quint32>(moov.constData() + elst.content + 4);
    // An entry is a duration and a media time, of 8 bytes each or 4 each, then a rate of 4 bytes.
    // The duration comes first, so the entry's offset is also the field's.
    const qsizetype entry = wide ? 20 : 12;
    quint64 left = most;
    for (quint32 i = 0; i < count && left > 0; ++i) {
        const qsizetype at = elst.content + 8 + qsizetype(i) * entry;
        if (at + entry > elst.end)
            return;
        // With 600 units allowed, edits of 400 and 500 become 400 and 200.
        left -= limitField(moov, at, wide, left);
    }
}

void limitMovie(QByteArray& moov, double seconds)
{
    const auto children = boxes(moov, 0, moov.size());
    const auto mvhd = std::find_if(children.begin(), children.end(), [](const Box& b) { return b.type == "mvhd"; });
    // 32 bytes reach the end of the duration in the 64-bit form, 24 + 8, and so cover the shorter
    // form too.
    if (mvhd == children.end() || mvhd->end - mvhd->content < 32)
        return;
    // Edits and the track and movie durations all count in the movie's time scale.
    const bool wideMovie = moov[mvhd->content] == 1;
    // The scale follows the version and flags and two dates: 4 + 4 + 4 = 12, or 4 + 8 + 8 = 20
    // with 64-bit dates.
    const quint32 scale = qFromBigEndian<quint32>(moov.constData() + mvhd->content + (wideMovie ? 20 : 12));
    // 2.5 seconds at a scale of 600 are 1500 units; a negative time counts as zero.
    const quint64 most = quint64(std::llround(std::max(0.0, seconds) * scale));
    for (const Box& trak : children) {
        if (trak.type != "trak")
            continue;
        for (const Box& part : boxes(moov, trak.content, trak.end)) {
            // The track's duration lies after its dates, number and a reserved field, and 36 is
            // where the 64-bit form of it ends.
            if (part.type == "tkhd" && part.end - part.content >= 36)
                limitField(moov, part.content + (moov[part.content] == 1 ? 28 : 20), moov[part.content] == 1, most);
            if (part.type == "edts")
                for (const Box& list : boxes(moov, part.content, part.end))
                    if (list.type == "elst")
                        limitEdits(moov, list, most);
        }
    }
    limitField(moov, mvhd->content + (wideMovie ? 24 : 16), wideMovie, most);
}

} // namespace

Result<void> limit(const QString& path, double seconds)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return fail(file.errorString());
    // Only the top-level box headers are read, then the movie box whole: it is small.
    qint64 at = 0;
    const qint64 size = file.size();
    while (at + 8 <= size) {
        file.seek(at);
        // 16 bytes hold the longer header form; near the end of the file fewer may come, and 8 are
        // enough for the short form.
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            break;
        quint64 length = qFromBigEndian<quint32>(head.constData());
        qint64 header = 8;
        if (length == 1 && head.size() == 16) {
            length = qFromBigEndian<quint64>(head.constData() + 8);
            header = 16;
        } else if (length == 0) {
            length = quint64(size - at);
        }
        if (length < quint64(header) || length > quint64(size - at))
            break;
        if (head.mid(4, 4) == "moov") {
            file.seek(at + header);
            QByteArray moov = file.read(qint64(length) - header);
            if (moov.size() != qint64(length) - header)
                return fail(file.errorString());
            limitMovie(moov, seconds);
            file.seek(at + header);
            if (file.write(moov) != moov.size() || !file.flush())
                return fail(file.errorString());
            file.close();
            // Checked again after closing, so that an error reported only then is not taken for
            // success.
            if (file.error() != QFileDevice::NoError)
                return fail(file.errorString());
            return {};
        }
        at += qint64(length);
    }
    // Reached when no movie box was found or a malformed size stopped the walk; nothing has been
    // written.
    return {};
}

} // namespace MovieEdit
