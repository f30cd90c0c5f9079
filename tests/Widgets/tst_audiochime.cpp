// The chimes through the app's audio output: the theme's Ogg file decoded for Qt Multimedia, and
// the focus timer's end-of-phase chime as the app plays it, saying so where no device exists.
#include "TestHome.h"

#include "Platform/Media/SystemSound.h"
#include "Widgets/FocusStore.h"
#include "Widgets/ToolEngines/AudioChime.h"

#include <QAudioDevice>
#include <QDir>
#include <QMediaDevices>
#include <QTemporaryFile>

#include <unistd.h>

namespace {

// What `f` writes to standard error, where the log goes.
QByteArray stderrOf(const std::function<void()>& f)
{
    QTemporaryFile out;
    if (!out.open())
        return "<no temporary file>";
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(out.handle(), 2);
    f();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    out.seek(0);
    return out.readAll();
}

} // namespace

class TestAudioChime : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QFile::exists(SystemSound::themeFile(QStringLiteral("Glass"))))
            HALVANE_CANT_RUN("the freedesktop sound theme isn't installed (scripts/deps installs it)");
    }

    void decodesTheThemeFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Glass") << "Glass";
        QTest::newRow("Tink") << "Tink";
    }

    void decodesTheThemeFiles()
    {
        QFETCH(QString, name);
        const auto pcm = AudioChime::decode(SystemSound::themeFile(name));
        QVERIFY(pcm);
        QVERIFY(pcm->channels >= 1 && pcm->channels <= 2);
        QVERIFY(pcm->rate >= 8000);
        const double seconds = double(pcm->samples.size()) / (2.0 * pcm->channels * pcm->rate);
        QVERIFY2(seconds > 0.1 && seconds < 5, qPrintable(QString::number(seconds)));
        qint64 loudest = 0;
        const auto* s = reinterpret_cast<const qint16*>(pcm->samples.constData());
        for (qsizetype i = 0; i < pcm->samples.size() / 2; ++i)
            loudest = std::max<qint64>(loudest, std::abs(qint64(s[i])));
        QVERIFY(loudest > 1000); // a sound, not silence
    }

    void notOggIsNothing()
    {
        QTemporaryFile notOgg;
        QVERIFY(notOgg.open());
        notOgg.write("RIFF....WAVEfmt not really");
        notOgg.close();
        QVERIFY(!AudioChime::decode(notOgg.fileName()));
        QVERIFY(!AudioChime::decode(QStringLiteral("/nonexistent/x.oga")));
    }

    // The focus timer's chime as the app sets it up: through the audio output, and a line in the
    // log where there is none, rather than silence nobody hears about.
    void theFocusChimePlaysOrSaysWhyNot()
    {
        AudioChime::install();
        FocusSystem system;
        const bool device = !QMediaDevices::defaultAudioOutput().isNull();
        const QByteArray log = stderrOf([&] { system.chime(); });
        if (device)
            QVERIFY2(!log.contains("no audio output device"), log.constData());
        else
            QVERIFY2(log.contains("Halvane: no audio output device: the chime can't play"), log.constData());
        SystemSound::setPlayer(nullptr);
    }

    // The approval's chime, a timer's and a focus phase's sounds on a machine without an audio
    // output, where the sound server's player finds no server: the first sound finds that out and
    // says so once; the later ones try nothing, and write nothing, until the outputs change or
    // minutes have passed.
    void withoutAnOutputSoundsWaitForOne()
    {
        const QString bin = TestHome::path() + "/sound-bin";
        const QString runs = bin + "/runs";
        QDir().mkpath(bin);
        QFile script(bin + "/paplay");
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\necho run >> '" + runs.toUtf8()
                     + "'\necho 'Connection failure: Connection refused' >&2\n"
                       "echo 'pa_context_connect() failed: Connection refused' >&2\nexit 1\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ":" + path);
        const auto ranPlayer = [&] {
            QFile file(runs);
            return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("run")) : 0;
        };
        int tries = 0;
        SystemSound::setPlayer([&](const QString&) {
            ++tries;
            return SystemSound::Outcome::noOutput;
        });
        qint64 clock = 0;
        SystemSound::setClock([&] { return clock; });
        SystemSound::outputsChanged(); // whatever the sounds before found

        const QByteArray log = stderrOf([&] {
            SystemSound::play(QStringLiteral("Tink"));
            QTRY_VERIFY(SystemSound::outputMissing());
            for (const char* name : {"Tink", "Glass", "Tink"}) {
                clock += 30 * 1000;
                SystemSound::play(QString::fromLatin1(name));
            }
        });
        QCOMPARE(tries, 1);
        QCOMPARE(ranPlayer(), 1);
        QVERIFY2(!log.contains("Connection failure") && !log.contains("pa_context"), log.constData());
        QVERIFY2(log.count("sounds stay silent") <= 1, log.constData()); // once in the app's life

        // A device plugged in: the next sound tries again.
        SystemSound::outputsChanged();
        SystemSound::play(QStringLiteral("Tink"));
        QCOMPARE(tries, 2);
        QTRY_COMPARE(ranPlayer(), 2);
        QTRY_VERIFY(SystemSound::outputMissing());
        // Nothing tells, but a long while has passed.
        SystemSound::play(QStringLiteral("Tink"));
        QCOMPARE(tries, 2);
        clock += 15 * 60 * 1000;
        SystemSound::play(QStringLiteral("Tink"));
        QCOMPARE(tries, 3);

        QTRY_COMPARE(ranPlayer(), 3);
        QTRY_VERIFY(SystemSound::outputMissing());
        SystemSound::setPlayer(nullptr);
        SystemSound::setClock(nullptr);
        SystemSound::outputsChanged();
        qputenv("PATH", path);
    }
};

HALVANE_TEST_MAIN(TestAudioChime)
#include "tst_audiochime.moc"
