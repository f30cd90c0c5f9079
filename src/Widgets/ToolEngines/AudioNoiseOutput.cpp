#include "Widgets/ToolEngines/AudioNoiseOutput.h"

#include "Widgets/NoiseGenerator.h"

#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// An endless read-only stream of noise frames. readData runs on the sink's thread and does
// nothing but arithmetic into the caller's buffer.
class NoiseDevice final : public QIODevice {
public:
    NoiseDevice(NoiseGenerator& generator, int channels, bool floats)
        : m_generator(generator)
        , m_channels(channels)
        , m_floats(floats)
    {
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return std::numeric_limits<int>::max() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const int frameBytes = m_channels * (m_floats ? 4 : 2);
        const qint64 frames = maxSize / frameBytes;
        if (m_floats) {
            m_generator.fill(reinterpret_cast<float*>(data), frames, m_channels);
        } else {
            auto* out = reinterpret_cast<qint16*>(data);
            for (qint64 i = 0; i < frames; ++i) {
                const double s = std::clamp(m_generator.step(m_generator.uniform()), -1.0, 1.0);
                for (int c = 0; c < m_channels; ++c)
                    *out++ = qint16(s * 32767.0);
            }
        }
        return frames * frameBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    NoiseGenerator& m_generator;
    int m_channels;
    bool m_floats;
};

} // namespace

class NoiseSinkWorker final : public QObject {
public:
    std::atomic<bool>* running = nullptr;
    float volume = 0.4f;

    void start(NoiseGenerator* generator)
    {
        if (!m_sink && !build(*generator))
            return;
        if (m_sink->state() == QAudio::SuspendedState)
            m_sink->resume();
        else if (m_sink->state() != QAudio::ActiveState && m_sink->state() != QAudio::IdleState)
            m_sink->start(m_device.get());
        if (m_sink->error() != QAudio::NoError) {
            // Dropped so that the next start builds afresh, perhaps on a device plugged in since.
            m_sink.reset();
            m_device.reset();
            running->store(false);
        }
    }

    void pause()
    {
        if (m_sink && m_sink->state() != QAudio::StoppedState)
            m_sink->suspend();
    }

    void setVolume(float value)
    {
        volume = value;
        if (m_sink)
            m_sink->setVolume(value);
    }

    void stop()
    {
        if (m_sink)
            m_sink->stop();
        m_sink.reset();
        m_device.reset();
    }

private:
    bool build(NoiseGenerator& generator)
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            running->store(false);
            return false;
        }
        QAudioFormat format;
        format.setSampleRate(device.preferredFormat().sampleRate());
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Float);
        bool floats = true;
        if (!device.isFormatSupported(format)) {
            format.setSampleFormat(QAudioFormat::Int16);
            floats = false;
        }
        m_device = std::make_unique<NoiseDevice>(generator, 2, floats);
        m_device->open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_sink->setVolume(volume);
        return true;
    }

    std::unique_ptr<NoiseDevice> m_device;
    std::unique_ptr<QAudioSink> m_sink;
};

AudioNoiseOutput::AudioNoiseOutput()
{
    m_thread.setObjectName(QStringLiteral("noise"));
    m_worker = new NoiseSinkWorker;
    m_worker->running = &m_running;
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

AudioNoiseOutput::~AudioNoiseOutput()
{
    NoiseSinkWorker* worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker] { worker->stop(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void AudioNoiseOutput::start()
{
    m_running.store(true);
    NoiseSinkWorker* worker = m_worker;
    NoiseGenerator* g = &m_generator;
    QMetaObject::invokeMethod(worker, [worker, g] { worker->start(g); }, Qt::QueuedConnection);
}

void AudioNoiseOutput::pause()
{
    m_running.store(false);
    NoiseSinkWorker* worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker] { worker->pause(); }, Qt::QueuedConnection);
}

void AudioNoiseOutput::setVolume(float volume)
{
    NoiseSinkWorker* worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, volume] { worker->setVolume(volume); }, Qt::QueuedConnection);
}
