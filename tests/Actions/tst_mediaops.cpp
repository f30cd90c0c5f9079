/*
 * Runs the video and sound operations on short clips made with ffmpeg and probes what comes out:
 * codec, frame size, duration, packets and file name. Most tests call VideoOps or AudioOps
 * directly and get a path or an error. One drives FileActions as the interface would, by starting
 * an action, setting its option, running it and waiting for the phase to change. Two clips made in
 * initTestCase serve many tests, and results land beside their source, so the names left by one
 * test affect what a later one is given.
 */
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

// Since the folder is shared, an operation repeated on the same clip would get a numbered name. A
// test that needs the plain name uses its own source or folder, or removes its output.
class TestMediaOps : public QObject {
    Q_OBJECT

    QString dir;
    QString clip; // 2 s, 320×240, H.264 + AAC, .mp4
    QString silent; // 2 s, no sound, .mov

    // Turns either outcome into one string, so the same comparison checks a file name or an error,
    // and a failing test prints the operation's own sentence.
    static QString name(const Result<QString>& r) { return r ? QFileInfo(*r).fileName() : "error: " + r.error().message; }

private slots:
    void initTestCase()
    {
        ActionsFixture::moveTemporaryFolder();
        dir = ActionsFixture::work(QStringLiteral("media"));
        clip = ActionsFixture::video(dir + "/clip.mp4", 2);
        silent = ActionsFixture::video(dir + "/screen.mov", 2, false);
        // An empty path means a clip couldn't be made, and the tests after this would have nothing
        // to work on.
        QVERIFY(!clip.isEmpty() && !silent.isEmpty());
    }

