#include "Actions/AudioOps.h"
#include "Actions/FileActions.h"
#include "Actions/RangePickerFormat.h"
#include "Actions/VideoOps.h"
#include "Actions/FileActionWork.h"
#include "ActionsFixture.h"
#include "MediaProbe.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <numeric>

using A = FileAction::Action;

class TestMediaOps : public QObject {
    Q_OBJECT

    QString dir;
    QString clip; // 2 s, 320×240, H.264 + AAC, .mp4
    QString silent; // 2 s, no sound, .mov

    // Each ramp is made and read once; a row works on its own copy.
    struct Ramp {
        QString path;
        QList<int> brightness;
    };
    QHash<QString, Ramp> ramps;

    Ramp ramp(bool longRamp, bool sound)
    {
        const QString key = QStringLiteral("%1-%2").arg(longRamp ? "long" : "short", sound ? "sound" : "silent");
        if (!ramps.contains(key)) {
            const QString path = ActionsFixture::fresh("ramp-" + key) + (sound ? "/ramp.mp4" : "/ramp.mov");
            const QString made = longRamp ? ActionsFixture::longRamp(path, sound) : ActionsFixture::ramp(path, sound);
            ramps.insert(key, {made, made.isEmpty() ? QList<int>() : MediaProbe::brightness(made)});
        }
        return ramps.value(key);
    }

    static QString name(const Result<QString>& r) { return r ? QFileInfo(*r).fileName() : "error: " + r.error().message; }

private slots:
    void initTestCase()
    {
        ActionsFixture::moveTemporaryFolder();
        dir = ActionsFixture::work(QStringLiteral("media"));
        clip = ActionsFixture::video(dir + "/clip.mp4", 2);
        silent = ActionsFixture::video(dir + "/screen.mov", 2, false);
        QVERIFY(!clip.isEmpty() && !silent.isEmpty());
    }

