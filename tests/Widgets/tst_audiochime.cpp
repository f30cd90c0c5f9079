// The chimes through the app's audio output: the theme's Ogg file decoded for Qt Multimedia, and
// the focus timer's end-of-phase chime as the app plays it, saying so where no device exists.
#include "TestHome.h"

#include "Platform/SystemSound.h"
#include "Widgets/FocusStore.h"
#include "Widgets/ToolEngines/AudioChime.h"

#include <QAudioDevice>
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
};

HALVANE_TEST_MAIN(TestAudioChime)
#include "tst_audiochime.moc"
