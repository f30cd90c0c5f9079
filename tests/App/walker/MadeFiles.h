#pragma once

// What a file action's run made, read from the files themselves and never from what the app
// says it made: a picture's pixels and a JPEG's quantisation, a PDF's pages as qpdf reads them, a
// video's or a sound's streams as ffprobe reads them, a video's frames as ffmpeg shows them, a
// GIF's frames as QImageReader reads them. The walker judges a job's options by these.

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSize>
#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <optional>

namespace MadeFiles {

// What the tool wrote to its standard output, once it ran to its end; nothing when it didn't.
inline std::optional<QByteArray> output(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return tool.readAllStandardOutput();
}

inline QSize pictureSize(const QString& file) { return QImageReader(file).size(); }

inline int meanGrey(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            sum += qGray(row[x]);
    }
    const qint64 pixels = qint64(rgb.width()) * rgb.height();
    return pixels > 0 ? int(sum / pixels) : -1;
}

// The sum of a JPEG's luminance quantisation table (table 0), or -1 when it has none. A sum
// doesn't depend on the order the table is stored in.
inline int lumaTableSum(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray d = f.readAll();
    const auto byte = [&](qsizetype at) { return at < d.size() ? int(uchar(d.at(at))) : 0; };
    if (byte(0) != 0xFF || byte(1) != 0xD8)
        return -1;
    qsizetype at = 2;
    while (at + 4 <= d.size() && byte(at) == 0xFF && byte(at + 1) != 0xDA) {
        const qsizetype end = at + 2 + (byte(at + 2) << 8 | byte(at + 3));
        if (byte(at + 1) == 0xDB)
            for (qsizetype t = at + 4; t < end;) {
                const bool wide = byte(t) >> 4;
                int sum = 0;
                for (int i = 0; i < 64; ++i)
                    sum += wide ? byte(t + 1 + 2 * i) << 8 | byte(t + 2 + 2 * i) : byte(t + 1 + i);
                if ((byte(t) & 15) == 0)
                    return sum;
                t += 1 + 64 * (wide ? 2 : 1);
            }
        at = end;
    }
    return -1;
}

// That sum for a picture written at `quality` (1 to 100) by libjpeg, which writes Qt's JPEGs:
// its standard luminance table scaled by the quality, each entry kept within 1 to 255.
inline int lumaTableSum(int quality)
{
    static const int standard[64] = {16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
                                     14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
                                     18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
                                     49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    quality = std::clamp(quality, 1, 100);
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    int sum = 0;
    for (const int entry : standard)
        sum += std::clamp((entry * scale + 50) / 100, 1, 255);
    return sum;
}

// The quality a JPEG's table reads as (the nearest), or -1 when the file has no table.
inline int jpegQuality(const QString& file)
{
    const int sum = lumaTableSum(file);
    if (sum < 0)
        return -1;
    int best = 1;
    for (int q = 2; q <= 100; ++q)
        if (std::abs(lumaTableSum(q) - sum) < std::abs(lumaTableSum(best) - sum))
            best = q;
    return best;
}

struct PdfPage {
    QSizeF size; // its media box, in points
    int rotation = 0; // its /Rotate, 0 to 359
};

// The pages in order, each with what it inherits from the page tree; nothing when qpdf can't
// read the file.
inline std::optional<QList<PdfPage>> pdfPages(const QString& file)
{
    const auto json = output(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=pages"), QStringLiteral("--json-key=qpdf"), file});
    const QJsonObject doc = json ? QJsonDocument::fromJson(*json).object() : QJsonObject();
    if (!doc.contains(QStringLiteral("pages")))
        return std::nullopt;
    const QJsonObject objects = doc.value(QStringLiteral("qpdf")).toArray().at(1).toObject();
    const auto resolved = [&](const QJsonValue& v) {
        const QString ref = v.toString();
        return ref.endsWith(QLatin1String(" R")) ? objects.value(QStringLiteral("obj:") + ref).toObject().value(QStringLiteral("value")) : v;
    };
    const auto inherited = [&](QJsonObject node, const QString& key) {
        for (int depth = 0; depth < 32 && !node.isEmpty(); ++depth) {
            if (node.contains(key))
                return resolved(node.value(key));
            node = resolved(node.value(QStringLiteral("/Parent"))).toObject();
        }
        return QJsonValue();
    };
    QList<PdfPage> out;
    for (const QJsonValue& page : doc.value(QStringLiteral("pages")).toArray()) {
        const QJsonObject node = resolved(page.toObject().value(QStringLiteral("object"))).toObject();
        const QJsonArray box = inherited(node, QStringLiteral("/MediaBox")).toArray();
        const auto at = [&](int i) { return resolved(box.at(i)).toDouble(); };
        const int turn = inherited(node, QStringLiteral("/Rotate")).toInt();
        out << PdfPage{QSizeF(at(2) - at(0), at(3) - at(1)), ((turn % 360) + 360) % 360};
    }
    return out;
}

struct Media {
    QString videoCodec; // empty without a picture
    QSize size;
    bool audio = false;
    double duration = 0; // seconds
};

inline std::optional<Media> media(const QString& file)
{
    const auto json = output(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"), QStringLiteral("stream=codec_type,codec_name,width,height:format=duration"), QStringLiteral("-of"), QStringLiteral("json"), file});
    const QJsonObject doc = json ? QJsonDocument::fromJson(*json).object() : QJsonObject();
    if (!doc.contains(QStringLiteral("format")))
        return std::nullopt;
    Media out;
    for (const QJsonValue& v : doc.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = v.toObject();
        if (stream.value(QStringLiteral("codec_type")).toString() == QLatin1String("video") && out.videoCodec.isEmpty()) {
            out.videoCodec = stream.value(QStringLiteral("codec_name")).toString();
            out.size = QSize(stream.value(QStringLiteral("width")).toInt(), stream.value(QStringLiteral("height")).toInt());
        } else if (stream.value(QStringLiteral("codec_type")).toString() == QLatin1String("audio")) {
            out.audio = true;
        }
    }
    out.duration = doc.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    return out;
}

// The mean grey of each frame a player shows of the video, first to last.
inline QList<int> frameGreys(const QString& file)
{
    const auto raw = output(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file, QStringLiteral("-vf"), QStringLiteral("scale=1:1:flags=area"), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-")});
    QList<int> out;
    for (qsizetype i = 0; raw && i + 2 < raw->size(); i += 3)
        out << qGray(uchar(raw->at(i)), uchar(raw->at(i + 1)), uchar(raw->at(i + 2)));
    return out;
}

struct Gif {
    QSize size;
    int frames = 0;
    QList<int> delays; // each frame's, in milliseconds
    QImage first;
};

inline Gif gif(const QString& file)
{
    QImageReader reader(file, "gif");
    Gif out;
    out.size = reader.size();
    QImage frame;
    while (reader.read(&frame)) {
        if (out.frames++ == 0)
            out.first = frame;
        out.delays << reader.nextImageDelay();
    }
    return out;
}

} // namespace MadeFiles
