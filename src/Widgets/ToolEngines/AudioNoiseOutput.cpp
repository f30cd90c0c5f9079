/*
 * Runs the noise sink on a thread of its own. The methods of AudioNoiseOutput post their work to a
 * NoiseSinkWorker there, so the sink is built, used and destroyed on that one thread, in the order
 * of the calls. Both sides share the atomic running flag, and the generator feeds the sink through
 * a NoiseDevice.
 */
#include "Widgets/ToolEngines/AudioNoiseOutput.h"

#include "Widgets/NoiseGenerator.h"
#include "Widgets/ToolEngines/NoiseDevice.h"

#include <QAudioSink>
#include <QMediaDevices>

#include <memory>

class NoiseSinkWorker final : public QObject {
public:
    std::atomic<bool>* running = nullptr;
    // Remembered even without a sink, so that build can apply a volume set before the first start.
    float volume = 0.4f;

    void start(NoiseGenerator* generator)
    {
        if (!m_sink && !build(*generator))
            return;
        // A paused sink resumes and a stopped one starts; one that is active or idle is left
        // alone, so a repeated start is harmless.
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
        // The sink goes first because it pulls from the device.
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
        m_device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        m_sink = std::make_unique<QAudioSink>(device, format);
        m_sink->setVolume(volume);
        return true;
    }

    // Declared before the sink, so it is destroyed after the sink that reads from it.
    std::unique_ptr<NoiseDevice> m_device;
    std::unique_ptr<QAudioSink> m_sink;
};

AudioNoiseOutput::AudioNoiseOutput()
{
    m_thread.setObjectName(QStringLiteral("noise"));
    m_worker = new NoiseSinkWorker;
    m_worker->running = &m_running;
    m_worker->moveToThread(&m_thread);
    // The worker is deleted as its thread finishes, so nothing else may delete it.
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

AudioNoiseOutput::~AudioNoiseOutput()
{
    NoiseSinkWorker* worker = m_worker;
    // Blocks until the sink is gone, because the thread must still be running to destroy it.
    // Called from the noise thread itself, this would deadlock.
    QMetaObject::invokeMethod(
        worker, [worker] { worker->stop(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void AudioNoiseOutput::start()
{
    // Set at once, so isRunning is true before the worker has acted; the worker clears it if there
    // is no device or the sink reports an error.
    m_running.store(true);
    NoiseSinkWorker* worker = m_worker;
    NoiseGenerator* g = &m_generator;
    QMetaObject::invokeMethod(
        worker, [worker, g] { worker->start(g); }, Qt::QueuedConnection);
}

void AudioNoiseOutput::pause()
{
    m_running.store(false);
    NoiseSinkWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->pause(); }, Qt::QueuedConnection);
}

void AudioNoiseOutput::setVolume(float volume)
{
    NoiseSinkWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, volume] { worker->setVolume(volume); }, Qt::QueuedConnection);
}
