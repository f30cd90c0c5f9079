#pragma once

// Reads a result back with the ffprobe command-line tool: codec, size, duration, stream kinds;
// and the brightness of every frame as a player shows them, with the ffmpeg one.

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

} // namespace MediaProbe
