#pragma once

// Every video the file actions write keeps the source's frames it should. Each row encodes a
// whole clip, so the rows without and with sound run as two checks (tst_mediaframes,
// tst_mediaframessound), each well inside a test's time on a busy machine.

#include "Actions/FileActions.h"
#include "Actions/VideoOps.h"
#include "ActionsFixture.h"
#include "MediaProbe.h"

#include <QFileInfo>
#include <QHash>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <numeric>

// Every video the file actions write, run from the action panel's store as the user runs
// them, shows the source frames it keeps and only those, the first and last included, for
// their length: a ramp's brightness tells which source frame each one is. A GIF's frames
// are the source's at its own rate, and its delays add up to the span they stand for.
class MediaFrames {
    using A = FileAction::Action;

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

public:
    // The rows of the table, those with sound or those without.
    static void rows(bool sound)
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

    void check()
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
};