    void labels_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0.0 << "0s";
        QTest::newRow("45") << 45.0 << "45s";
        QTest::newRow("59.4") << 59.4 << "59s";
        QTest::newRow("59.5") << 59.5 << "1m00s";
        QTest::newRow("65") << 65.0 << "1m05s";
        QTest::newRow("720") << 720.0 << "12m00s";
        QTest::newRow("3700") << 3700.0 << "61m40s";
        QTest::newRow("nan") << std::nan("") << "0s";
    }

    void labels()
    {
        QFETCH(double, seconds);
        QFETCH(QString, label);
        QCOMPARE(RangePickerFormat::label(seconds), label);
    }

    void probing()
    {
        QVERIFY(qAbs(VideoOps::duration(clip) - 2.0) < 0.1);
        QVERIFY(VideoOps::hasAudio(clip));
        QVERIFY(!VideoOps::hasAudio(silent));
        QCOMPARE(VideoOps::duration(ActionsFixture::junk(dir + "/junk.mp4")), 0.0);
    }

    void compressLevels()
    {
        const QString big = ActionsFixture::video(dir + "/big.mov", 2, true, "1920x1080");
        QList<double> seen;
        QMutex lock;
        const auto light = VideoOps::compress(big, VideoOps::Compression::Light, [&](double f) {
            QMutexLocker l(&lock);
            seen << f;
        });
        QCOMPARE(name(light), QStringLiteral("big (compressed).mp4"));
        const auto facts = MediaProbe::read(*light);
        QCOMPARE(facts.videoCodec, QStringLiteral("hevc"));
        QCOMPARE(facts.videoTag, QStringLiteral("hvc1"));
        QCOMPARE(facts.audioCodec, QStringLiteral("aac"));
        QVERIFY(qAbs(facts.duration - 2.0) < 0.15);
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.last(), 1.0);
        for (double f : seen)
            QVERIFY(f >= 0 && f <= 1);

        const auto smallest = VideoOps::compress(big, VideoOps::Compression::Smallest);
        QCOMPARE(MediaProbe::read(*smallest).height, 540);
        QCOMPARE(MediaProbe::read(*smallest).videoCodec, QStringLiteral("h264"));
    }

    void compressAlreadySmall()
    {
        // Already squeezed to the bone, down to the encoder's note of its settings (which every
        // re-encode writes again): re-encoding at a sane quality can only grow it.
        const QString tiny = dir + "/tiny.mp4";
        QVERIFY(ActionsFixture::ffmpeg({"-f", "lavfi", "-i", "color=c=gray:size=64x48:rate=5:duration=1", "-c:v", "libx264",
                                        "-crf", "51", "-preset", "veryslow", "-bsf:v", "filter_units=remove_types=6", tiny}));
        const auto out = VideoOps::compress(tiny, VideoOps::Compression::Smallest);
        QCOMPARE(name(out), QStringLiteral("error: tiny.mp4 is already smaller than this setting makes it."));
        QVERIFY(!QFileInfo::exists(dir + "/tiny (compressed).mp4"));
    }

    void toMP4()
    {
        QCOMPARE(name(VideoOps::toMP4(silent)), QStringLiteral("screen.mp4"));
        const auto again = VideoOps::toMP4(clip);
        QCOMPARE(name(again), QStringLiteral("clip (converted).mp4"));
        QCOMPARE(MediaProbe::read(*again).width, 320);
    }

    void trim()
    {
        const auto out = VideoOps::trim(clip, 1, 2);
        QCOMPARE(name(out), QString::fromUtf8("clip (1s–2s).mp4"));
        const auto facts = MediaProbe::read(*out);
        QVERIFY2(facts.duration > 0.9 && facts.duration < 1.2, qPrintable(QString::number(facts.duration)));
        QCOMPARE(facts.videoCodec, QStringLiteral("h264"));
        QCOMPARE(facts.audioCodec, QStringLiteral("aac"));
        // A .mov stays QuickTime; an empty range gives the first tenth of a second.
        const auto first = VideoOps::trim(silent, 0, 0);
        QCOMPARE(name(first), QString::fromUtf8("screen (0s–0s).mov"));
        QCOMPARE(name(VideoOps::trim(clip, 5, 9)), QStringLiteral("error: Pick an end time after the start."));
        // Called straight, as `brask _test-fileops` does: a range between key frames is that range.
        const auto between = VideoOps::trim(ActionsFixture::longRamp(dir + "/recording.mp4"), 1, 2.5);
        QCOMPARE(name(between), QString::fromUtf8("recording (1s–3s).mp4"));
        const auto cut = MediaProbe::read(*between, true);
        QCOMPARE(cut.frames, 30);
        QVERIFY2(qAbs(cut.duration - 1.5) < 0.025, qPrintable(QString::number(cut.duration)));
    }

    void extractAudio()
    {
        const auto out = VideoOps::extractAudio(clip);
        QCOMPARE(name(out), QStringLiteral("clip.m4a"));
        const auto facts = MediaProbe::read(*out);
        QCOMPARE(facts.audioCodec, QStringLiteral("aac"));
        QVERIFY(facts.videoCodec.isEmpty());
        QCOMPARE(name(VideoOps::extractAudio(silent)), QStringLiteral("error: screen.mov has no sound."));
    }

    void mute()
    {
        const auto out = VideoOps::mute(clip);
        QCOMPARE(name(out), QStringLiteral("clip (muted).mp4"));
        const auto facts = MediaProbe::read(*out);
        QVERIFY(facts.audioCodec.isEmpty());
        QCOMPARE(facts.videoCodec, QStringLiteral("h264"));
        QCOMPARE(name(VideoOps::mute(silent)), QStringLiteral("screen (muted).mov"));
        const QString tone = ActionsFixture::tone(dir + "/onlysound.mov");
        QCOMPARE(name(VideoOps::mute(tone)), QStringLiteral("error: No video in onlysound.mov."));
    }

    void portraitStaysPortrait()
    {
        const QString turned = dir + "/phone.mp4";
        QVERIFY(ActionsFixture::ffmpeg({"-i", clip, "-c", "copy", "-metadata:s:v:0", "rotate=90", turned}));
        const auto muted = VideoOps::mute(turned);
        QVERIFY(muted.has_value());
        QVERIFY(!MediaProbe::read(*muted).rotation.isEmpty());
        const auto frame = VideoOps::frame(turned, 1);
        QVERIFY(frame.has_value());
        QCOMPARE(QImageReader(*frame).size(), QSize(240, 320));
    }

    void frame()
    {
        const auto out = VideoOps::frame(clip, 1);
        QCOMPARE(name(out), QStringLiteral("clip (frame at 1s).png"));
        QCOMPARE(QImageReader(*out).size(), QSize(320, 240));
        // Past the end: the last frame, 0.05 s before the end.
        QCOMPARE(name(VideoOps::frame(clip, 60)), QStringLiteral("clip (frame at 2s).png"));
        QVERIFY(!VideoOps::frame(ActionsFixture::junk(dir + "/broken.mov"), 1));
    }

    // Every video the file actions write, run from the action panel's store as the user runs
    // them, shows the source frames it keeps and only those, the first and last included, for
    // their length: a ramp's brightness tells which source frame each one is. A GIF's frames
    // are the source's at its own rate, and its delays add up to the span they stand for.
    void videoKeepsEveryFrame_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("longRamp"); // the long ramp (one key frame, B-frames) or the short one
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("fps"); // of a GIF
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("first"); // the source frame the result starts on
        QTest::addColumn<double>("seconds"); // 0: a picture
        const int balanced = int(VideoOps::Compression::Balanced);
        const int light = int(VideoOps::Compression::Light);
        const int smallest = int(VideoOps::Compression::Smallest);
        // The short ramp: 30 frames at 25 fps (1.2 s), a key frame every 5. The long one: 60
        // frames at 20 fps (3 s), a key frame at the start only.
        for (const bool sound : {false, true}) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QString::fromLatin1(name) + (sound ? ", sound" : "")));
            };
            const auto rows = [&](const char* name, A action, int level, bool isLong, double start, double end, double fps,
                                  int frames, int first, double seconds) {
                row(name) << int(action) << level << sound << isLong << start << end << fps << frames << first << seconds;
            };
            rows("to mp4", A::ToMP4, balanced, false, 0, 0, 0, 30, 0, 1.2);
            rows("compress light", A::CompressVideo, light, false, 0, 0, 0, 30, 0, 1.2);
            rows("compress smallest", A::CompressVideo, smallest, false, 0, 0, 0, 30, 0, 1.2);
            rows("trim middle", A::Trim, balanced, false, 0.4, 1.0, 0, 15, 10, 0.6);
            rows("trim to the end", A::Trim, balanced, false, 0.4, 1.2, 0, 20, 10, 0.8);
            rows("trim between key frames", A::Trim, balanced, false, 0.32, 0.92, 0, 15, 8, 0.6);
            rows("mute", A::Mute, balanced, false, 0, 0, 0, 30, 0, 1.2);
            // 10 frames a second: source times 0, 0.1 … 1.1, the last of them frame 27.
            rows("gif", A::Gif, balanced, false, 0, 0, 10, 12, 0, 1.2);
            // 15 a second: delays of 6 and 7 hundredths in turn, 120 in all.
            rows("gif at 15 fps", A::Gif, balanced, false, 0, 1.2, 15, 18, 0, 1.2);
            rows("frame", A::Frame, balanced, false, 0.52, 0, 0, 1, 13, 0);
            rows("long: trim", A::Trim, balanced, true, 1, 2.5, 0, 30, 20, 1.5);
            rows("long: trim to the end", A::Trim, balanced, true, 1.2, 3, 0, 36, 24, 1.8);
            rows("long: mute", A::Mute, balanced, true, 0, 0, 0, 60, 0, 3);
            rows("long: to mp4", A::ToMP4, balanced, true, 0, 0, 0, 60, 0, 3);
            rows("long: gif", A::Gif, balanced, true, 0, 3, 15, 45, 0, 3);
            rows("long: gif at 24 fps", A::Gif, balanced, true, 1, 2.5, 24, 36, 20, 1.5);
            rows("long: frame", A::Frame, balanced, true, 2.6, 0, 0, 1, 52, 0);
        }
    }

    void videoKeepsEveryFrame()
    {
        QFETCH(int, action);
        QFETCH(int, level);
        QFETCH(bool, sound);
        QFETCH(bool, longRamp);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, fps);
        QFETCH(int, frames);
        QFETCH(int, first);
        QFETCH(double, seconds);
        const Ramp made = ramp(longRamp, sound);
        QVERIFY(!made.path.isEmpty());
        const QString source = ActionsFixture::fresh(QStringLiteral("frames-%1").arg(QTest::currentDataTag())) + "/"
            + QFileInfo(made.path).fileName();
        QVERIFY(QFile::copy(made.path, source));
        QCOMPARE(VideoOps::hasAudio(source), sound);
        const QList<int>& ramp = made.brightness;
        QCOMPARE(ramp.size(), longRamp ? 60 : 30);
        const double sourceRate = longRamp ? 20 : 25;

        FileActions store;
        store.start(A(action), {source});
        QTRY_VERIFY(store.videoDuration() > 1.1);
        FileActions::Options o = store.options();
        o.videoLevel = VideoOps::Compression(level);
        o.rangeStart = start;
        if (end > 0)
            o.rangeEnd = end;
        if (fps > 0)
            o.gifFPS = fps;
        store.setOptions(o);
        store.run();
        QTRY_VERIFY_WITH_TIMEOUT(store.phase() == FileActions::Phase::Done || store.phase() == FileActions::Phase::Failed,
                                 60000);
        QVERIFY2(store.phase() == FileActions::Phase::Done, qPrintable(store.failure()));
        const QString out = store.results().value(0);

        const auto facts = MediaProbe::read(out, true);
        QCOMPARE(facts.frames, frames);
        const QList<int> shown = MediaProbe::brightness(out);
        QCOMPARE(shown.size(), frames);
        // Frame k of the result is the source's at k / rate after the first.
        const double rate = fps > 0 ? fps : sourceRate;
        QList<int> expected, got;
        for (int k = 0; k < frames; ++k) {
            expected << first + int(std::floor(k * sourceRate / rate + 1e-9));
            const auto nearest = std::min_element(ramp.begin(), ramp.end(), [&](int a, int b) {
                return std::abs(a - shown[k]) < std::abs(b - shown[k]);
            });
            got << int(nearest - ramp.begin());
        }
        QCOMPARE(got, expected);
        if (fps > 0) {
            const QList<int> delays = MediaProbe::gifDelays(out);
            QCOMPARE(delays.size(), frames);
            QCOMPARE(std::accumulate(delays.begin(), delays.end(), 0), int(std::lround(seconds * 100)));
            for (int delay : delays)
                QVERIFY2(std::abs(delay - 100 / rate) < 1, qPrintable(QString::number(delay)));
        } else if (seconds > 0) {
            QVERIFY2(std::abs(facts.duration - seconds) < 0.5 / rate,
                     qPrintable(QStringLiteral("%1 s for %2 s").arg(facts.duration).arg(seconds)));
        }
    }

    // On a full disk every video action fails with a sentence and leaves nothing beside the
    // source: the muxer's last flush is checked, not only its packets.
    void aFullDiskWritesNoVideo_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("to mp4") << "to mp4";
        QTest::newRow("compress") << "compress";
        QTest::newRow("trim") << "trim";
        QTest::newRow("mute") << "mute";
        QTest::newRow("audio") << "audio";
        QTest::newRow("gif") << "gif";
    }
    void aFullDiskWritesNoVideo()
    {
        QFETCH(QString, action);
        if (!SmallDisk::available())
            QSKIP("No mount namespace here for a small disk.");
        const QString disk = dir + "/disk";
        QVERIFY(SmallDisk::mount(disk));
        const auto unmount = qScopeGuard([&] { SmallDisk::unmount(disk); });
        const QString source = ActionsFixture::ramp(disk + "/ramp.mov", true);
        QVERIFY(!source.isEmpty());
        SmallDisk::fill(disk);

        Result<QString> out = fail(QString());
        if (action == "to mp4")
            out = VideoOps::toMP4(source);
        else if (action == "compress")
            out = VideoOps::compress(source, VideoOps::Compression::Light);
        else if (action == "trim")
            out = VideoOps::trim(source, 0.2, 1.0);
        else if (action == "mute")
            out = VideoOps::mute(source);
        else if (action == "audio")
            out = VideoOps::extractAudio(source);
        else
            out = FileActionWork::makeGif(source, 0, 1.2, 64, 10, {});
        QVERIFY2(!out, qPrintable(out.value_or(QString())));
        QVERIFY(!out.error().message.isEmpty());
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList({"filler", "ramp.mov"}));
    }

    void convertAudio_data()
    {
        QTest::addColumn<AudioOps::Format>("format");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("codec");
        QTest::newRow("wav") << AudioOps::Format::WAV << "song.wav"
                             << "pcm_s16le";
        QTest::newRow("aiff") << AudioOps::Format::AIFF << "song.aiff"
                              << "pcm_s16be";
        QTest::newRow("m4a") << AudioOps::Format::M4A << "song.m4a"
                             << "aac";
    }

    void convertAudio()
    {
        QFETCH(AudioOps::Format, format);
        QFETCH(QString, expected);
        QFETCH(QString, codec);
        const QString folder = ActionsFixture::fresh("convert-" + expected);
        const QString song = ActionsFixture::tone(folder + "/song.mp3", 1.5, 22050);
        const auto out = AudioOps::convert(song, format);
        QCOMPARE(name(out), expected);
        const auto facts = MediaProbe::read(*out);
        QCOMPARE(facts.audioCodec, codec);
        QCOMPARE(facts.sampleRate, 22050);
        QCOMPARE(facts.channels, 2);
        QVERIFY(qAbs(facts.duration - 1.5) < 0.1);
    }

    void convertSameFormat()
    {
        const QString folder = ActionsFixture::fresh("same");
        const QString wav = ActionsFixture::tone(folder + "/song.wav");
        QCOMPARE(name(AudioOps::convert(wav, AudioOps::Format::WAV)), QStringLiteral("song (converted).wav"));
        QVERIFY(AudioOps::convert(ActionsFixture::junk(folder + "/bad.mp3"), AudioOps::Format::WAV)
                    .error()
                    .message.startsWith("Export failed: "));
        QVERIFY(!QFileInfo::exists(folder + "/bad.wav"));
    }

    void trimAudio()
    {
        const QString folder = ActionsFixture::fresh("trimaudio");
        const QString song = ActionsFixture::tone(folder + "/song.wav", 3);
        const auto out = AudioOps::trim(song, 1, 2.5);
        QCOMPARE(name(out), QString::fromUtf8("song (1s–3s).m4a"));
        const auto facts = MediaProbe::read(*out);
        QCOMPARE(facts.audioCodec, QStringLiteral("aac"));
        QVERIFY2(qAbs(facts.duration - 1.5) < 0.1, qPrintable(QString::number(facts.duration)));
    }
};

HALVANE_SMALL_DISK_TEST_MAIN(TestMediaOps, QGuiApplication)
#include "tst_mediaops.moc"
