#pragma once

// Reads a result back with the ffprobe command-line tool: codec, size, duration, stream kinds;
// the brightness of every frame as a player shows them, with the ffmpeg one; and a GIF's delays.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace MediaProbe {

struct Facts {
    double duration = 0;
    QString videoCodec;
    QString videoTag;
    int width = 0;
    int height = 0;
    QString audioCodec;
    QString sampleFormat;
    int sampleRate = 0;
    int channels = 0;
    int frames = 0; // video frames counted (only when asked)
    QString rotation;
};

inline Facts read(const QString& path, bool countFrames = false)
{
    QProcess p;
    QStringList args{"-v", "error", "-print_format", "json", "-show_format", "-show_streams"};
    if (countFrames)
        args << "-count_frames";
    p.start("ffprobe", args << path);
    p.waitForFinished(60000);
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    Facts f;
    f.duration = root["format"].toObject()["duration"].toString().toDouble();
    for (const QJsonValue& v : root["streams"].toArray()) {
        const QJsonObject s = v.toObject();
        if (s["codec_type"] == "video" && f.videoCodec.isEmpty()) {
            f.videoCodec = s["codec_name"].toString();
            f.videoTag = s["codec_tag_string"].toString();
            f.width = s["width"].toInt();
            f.height = s["height"].toInt();
            f.frames = s["nb_read_frames"].toString().toInt();
            for (const QJsonValue& sd : s["side_data_list"].toArray())
                if (sd.toObject().contains("rotation"))
                    f.rotation = QString::number(sd.toObject()["rotation"].toInt());
        } else if (s["codec_type"] == "audio" && f.audioCodec.isEmpty()) {
            f.audioCodec = s["codec_name"].toString();
            f.sampleFormat = s["sample_fmt"].toString();
            f.sampleRate = s["sample_rate"].toString().toInt();
            f.channels = s["channels"].toInt();
        }
    }
    return f;
}

// One packet of a stream as the file stores it.
struct Packet {
    double pts = 0; // seconds
    qint64 size = 0;
    bool key = false;
};

// Every packet of the file's first stream of that kind ("v", "a"), in the file's order.
inline QList<Packet> packets(const QString& path, const QString& kind)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", kind + ":0", "-show_entries", "packet=pts_time,size,flags", "-of", "json", path});
    p.waitForFinished(60000);
    QList<Packet> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(p.readAllStandardOutput()).object()["packets"].toArray()) {
        const QJsonObject o = v.toObject();
        out << Packet{o["pts_time"].toString().toDouble(), o["size"].toString().toLongLong(), o["flags"].toString().startsWith('K')};
    }
    return out;
}

// The mean brightness (0–255) of each frame shown, in order. Decoded as a player decodes it:
// frames the file's edit list leaves out are not shown, so they aren't counted.
inline QList<int> brightness(const QString& path)
{
    const Facts facts = read(path);
    const qsizetype pixels = qsizetype(facts.width) * facts.height;
    if (pixels <= 0)
        return {};
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    p.waitForFinished(60000);
    const QByteArray raw = p.readAllStandardOutput();
    QList<int> out;
    for (qsizetype at = 0; at + pixels <= raw.size(); at += pixels) {
        qint64 sum = 0;
        for (qsizetype i = 0; i < pixels; ++i)
            sum += quint8(raw[at + i]);
        out << int(sum / pixels);
    }
    return out;
}

// The delay of each frame of a GIF, in hundredths of a second, read from the file's own blocks
// (each frame's graphic control extension); empty when the file isn't a GIF.
inline QList<int> gifDelays(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray gif = file.readAll();
    const auto byte = [&](qsizetype at) { return at < gif.size() ? quint8(gif[at]) : 0; };
    if (!gif.startsWith("GIF8") || gif.size() < 13)
        return {};
    const auto table = [&](quint8 flags) { return flags & 0x80 ? 3 * (2 << (flags & 7)) : 0; };
    // Sub-blocks run until one of length 0; the position after it.
    const auto skipBlocks = [&](qsizetype at) {
        while (at < gif.size() && byte(at) != 0)
            at += 1 + byte(at);
        return at + 1;
    };
    QList<int> delays;
    int pending = -1;
    qsizetype at = 13 + table(byte(10));
    while (at < gif.size()) {
        const quint8 kind = byte(at);
        if (kind == 0x21) {
            if (byte(at + 1) == 0xF9 && byte(at + 2) >= 4)
                pending = byte(at + 4) | byte(at + 5) << 8;
            at = skipBlocks(at + 2);
        } else if (kind == 0x2C) {
            delays << std::max(pending, 0);
            pending = -1;
            at = skipBlocks(at + 10 + table(byte(at + 9)) + 1);
        } else {
            break; // the trailer, or a broken file
        }
    }
    return delays;
}

} // namespace MediaProbe