    // Seconds are rounded first and then split into minutes, and after a minute they always have
    // two digits.
    void labels_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0.0 << "0s";
        QTest::newRow("45") << 45.0 << "45s";
        QTest::newRow("59.4") << 59.4 << "59s";
        // Rounds to 60 before the split, so it reads 1m00s and never 60s.
        QTest::newRow("59.5") << 59.5 << "1m00s";
        QTest::newRow("65") << 65.0 << "1m05s";
        QTest::newRow("720") << 720.0 << "12m00s";
        // There are no hours: 3700 is 61 times 60 plus 40.
        QTest::newRow("3700") << 3700.0 << "61m40s";
        // Not a number compares false with everything, so a label has to handle it before
        // converting to a whole number.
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
        // A file that can't be read has the duration 0 instead of an error.
        QCOMPARE(VideoOps::duration(ActionsFixture::junk(dir + "/junk.mp4")), 0.0);
    }

    void compressLevels()
    {
        const QString big = ActionsFixture::video(dir + "/big.mov", 2, true, "1920x1080");
        QList<double> seen;
        // Guards seen, as progress may be reported from another thread.
        QMutex lock;
        const auto light = VideoOps::compress(big, VideoOps::Compression::Light, [&](double f) {
            QMutexLocker l(&lock);
            seen << f;
        });
        // Checked before the result is dereferenced: on an error this comparison fails and leaves
        // the test.
        QCOMPARE(name(light), QStringLiteral("big (compressed).mp4"));
        const auto facts = MediaProbe::read(*light);
        QCOMPARE(facts.videoCodec, QStringLiteral("hevc"));
        // HEVC in MP4 can be tagged hvc1 or hev1, and Apple's players accept the first.
        QCOMPARE(facts.videoTag, QStringLiteral("hvc1"));
        QCOMPARE(facts.audioCodec, QStringLiteral("aac"));
        QVERIFY(qAbs(facts.duration - 2.0) < 0.15);
        QVERIFY(!seen.isEmpty());
        // Progress has to end at exactly 1, or a progress bar would stop short of full.
        QCOMPARE(seen.last(), 1.0);
        for (double f : seen)
            QVERIFY(f >= 0 && f <= 1);

        const auto smallest = VideoOps::compress(big, VideoOps::Compression::Smallest);
        // The 1080 lines of the source are halved to 540.
        QCOMPARE(MediaProbe::read(*smallest).height, 540);
        QCOMPARE(MediaProbe::read(*smallest).videoCodec, QStringLiteral("h264"));
    }

    // Each level of Compress Video, as the option's segment names it, on a clip larger than every
    // level's frame, so that no two levels can give the same video: its codec, its frame, a file
    // smaller than its source, and of the two H.264 levels the smaller file for the smaller one.
    void compressLevelsEachChangeTheVideo()
    {
        const QString big = ActionsFixture::video(dir + "/wide.mov", 1, false, "2560x1440");
        QVERIFY(!big.isEmpty());
        // The order matters: the sizes gathered below are looked up by position, 1 for Balanced
        // and 2 for Smallest.
        const struct {
            const char* label;
            const char* codec;
            QSize frame;
        } levels[] = {{"Light", "hevc", {1920, 1080}}, {"Balanced", "h264", {1280, 720}}, {"Smallest", "h264", {960, 540}}};
        QList<qint64> bytes;
        for (const auto& [label, codec, frame] : levels) {
            FileActions store;
            // start() takes the action and its files, and run() does the work. The level is set
            // between the two.
            store.start(A::CompressVideo, {big});
            // setProperty returns true only for a property the class declares, so a renamed one
            // fails here and not later through an unchanged level.
            QVERIFY(store.setProperty("videoLevel", QString::fromLatin1(label)));
            QCOMPARE(store.videoLevel(), QString::fromLatin1(label));
            store.run();
            // The work goes on after run() returns, and this keeps the event loop turning
            // meanwhile. Waiting for Failed as well ends the wait at once, and the next line
            // prints the reason.
            QTRY_VERIFY_WITH_TIMEOUT(store.phase() == FileActions::Phase::Done || store.phase() == FileActions::Phase::Failed, 120000);
            QVERIFY2(store.phase() == FileActions::Phase::Done, qPrintable(store.failure()));
            const QString made = store.results().value(0);
            const auto facts = MediaProbe::read(made);
            QCOMPARE(facts.videoCodec, QString::fromLatin1(codec));
            QCOMPARE(QSize(facts.width, facts.height), frame);
            bytes << QFileInfo(made).size();
            QVERIFY2(bytes.last() < QFileInfo(big).size(), label);
            // Frees the name and the space before the next level writes its own file.
            QFile::remove(made);
        }
        // Light is left out of this comparison because it uses another codec, so its size says
        // little about the order of the levels.
        QVERIFY2(bytes[2] < bytes[1], qPrintable(QStringLiteral("Smallest %1 bytes, Balanced %2").arg(bytes[2]).arg(bytes[1])));
    }

    void compressAlreadySmall()
    {
        // Already squeezed to the bone, down to the encoder's note of its settings (which every
        // re-encode writes again): re-encoding at a sane quality can only grow it.
        const QString tiny = dir + "/tiny.mp4";
        // Five frames of plain grey at 51, the coarsest setting x264 has for 8-bit video. The
        // filter removes NAL units of type 6, which hold the encoder's note.
        QVERIFY(ActionsFixture::ffmpeg({"-f", "lavfi", "-i", "color=c=gray:size=64x48:rate=5:duration=1", "-c:v", "libx264",
                                        "-crf", "51", "-preset", "veryslow", "-bsf:v", "filter_units=remove_types=6", tiny}));
        const auto out = VideoOps::compress(tiny, VideoOps::Compression::Smallest);
        QCOMPARE(name(out), QStringLiteral("error: tiny.mp4 is already smaller than this setting makes it."));
        // The larger result is discarded, so the output name stays unused.
        QVERIFY(!QFileInfo::exists(dir + "/tiny (compressed).mp4"));
    }

    // The extension alone makes a new name for screen.mov. For clip.mp4 the source itself holds
    // that name, so a suffix is added.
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
        // The bounds are loose because copied packets don't end exactly on the second.
        QVERIFY2(facts.duration > 0.9 && facts.duration < 1.2, qPrintable(QString::number(facts.duration)));
        QCOMPARE(facts.videoCodec, QStringLiteral("h264"));
        QCOMPARE(facts.audioCodec, QStringLiteral("aac"));
        // A .mov stays QuickTime; an empty range gives the first tenth of a second.
        const auto first = VideoOps::trim(silent, 0, 0);
        // The tenth of a second isn't visible in the name, as both ends round to 0s.
        QCOMPARE(name(first), QString::fromUtf8("screen (0s–0s).mov"));
        // Both times lie past the end of the 2 s clip, so no range is left.
        QCOMPARE(name(VideoOps::trim(clip, 5, 9)), QStringLiteral("error: Pick an end time after the start."));
        // Called straight, as `brask _test-fileops` does: a range between key frames is that range.
        const auto between = VideoOps::trim(ActionsFixture::longRamp(dir + "/recording.mp4"), 1, 2.5);
        // The name rounds 2.5 to 3s, but the cut itself does not, as the duration below shows.
        QCOMPARE(name(between), QString::fromUtf8("recording (1s–3s).mp4"));
        const auto cut = MediaProbe::read(*between, true);
        // 30 frames in 1.5 s are 20 a second.
        QCOMPARE(cut.frames, 30);
        // Half a frame at that rate is 0.025 s, so one frame too many or too few fails.
        QVERIFY2(qAbs(cut.duration - 1.5) < 0.025, qPrintable(QString::number(cut.duration)));
    }

    // A copied range holds what it plays and nothing else: the video from the key frame at or
    // before its start to its end, the sound from its start. A 10 s clip, a key frame a second.
    void trimHoldsOnlyItsRange_data()
    {
        // The rows start on a key frame, between two of them, and at the very beginning.
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::newRow("to the end") << 3.0 << 10.0;
        QTest::newRow("between key frames") << 2.5 << 6.5;
        QTest::newRow("from the start") << 0.0 << 4.0;
    }
    void trimHoldsOnlyItsRange()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        const QString source = dir + "/seconds.mp4";
        // Made by the first row and reused by the others. 30 frames a second with a group of 30
        // puts a key frame at each whole second.
        if (!QFileInfo::exists(source))
            QVERIFY(ActionsFixture::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=10", "-f", "lavfi", "-i",
                                            "sine=frequency=440:duration=10", "-c:v", "libx264", "-preset", "ultrafast", "-g", "30",
                                            "-pix_fmt", "yuv420p", "-c:a", "aac", source}));
        const auto out = VideoOps::trim(source, start, end);
        QVERIFY2(out, qPrintable(name(out)));

        const QList<MediaProbe::Packet> all = MediaProbe::packets(source, "v");
        // Finds the last key frame at or before the start, since copied video can't be decoded
        // from a later point. For a start of 2.5 that is 2.0. The small margin absorbs rounding in
        // the timestamps.
        double key = 0;
        for (const auto& p : all)
            if (p.key && p.pts <= start + 1e-6)
                key = std::max(key, p.pts);
        int wanted = 0;
        qint64 wantedBytes = 0;
        // The end is exclusive. From 2.5 to 6.5 the wanted packets run from 2.0 up to 6.5, which
        // is 4.5 s or 135 frames.
        for (const auto& p : all)
            if (p.pts >= key - 1e-6 && p.pts < end - 1e-6) {
                ++wanted;
                wantedBytes += p.size;
            }
        const QList<MediaProbe::Packet> kept = MediaProbe::packets(*out, "v");
        const qint64 keptBytes = std::accumulate(kept.begin(), kept.end(), qint64(0), [](qint64 n, const auto& p) { return n + p.size; });
        // The count shows that no packet is missing or left over, and the equal byte total that
        // they were copied and not encoded again.
        QVERIFY2(kept.size() == wanted && keptBytes == wantedBytes,
                 qPrintable(QStringLiteral("%1 video packets of %2 bytes kept, of %3 (%4 bytes) in the source; %5 played")
                                .arg(kept.size())
                                .arg(keptBytes)
                                .arg(all.size())
                                .arg(std::accumulate(all.begin(), all.end(), qint64(0), [](qint64 n, const auto& p) { return n + p.size; }))
                                .arg(wanted)));
        // AAC packets of 1024 samples at 44.1 kHz: the range's, give or take the one playing at each end.
        const double sound = MediaProbe::packets(*out, "a").size() * 1024 / 44100.0;
        // One packet lasts about 0.023 s, so the margin of 0.1 s is about four packets.
        QVERIFY2(qAbs(sound - (end - start)) < 0.1, qPrintable(QStringLiteral("%1 s of sound").arg(sound)));
        const double length = MediaProbe::read(*out).duration;
        // The length is the range asked for, not what the file holds: 2.5 to 6.5 has to report 4 s
        // although its video starts half a second earlier.
        QVERIFY2(qAbs(length - (end - start)) < 0.05, qPrintable(QStringLiteral("%1 s long").arg(length)));
        QFile::remove(*out);
    }

    void extractAudio()
    {
        const auto out = VideoOps::extractAudio(clip);
        // The new extension is enough to tell the sound from its clip, so there is no suffix.
        QCOMPARE(name(out), QStringLiteral("clip.m4a"));
        const auto facts = MediaProbe::read(*out);
        QCOMPARE(facts.audioCodec, QStringLiteral("aac"));
        // No video stream may come along with the sound.
        QVERIFY(facts.videoCodec.isEmpty());
        QCOMPARE(name(VideoOps::extractAudio(silent)), QStringLiteral("error: screen.mov has no sound."));
    }

    void mute()
    {
        const auto out = VideoOps::mute(clip);
        QCOMPARE(name(out), QStringLiteral("clip (muted).mp4"));
        const auto facts = MediaProbe::read(*out);
        QVERIFY(facts.audioCodec.isEmpty());
        // Muting keeps the picture's codec.
        QCOMPARE(facts.videoCodec, QStringLiteral("h264"));
        // A clip that is already silent is no error and still gives a file, but a file without
        // video is refused.
        QCOMPARE(name(VideoOps::mute(silent)), QStringLiteral("screen (muted).mov"));
        const QString tone = ActionsFixture::tone(dir + "/onlysound.mov");
        QCOMPARE(name(VideoOps::mute(tone)), QStringLiteral("error: No video in onlysound.mov."));
    }

    void portraitStaysPortrait()
    {
        const QString turned = dir + "/phone.mp4";
        // The streams are copied and only the rotation is noted, so the stored frames remain 320
        // by 240.
        QVERIFY(ActionsFixture::ffmpeg({"-i", clip, "-c", "copy", "-metadata:s:v:0", "rotate=90", turned}));
        const auto muted = VideoOps::mute(turned);
        QVERIFY(muted.has_value());
        // A muted copy has to carry the rotation along, or the video would play on its side.
        QVERIFY(!MediaProbe::read(*muted).rotation.isEmpty());
        const auto frame = VideoOps::frame(turned, 1);
        QVERIFY(frame.has_value());
        // A still has no such note to rely on here, so the rotation must be applied to its pixels:
        // 240 by 320.
        QCOMPARE(QImageReader(*frame).size(), QSize(240, 320));
    }

    // The time in the name is rounded: 60 on the 2 s clip is pulled back to 1.95, which reads 2s.
    void frame()
    {
        const auto out = VideoOps::frame(clip, 1);
        QCOMPARE(name(out), QStringLiteral("clip (frame at 1s).png"));
        QCOMPARE(QImageReader(*out).size(), QSize(320, 240));
        // Past the end: the last frame, 0.05 s before the end.
        QCOMPARE(name(VideoOps::frame(clip, 60)), QStringLiteral("clip (frame at 2s).png"));
        QVERIFY(!VideoOps::frame(ActionsFixture::junk(dir + "/broken.mov"), 1));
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
        // Unmounts the disk on early returns as well, which every failed check causes.
        const auto unmount = qScopeGuard([&] { SmallDisk::unmount(disk); });
        // The source goes on the small disk because results are written beside it, and it has to
        // be there before the disk is filled.
        const QString source = ActionsFixture::ramp(disk + "/ramp.mov", true);
        QVERIFY(!source.isEmpty());
        SmallDisk::fill(disk);

        // A Result needs a value or an error from the start. One of the branches below always
        // replaces this one.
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
        // If an action succeeds after all, the failure prints the path it made.
        QVERIFY2(!out, qPrintable(out.value_or(QString())));
        QVERIFY(!out.error().message.isEmpty());
        // Hidden files are listed as well, so a working file left behind fails the test just as a
        // finished one would.
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList({"filler", "ramp.mov"}));
    }

    void convertAudio_data()
    {
        QTest::addColumn<AudioOps::Format>("format");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("codec");
        // WAV holds its 16-bit samples with the low byte first and AIFF with the high byte first,
        // hence the two codec names.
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
        // A folder for each row, so that the source is the only file named song and the result
        // needs no number.
        const QString folder = ActionsFixture::fresh("convert-" + expected);
        const QString song = ActionsFixture::tone(folder + "/song.mp3", 1.5, 22050);
        const auto out = AudioOps::convert(song, format);
        QCOMPARE(name(out), expected);
        const auto facts = MediaProbe::read(*out);
        QCOMPARE(facts.audioCodec, codec);
        // The unusual rate of the source has to survive: a conversion changes the format, not the
        // sampling.
        QCOMPARE(facts.sampleRate, 22050);
        QCOMPARE(facts.channels, 2);
        QVERIFY(qAbs(facts.duration - 1.5) < 0.1);
    }

    void convertSameFormat()
    {
        const QString folder = ActionsFixture::fresh("same");
        const QString wav = ActionsFixture::tone(folder + "/song.wav");
        // The source already holds song.wav, so the result gets a suffix instead of replacing it.
        QCOMPARE(name(AudioOps::convert(wav, AudioOps::Format::WAV)), QStringLiteral("song (converted).wav"));
        // What follows the prefix depends on the reason, so only the start of the sentence is
        // compared.
        QVERIFY(AudioOps::convert(ActionsFixture::junk(folder + "/bad.mp3"), AudioOps::Format::WAV)
                    .error()
                    .message.startsWith("Export failed: "));
        // A failed conversion leaves nothing under the output name.
        QVERIFY(!QFileInfo::exists(folder + "/bad.wav"));
    }

    // A trimmed WAV comes out as AAC in an .m4a. As with video, 2.5 becomes 3s in the name while
    // the sound itself lasts 1.5 s.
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
